/*
 * Ties the template window to one list, which does the previewing and designing itself, so the
 * base class's print factory stays unused. Open runs the window modally and prints the picked
 * template while the window, and with it the template field, still exists. The list is held by
 * reference and must outlive the window.
 */
#include "uCisPrintSezn.h"

#include "DataSet.h"
#include "Field.h"
#include "StrUtilsMX.h"
#include "uCisPrintSeznEdit.h"
#include "uFormUrEditClass.h"

#include <QApplication>

TfCisPrintSezn::TfCisPrintSezn(const TCisZaznamClass &sablonyClass, ISeznTiskSablony &sezn, QWidget *parent)
    : TfCisPrintBase(parent), FSablonyClass(sablonyClass), fFormUrSeznBase(sezn)
{
    setObjectName(QStringLiteral("fCisPrintSezn"));
}

const TfFormUrEditClass *TfCisPrintSezn::GetCisEditClass() const
{
    return &CisPrintSeznEditClass(FSablonyClass);
}

void TfCisPrintSezn::BeforeOpenCisEdit(TfFormUrEdit &form)
{
    // An edit form of another type is left as it is.
    if (auto *edit = dynamic_cast<TfCisPrintSeznEdit *>(&form)) edit->SetFormUrSezn(&fFormUrSeznBase);
}

void TfCisPrintSezn::AfterDelete()
{
    TfCisPrintBase::AfterDelete();
    // The list's menu is refreshed after the base class has finished with the deletion.
    fFormUrSeznBase.RefreshMenuItemTiskUziv();
}

void TfCisPrintSezn::Print(Field *field, bool design, bool bezDotazuUlozeni)
{
    MX_ASSERT_MSG(field != nullptr, QStringLiteral("TfCisPrintSezn.Print: no template field"));
    if (!design) {
        fFormUrSeznBase.UzivatelskyTiskSezn(*field);
        return;
    }
    const Field *nastaveni = DataSetCis()->FindField(QStringLiteral("Data1"));
    // Rows without "Data1" count as 0, the question; a stored 2 makes the design work with the
    // current record.
    const int zaznamy = nastaveni ? Data1ToNastaveniSablonySezn(nastaveni->AsString()).DotazovatNaTiskAZ : dtazDotaz;
    if (fFormUrSeznBase.UzivatelskyTiskSeznNavrh(*field, zaznamy, bezDotazuUlozeni) && !bezDotazuUlozeni) {
        DataSet *ds = field->GetDataSet();
        if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    }
}

bool TfCisPrintSezn::Open(const TCisZaznamClass &sablonyClass, ISeznTiskSablony &sezn, int &idCisPrint,
                          const std::function<void(TfCisPrintSezn &)> &before)
{
    TfCisPrintSezn form(sablonyClass, sezn, QApplication::activeWindow());
    form.InitSablony(QStringLiteral("Tiskové šablony"), QString());
    if (idCisPrint > 0) form.DataSetCis()->Locate(QStringLiteral("Id"), Variant(idCisPrint));
    if (before) before(form);
    form.ShowModal();
    // Without a pick idCisPrint keeps the caller's value.
    if (form.ResID() < 1) return false;
    idCisPrint = form.ResID();
    form.Print(form.DataField(), false, false);
    return true;
}
