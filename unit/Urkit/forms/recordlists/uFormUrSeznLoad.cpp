// The record list's rows: the SELECT that loads them (the list's FROM, its
// mandatory condition, the fields and the sort) and keeping them current,
// which TSeznRefresh does.
#include "uFormUrSezn_p.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "SeznGrid.h"
#include "SeznTextWindow.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uDispecerFieldNameBase.h"
#include "uFormInfo.h"
#include "uSortBase.h"
#include "uStdZaznamBase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScopeGuard>

// --- Loading -----------------------------------------------------------------

void TfFormUrSezn::GetSqlFrom(bool, QString &text)
{
    const TZaznamClass *cls = GetZaznamClass();
    text = cls ? cls->GetFromSQL(true, false) : QString();
}

// The user code is passed only when ownRecordsOnly() holds. Opening falls back on this condition
// when the requested one fails, see OpenTable.
void TfFormUrSezn::GetPovinneSqlWhere(QString &text)
{
    const TZaznamClass *cls = GetZaznamClass();
    const QString table = cls ? cls->GetTableName() : QString();
    text = SeznPovinnaPodminka(FPovinneSQLWhere, FRozpracMod, SeznTypDB(), table,
                               ownRecordsOnly() ? currentUserCode() : QString());
}

QString TfFormUrSezn::PovinnaPodminka()
{
    QString text;
    GetPovinneSqlWhere(text);
    return text;
}

// Gives "table.field" of the class's date field. The text is cleared first, so an empty result
// tells the caller that the list has no quick filter, as for a class that is not a
// TStdZaznamBaseClass.
void TfFormUrSezn::GetQuickFiltrFieldName(QString &text)
{
    text.clear();
    if (const auto *cls = dynamic_cast<const TStdZaznamBaseClass *>(GetZaznamClass()))
        if (!cls->GetFieldDatum().isEmpty()) text = cls->GetTableName() + QLatin1Char('.') + cls->GetFieldDatum();
}

// Builds the SELECT from the field names, FROM, condition and sort, then loads it into the given
// table. fieldNames is taken by value, so the names added here do not reach the caller.
void TfFormUrSezn::OpenTableInternal(TAdoMD &table, const QString &whereSQL, StringArray fieldNames)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Another table can be loaded with the same SELECT; the selection, the stored condition, the
    // sort marker and the saved sort belong to FAdoMD and are touched only for it.
    const bool own = &table == FAdoMD;
    if (own) {
        SetSelRecAll(tsZrusitOznaceni);
        StringArray names;
        FDispecerFieldName->GetFieldNames(names);
        for (const QString &n : names)
            if (StrArrayIndexOf(fieldNames, n) < 0) fieldNames << n;
    }
    const TZaznamClass *cls = GetZaznamClass();
    MX_ASSERT(cls);
    const TTypDB typDB = SeznTypDB();
    QString selectList;
    // The alias is set on this copy; the checks further down go on reading FFieldDefsMX itself.
    TFieldDefsMXArray aliased = FFieldDefsMX;
    SetFieldDefsAlias(cls->GetTableName(), aliased);
    AddFieldsToSelect(fieldNames, aliased, selectList, typDB, cls->GetTableName());
    // The condition kept for every later refresh: without "where", "()" as none.
    const QString where = NormalizeSeznWhere(whereSQL);
    if (own) FPravePouzivaneSQLWhere = where;
    // Becomes true only when a field flagged fdvVariabilniTabulka is among the names to be
    // selected. GetSqlFrom as defined here ignores it and always takes the class's FROM.
    bool variabilni = false;
    for (const TFieldDefMX &def : FFieldDefsMX)
        if (def.Vlastnosti.contains(fdvVariabilniTabulka) && StrArrayIndexOf(fieldNames, def.FieldName) >= 0)
            variabilni = true;
    QString from;
    GetSqlFrom(variabilni, from);
    BeforeOpenTable(table, selectList);

    // The database sorts when every sort field has SQL; otherwise memory does.
    bool sqlSort = true;
    // One sort field without SQL, or one unknown to FFieldDefsMX, moves the whole sort to memory:
    // with two sort fields of which the second is only computed, orderBy stays empty and
    // SortByFields orders by both after the load.
    for (const QString &name : FSort->FFieldNames) {
        const int i = IndexOfFieldDef(name, FFieldDefsMX);
        const TFieldDefMX *def = i >= 0 ? &FFieldDefsMX[static_cast<size_t>(i)] : nullptr;
        if (!def || !(def->ExistsInDB || def->IsVP || !GetFieldDefSql(*def, typDB).isEmpty())) sqlSort = false;
    }
    QString orderBy;
    if (sqlSort) FSort->GetOrderBy(true, from, orderBy);
    if (own) {
        FSort->SetSortMarkerTitle();
        SaveLastSort();
    }

    // Closed before the test of selectList, so a list without fields ends with a closed table and
    // not with the previous rows.
    table.Close();
    if (selectList.isEmpty()) {
        MsgBox(QStringLiteral("Seznam nemá žádné pole."), MB_ICONINFORMATION);
        return;
    }
    TSeznSelect select;
    select.Top = GetMaxRecordCount();
    select.SelectList = selectList;
    select.From = from;
    select.Where = where;
    select.OrderBy = orderBy;
    const QString sql = ComposeSeznSelect(select);
    // Shown before the query runs, so that an administrator can also read an SQL that then fails.
    if (IsShiftDown() && IsAdminParam()) ShowSeznTextWindow(this, QStringLiteral("SQL"), sql);

    // Declared outside the try, so the notice stays up through the load; the unique_ptr removes it
    // on return and on an exception alike.
    std::unique_ptr<TfFormInfo> info;
    try {
        // Counts all rows that match the condition, regardless of Top. The number decides on the
        // notice and feeds the expected record count below.
        const int count = VarToIntDef(SelectValue(ComposeSeznCount(from, where), QString(), SeznConnection()), 0);
        if (count > 1000 && isVisible()) {
            info = std::make_unique<TfFormInfo>(this);
            info->Info(QStringLiteral("Otevírám tabulku") + QLatin1Char(' ') + cls->GetName() + QStringLiteral(". ") +
                       QStringLiteral("Počet záznamů") + QStringLiteral(": ") + QString::number(count));
            // Lets the notice be painted now, because the load that follows blocks the event loop.
            QCoreApplication::processEvents();
        }
        // The flag holds for the rest of this block only; the guard resets it even when Open
        // throws.
        FCachedFieldReadRecordAfter = true;
        const auto cached = qScopeGuard([this] { FCachedFieldReadRecordAfter = false; });
        table.SetADOConnection(SeznConnection());
        table.SetLoadFromAdo(true);
        table.SetCommandText(sql);
        // The smaller of the two counts: with Top 5000, 12000 matching rows give 5000 and 300 give
        // 300; with Top 0 the full count is used.
        table.SetExpectedRecordCount(select.Top > 0 ? std::min(count, select.Top) : count);
        table.Open();
        if (!sqlSort) {
            QString order;
            FSort->GetOrderBy(false, QString(), order);
            if (!order.isEmpty()) table.SortByFields(order);
        }
        if (own && table.RecordCount() == select.Top)
            ShowHint(DBGridEh1,
                     Format(QStringLiteral("Seznam byl zkrácen na %d záznamů. Použijte filtr pro omezení."),
                            {select.Top}),
                     5000);
    } catch (const Exception &e) {
        // The SQL is known only here, so it is logged here; the bare throw keeps the exception's
        // type for the handlers in OpenTable.
        WriteLog(lsError, e.message() + QStringLiteral(" SQL: ") + sql);
        throw;
    }
}

// Tries the requested condition first. EAbort passes straight through, with no second attempt.
// After any other Exception the list is reopened in its fallback form and EErrorMX still reports
// the first message, so a caller gets an exception even though rows are loaded. If the second
// opening fails as well, its own exception leaves instead.
void TfFormUrSezn::OpenTable(const QString &whereSQL)
{
    try {
        OpenTableInternal(*FAdoMD, whereSQL, {});
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // Back to what surely loads: the default sort and the mandatory condition.
        const QString message = e.message();
        FSort->Clear();
        FSort->SetSortDefault();
        // The failed attempt may already have saved its sort in OpenTableInternal, which does so
        // before loading; this overwrites it with the default one.
        SaveLastSort();
        OpenTableInternal(*FAdoMD, PovinnaPodminka(), {});
        throw EErrorMX(message + QStringLiteral("\r\n\r\n") + QStringLiteral("Seznam byl otevřen bez filtru s výchozím řazením"),
                       MB_ICONWARNING);
    }
    RecalcSumList();
}

// --- Keeping current (TSeznRefresh) ------------------------------------------

void TfFormUrSezn::CloseTable() { FRefresh->CloseTable(); }
void TfFormUrSezn::OpenTable() { FRefresh->OpenTable(); }
void TfFormUrSezn::RefreshTable() { FRefresh->RefreshTable(); }

// For a single record: no progress bar, and afterInsertLocateRec is true.
void TfFormUrSezn::RefreshRecord(int id, bool zaznamSeradit)
{
    RefreshRecord(IntegerArray{id}, zaznamSeradit, nullptr, true);
}

void TfFormUrSezn::RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                                 bool afterInsertLocateRec)
{
    FRefresh->RefreshRecord(poleId, zaznamSeradit, progressBar, afterInsertLocateRec);
}

void TfFormUrSezn::DeleteRecordAdoMD(int id)
{
    DeleteRecordAdoMD(IntegerArray{id});
}

void TfFormUrSezn::DeleteRecordAdoMD(const IntegerArray &poleId) { FRefresh->DeleteRecordAdoMD(poleId); }

bool TfFormUrSezn::LocateZaznam(const QString &keyFields, const Variant &keyValues, TLocateOptions options)
{
    return FRefresh->LocateZaznam(keyFields, keyValues, options);
}

// The base class handles the mark first, then FRefresh is told of the same record and value.
void TfFormUrSezn::SetSelMemoryRecord(bool value, Bookmark record)
{
    TfFormUrSeznBase::SetSelMemoryRecord(value, record);
    FRefresh->SelMemoryRecord(value, record);
}
