// The record list stays current: reloads that keep the current row, the
// marks and the rows of the in-memory filter, and single rows re-read,
// added or removed without a reload.
#include "uFormUrSezn.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "LogMX.h"
#include "Field.h"
#include "Format.h"
#include "StringFunctions.h"
#include "SeznGrid.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uListsMX.h"
#include "uProgressBarMX.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <unordered_set>

namespace {
// Posted to a list when a saved record does not match its condition.
const QEvent::Type MismatchEvent = static_cast<QEvent::Type>(QEvent::User + 5897);
} // namespace

// Saves the id of the current row, the marked ids and, when the in-memory filter is on, the ids it
// shows; restoreAfterOpen() puts them back. An inactive table returns at once and leaves the
// earlier saved values as they are. The DisableControls() here has no partner in this method:
// OpenTable() releases it, so the controls stay disabled until the table is opened again.
void TfFormUrSezn::CloseTable()
{
    if (!FAdoMD->Active()) return;
    FAdoMD->DisableControls();
    Field *id = FAdoMD->FindField(QStringLiteral("id"));
    // Null when the table is empty or has no id field, and restoreAfterOpen() then looks for no
    // row.
    Fid = id && !FAdoMD->IsEmpty() ? id->Value() : Variant::null();
    if (TIntegerList *list = GetIdListSel()) {
        list->Clear();
        list->Add(GetSelRecList());
    }
    FIDFiltrInternal.clear();
    // The ids have to be read before Close() and before the filter goes off, while the rows on
    // view are still the filtered ones.
    if (Field *filtr = FAdoMD->FindField(QStringLiteral("_Filtr")); filtr && id && FAdoMD->Filtered())
        for (int row = 0; row < FAdoMD->RecordCount(); ++row) FIDFiltrInternal << FAdoMD->RowValue(row, id).toInt();
    FAdoMD->Close();
    // The reopened table starts unfiltered, because restoreAfterOpen() must fill _Filtr before the
    // filter may judge the rows. The filter text stays.
    FAdoMD->SetFiltered(false);
}

void TfFormUrSezn::OpenTable()
{
    // The loop releases every level of disabling, that of CloseTable() and also that of an outer
    // caller, and it runs when the opening throws too. A caller therefore cannot keep the controls
    // disabled across this call.
    const auto enable = qScopeGuard([this] {
        while (FAdoMD->ControlsDisabled()) FAdoMD->EnableControls();
    });
    OpenTable(FPravePouzivaneSQLWhere);
    restoreAfterOpen();
}

// The order matters: marks first, then the _Filtr values, then the filter, and the current row
// last.
void TfFormUrSezn::restoreAfterOpen()
{
    Field *id = FAdoMD->FindField(QStringLiteral("id"));
    if (TIntegerList *list = GetIdListSel(); list && list->Count() > 0)
        SetSelRecAll(tsOznacitDleVyberu_Pridat, list->AsIntegerArray(), false);
    if (Field *filtr = FAdoMD->FindField(QStringLiteral("_Filtr")); filtr && id && !FIDFiltrInternal.isEmpty()) {
        const std::unordered_set<int> wanted(FIDFiltrInternal.begin(), FIDFiltrInternal.end());
        // Goes through the stored records, not the rows on view. An id that did not come back is
        // simply passed over: with 3, 7 and 9 saved and 7 deleted meanwhile, 3 and 9 get the flag.
        for (int i = 0; i < FAdoMD->StoredRecordCount(); ++i) {
            const Bookmark rec = FAdoMD->StoredRecord(i);
            if (wanted.count(FAdoMD->RecordValue(rec, id).toInt())) FAdoMD->SetRecordValue(rec, filtr, Variant(true));
        }
    }
    if (!FAdoMD->Filter().isEmpty()) {
        FAdoMD->SetFiltered(true);
        RecalcSumList();
    }
    // Comes after the filter, which changes the rows on view and with them the position.
    if (id && !Fid.isClear()) FAdoMD->Locate(QStringLiteral("id"), Fid);
}

void TfFormUrSezn::RefreshTable()
{
    // If closing fails halfway, the controls may already be disabled and the table closed, so the
    // list is opened again before the error goes on to the caller.
    try {
        CloseTable();
    } catch (...) {
        OpenTable();
        throw;
    }
    OpenTable();
}

void TfFormUrSezn::RefreshRecord(int id, bool zaznamSeradit)
{
    RefreshRecord(IntegerArray{id}, zaznamSeradit, nullptr, true);
}

// Reads all the given ids with one query, then decides for each id: a row that came back is
// replaced or added, one that did not is removed from the list, and one that was in neither place
// is reported as not matching. An empty id array, a closed table or a table without an id field
// does nothing.
void TfFormUrSezn::RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                                 bool afterInsertLocateRec)
{
    if (poleId.isEmpty() || !FAdoMD->Active() || !FAdoMD->FindField(QStringLiteral("id"))) return;
    const TZaznamClass *cls = GetZaznamClass();
    // The list's own condition is joined to the ids, so a record that still exists but no longer
    // matches is missing from the result just like a deleted one.
    const QString where = SeznSqlAnd({SeznIdInWhere(cls->GetTableName(), poleId), FPravePouzivaneSQLWhere});
    const QString sql = AddSqlWhere(FAdoMD->GetCommandText(), QStringLiteral("WHERE ") + where);
    std::unique_ptr<TADODataSetMX> q;
    try {
        q = OpenQuery(sql, true, true, SeznConnection());
    } catch (const Exception &e) {
        // The rows cannot be re-read: the whole list is, rather than losing them.
        WriteLog(lsError, QStringLiteral("Q není aktivní! SQL: %1").arg(sql) + QStringLiteral(" ") + e.message());
        RefreshTable();
        return;
    }
    FAdoMD->DisableControls();
    bool controlsOn = false;
    {
        // The guard sits in an inner block so that the controls are enabled again before
        // afterRowsChanged() asks about them.
        const auto enable = qScopeGuard([this, &controlsOn] {
            FAdoMD->EnableControls();
            controlsOn = !FAdoMD->ControlsDisabled();
        });
        Field *qid = q->FieldByName(QStringLiteral("id"));
        std::unordered_map<int, int> found; // id -> row of the query
        int row = 0;
        // Rows are counted from 0 while SetRecNo() below counts from 1. If the query returns ids
        // 12 and 5, the map holds 12 at 0 and 5 at 1, and id 5 is read with SetRecNo(2). Should an
        // id come twice, emplace() keeps its first row.
        for (q->First(); !q->Eof(); q->Next(), ++row) found.emplace(qid->AsInteger(), row);
        bool mismatch = false;
        Bookmark last;
        for (int id : poleId) {
            const bool inTable = FAdoMD->FindFilteredRecord(QStringLiteral("id"), Variant(id)) >= 0;
            const auto hit = found.find(id);
            if (hit != found.end()) {
                q->SetRecNo(hit->second + 1);
                last = FAdoMD->RefreshRecord(QStringLiteral("id"), Variant(id), *q);
            } else if (inTable) {
                // No longer matching the list's condition, or deleted.
                const int viewRow = FAdoMD->FindRec(QStringLiteral("id"), Variant(id));
                // The mark is taken off while the record still has its row number. A negative
                // viewRow means there is no row to unmark, but the record is deleted all the same.
                if (viewRow >= 0 && FSelCount > 0) SetSelRec(false, false, viewRow + 1);
                FAdoMD->DeleteRecord(QStringLiteral("id"), Variant(id));
            } else if (afterInsertLocateRec && !mismatch) {
                // One hint per call is enough, however many ids fail to match. It is posted, so
                // event() shows it only after this method has finished.
                mismatch = true;
                QCoreApplication::postEvent(this, new QEvent(MismatchEvent));
            }
            if (progressBar && progressBar->isVisible()) {
                progressBar->DoStep();
                progressBar->ProcessMessagesWnd();
                if (progressBar->Storno()) Abort();
            }
        }
        // One sort after the loop serves all the changed rows, and the search below comes after it
        // because sorting can move the row.
        if (zaznamSeradit) ApplySort();
        if (afterInsertLocateRec && poleId.size() == 1 && !last.isNull())
            FAdoMD->Locate(QStringLiteral("id"), Variant(poleId.first()));
    }
    afterRowsChanged();
    RefreshUpznIfShowing();
    (void)controlsOn;
}

// The sums are recalculated in any case. The scroll handling and the detail wait while an outer
// caller still holds the controls disabled.
void TfFormUrSezn::afterRowsChanged()
{
    RecalcSumList();
    if (!FAdoMD->ControlsDisabled()) {
        DoAfterScroll(*FAdoMD);
        RefreshDetail(0);
    }
}

void TfFormUrSezn::DeleteRecordAdoMD(int id)
{
    DeleteRecordAdoMD(IntegerArray{id});
}

void TfFormUrSezn::DeleteRecordAdoMD(const IntegerArray &poleId)
{
    if (poleId.isEmpty() || !FAdoMD->Active() || !FAdoMD->FindField(QStringLiteral("id"))) return;
    FAdoMD->DisableControls();
    {
        const auto enable = qScopeGuard([this] { FAdoMD->EnableControls(); });
        for (int id : poleId) {
            const int row = FAdoMD->FindRec(QStringLiteral("id"), Variant(id));
            if (row < 0) continue;
            // Unmarks before deleting, because afterwards the same row number would belong to
            // another record.
            if (FSelCount > 0) SetSelRec(false, false, row + 1);
            FAdoMD->DeleteRecord(QStringLiteral("id"), Variant(id));
        }
    }
    // The record class may keep a memory table of its own, which must lose the same ids. When it
    // is the list's own table, the loop above has already done the work.
    if (const TZaznamClass *cls = GetZaznamClass())
        if (DataSet *own = cls->GetMemoryTable(); own && own != FAdoMD) {
            if (!own->Active()) own->Open();
            for (int id : poleId)
                if (own->Locate(QStringLiteral("Id"), Variant(id))) own->Delete();
        }
    afterRowsChanged();
}

// Opens a closed table first, so a search can cause a full load. The scroll handling and the
// detail follow only a successful search with the controls enabled.
bool TfFormUrSezn::LocateZaznam(const QString &keyFields, const Variant &keyValues, TLocateOptions options)
{
    if (!FAdoMD->Active()) OpenTable();
    const bool found = FAdoMD->Locate(keyFields, keyValues, options);
    if (found && !FAdoMD->ControlsDisabled()) {
        DoAfterScroll(*FAdoMD);
        RefreshDetail(0);
    }
    return found;
}

// Keeps the id list in step with the mark the base class sets on the record, so that CloseTable()
// and restoreAfterOpen() can carry marks over a reload.
void TfFormUrSezn::SetSelMemoryRecord(bool value, Bookmark record)
{
    TfFormUrSeznBase::SetSelMemoryRecord(value, record);
    TIntegerList *list = SkipIdListSel() ? nullptr : GetIdListSel();
    Field *id = FAdoMD->FindField(QStringLiteral("id"));
    if (!list || !id) return;
    const int value_id = FAdoMD->RecordValue(record, id).toInt();
    if (value) {
        // With tsOznacitVse the id is added without looking it up, which saves a search of the
        // list for each row.
        if (FTypSel == tsOznacitVse || list->IndexOf(value_id) < 0) list->Add(value_id);
    } else if (const int i = list->IndexOf(value_id); i >= 0) {
        list->Delete(i);
    }
}

bool TfFormUrSezn::event(QEvent *e)
{
    if (e->type() == MismatchEvent) {
        ShowHint(StatusBar1, QStringLiteral("Přidaný/upravený záznam neodpovídá definici filtru"), 5000);
        return true;
    }
    // An event taken here reaches neither FormActivate() nor the base class, whereas a window
    // activation goes on to the base after FormActivate().
    if (FUpzn->HandleEvent(e)) return true;
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return TfFormUrSeznBase::event(e);
}
