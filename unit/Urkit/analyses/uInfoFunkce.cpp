/*
 * Drives an analysis through a fixed sequence, with virtual methods supplying the column
 * definitions, the SQL parts and the hooks. Vykonat prepares the definitions, creates a result
 * list and lets FillResults load, lay out and merge the rows before the list is embedded or shown
 * modally. The main query loads through OpenSqlTable; a second query is walked row by row and
 * written into rows already there. Both queries use AdoConnection, so Pripojit must run first,
 * which LoadResults and PripojitKomplex do by default. WrapperRun does the same work but hands the
 * filled list to its caller.
 */
#include "uInfoFunkce.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "DebugInfoMX.h"
#include "Field.h"
#include "ScopeGuard.h"
#include "SysUtilsMX.h"
#include "uFormInfo.h"
#include "uInfoResults.h"
#include "uTabUr.h"

#include <QApplication>
#include <QLayout>
#include <QScopeGuard>

namespace {

// The keyword brings its own surrounding spaces, so nothing else separates the parts. An empty
// clause drops the keyword too, since a bare WHERE would be invalid SQL.
void appendClause(QString &sql, const char *keyword, const QString &clause)
{
    if (!clause.isEmpty()) sql += QLatin1String(keyword) + clause;
}

} // namespace

// Without a data module this throws before either connection member is changed.
void TInfoFunkceBase::Pripojit()
{
    TTabUr *modul = TabUr();
    if (!modul) throw Exception(QStringLiteral("The analysis has no data module to connect through."));
    const TPripojeni pripojeni = modul->GetPripojeni();
    AdoConnection = pripojeni.dbServer;
    TypDB = pripojeni.TypDB;
}

void TInfoFunkceBase::Run(const std::function<std::unique_ptr<TInfoFunkceBase>()> &create)
{
    std::unique_ptr<TInfoFunkceBase> analysis = create();
    // The analysis is freed when this function returns, also after an exception. An embedded
    // result list lives on, so its handlers must not depend on the analysis.
    if (!analysis->ZadatParametry()) return;
    analysis->Vykonat();
}

TInfoFunkce::TInfoFunkce() = default;
TInfoFunkce::~TInfoFunkce() = default;

const TfFormUrSeznBaseClass &TInfoFunkce::ResultFormClass() const
{
    return TfInfoResultsClass::Instance();
}

void TInfoFunkce::InitResultForm(TfInfoResults &form)
{
    if (GetHelpContext() > 0) form.SetHelpContext(GetHelpContext());
    InitResultFormHook(form);
}

// A ClassName of TMyAnalysis gives InfoResult_TMyAnalysis. Renaming it detaches the list from
// column layouts already stored under the old name.
QString TInfoFunkce::GetResultName() const
{
    return QStringLiteral("InfoResult_") + ClassName();
}

void TInfoFunkce::InitResultGrid(TfInfoResults &results)
{
    results.SetFrozenCols(2);
}

void TInfoFunkce::LoadResults(TfInfoResults &results)
{
    (void)results;
    Pripojit();
}

QString TInfoFunkce::GetSelect() const
{
    RaiseUnexpected(QStringLiteral("%1 gives no select list").arg(ClassName()));
}

QString TInfoFunkce::GetFrom() const
{
    RaiseUnexpected(QStringLiteral("%1 gives no FROM clause").arg(ClassName()));
}

QString TInfoFunkce::GetKomplexFrom() const
{
    RaiseUnexpected(QStringLiteral("%1 gives no FROM clause of its second query").arg(ClassName()));
}

// MergeKomplex calls this for each row of the second query, so an analysis with a non-empty
// GetKomplexSelect must override it together with MergeKomplexRow.
bool TInfoFunkce::LocateKomplexRow(DataSet &, MemTable &)
{
    RaiseUnexpected(QStringLiteral("%1 cannot locate a merged row").arg(ClassName()));
}

void TInfoFunkce::MergeKomplexRow(DataSet &, MemTable &)
{
    RaiseUnexpected(QStringLiteral("%1 cannot merge a row").arg(ClassName()));
}

QString TInfoFunkce::BuildSql() const
{
    // Both markers are replaced in one pass, so a %1 inside the select list stays as it is. Select
    // "a", from "t" and where "x=1" give SELECT a FROM t WHERE x=1.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(GetSelect(), GetFrom());
    appendClause(sql, " WHERE ", GetWhere());
    appendClause(sql, " GROUP BY ", GetGroupBy());
    appendClause(sql, " HAVING ", GetHaving());
    appendClause(sql, " ORDER BY ", GetOrderBy());
    return sql;
}

QString TInfoFunkce::BuildSqlKomplex(MemTable &table) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(GetKomplexSelect(), GetKomplexFrom());
    appendClause(sql, " WHERE ", GetKomplexWhere(table));
    appendClause(sql, " GROUP BY ", GetKomplexGroupBy());
    return sql;
}

QString TInfoFunkce::debugText(const QString &sql) const
{
    QString extra;
    GetDebugInfo(extra);
    return extra.isEmpty() ? sql : sql + QStringLiteral("\r\n") + extra;
}

void TInfoFunkce::OpenSqlTable(TAdoMD &table, const TInitTableEvent &initEvent)
{
    const QString sql = BuildSql();
    table.SetADOConnection(AdoConnection);
    table.SetLoadFromAdo(true);
    table.SetCommandText(sql);
    if (initEvent) initEvent(table, GetSelect());
    // The guard acts when Open throws; the SQL is then added to the debug information and the
    // exception travels on.
    const auto ladeni = OnScopeFailure([&] { AddDebugInfo(debugText(sql)); });
    table.Open();
}

void TInfoFunkce::FillObdobi(MemTable &table, const TRozepsani &rozepsani, TDateTime od, TDateTime doo,
                             const TInitTableEvent &initEvent)
{
    // The periods first: a wrong kind fails before the table is touched.
    const std::vector<TObdobiRozepsani> periods = RozepsatObdobi(rozepsani, od, doo);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The rows are appended below, so a database table must not try to load itself from a query
    // when it opens.
    if (auto *ado = dynamic_cast<TAdoMD *>(&table)) ado->SetLoadFromAdo(false);
    if (initEvent) initEvent(table, QString());
    if (!table.Active()) table.Open();
    Field *obdobi = table.FieldByName(QStringLiteral("Obdobi"));
    Field *text = table.FieldByName(QStringLiteral("ObdobiStr"));
    const DisableControls vypnuto(table);
    for (const TObdobiRozepsani &period : periods) {
        table.Append();
        obdobi->SetAsDateTime(period.Od);
        text->SetAsString(period.Text);
        // Runs while the appended row is still being edited, so an override can set further fields
        // before Post.
        FillObdobiRow(table);
        table.Post();
    }
}

void TInfoFunkce::MergeKomplex(TfInfoResults &results)
{
    if (GetKomplexSelect().isEmpty()) return;
    MemTable &table = *results.AdoMd();
    // Must precede BuildSqlKomplex, whose WHERE clause may depend on the prepared table.
    PrepareMergeTable(table);
    PripojitKomplex();
    const QString sql = BuildSqlKomplex(table);
    const auto ladeni = OnScopeFailure([&] { AddDebugInfo(debugText(sql)); });
    std::unique_ptr<TADODataSetMX> query = OpenQuery(sql, true, true, AdoConnection);
    const DisableControls vypnuto(table);
    BeforeMerge(*query);
    for (query->First(); !query->Eof(); query->Next()) {
        // A query row without a counterpart is skipped; the merge changes existing rows and adds
        // none itself.
        if (!LocateKomplexRow(*query, table)) continue;
        table.Edit();
        MergeKomplexRow(*query, table);
        table.Post();
    }
    AfterMerge();
}

TfInfoResults *TInfoFunkce::CreateResults()
{
    QWidget *owner = FParent ? FParent->parentWidget() : nullptr;
    // The cast is unchecked, so an overridden ResultFormClass must still create a TfInfoResults or
    // a descendant.
    auto *results = static_cast<TfInfoResults *>(ResultFormClass().OpenForm(owner));
    results->SetMaximalizovat(Maximalizovat());
    return results;
}

void TInfoFunkce::FillResults(TfInfoResults &results)
{
    std::unique_ptr<TfFormInfo> info(ShowFormInfo(QStringLiteral("Prosím čekejte...")));
    // The name goes first because it prefixes the INI sections that the later steps read.
    results.setObjectName(GetResultName());
    results.Init(KomplexInfo(), GetResultCaption(), FieldDefs, GetDetailCaption());
    results.CreateResultFields();
    LoadResults(results);
    // The grid binds its columns to the open table.
    if (!results.AdoMd()->Active()) results.AdoMd()->CreateDataSet();
    results.CreateResultColumns();
    InitResultGrid(results);
    results.RestoreColumnPosWidth();
    MergeKomplex(results);
    AfterMergeHook(results);
    AfterLoadResults(*results.AdoMd());
    AfterLoadHook(results);
    results.FinishLoad();
}

void TInfoFunkce::Vykonat()
{
    PrepareFieldDefs();
    PrepareRun();
    TfInfoResults *results = CreateResults();
    FResults = results;
    // Results() is valid until this method exits, whether normally or by an exception.
    const auto clear = qScopeGuard([this] { FResults = nullptr; });
    {
        // Covers the filling alone: afterwards Embed passes the list to the host, or
        // ShowModalAndFree frees it, so a wider guard could free it twice.
        const auto uvolnit = OnScopeFailure([results] { FreeSezn(results); });
        InitResultForm(*results);
        FillResults(*results);
    }
    if (FParent) {
        results->Embed(*FParent);
        return;
    }
    results->ShowModalAndFree();
}

std::unique_ptr<TInfoFunkce> TInfoFunkce::WrapperRun(std::unique_ptr<TInfoFunkce> analysis, QObject *wrapper,
                                                     TfInfoResults *&resultsForm)
{
    // Cleared first, so that the caller holds no stale pointer if a later step throws.
    resultsForm = nullptr;
    analysis->Wrapper = wrapper;
    analysis->PrepareFieldDefs();
    analysis->PrepareRun();
    analysis->FParent = nullptr;
    TfInfoResults *results = analysis->CreateResults();
    {
        const auto uvolnit = OnScopeFailure([results] { FreeSezn(results); });
        analysis->InitResultForm(*results);
        analysis->FillResults(*results);
        results->SetDefaultSort();
    }
    resultsForm = results;
    return analysis;
}
