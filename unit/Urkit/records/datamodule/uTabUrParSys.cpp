// The product data module's system-parameter tables and settings rows: which
// code-list row stores which table, their loading when the module opens,
// when another instance changed them and when the user is new, the marks of
// an open settings screen, and the number-series table's new rows and
// refused deletions.

#include "uTabUr.h"

#include "AdoMD.h"
#include "DataSource.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"
#include "uTabSpolUr.h"
#include "uUrClassList.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"
#include "uUrEvUtils.h"
#include "uUrServiceWrapper.h"

#include <QScopeGuard>

namespace {

// Kod values of the two mdCisNas rows that back mdParSys_Lokal and mdParSys_NasAg. They are
// compared with SameText, so the case of a stored code does not matter.
const QString KodZaklNas = QStringLiteral("ZaklNas");
const QString KodNasAg = QStringLiteral("NasAg");

QString prihlasenyUzivatel()
{
    // Empty when there is no service wrapper, so callers must expect an empty user code.
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->KodUziv() : QString();
}

QString kodOf(const DataSet &dataSet)
{
    return dataSet.FieldByName(QStringLiteral("Kod"))->AsString();
}

void setFieldIfExists(DataSet &dataSet, const char *name, const Variant &value)
{
    // A field the product's table does not have is skipped instead of being demanded.
    if (Field *f = dataSet.FindField(QString::fromLatin1(name))) f->SetValue(value);
}

bool locateNoCase(DataSet &dataSet, const QString &field, const Variant &value)
{
    // A closed table counts as not found. When the row is found it becomes the current one, and
    // the callers then read it or load from it.
    return dataSet.Active() && dataSet.Locate(field, value, loCaseInsensitive);
}

} // namespace

// ---- binding ----------------------------------------------------------------------

void TTabUr::PripojParSys()
{
    // The product must have set all eight data sources by now, as they are used without a test. A
    // table behind one may be missing: the pointer is then null, and so it is for a code list that
    // is not a TAdoMD, and no handlers are bound for it.
    mdParSys_Lokal = DSmdParSys_Lokal->GetDataSet();
    mdParSys_NasAg = DSmdParSys_NasAg->GetDataSet();
    mdParSys_User = DSmdParSys_User->GetDataSet();
    mdParSys_Prog = DSmdParSys_Prog->GetDataSet();
    mdCisNas = dynamic_cast<TAdoMD *>(DSmdCisNas->GetDataSet());
    mdCisNasProg = dynamic_cast<TAdoMD *>(DSmdCisNasProg->GetDataSet());
    mdCisUzivNas = dynamic_cast<TAdoMD *>(DSmdCisUzivNas->GetDataSet());
    mdCisRady = dynamic_cast<TAdoMD *>(DSmdCisRady->GetDataSet());

    if (mdCisNas) BindCisTable(*mdCisNas, [this](DataSet &ds) { mdCisNasAfterPost(ds); });
    if (mdCisNasProg) {
        BindCisTable(*mdCisNasProg, [this](DataSet &ds) { mdCisNasProgAfterPost(ds); });
        // Set after the binding so that this handler is the one in force; it calls CisNewRecord
        // itself.
        mdCisNasProg->OnNewRecord = [this](DataSet &ds) { mdCisNasProgNewRecord(ds); };
    }
    if (mdCisUzivNas) BindCisTable(*mdCisUzivNas, [this](DataSet &ds) { mdCisUzivNasAfterPost(ds); });
    if (mdCisRady) {
        BindCisRadyTable(*mdCisRady);
        mdCisRady->OnNewRecord = [this](DataSet &ds) { mdCisRadyNewRecord(ds); };
        mdCisRady->BeforeDelete = [this](DataSet &ds) { mdCisRadyBeforeDelete(ds); };
    }
    for (DataSet *t : {mdParSys_Lokal, mdParSys_NasAg, mdParSys_User, mdParSys_Prog})
        if (t) BindParSysTable(*t);
}

TParSysResult TTabUr::GetParSysKlic(const DataSet &dataSet) const
{
    // The table is recognised by its address. Two tables share FCisNasClass and differ only in the
    // row's code, while the user's key is read at each call and so follows the user signed in at
    // that moment. Any other table is an error.
    if (&dataSet == mdParSys_Lokal) return {FCisNasClass, KodZaklNas};
    if (&dataSet == mdParSys_NasAg) return {FCisNasClass, KodNasAg};
    if (&dataSet == mdParSys_Prog) return {FCisNasProgClass, AplZkratka(GetApl())};
    if (&dataSet == mdParSys_User) return {FCisUzivNasClass, prihlasenyUzivatel()};
    RaiseUnexpected(QStringLiteral("GetParSysKlic ") + dataSet.Name());
}

Field *TTabUr::ParSysUr(TTypParSys typParSys, const QString &key) const
{
    DataSet *table = nullptr;
    switch (typParSys) {
    // Taken from the data source, not from the pointer PripojParSys sets, so the program's
    // settings do not depend on that call. The other kinds are null until it has run.
    case tpsProg: table = DSmdParSys_Prog->GetDataSet(); break;
    case tpsLokal: table = mdParSys_Lokal; break;
    case tpsUser: table = mdParSys_User; break;
    case tpsNasAg: table = mdParSys_NasAg; break;
    default: RaiseUnexpected(QStringLiteral("ParSysUr"));
    }
    MX_ASSERT_MSG(table != nullptr, QStringLiteral("ParSysUr: no table of that kind"));
    return table->FieldByName(key);
}

void TTabUr::MarkNas(DataSource &source, int skupina)
{
    // Only a change made while the row is being edited or inserted marks the settings screen;
    // loading under LockEvent must not make it look modified. A service that is not set is passed
    // over, but an unknown group number raises.
    if (LockEvent() || (source.State() != dsEdit && source.State() != dsInsert)) return;
    const auto &mark = UrServices().markNasModified;
    switch (skupina) {
    case 1:
        if (mark) mark(TUrNasSkupina::Local);
        break;
    case 2:
        if (mark) mark(TUrNasSkupina::Prog);
        break;
    case 3:
        if (mark) mark(TUrNasSkupina::User);
        break;
    default: RaiseUnexpected(QStringLiteral("MarkNas"));
    }
}

// ---- loading ---------------------------------------------------------------------

void TTabUr::ReloadParSysRow(DataSet *table, const TCisZaznamClass *cls)
{
    // Does nothing where the product places no such table or names no class, so callers need not
    // test either.
    if (table && cls) NactiParSys(table, *cls);
}

void TTabUr::mdCisNasAfterPost(DataSet &dataSet)
{
    // Runs after a post and is also called directly by OpenParSys for each row. The lock must be
    // off, or nothing is loaded. A row with code "nasag" reloads mdParSys_NasAg; one with any
    // other code reloads nothing but still gets CisAfterPost.
    if (LockEvent()) return;
    const QString kod = kodOf(dataSet);
    if (SameText(kod, KodZaklNas))
        ReloadParSysRow(mdParSys_Lokal, FCisNasClass);
    else if (SameText(kod, KodNasAg))
        ReloadParSysRow(mdParSys_NasAg, FCisNasClass);
    CisAfterPost(dataSet);
}

void TTabUr::mdCisNasProgAfterPost(DataSet &dataSet)
{
    if (LockEvent()) return;
    // No code is compared here: whichever row was posted, the program's own row is loaded again.
    ReloadParSysRow(mdParSys_Prog, FCisNasProgClass);
    CisAfterPost(dataSet);
}

void TTabUr::mdCisNasProgNewRecord(DataSet &dataSet)
{
    if (LockEvent()) return;
    CisNewRecord(dataSet);
    // Set after CisNewRecord so that these values stand. The code must be the key GetParSysKlic
    // gives for mdParSys_Prog, otherwise the new row would not be found as the program's settings.
    dataSet.FieldByName(QStringLiteral("Kod"))->SetAsString(AplZkratka(GetApl()));
    dataSet.FieldByName(QStringLiteral("Nazev"))->SetAsString(AplZkratka(GetApl()));
}

void TTabUr::mdCisUzivNasAfterPost(DataSet &dataSet)
{
    if (LockEvent()) return;
    // Posting another user's row must not replace the settings of the user who is signed in.
    if (SameText(kodOf(dataSet), prihlasenyUzivatel())) ReloadParSysRow(mdParSys_User, FCisUzivNasClass);
    CisAfterPost(dataSet);
}

void TTabUr::UlozParSysTable(DataSet &table)
{
    if (&table == mdParSys_Prog) {
        MX_ASSERT(FCisNasProgClass != nullptr);
        // The program's settings go to this module's database when the options are local or no
        // shared module exists, otherwise to the shared database. The condition groups as (local
        // or no shared module), then the choice.
        const TPripojeni pripojeni = LokalniOptions() || !TabSpolUr() ? GetPripojeni() : TabSpolUr()->GetPripojeni();
        UlozParSys(table, *FCisNasProgClass, AplZkratka(GetApl()), pripojeni);
        return;
    }
    TTabZaklad::UlozParSysTable(table);
}

void TTabUr::OpenParSys(bool active)
{
    if (mdCisNas) {
        const TZaznamClass *cls = UrClassByMT(mdCisNas);
        // Chosen before the table is opened below. The local database needs both UseLocal and a
        // registered class that is local; a table with no registered class reads from the server.
        mdCisNas->SetADOConnection(FPripojeni.UseLocal && cls && cls->GetLocal() ? &dbLocal : &dbServer);
    }
    // Each parameter table starts with one empty row.
    {
        // The lock keeps the append and post of the empty rows from being handled as a user's
        // changes.
        TLockEventScope lock(*this);
        for (DataSet *t : {mdParSys_Lokal, mdParSys_NasAg, mdParSys_User, mdParSys_Prog}) {
            if (!t) continue;
            t->SetActive(active);
            if (active) {
                t->Append();
                t->Post();
            }
        }
    }
    // Switched off whatever the caller had set, because mdCisNasAfterPost returns at once under
    // the lock.
    SetLockEvent(false);
    if (mdCisNas) mdCisNas->SetActive(active);
    if (!active || !mdCisNas) return;
    // Each settings row loads its table; LockEvent stays set after the
    // last one until OpenTables clears it.
    for (mdCisNas->First(); !mdCisNas->Eof(); mdCisNas->Next()) {
        SetLockEvent(false);
        // The lock is off only for the one call and is set again even when that call raises, so
        // moving to the next row happens under the lock.
        auto relock = qScopeGuard([this] { SetLockEvent(true); });
        if (CisZaznam())
            WriteLog(lsError, QStringLiteral("FCisZaznam zůstal neuvolněn. ") + CisZaznam()->ClassName());
        mdCisNasAfterPost(*mdCisNas);
    }
    // Needed for a table with no rows, where the loop never sets the lock; the caller gets the
    // same state either way.
    SetLockEvent(true);
}

void TTabUr::OpenCisUzivNas()
{
    if (!mdCisUzivNas || !mdCisUzivNas->Active()) return;
    const QString kod = prihlasenyUzivatel();
    if (locateNoCase(*mdCisUzivNas, QStringLiteral("kod"), Variant(kod))) {
        // Nothing was posted, so the handler is called by hand to load mdParSys_User. LockEvent
        // must be off, or it loads nothing. For a new user the Post below fires the same handler.
        mdCisUzivNasAfterPost(*mdCisUzivNas);
        return;
    }
    const TUrServiceWrapper *w = UrServiceWrapper();
    mdCisUzivNas->Append();
    try {
        mdCisUzivNas->FieldByName(QStringLiteral("Kod"))->SetAsString(kod);
        // A user without a known name gets the code as the name: code "AB" gives Nazev "AB".
        mdCisUzivNas->FieldByName(QStringLiteral("Nazev"))->SetAsString(w && !w->JmenoUziv().isEmpty() ? w->JmenoUziv() : kod);
        mdCisUzivNas->Post();
    } catch (...) {
        // Removes a half-filled row. When the error came from a handler after the row was stored,
        // the table is no longer inserting and there is nothing to cancel.
        if (mdCisUzivNas->State() == dsInsert) mdCisUzivNas->Cancel();
        throw;
    }
}

void TTabUr::Cancel_Tbls()
{
    // Drops unfinished edits only; a table that is just being browsed is left alone, and
    // mdParSys_NasAg is not included.
    for (DataSet *t : {mdParSys_Lokal, mdParSys_Prog, mdParSys_User})
        if (t && (t->State() == dsEdit || t->State() == dsInsert)) t->Cancel();
}

// ---- change notices --------------------------------------------------------------

void TTabUr::OnAktualizujData(TSQLOperation typOp, const TZaznamClass *trida, int idRec)
{
    if (!trida) return;
    // A settings row another instance deleted leaves the loaded values as they are.
    if (typOp == sqlDelete) return;
    // Classes are compared by address. A notice for a class other than the two below, the per-user
    // settings among them, changes nothing here.
    if (trida == FCisNasClass) {
        MX_ASSERT_MSG(typOp == sqlUpdate, QStringLiteral("Assertion failure (unit\\Urkit\\uTabUr, line 876)"));
        // A negative Id or a row this instance does not hold is ignored. Otherwise the row becomes
        // current and its code decides which table is loaded.
        if (idRec < 0 || !mdCisNas || !locateNoCase(*mdCisNas, QStringLiteral("Id"), Variant(idRec))) return;
        const QString kod = kodOf(*mdCisNas);
        if (SameText(kod, KodZaklNas)) {
            ReloadParSysRow(mdParSys_Lokal, FCisNasClass);
            // Called only for a change from another instance; a post in this one goes through
            // mdCisNasAfterPost, which does not call it.
            PoNacteniLokal();
        } else if (SameText(kod, KodNasAg)) {
            ReloadParSysRow(mdParSys_NasAg, FCisNasClass);
        }
    } else if (trida == FCisNasProgClass) {
        MX_ASSERT_MSG(typOp == sqlUpdate, QStringLiteral("Assertion failure (unit\\Urkit\\uTabUr, line 899)"));
        // Looked up by the program's code, not by idRec, so a notice about another program's row
        // merely loads this program's row again.
        if (mdCisNasProg && locateNoCase(*mdCisNasProg, QStringLiteral("Kod"), Variant(AplZkratka(GetApl()))))
            ReloadParSysRow(mdParSys_Prog, FCisNasProgClass);
    }
}

// ---- number series ---------------------------------------------------------------

void TTabUr::mdCisRadyNewRecord(DataSet &dataSet)
{
    if (LockEvent()) return;
    CisNewRecord(dataSet);
    const TTypTabAg &f = FilterCisRady();
    // For Apl 3, TypTab 2 and TypAg 1 the prefix is "3;2;1;". The closing semicolon keeps codes of
    // TypAg 10, which begin "3;2;10;", from matching.
    const QString prefix = Format(QStringLiteral("%d;%d;%d"), {int(f.Apl), f.TypTab, f.TypAg}) + QLatin1Char(';');
    dataSet.FieldByName(QStringLiteral("Kod"))->SetAsString(NextKodMemTable(*mdCisRady, 4, prefix, -1));
    dataSet.FieldByName(QStringLiteral("_CisloOd"))->SetAsInteger(1);
    dataSet.FieldByName(QStringLiteral("_CisloDo"))->SetAsInteger(999999999);
    setFieldIfExists(dataSet, "cProvozovny", Variant(0));
    // A filter of zero or less means none is set, and the field keeps what CisNewRecord left in
    // it.
    if (FilterTypCisRady() > 0) dataSet.FieldByName(QStringLiteral("_Typ"))->SetAsInteger(FilterTypCisRady());
    if (FilterKodPoklCisRady() > 0) dataSet.FieldByName(QStringLiteral("_KodPokl"))->SetAsInteger(FilterKodPoklCisRady());
}

void TTabUr::mdCisRadyBeforeDelete(DataSet &dataSet)
{
    if (LockEvent()) return;
    const Field *editMode = dataSet.FindField(QStringLiteral("EditMode"));
    // A missing field, null or 0 lets the deletion go on. The refusal must come before
    // CisBeforeDelete, so that nothing is prepared for a row that stays. Under LockEvent the test
    // is skipped.
    if (editMode && !editMode->IsNull() && editMode->AsInteger() != 0)
        RaiseError(QStringLiteral("Základní číselnou řadu nelze smazat."), MB_ICONWARNING);
    CisBeforeDelete(dataSet);
}

void TTabUr::VynulujCisRady()
{
    // The caller must have cleared the series filter before resetting the series.
    MX_ASSERT_MSG(IsNullTypTabAg(FilterCisRady()), QStringLiteral("Assertion failure (unit\\Urkit\\uTabUr, line 1312)"));
    if (!mdCisRady || !mdCisRady->Active()) return;
    SetGlobalDontSendRefresh(true);
    {
        // Refresh messages are held back during the loop, so 50 rows end in one message instead of
        // 50. The guard lies in its own block because the flag must be off again before
        // SendRefresh below, and it is cleared on an error too.
        auto clear = qScopeGuard([this] { SetGlobalDontSendRefresh(false); });
        for (mdCisRady->First(); !mdCisRady->Eof(); mdCisRady->Next()) {
            mdCisRady->Edit();
            try {
                mdCisRady->FieldByName(QStringLiteral("Data1"))->SetAsString(QString());
                mdCisRady->Post();
            } catch (...) {
                // Leaves the failed row out of edit mode and passes the error on. Rows already
                // posted stay emptied, and the refresh at the end is not sent.
                mdCisRady->Cancel();
                throw;
            }
        }
    }
    const TApl apl = FCisRadaClass ? FCisRadaClass->GetApl() : GetApl();
    TZaznamClass::SendRefresh(apl, dbServer.InTransaction());
}
