// Opening a code list from what it is bound to: the class-level Open
// through the window's edit form, and the pick of a lookup edit.

#include "uCis.h"

#include "DataSet.h"
#include "DataSource.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"
#include "uDBEls.h"
#include "uFormUrEditClass.h"
#include "uUrClassList.h"

void TfCis::OpenOwnCis()
{
    const TfFormUrEditClass *edit = GetCisEditClass();
    const auto *cls = edit ? dynamic_cast<const TCisZaznamClass *>(edit->ZaznamClass) : nullptr;
    if (!cls) RaiseUnexpected(QStringLiteral("Pouzij metodu OpenCis"));
    SetBtnVyber(false);
    Init(cls->GetTypTabAg(), cls->GetName(), cls->GetMemoryTable(), true, QString());
    ShowModal();
}

void TfCis::OpenCisVyberEls(TCustomDBEls &els, bool highlightTopItem, bool readOnlyCis, const QString &readOnlyText,
                            bool povolitUpravyGrid)
{
    const DataSource *list = els.ListSource();
    const TZaznamClass *cls = UrClassByMT(list ? list->GetDataSet() : nullptr);
    const auto *cisClass = dynamic_cast<const TCisZaznamClass *>(cls);
    if (!cisClass)
        RaiseError(QStringLiteral("Neznámá třída: ") +
                       (cls ? cls->ClassName() : QStringLiteral("seznam výběru \"%1\"").arg(els.objectName())),
                   MB_ICONERROR);
    QString kod = VarToStr(els.KeyValue());
    if (!OpenCisVyber(kod, *cisClass, highlightTopItem, readOnlyCis, QString(), readOnlyText, povolitUpravyGrid))
        return;
    // A lookup that may not change (the form out of edit mode) only shows the list.
    if (els.ReadOnly()) return;
    els.SetKeyValue(Variant(kod));
    els.UpdateData();
    els.RefreshTextEditInfo();
}

void TfCis::OpenCisVyberElsEvent(TCustomDBEls &els, bool &handled)
{
    handled = true;
    OpenCisVyberEls(els, false, true, QString(), false);
}
