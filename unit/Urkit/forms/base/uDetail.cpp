/*
 * Loads the dependent rows of one master record into a memory dataset, mirrors them as record
 * objects and writes them back to the database. Loading goes from query to dataset to record list;
 * saving takes the list through a delete pass and two post passes. A restore point taken before
 * the write lets rows and records return to their earlier state until it is dropped. Rows and
 * records have to stay in the same order, and the dataset's AfterPost handler drives the changed
 * flag and the footer. The list class passes calls on to its details and holds the shared master
 * id.
 */
#include "uDetail.h"

#include "StrUtilsMX.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "DatasetDisplayFormat.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "GridColumn.h"
#include "ProgressHookMX.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uDBGridMX.h"
#include "uTabSpolUr.h"
#include "uUrClass.h"
#include "uVPClass.h"
#include "uZaznamList.h"
#include "uZaznamSnapshot.h"

#include <QScopeGuard>
#include <optional>

namespace {

const QString kDel = QStringLiteral("_del");

// The row's "_del" mark; False for a dataset without one.
bool rowDeleted(const DataSet &ds, int row)
{
    const Field *f = ds.FindField(kDel);
    return f && VarToBoolDef(ds.RowValue(row, f), false);
}

} // namespace

// --- TDetail ---

TDetail::TDetail(const QString &nazev, DBGrid *grid, const TPripojeni &pripojeni,
                 const TZaznamClass *zaznamClassMaster, const TZaznamClass &zaznamClass, ::DataSet &dataSet,
                 TDetailList &detailList)
    : FDetailList(detailList), FGrid(grid), FPripojeni(pripojeni), FZaznamClass(zaznamClass),
      FZaznamClassMaster(zaznamClassMaster), FNazev(nazev), FDataSet(dataSet),
      FZaznamList(std::make_unique<TZaznamList>())
{
    // A handler already set on the dataset is kept and runs first. Since a post marks the detail
    // as changed, code that fills rows has to reset FDataChanged afterwards. The handler holds
    // this, so the dataset must not post once the detail is gone.
    DataSetNotifyEvent previous = FDataSet.AfterPost;
    FDataSet.AfterPost = [this, previous](::DataSet &ds) {
        if (previous) previous(ds);
        FDataChanged = true;
        RecalcFooter();
    };
    FNazevIdRec = zaznamClass.GetFieldIdMaster();
    FGrid_AlwaysShowEditor = grid && grid->Options().testFlag(dgAlwaysShowEditor);
}

TDetail::~TDetail() = default;

QString TDetail::GetSqlWhere(int idRec) const
{
    return Format("WHERE %s.%s = %d", {FZaznamClass.GetTableName(), FNazevIdRec, idRec});
}

QString TDetail::GetSqlOrderBy() const
{
    return FZaznamClass.GetTableName() + QStringLiteral(".id");
}

QString TDetail::GetSqlJoinVP() const
{
    // LEFT JOIN keeps rows that have no VolnePozice record; the TypTab condition separates records
    // of different tables that share the same IdRec.
    return Format("LEFT JOIN %s ON ((VolnePozice.IdRec = %s.Id) AND (VolnePozice.TypTab = %d)) ",
                  {QStringLiteral("VolnePozice"), FZaznamClass.GetTableName(), FZaznamClass.GetTypTab()});
}

QString TDetail::GetSqlSelect(int idRec) const
{
    const bool vp = FZaznamClass.GetMaVP();
    // The list gets its own leading comma, so an empty one still leaves valid SQL after the star.
    // Without definitions the join stays but adds no columns.
    QString vpColumns;
    if (vp && UrVPDefinitions()) {
        const QString list = UrVPDefinitions()->SelectSQL(FZaznamClass.GetTypTabAg());
        if (!list.isEmpty()) vpColumns = QLatin1Char(',') + list;
    }
    return Format("SELECT %0:s.*%1:s FROM %0:s %2:s %3:s order by %4:s",
                  {FZaznamClass.GetTableName(), vpColumns, vp ? GetSqlJoinVP() : QString(), GetSqlWhere(idRec),
                   GetSqlOrderBy()});
}

QString TDetail::GetLayoutSection() const
{
    if (!FGrid || !FZaznamClassMaster) return {};
    // Master class and grid name together form the key, so the same detail under another master
    // class keeps a separate layout.
    return QStringLiteral("Detail_Edit_") + FZaznamClassMaster->ClassName() + QLatin1Char('_') + FGrid->objectName();
}

bool TDetail::ZaznamVeFazi(const TZaznamBase &zaznam, int) const
{
    // The phase is ignored here: by default a record with id -1 or higher takes part in the delete
    // check and in both post passes, and lower ids are left out of all three.
    return zaznam.Id() >= -1;
}

int TDetail::GetProgressBarWeight(int smer) const
{
    // A saved row weighs 13 because its three phases take 1, 10 and 2 steps in GetProgressBarStep;
    // both methods have to change together. For 200 rows the maximum is 200 when loading and 2600
    // when saving.
    switch (smer) {
    case 1: return 1;
    case 2: return 13;
    default: RaiseUnexpected(Format("GetProgressBarWeight, Smer: %d", {smer}));
    }
}

int TDetail::GetProgressBarMax(int smer, int rowCount) const
{
    return GetProgressBarWeight(smer) * rowCount;
}

int TDetail::GetProgressBarStep(int smer, int faze) const
{
    switch (smer) {
    case 1: return GetProgressBarWeight(smer);
    case 2: return faze == 2 ? 10 : faze == 3 ? 2 : 1;
    default: RaiseUnexpected(Format("GetProgressBarStep, Smer: %d", {smer}));
    }
}

std::unique_ptr<TProgressMX> TDetail::DoProgressBarShow(int smer, int rowCount) const
{
    if (rowCount < ProgressBarMinRows) return nullptr;
    return CreateProgressMX(GetProgressBarMax(smer, rowCount), FNazev, QStringLiteral("Čekejte prosím"), true);
}

void TDetail::ProgressStep(TProgressMX *progress, int smer, int faze) const
{
    if (!progress) return;
    // Steps one unit at a time, so a cancel is noticed inside a step of 10 as well.
    for (int i = GetProgressBarStep(smer, faze); i > 0; --i)
        if (!progress->Step()) Abort();
}

bool TDetail::IsOpen() const
{
    return FDataSet.Active();
}

QString TDetail::LayoutIniFileName()
{
    return TabSpolUr() ? TabSpolUr()->IniAppLoc() : QString();
}

void TDetail::OpenMD()
{
    // Fields are rebuilt only while the dataset is closed; TableToMD closes it first and so picks
    // up changed definitions.
    if (!FDataSet.Active()) {
        // The user-field columns follow the definitions as they are now.
        if (FZaznamClass.GetMaVP() && VPClass()) {
            TVPClass::DestroyFields(FDataSet);
            VPClass()->CreateFields(FDataSet, FZaznamClass.GetTypTabAg());
        }
        SetDisplayFormatDataset(FZaznamClass, FDataSet);
        FDataSet.Open();
    }
    // Reached for an already open dataset too, so the stored layout is applied again. Holding
    // Shift skips it and leaves the columns as they are.
    auto *grid = dynamic_cast<TDBGridMX *>(FGrid);
    const QString ini = LayoutIniFileName();
    if (grid && !IsShiftDown() && !GetLayoutSection().isEmpty() && !ini.isEmpty())
        grid->RestoreColumnsLayoutIniMX(ini, GetLayoutSection(), {});
}

void TDetail::TableToMD(int idRec)
{
    std::optional<TFormLockEvent> lock;
    if (FDetailList.Form()) lock.emplace(*FDetailList.Form());
    // Taken before Close, because the position is needed after the reload; -1 means there is no
    // row to return to.
    const int row = FDataSet.Active() ? FDataSet.RecNo() : -1;
    FDataSet.Close();
    const bool local = FPripojeni.UseLocal && FZaznamClass.GetLocal();
    const auto q = UrOpenQuery(local ? FPripojeni.dbLocal : FPripojeni.dbServer, GetSqlSelect(idRec));
    OpenMD();
    {
        const ::DisableControls quiet(FDataSet);
        const std::unique_ptr<TProgressMX> progress = DoProgressBarShow(1, q->RecordCount());
        for (q->First(); !q->Eof(); q->Next()) {
            ProgressStep(progress.get(), 1, 1);
            FDataSet.Append();
            for (int i = 0; i < FDataSet.FieldCount(); ++i) {
                Field *to = FDataSet.GetFields()[i];
                // Values are matched by field name. A field the query lacks stays unset, and
                // calculated fields are not copied.
                if (to->IsCalculated()) continue;
                if (Field *from = q->FindField(to->FieldName())) to->SetValue(from->Value());
            }
            FDataSet.Post();
        }
    }
    MDToZaznamList(false);
    // The reload may bring fewer rows: from row 8 with 5 rows left, the cursor goes to row 5.
    if (row > 0 && FDataSet.RecordCount() > 0) FDataSet.SetRecNo(std::min(row, FDataSet.RecordCount()));
    // Has to follow the posts above, which set the flag through the AfterPost handler.
    FDataChanged = false;
    RecalcFooter();
}

void TDetail::MDToZaznamList(bool pouzeNovyZaznam)
{
    // A full rebuild empties the list first, from the end; otherwise the existing record objects
    // stay and only new rows are to be added.
    if (!pouzeNovyZaznam)
        while (FZaznamList->Count() > 0) FZaznamList->Remove(FZaznamList->GetZaznam(FZaznamList->Count() - 1));
    ZaznamListFromDataSet(pouzeNovyZaznam, FDataSet, *FZaznamList, FZaznamClass, FPripojeni);
}

void TDetail::MDToTable()
{
    if (!FDataSet.Active()) return;
    std::optional<TFormLockEvent> lock;
    if (FDetailList.Form()) lock.emplace(*FDetailList.Form());
    const int row = FDataSet.RecNo();
    // The list may have prepared all details earlier, before the master was written. Preparing
    // again here would replace that restore point with a later state.
    if (!FPrepared) PrepareSave();
    FPrepared = false; // the next write prepares again
    // If this throws, FDataChanged is not cleared and the restore point is still there for
    // RestoreStoredState.
    PostZaznamList();
    if (row > 0 && FDataSet.RecordCount() > 0) FDataSet.SetRecNo(std::min(row, FDataSet.RecordCount()));
    FDataChanged = false;
}

void TDetail::PostZaznamList()
{
    const ::DisableControls quiet(FDataSet);
    const bool hasDel = FDataSet.FindField(kDel) != nullptr;
    const std::unique_ptr<TProgressMX> progress = DoProgressBarShow(2, FZaznamList->Count());

    // Phase 0: rows marked deleted leave the database and the list.
    IntegerArray ids;
    bool deleted = false;
    // Runs backwards so that removing record i does not shift the records still to be visited.
    for (int i = FZaznamList->Count() - 1; i >= 0; --i) {
        ProgressStep(progress.get(), 2, 1);
        TZaznamBase *z = FZaznamList->GetZaznam(i);
        if (hasDel && ZaznamVeFazi(*z, 0) && VarToBoolDef(z->GetVariant(kDel), false)) {
            z->Delete(true); // from the database when stored, and its row
            RemoveZaznam(z);
            deleted = true;
            continue;
        }
        // Only ids above 0 can be looked up in the database; new records go without a stored row.
        if (z->Id() > 0) ids << z->Id();
    }
    // The rows after a deleted one moved up: every record finds its row again.
    if (deleted) ReloadBookmarks();

    // The stored rows, read once: id lists of at most 100 ids joined by OR.
    std::unique_ptr<::DataSet> stored, storedVP;
    if (!ids.isEmpty()) {
        QStringList groups;
        // 250 ids give three groups of 100, 100 and 50.
        for (qsizetype i = 0; i < ids.size(); i += 100) {
            QStringList part;
            for (qsizetype j = i; j < std::min(ids.size(), i + 100); ++j) part << QString::number(ids[j]);
            groups << QStringLiteral("Id IN (") + part.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        stored = OpenQuery(Format("SELECT * FROM %s WHERE %s",
                                  {FZaznamClass.GetTableName(), QLatin1Char('(') + groups.join(QStringLiteral(" OR ")) +
                                                                     QLatin1Char(')')}),
                           true, false, FZaznamClass.PrefDb(FPripojeni));
        if (FZaznamClass.GetMaVP())
            storedVP = OpenQuery(QStringLiteral("SELECT * FROM VolnePozice") + FZaznamClass.GetWhereVP(ids), true, false,
                                 FPripojeni.dbServer);
    }
    // Phase 2 runs over the whole list before phase 1 starts. In the progress numbering they are
    // phases 2 and 3, worth 10 and 2 steps.
    for (int faze : {2, 1}) {
        for (int i = 0; i < FZaznamList->Count(); ++i) {
            TZaznamBase *z = FZaznamList->GetZaznam(i);
            if (!ZaznamVeFazi(*z, faze)) continue;
            BeforePostZaznam(*z);
            // Locate also moves the stored dataset to this record's row before it is handed to
            // Post. A record not found there is posted without it.
            if (z->Id() > 0 && stored && stored->Locate(QStringLiteral("Id"), Variant(z->Id())))
                z->Post(true, stored.get(), storedVP.get());
            else
                z->Post(true);
            ProgressStep(progress.get(), 2, faze == 2 ? 2 : 3);
        }
    }
}

void TDetail::RemoveZaznam(TZaznamBase *zaznam)
{
    // With a restore point the removal goes through it, so that a rollback can bring the record
    // back.
    if (FRestorePoint)
        FRestorePoint->Remove(zaznam);
    else
        FZaznamList->Remove(zaznam);
}

void TDetail::PrepareSave()
{
    if (!FDataSet.Active()) return;
    // New rows need their record objects before the restore point is taken, or it would not cover
    // them.
    MDToZaznamList(true);
    // A rollback of the master's transaction puts every record back, with
    // the rows the save wrote or deleted.
    FRestorePoint = std::make_unique<TZaznamListRestorePoint>(*FZaznamList);
    FRestoreDataChanged = FDataChanged;
    FRestoreRecNo = FDataSet.RecNo();
    FPrepared = true;
}

void TDetail::RestoreStoredState()
{
    // Cleared even without a restore point, so the next save prepares afresh.
    FPrepared = false;
    if (!FRestorePoint) return;
    // Moved to a local, so the member is already empty during the rollback and the point is
    // released on return, even after an exception.
    const std::unique_ptr<TZaznamListRestorePoint> point = std::move(FRestorePoint);
    std::optional<TFormLockEvent> lock;
    if (FDetailList.Form()) lock.emplace(*FDetailList.Form());
    {
        const ::DisableControls quiet(FDataSet);
        // A half-finished edit is dropped first, so the rollback works on a dataset that is only
        // browsing.
        if (FDataSet.State() == dsEdit || FDataSet.State() == dsInsert) FDataSet.Cancel();
        point->Rollback();
        if (FRestoreRecNo > 0 && FDataSet.RecordCount() > 0)
            FDataSet.SetRecNo(std::min(FRestoreRecNo, FDataSet.RecordCount()));
    }
    // Set after the rollback, since a post made during it would mark the detail as changed.
    FDataChanged = FRestoreDataChanged;
    RecalcFooter();
}

void TDetail::DropRestorePoint()
{
    FRestorePoint.reset();
    FPrepared = false;
}

void TDetail::ReloadBookmarks()
{
    // Pairing is purely by position: record i belongs to row i + 1, as RecNo counts from 1. The
    // cursor ends on the last row, and MDToTable moves it back afterwards.
    MX_ASSERT(FDataSet.RecordCount() == FZaznamList->Count());
    for (int i = 0; i < FZaznamList->Count(); ++i) {
        FDataSet.SetRecNo(i + 1);
        FZaznamList->GetZaznam(i)->ReloadBookmark();
    }
}

void TDetail::SetIdRec(int idRec)
{
    if (!FDataSet.Active() || FNazevIdRec.isEmpty()) return;
    Field *f = FDataSet.FindField(FNazevIdRec);
    if (!f) return;
    const Bookmark bm = FDataSet.GetBookmark();
    const ::DisableControls quiet(FDataSet);
    // Declared after the DisableControls object and so destroyed before it: the cursor is back in
    // place before the controls wake up.
    const auto restore = qScopeGuard([&] {
        if (!bm.isNull()) FDataSet.GotoBookmark(bm);
    });
    for (FDataSet.First(); !FDataSet.Eof(); FDataSet.Next()) {
        // With idRec 57 a row holding 12 keeps it, while a row holding 0 or -1 gets 57. With idRec
        // -1 no row is skipped.
        if (idRec > 0 && f->AsInteger() > 0) continue;
        FDataSet.Edit();
        f->SetValue(Variant(idRec));
        FDataSet.Post();
    }
}

IntegerArray TDetail::GetIdRecArray() const
{
    IntegerArray ids;
    if (!FDataSet.Active()) return ids;
    Field *id = FDataSet.FieldByName(QStringLiteral("Id"));
    // RowValue takes the row number, so the cursor stays put. A null id becomes 0, which keeps the
    // array aligned with the rows.
    for (int row = 0; row < FDataSet.RecordCount(); ++row) ids << VarToIntDef(FDataSet.RowValue(row, id), 0);
    return ids;
}

void TDetail::SetEditMode(bool edit)
{
    // Leaving edit mode clears the option, so the grid itself can no longer tell whether it had
    // it; the value remembered at creation decides.
    if (!FGrid || !FGrid_AlwaysShowEditor) return;
    GridOptions o = FGrid->Options();
    FGrid->SetOptions(edit ? o | dgAlwaysShowEditor : o & ~GridOptions(dgAlwaysShowEditor));
}

void TDetail::SaveLayout()
{
    const QString ini = LayoutIniFileName();
    if (FGrid && !GetLayoutSection().isEmpty() && !ini.isEmpty())
        FGrid->SaveColumnsLayoutIni(ini, GetLayoutSection(), true);
}

void TDetail::RecalcFooter()
{
    // Without a "_del" field nothing can be struck out, and the grid's own footer calculation is
    // left in charge.
    if (!FGrid || FGrid->FooterRowCount() == 0 || !FDataSet.FindField(kDel) || !FDataSet.Active()) return;
    // Rows struck out leave the sums and counts at once, not only after the save.
    FGrid->SetFooterExternalRecalc(true);
    for (int c = 0; c < FGrid->ColumnCount(); ++c) {
        GridColumn *col = FGrid->Column(c);
        if (col->FooterValue == FooterValueType::None || col->FooterValue == FooterValueType::FieldValue) continue;
        const QString name = col->FooterFieldName.isEmpty() ? col->FieldName() : col->FooterFieldName;
        Field *f = FDataSet.FindField(name);
        // Only a sum or an average reads the values as numbers; a count of a text column must not.
        const bool numeric = col->FooterValue != FooterValueType::Count;
        Currency sum;
        int count = 0;
        for (int row = 0; row < FDataSet.RecordCount(); ++row) {
            if (rowDeleted(FDataSet, row)) continue;
            const Variant v = f ? FDataSet.RowValue(row, f) : Variant::null();
            // Empty values count neither for Count nor for the average: 10, empty and 20 give a
            // sum of 30, a count of 2 and an average of 15. If the field is not found, Count takes
            // all rows not struck out.
            if (f && v.isClear()) continue;
            if (f && numeric) sum = sum + VarToCurrDef(v, Currency());
            ++count;
        }
        switch (col->FooterValue) {
        case FooterValueType::Sum:
            col->FooterExternalValue = Variant(sum);
            break;
        case FooterValueType::Count:
            col->FooterExternalValue = Variant(count);
            break;
        default:
            // With no rows counted the result is null, which avoids dividing by zero.
            col->FooterExternalValue = count ? Variant(sum.toDouble() / count) : Variant::null();
            break;
        }
    }
    FGrid->RecalcFooter();
}

// --- TDetailList ---

TDetailList::~TDetailList() = default;

TDetail &TDetailList::Add(std::unique_ptr<TDetail> detail)
{
    // The details are held by pointer, so the returned reference stays valid when the vector
    // grows.
    FItems.push_back(std::move(detail));
    return *FItems.back();
}

int TDetailList::IndexOfDataSet(const DataSet &dataSet) const
{
    for (int i = 0; i < Count(); ++i)
        if (&GetDetail(i).MD() == &dataSet) return i;
    return -1;
}

bool TDetailList::GetDataChanged() const
{
    for (const auto &d : FItems)
        if (d->DataChanged()) return true;
    return false;
}

void TDetailList::SetIdRec(int value)
{
    // Closed details ignore the new id; TablesToMDs passes the kept value when it loads them.
    FIdRec = value;
    for (const auto &d : FItems) d->SetIdRec(value);
}

void TDetailList::OpenMDs(bool kopieSablony)
{
    // Details loaded on demand are opened here only when kopieSablony is set.
    for (const auto &d : FItems)
        if (!d->LoadOnDemand() || kopieSablony) d->OpenMD();
}

void TDetailList::TablesToMDs()
{
    for (const auto &d : FItems)
        if (d->IsOpen() || !d->LoadOnDemand()) d->TableToMD(FIdRec);
}

void TDetailList::MDsToTables()
{
    for (const auto &d : FItems) {
        if (!d->IsOpen()) continue;
        d->FSaving = true;
        // The guard clears the flag even when the write throws, so Saving() does not stay true.
        auto done = qScopeGuard([&d] { d->FSaving = false; });
        d->MDToTable();
    }
}

void TDetailList::PrepareSave()
{
    for (const auto &d : FItems) d->PrepareSave();
}

void TDetailList::RestoreStoredState()
{
    for (const auto &d : FItems) d->RestoreStoredState();
}

void TDetailList::DropRestorePoints()
{
    for (const auto &d : FItems) d->DropRestorePoint();
}

void TDetailList::Post_tbl()
{
    for (const auto &d : FItems) {
        const TDataSetState st = d->MD().State();
        // The post fires AfterPost, so a row still being edited marks its detail as changed.
        if (st == dsEdit || st == dsInsert) d->MD().Post();
    }
}

void TDetailList::AfterCommit()
{
    for (const auto &d : FItems) d->AfterCommit();
}
