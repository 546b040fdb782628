// A record list stays current: reloads that keep the current row, the marks
// and the rows of the in-memory filter, and single rows re-read, added or
// removed without a reload.
#include "SeznRefresh.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Field.h"
#include "LogMX.h"
#include "SeznSql.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uFormUrSeznBase.h"
#include "uListsMX.h"
#include "uProgressBarMX.h"
#include "uUrClass.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>
#include <unordered_map>
#include <unordered_set>

namespace {
// Posted to a list when a saved record does not match its condition.
const QEvent::Type MismatchEvent = static_cast<QEvent::Type>(QEvent::User + 5897);
} // namespace

TSeznRefresh::TSeznRefresh(ISeznRefreshHost &host) : FHost(host), FList(host.RefreshHostList()) {}

bool TSeznRefresh::IsMismatchEvent(const QEvent *e)
{
    return e->type() == MismatchEvent;
}

// Leaves the controls disabled, so OpenTable has to follow and enable them. A table that is
// already closed returns at once, and what was remembered earlier stays in force.
void TSeznRefresh::CloseTable()
{
    TAdoMD *table = FList.AdoMd();
    if (!table->Active()) return;
    table->DisableControls();
    Field *id = table->FindField(QStringLiteral("id"));
    // An empty table clears the id, so the reopened list does not look for a row of an older load.
    Fid = id && !table->IsEmpty() ? id->Value() : Variant::null();
    if (TIntegerList *list = FHost.RefreshHostIdListSel()) {
        list->Clear();
        list->Add(FList.GetSelRecList());
    }
    FIDFiltrInternal.clear();
    // The ids are read before Close, while the rows are still there. They are gathered only with
    // the filter on; otherwise the list stays empty and restoreAfterOpen leaves the _Filtr column
    // alone.
    if (Field *filtr = table->FindField(QStringLiteral("_Filtr")); filtr && id && table->Filtered())
        for (int row = 0; row < table->RecordCount(); ++row) FIDFiltrInternal << table->RowValue(row, id).toInt();
    table->Close();
    table->SetFiltered(false);
}

void TSeznRefresh::OpenTable()
{
    TAdoMD *table = FList.AdoMd();
    // Undoes every pending DisableControls, that of CloseTable and any of a caller, and does so
    // even when the load throws, so the grid does not stay frozen.
    const auto enable = qScopeGuard([table] {
        while (table->ControlsDisabled()) table->EnableControls();
    });
    FHost.RefreshHostOpenTable(FHost.RefreshHostPravePouzivaneSQLWhere());
    restoreAfterOpen();
}

// The order matters: marks first, then the _Filtr values, then the filter that may depend on them,
// and the current row last, once it is settled which rows show.
void TSeznRefresh::restoreAfterOpen()
{
    TAdoMD *table = FList.AdoMd();
    Field *id = table->FindField(QStringLiteral("id"));
    if (TIntegerList *list = FHost.RefreshHostIdListSel(); list && list->Count() > 0)
        FList.SetSelRecAll(tsOznacitDleVyberu_Pridat, list->AsIntegerArray(), false);
    if (Field *filtr = table->FindField(QStringLiteral("_Filtr")); filtr && id && !FIDFiltrInternal.isEmpty()) {
        const std::unordered_set<int> wanted(FIDFiltrInternal.begin(), FIDFiltrInternal.end());
        // Goes through the stored records, not the view. With 4 and 9 remembered and rows 4, 5 and
        // 9 loaded, 4 and 9 get true and 5 stays as loaded; an id that did not come back is passed
        // over.
        for (int i = 0; i < table->StoredRecordCount(); ++i) {
            const Bookmark rec = table->StoredRecord(i);
            if (wanted.count(table->RecordValue(rec, id).toInt())) table->SetRecordValue(rec, filtr, Variant(true));
        }
    }
    if (!table->Filter().isEmpty()) {
        table->SetFiltered(true);
        FList.RecalcSumList();
    }
    if (id && !Fid.isClear()) table->Locate(QStringLiteral("id"), Fid);
}

void TSeznRefresh::RefreshTable()
{
    try {
        CloseTable();
    } catch (...) {
        // A failed close may leave the table shut or its controls disabled, so the list is opened
        // again before the error goes on to the caller.
        OpenTable();
        throw;
    }
    OpenTable();
}

// Each id ends in one of three ways. Say 3, 7 and 9 are asked for, the query returns 3 and the
// table holds 3 and 7: row 3 is refreshed, row 7 is removed, and 9 posts the mismatch event if
// afterInsertLocateRec is set.
void TSeznRefresh::RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                                 bool afterInsertLocateRec)
{
    TAdoMD *table = FList.AdoMd();
    if (poleId.isEmpty() || !table->Active() || !table->FindField(QStringLiteral("id"))) return;
    const TZaznamClass *cls = FHost.RefreshHostZaznamClass();
    // The list's own condition is joined to the ids, so a record changed to no longer match is
    // missing from the result and leaves the list.
    const QString where =
        SeznSqlAnd({SeznIdInWhere(cls->GetTableName(), poleId), FHost.RefreshHostPravePouzivaneSQLWhere()});
    const QString sql = AddSqlWhere(table->GetCommandText(), QStringLiteral("WHERE ") + where);
    std::unique_ptr<TADODataSetMX> q;
    try {
        q = OpenQuery(sql, true, true, FHost.RefreshHostConnection());
    } catch (const Exception &e) {
        // The rows cannot be re-read: the whole list is, rather than losing them.
        WriteLog(lsError, QStringLiteral("Q není aktivní! SQL: %1").arg(sql) + QStringLiteral(" ") + e.message());
        RefreshTable();
        return;
    }
    table->DisableControls();
    {
        // Enables the controls however the block is left, by an exception too. The block closes
        // before afterRowsChanged, which skips the detail while controls are disabled.
        const auto enable = qScopeGuard([table] { table->EnableControls(); });
        Field *qid = q->FieldByName(QStringLiteral("id"));
        std::unordered_map<int, int> found; // id -> row of the query
        int row = 0;
        for (q->First(); !q->Eof(); q->Next(), ++row) found.emplace(qid->AsInteger(), row);
        bool mismatch = false;
        Bookmark last;
        for (int id : poleId) {
            const bool inTable = table->FindFilteredRecord(QStringLiteral("id"), Variant(id)) >= 0;
            const auto hit = found.find(id);
            if (hit != found.end()) {
                // The map counts rows from 0 and SetRecNo from 1: the first row, stored as 0, is
                // fetched as 1.
                q->SetRecNo(hit->second + 1);
                last = table->RefreshRecord(QStringLiteral("id"), Variant(id), *q);
            } else if (inTable) {
                // No longer matching the list's condition, or deleted.
                const int viewRow = table->FindRec(QStringLiteral("id"), Variant(id));
                // Unmarked before the delete, since marks go by row number and the number would
                // then pass to the next row. FindRec counts from 0, so row 4 is passed as 5; a
                // negative result means the view does not show the record.
                if (viewRow >= 0 && FList.SelCount() > 0) FList.SetSelRec(false, false, viewRow + 1);
                table->DeleteRecord(QStringLiteral("id"), Variant(id));
            } else if (afterInsertLocateRec && !mismatch) {
                // One event at most for the whole call. It is posted, so the list handles it after
                // returning to the event loop, and Qt deletes it.
                mismatch = true;
                QCoreApplication::postEvent(&FList, new QEvent(MismatchEvent));
            }
            if (progressBar && progressBar->isVisible()) {
                progressBar->DoStep();
                progressBar->ProcessMessagesWnd();
                if (progressBar->Storno()) Abort();
            }
        }
        if (zaznamSeradit) FList.ApplySort();
        // Moves only for a single record that was really read; after several ids there is no one
        // row to go to.
        if (afterInsertLocateRec && poleId.size() == 1 && !last.isNull())
            table->Locate(QStringLiteral("id"), Variant(poleId.first()));
    }
    afterRowsChanged();
    FHost.RefreshHostUpznIfShowing();
}

// The sums are recalculated in any case, but the scroll handling and the detail wait while a
// caller still holds the controls disabled.
void TSeznRefresh::afterRowsChanged()
{
    TAdoMD *table = FList.AdoMd();
    FList.RecalcSumList();
    if (!table->ControlsDisabled()) {
        FList.DoAfterScroll(*table);
        FList.RefreshDetail(0);
    }
}

void TSeznRefresh::DeleteRecordAdoMD(const IntegerArray &poleId)
{
    TAdoMD *table = FList.AdoMd();
    if (poleId.isEmpty() || !table->Active() || !table->FindField(QStringLiteral("id"))) return;
    table->DisableControls();
    {
        const auto enable = qScopeGuard([table] { table->EnableControls(); });
        for (int id : poleId) {
            const int row = table->FindRec(QStringLiteral("id"), Variant(id));
            // An id without a row in the view is skipped, so ids the list does not show do no
            // harm.
            if (row < 0) continue;
            if (FList.SelCount() > 0) FList.SetSelRec(false, false, row + 1);
            table->DeleteRecord(QStringLiteral("id"), Variant(id));
        }
    }
    // A record class may keep a memory table of its own. It loses the records too, unless it is
    // the list's table, where they are already gone.
    if (const TZaznamClass *cls = FHost.RefreshHostZaznamClass())
        if (DataSet *own = cls->GetMemoryTable(); own && own != table) {
            if (!own->Active()) own->Open();
            for (int id : poleId)
                if (own->Locate(QStringLiteral("Id"), Variant(id))) own->Delete();
        }
    afterRowsChanged();
}

bool TSeznRefresh::LocateZaznam(const QString &keyFields, const Variant &keyValues, TLocateOptions options)
{
    TAdoMD *table = FList.AdoMd();
    if (!table->Active()) OpenTable();
    const bool found = table->Locate(keyFields, keyValues, options);
    // Scroll handling and detail are run explicitly after a hit; a miss leaves both as they are.
    if (found && !table->ControlsDisabled()) {
        FList.DoAfterScroll(*table);
        FList.RefreshDetail(0);
    }
    return found;
}

void TSeznRefresh::SelMemoryRecord(bool value, Bookmark record)
{
    TIntegerList *list = FHost.RefreshHostSkipIdListSel() ? nullptr : FHost.RefreshHostIdListSel();
    TAdoMD *table = FList.AdoMd();
    Field *id = table->FindField(QStringLiteral("id"));
    if (!list || !id) return;
    const int value_id = table->RecordValue(record, id).toInt();
    if (value) {
        // While all rows are being marked the id is added without a search through the list for
        // each row; in the other modes an id already present is not added again.
        if (FList.TypSel() == tsOznacitVse || list->IndexOf(value_id) < 0) list->Add(value_id);
    } else if (const int i = list->IndexOf(value_id); i >= 0) {
        list->Delete(i);
    }
}
