// The pages an edit form gets from its record class's features.

#include "uFormUrEdit.h"

#include "DataSet.h"
#include "DatasetDisplayFormat.h"
#include "MemTable.h"
#include "dbUtilsMX.h"
#include "uDetail.h"
#include "uLog.h"
#include "uPripojeneDok.h"
#include "uPripojeneDokFormUr.h"
#include "uTabUr.h"
#include "uVPSezn.h"
#include "uVolnePoziceForm.h"
#include "uZaznamDelete.h"

#include <QGroupBox>
#include <QLayout>
#include <QTabWidget>

TfVolnePoziceForm *AttachVolnePozice(TfFormUrEdit &form)
{
    // A form whose class has no user fields, or which has no master dataset yet, gets no page;
    // callers must take null as an ordinary answer.
    const TZaznamClass *cls = form.GetZaznamClass();
    if (!cls || !cls->GetMaVP() || !form.Master()) return nullptr;
    auto *panel = new TfVolnePoziceForm(&form);
    panel->GroupBox1->setTitle(QString());
    panel->SetParentPanel(form.tsVP, true);
    panel->Init(*cls, *form.Master());
    DataSet &ds = *form.Master();
    // The editors are built while the dataset is closed, and it is reopened only if it was open
    // before, so a form that has not opened its data yet stays that way.
    const bool active = ds.Active();
    ds.Close();
    panel->VytvoritVolnePozice();
    if (active) ds.Open();
    panel->OnNastaveniVP = [&form, panel] { OpenVolnePoziceEdit(form, *panel); };
    return panel;
}

TfPripojeneDokFormUr *AttachPripojeneDok(TfFormUrEdit &form)
{
    const TZaznamClass *cls = form.GetZaznamClass();
    // dynamic_cast passes null through, so a data module without an attachment class ends in the
    // same null return as a class without attachments.
    const auto *dokClass = dynamic_cast<const TPripojenyDokClass *>(UrPripojenyDokClass());
    if (!cls || !cls->GetMaPripojeneDok() || !dokClass) return nullptr;
    auto *list = new TfPripojeneDokFormUr(form.TSPripojeneDok, *dokClass, form.Pripojeni(), cls->GetTypTab());
    // Makes the form the parent, and so the owner, of the list. The flags are passed on because
    // setParent with one argument would reset them.
    list->setParent(&form, list->windowFlags());
    list->mdPripojeneDok.BeforeEdit = [&form](DataSet &ds) { form.BeforeEditDetail(ds); };
    list->mdPripojeneDok.BeforeInsert = [&form](DataSet &ds) { form.BeforeInsertDetail(ds); };
    list->mdPripojeneDok.BeforeDelete = [&form](DataSet &ds) { form.BeforeDeleteDetail(ds); };
    auto changed = [&form](DataSet &ds) { form.mdAfterChangeRecord(ds); };
    list->mdPripojeneDok.AfterEdit = changed;
    list->mdPripojeneDok.AfterInsert = changed;
    form.AddDetail(std::make_unique<TDetailPripojeneDok>(*list, form.Pripojeni(), *cls, form.Details()));
    return list;
}

void OpenVolnePoziceEdit(TfFormUrEdit &form, TfVolnePoziceForm &panel)
{
    const TZaznamClass *cls = form.GetZaznamClass();
    DataSet *ds = form.Master();
    if (!cls || !ds) return;
    if (!TfVPSezn::OpenVPSezn(cls->GetTypTabAg(), form.Pripojeni(), true)) return;
    TFormLockEvent lock(form);
    QStringList rows;
    // A closed dataset leaves rows empty. CheckBrowseMode first ends an edit in progress, so the
    // text copy is taken from a settled row.
    if (ds->Active()) {
        ds->CheckBrowseMode();
        DataSetToTextVer1(*ds, rows, {}, true);
    }
    // The order matters: the rows are already held as text, the editors and display formats are
    // renewed while the dataset is closed, and only the reopened dataset can take the rows back.
    ds->Close();
    panel.VytvoritVolnePozice();
    SetDisplayFormatDataset(*cls, *ds);
    ds->Open();
    TextVer1ToDataSet(*ds, rows);
    form.DataToForm();
}

void ShowFormUrEditLog(TfFormUrEdit &form)
{
    TfLog::ShowLog(form.Zaznam(), &form.Details());
}
