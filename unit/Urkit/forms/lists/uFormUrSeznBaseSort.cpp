// The sort of a list: by title clicks and by the sort dialog.
#include "uFormUrSeznBase_p.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "Field.h"
#include "SeznGrid.h"
#include "SeznSortDialog.h"
#include "StrUtilsMX.h"
#include "uDispecerFieldNameBase.h"
#include "uSortBase.h"


// Sorts the list's dataset from two entry points, a click on a column title and a button in the
// sort dialog. Both change the sort state held in FSort, then call ApplySort, which turns it into
// an order string for the dataset, and SetSortMarkerTitle last. The dialog knows its fields only
// by caption, so filling it and handling its buttons both rely on GetSortCaption.
void TfFormUrSeznBase::ApplySort()
{
    if (!FAdoMD->Active()) return;
    QString order;
    FSort->GetOrderBy(false, QString(), order);
    if (!order.isEmpty()) {
        Field *id = FAdoMD->FindField(QStringLiteral("id"));
        // Read before the sort, which may leave another row current; -1 stands in when there is no
        // id field or no row.
        const Variant current = id && !FAdoMD->IsEmpty() ? id->Value() : Variant(-1);
        bool found = false;
        {
            const ::DisableControls quiet(*FAdoMD);
            FAdoMD->SortByFields(order);
            if (id) found = FAdoMD->Locate(QStringLiteral("id"), current);
            else FAdoMD->First();
        }
        // The block above has ended by now, so the controls are enabled again before the hooks
        // run.
        if (found) RowChangeHooks(0);
    }
    // Reached with an empty order too, so a cleared sort is also remembered.
    SaveLastSort();
}

void TfFormUrSeznBase::SaveLastSort()
{
    FSort->FLastFieldNames = FSort->FFieldNames;
}

void TfFormUrSeznBase::gridTitleClick(TSeznGrid &grid, int column)
{
    GridColumn *c = grid.Column(column);
    if (!d->FSortEnabled || !c || !c->TitleButton || !FAdoMD->Active()) {
        grid.SyncSortIndicator();
        return;
    }
    SortTitleClick(FSort->FFieldNames, FSort->FDesc, c->FieldName(), IsCtrlDown());
    ApplySort();
    FSort->SetSortMarkerTitle();
}

void TfFormUrSeznBase::FillSortDialog(TSeznSortDialog &dialog)
{
    const StringArray &columns = FDispecerFieldName->FFieldNamesCol;
    for (const TFieldDefMX &def : FFieldDefsMX) {
        if (StrArrayIndexOf(columns, def.FieldName) < 0) continue;
        QString caption;
        FSort->GetSortCaption(def, caption);
        dialog.AddButton(caption);
    }
}

void TfFormUrSeznBase::SortDialogButtonClicked(const QString &caption)
{
    FSort->Clear();
    FSort->AfterClearSort();
    for (const QString &name : FDispecerFieldName->FFieldNamesCol) {
        QString own;
        FSort->GetSortCaption(FindFieldDef(name, FFieldDefsMX), own);
        // Compares captions, so two columns that share one both enter the sort, in the order of
        // FFieldNamesCol.
        if (own == caption) FSort->AddFiledName(name, false);
    }
    ApplySort();
    FSort->SetSortMarkerTitle();
}

void TfFormUrSeznBase::ShowSortDialog()
{
    TSeznSortDialog dialog(this);
    FillSortDialog(dialog);
    dialog.SetTopPanel(FSort->CreateSortPanel(&dialog));
    dialog.OnButtonClicked = [this](const QString &caption) { SortDialogButtonClicked(caption); };
    dialog.Execute();
}
