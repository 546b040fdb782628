// Deleting records: one record or a list of ids, as a real deletion or as a
// cancellation that keeps the row marked deleted; the rights check, detail,
// user-field and attachment rows, locks, transaction and notices. Also the
// undo of unsaved changes and the bulk operations.

#include "uZaznamDelete.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "ScopeGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uFormUrSeznList.h"
#include "uPravaUtils.h"
#include "uRelace.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uUrServices.h"
#include "uUrServiceWrapper.h"
#include "uVPZaznam.h"
#include "uZaznamList.h"
#include "uZaznamLog.h"
#include "uZaznamTransakce.h"

namespace {

// The prefix carries both the column and the operator, as in "IdRec IN". OR joins the groups of a
// long list, so a caller that adds another condition with AND has to mind the precedence.
QString inList(const IntegerArray &ids, const QString &prefix)
{
    return IntArrayToSqlIn(ids, prefix, QStringLiteral("OR"), -1, UrInGroup);
}

// Every slice of at most UrIdSlice ids.
template <class F>
void forEachSlice(const IntegerArray &ids, F &&f)
{
    // An empty slice ends the loop, so an empty id list never calls f. With UrIdSlice + 1 ids f
    // runs twice, the second time with a single id.
    TIntegerArrayIterator it(ids, UrIdSlice);
    for (IntegerArray slice = it.GetNext(); !slice.isEmpty(); slice = it.GetNext()) f(slice);
}

// Reads the first column of the query, so the id must be selected first. The whole result is
// collected before returning, which lets callers change the same tables without an open query in
// the way. No rows give an empty list.
IntegerArray idsOf(TAdoConnectionMX *db, const QString &sql)
{
    IntegerArray ids;
    const auto q = UrOpenQuery(db, sql);
    Field *f = q->GetFields()[0];
    for (q->First(); !q->Eof(); q->Next()) ids << f->AsInteger();
    return ids;
}

// The ids of the user-field rows and attachments of the rows that condIdRec selects.
struct DependentRowIds {
    IntegerArray vp, dok;
};
// The dependent tables hold rows of many record classes, so IdRec alone could match a row of
// another class; TypTab narrows it. The parentheses keep the OR groups of condIdRec under that
// condition.
DependentRowIds dependentRowIds(const TZaznamClass &cls, TAdoConnectionMX *db, const QString &condIdRec)
{
    DependentRowIds ids;
    if (cls.GetMaVP())
        ids.vp = idsOf(db, Format("SELECT Id FROM %s WHERE TypTab = %d AND (%s)",
                                  {VPTableName, cls.GetTypTab(), condIdRec}));
    // The attachment class may be null. Testing it here means that a non-empty dok list implies an
    // available class, which is why callers use UrPripojenyDokClass() without a test once dok has
    // ids.
    if (cls.GetMaPripojeneDok() && UrPripojenyDokClass())
        ids.dok = idsOf(db, Format("SELECT Id FROM %s WHERE TypTab = %d AND (%s)",
                                   {UrPripojenyDokClass()->GetTableName(), cls.GetTypTab(), condIdRec}));
    return ids;
}

// A statement is repeated on the local database only if the class is kept there, the connection
// set asks for it and a local connection is present.
bool mirrored(const TZaznamClass &cls, const TPripojeni &p)
{
    return cls.GetLocal() && p.UseLocal && p.dbLocal;
}

// Rows of a table by id, in slices; the rows the last statement reported.
int deleteByIds(TAdoConnectionMX *db, const QString &table, const IntegerArray &ids)
{
    // The counts of the slices add up: two slices that report 3 and 2 rows return 5.
    int rows = 0;
    forEachSlice(ids, [&](const IntegerArray &slice) {
        rows += UrExecSQL(db, Format("DELETE FROM %s WHERE %s", {table, inList(slice, QStringLiteral("Id IN"))}));
    });
    return rows;
}

// Never returns, so askRight can call its checker right after the test without an else branch.
[[noreturn]] void refuseRight()
{
    RaiseError(QStringLiteral("K této operaci nemáte oprávnění."), MB_ICONWARNING);
}

// The rights unit's checker for one right; refuses when none is assigned.
void askRight(int pravo, const QString &extraChoice)
{
    // A missing checker refuses here, whereas UrMaPristup answers yes when its service is missing.
    // A refusal by the checker itself arrives as an exception, which KontrolaPravaSmazani relies
    // on.
    const TPristupProcedure &check = UrServices().pristupProcedure;
    if (!check) refuseRight();
    const TUrServiceWrapper *w = UrServiceWrapper();
    check(pravo, w ? w->KodUziv() : QString(), 0, Now(), false, extraChoice, false, false);
}

} // namespace

// Null both when no provider is assigned and when the provider returns null, so callers must test
// the result.
const TZaznamClass *UrPripojenyDokClass()
{
    const auto &cls = UrServices().pripojenyDokClass;
    return cls ? cls() : nullptr;
}

// Without the service the answer is no, which keeps the id ranges in GetTypStornoDokl and the
// logging of deleted details switched off.
bool UrMaReplikace()
{
    const auto &maReplikace = UrServices().maReplikace;
    return maReplikace && maReplikace();
}

bool UrMaPristup(int pravo)
{
    const auto &maPristup = UrServices().maPristup;
    return !maPristup || maPristup(pravo);
}


// --- Deleting a list of ids ---

TTypStornoDokl ZaznamDelete::GetTypStornoDokl(const TZaznamClass &cls, TTypStornoDokl typStornoDokl,
                                              TTypSmazaniDoklSet typSmazaniDokl, const TPripojeni &pripojeni,
                                              const IntegerArray &poleId)
{
    // A cancellation only marks the row, so the class must have a delete-mark column.
    if (typStornoDokl == tsdStorno) MX_ASSERT(!cls.GetFieldDel().isEmpty());
    TTypStornoDokl result = typStornoDokl;
    if (typStornoDokl == tsdSmazatPosledni) {
        // Several ids are cancelled without asking which is the last, since at most one of them
        // could be.
        if (poleId.size() > 1) {
            result = tsdStorno;
        } else if (!(typSmazaniDokl & tsmSmazatPosledni)) {
            // Without the tsmSmazatPosledni flag a single record is really deleted, whether it is
            // the last one or not.
            result = tsdSmazat;
        } else {
            QString where;
            // Where the table is divided by type, the last record is looked for among rows of this
            // class's type only.
            if (!cls.GetFieldType().isEmpty() && cls.GetTypAg() > 0)
                where = Format("%s = %d", {cls.GetFieldType(), cls.GetTypAg()});
            // With replication each cProv value has its own range of ten million ids, and the last
            // record is judged within that range; otherwise a higher id from another range would
            // win. For cProv 3 the condition is Id BETWEEN 30000000 AND 39999999.
            if (UrMaReplikace()) {
                const TUrServiceWrapper *w = UrServiceWrapper();
                const int cP = w ? w->Uloziste().cProv : TUloziste().cProv;
                UrAddSqlCondition(where, Format("Id BETWEEN %d AND %d", {cP * 10000000, cP * 10000000 + 9999999}),
                                  QStringLiteral("AND"));
            }
            const auto q = UrOpenQuery(pripojeni.dbServer,
                                       Format("select max(id) from %s%s",
                                              {cls.GetTableName(),
                                               where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where}));
            // MAX over no rows yields NULL, which becomes -1 and so matches no ordinary id. With a
            // maximum of 57, id 57 is deleted and id 56 is cancelled.
            const int max = q->IsEmpty() ? -1 : VarToIntDef(q->GetFields()[0]->Value(), -1);
            result = max == poleId.first() ? tsdSmazat : tsdStorno;
        }
        // The assertion at the top saw only the requested kind; a cancellation chosen here needs
        // the delete-mark column just as much.
        if (result == tsdStorno) MX_ASSERT(!cls.GetFieldDel().isEmpty());
    }
    MX_ASSERT(result != tsdNull);
    return result;
}

void ZaznamDelete::KontrolaPravaSmazani(const TZaznamClass &cls, TTypStornoDokl &typStornoDokl)
{
    const int pd = cls.GetPristup(tpDelete);
    const int ps = cls.GetPristup(tpStorno);
    const auto &maPristup = UrServices().maPristup;
    switch (typStornoDokl) {
    case tsdSmazat:
        if (pd >= 0 && (!maPristup || maPristup(pd))) {
            try {
                // The cancel option is offered as an extra choice only if the class has a right
                // for it.
                askRight(pd, ps >= 0 ? QStringLiteral("Stornovat") : QString());
            } catch (const Exception &e) {
                // Only these two exception types count as a refusal that may turn into a
                // cancellation. Others, such as a database error, pass through unchanged, and so
                // does a refusal when the class has no cancel right or no delete-mark column.
                const bool refused = dynamic_cast<const EAbort *>(&e) || dynamic_cast<const EErrorMX *>(&e);
                if (!refused || ps < 0 || cls.GetFieldDel().isEmpty()) throw;
                // The cancel right is asked for in turn and throws if refused, so the kind changes
                // only after it has been granted.
                askRight(ps, QString());
                typStornoDokl = tsdStorno;
            }
        }
        break;
    case tsdStorno:
        // A negative code means that the class defines no such right, so nothing is asked.
        if (ps >= 0) askRight(ps, QString());
        break;
    // tsdSmazatPosledni must be resolved by GetTypStornoDokl before this check; it is not accepted
    // here.
    default: RaiseUnexpected(QStringLiteral("KontrolaPravaSmazani"));
    }
}

// Settles the kind and the rights before opening transactions, then locks the ids, changes the
// rows slice by slice, retires list items, logs and commits. The steps a class may adapt are
// called through cls so that its overrides run. The returned kind is the one carried out, which
// may differ from the one requested.
TTypStornoDokl ZaznamDelete::DeleteIds(const TZaznamClass &cls, TZaznamList *aZaznamList, const IntegerArray &aPoleId,
                                       const TPripojeni &pripojeni, bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                       TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn, int aIdMaster,
                                       const QString &logCislo)
{
    cls.CheckReadOnly(pripojeni);
    // An empty list hands the request back unresolved, and neither rights nor transactions are
    // touched.
    if (aPoleId.isEmpty()) return typStornoDokl;
    // Only a single deleted record can be named as the master of its attachments in the log; for
    // several the value is -1.
    const int idMasterPrilohy = aPoleId.size() == 1 ? aPoleId.first() : -1;
    typStornoDokl = cls.GetTypStornoDokl(typStornoDokl, typSmazaniDoklSet, pripojeni, aPoleId);
    cls.KontrolaPravaSmazani(aPoleId, pripojeni, typStornoDokl);

    // The local transaction follows the open connection alone, while the local statements below
    // also need UseLocal.
    const bool localCounts = pripojeni.dbLocal && pripojeni.dbLocal->Connected();
    const bool onLocal = localCounts && pripojeni.UseLocal;
    TUrTransLevel server, local;
    server.Begin(pripojeni.dbServer, QStringLiteral("TZaznam.Delete ") + cls.ClassName());
    if (localCounts) local.Begin(pripojeni.dbLocal, QString());

    TSQLOperation operation = sqlDelete;
    QString zmena;
    {
        // The hook runs inside the transaction but before the locks and before any row changes, so
        // it still finds the records and their details in place.
        cls.BeforeDelete(aPoleId, pripojeni, typSmazaniDoklSet);
        TUrServiceWrapper *w = UrServiceWrapper();
        const TTypTabAg identity = cls.GetTypTabAg();
        if (w) w->LockTable(identity, aPoleId, lbWait);
        // Releases the locks on every way out of the block, after the commits on success. It
        // refers to identity and aPoleId, so both must outlive it. A failing unlock is swallowed
        // because an exception leaving a destructor would end the program.
        struct Unlock {
            TUrServiceWrapper *w;
            const TTypTabAg &identity;
            const IntegerArray &ids;
            ~Unlock()
            {
                if (!w) return;
                try {
                    w->UnLockTable(identity, ids);
                } catch (...) {
                }
            }
        } unlock{w, identity, aPoleId};

        forEachSlice(aPoleId, [&](const IntegerArray &slice) {
            const QString cond = inList(slice, QStringLiteral("Id IN"));
            const QString condIdRec = inList(slice, QStringLiteral("IdRec IN"));
            switch (typStornoDokl) {
            case tsdStorno: {
                // Cancelling also zeroes the float and money columns that exist in the database;
                // other columns keep their values. Each piece brings its own leading comma, so
                // with a column Castka the statement reads SET <FieldDel> = 1 , Castka = 0, and
                // without such columns nothing is added.
                QString zeros;
                for (const TFieldDefMX &def : cls.GetFieldDefsMX())
                    if (def.ExistsInDB && (IsFloatFieldType(def.FieldType) || IsMoneyFieldType(def.FieldType)))
                        zeros += QStringLiteral(", ") + def.FieldName + QStringLiteral(" = 0");
                const QString sql = Format("UPDATE %s SET %s = 1 %s WHERE %s",
                                           {cls.GetTableName(), cls.GetFieldDel(), zeros, cond});
                UrExecSQL(pripojeni.dbServer, sql);
                if (cls.GetLocal() && onLocal) UrExecSQL(pripojeni.dbLocal, sql);
                if (!dontRefreshSezn && FormUrSeznList()) FormUrSeznList()->InsertUpdateRecord(identity, slice);
                // The row survives, so the log records an update with a change text for the
                // delete-mark column instead of a deletion.
                operation = sqlUpdate;
                zmena = FormatZmenaPole(cls.GetFieldDel(), QStringLiteral("False"), zlData);
                break;
            }
            case tsdSmazat: {
                // Details go before the master row, so the reference check that follows counts
                // only rows from elsewhere. A class with NemazatDetaily() skips both the detail
                // deletion and that check.
                if (!cls.NemazatDetaily()) {
                    const auto details = UrClassListDetails(cls);
                    for (const TZaznamClass *detail : *details)
                        detail->HromadnyDelete(-1, inList(slice, detail->GetFieldIdMaster() + QStringLiteral(" IN")),
                                               pripojeni, !UrMaReplikace());
                    const bool referenced =
                        pripojeni.TypDB == tdMSSQL
                            ? HasReferencesMSSQL(cls.GetTableName(), QStringLiteral("Id"), slice, pripojeni.dbServer)
                            : HasReferencesJet(cls.GetTableName(), QStringLiteral("Id"), slice, pripojeni.dbServer);
                    // Raised before this slice's master rows are deleted and before any commit;
                    // the exception also leaves the remaining slices unprocessed.
                    if (referenced)
                        RaiseError(QStringLiteral("Záznam nelze smazat, má závislosti."), MB_ICONWARNING);
                }
                const QString sql = Format("DELETE FROM %s WHERE %s", {cls.GetTableName(), cond});
                UrExecSQL(pripojeni.dbServer, sql);
                if (cls.GetLocal() && onLocal) UrExecSQL(pripojeni.dbLocal, sql);
                if (!dontRefreshSezn && FormUrSeznList()) FormUrSeznList()->DeleteRecords(identity, slice);
                operation = sqlDelete;
                zmena.clear();
                break;
            }
            default: RaiseUnexpected(QStringLiteral("TZaznam.Delete"));
            }
            // This runs for both kinds, so a cancelled record loses its attachments too. The
            // attachment deletions are logged, as dontLog is false.
            if (cls.GetMaPripojeneDok() && UrPripojenyDokClass())
                UrPripojenyDokClass()->HromadnyDelete(
                    idMasterPrilohy, Format("(TypTab = %d) AND (%s)", {cls.GetTypTab(), condIdRec}), pripojeni, false);
            // User-field rows go only with a real deletion; a cancelled row stays in its table and
            // keeps them.
            if (cls.GetMaVP() && typStornoDokl == tsdSmazat) {
                const QString sql =
                    Format("DELETE FROM %s WHERE TypTab = %d AND %s", {VPTableName, cls.GetTypTab(), condIdRec});
                UrExecSQL(pripojeni.dbServer, sql);
                if (onLocal) UrExecSQL(pripojeni.dbLocal, sql);
            }
        });

        cls.AfterDelete(aPoleId, typStornoDokl, pripojeni);
        if (aZaznamList) {
            // Counting down keeps the indexes of the items still to be visited valid when an item
            // leaves the list.
            for (int i = aZaznamList->Count() - 1; i >= 0; --i) {
                TZaznamBase *item = aZaznamList->GetZaznam(i);
                // Ids are unique only within a table, so the class identity is compared as well; a
                // list may hold another class's record with the same id.
                if (item->Class().GetTypTabAg() == identity && aPoleId.contains(item->Id()))
                    aZaznamList->Retire(item);
            }
        }
        // Inside a caller's transaction the log rows belong to the deletion.
        if (server.Joined() && cls.GetZapisovatLog())
            cls.Log(aPoleId, zmena, logCislo, aIdMaster, dontSendRefresh, pripojeni, operation);
        // The server commits first, so an exception there leaves the local commit unreached.
        server.Commit();
        local.Commit();
    }

    // The counterpart of the test before the commit: the log is written either there or here,
    // never twice. With a transaction of its own the deletion is already committed, so a log
    // failure can no longer undo it and is not passed on to the caller.
    if (!server.Joined() && cls.GetZapisovatLog()) {
        // The rows are gone: a failing log write is reported in the log, and
        // the other instances are still told that the table changed.
        try {
            cls.Log(aPoleId, zmena, logCislo, aIdMaster, dontSendRefresh, pripojeni, operation);
        } catch (const Exception &e) {
            LogException(e.message(), ProgramLog(),
                             QStringLiteral("Záznam byl smazán, ale zápis do protokolu změn selhal:"), lsError);
            if (!dontSendRefresh)
                TZaznamClass::SendRefresh(cls.GetApl(), pripojeni.dbServer && pripojeni.dbServer->InTransaction());
        }
    }
    return typStornoDokl;
}

// --- Bulk operations ---

int ZaznamDelete::HromadnyDelete(const TZaznamClass &cls, int idMaster, const QString &whereSQL,
                                 const TPripojeni &pripojeni, bool dontLog)
{
    // The ids are read first because dependent rows and log entries are found by id. Calling back
    // through cls lets an override of the id form take part.
    const IntegerArray ids = cls.GetPoleId(whereSQL, pripojeni);
    if (ids.isEmpty()) return 0;
    return cls.HromadnyDelete(idMaster, ids, pripojeni, dontLog);
}

// Deletes rows with their user fields and attachments, but does not check rights, follow details,
// call the delete hooks or open a transaction; a caller that needs these must provide them.
int ZaznamDelete::HromadnyDelete(const TZaznamClass &cls, int idMaster, const IntegerArray &poleId,
                                 const TPripojeni &pripojeni, bool dontLog)
{
    int rows = 0;
    forEachSlice(poleId, [&](const IntegerArray &slice) {
        const QString condIdRec = inList(slice, QStringLiteral("IdRec IN"));
        // The ids of the dependent rows are collected before anything is deleted, since the log
        // entries below need them when the rows are gone.
        const auto [vpIds, dokIds] = dependentRowIds(cls, pripojeni.dbServer, condIdRec);
        const QString sql =
            Format("DELETE FROM %s WHERE %s", {cls.GetTableName(), inList(slice, QStringLiteral("Id IN"))});
        int sliceRows = UrExecSQL(pripojeni.dbServer, sql);
        // The local count replaces the server count instead of adding to it, so a row held in both
        // databases is counted once.
        if (mirrored(cls, pripojeni)) sliceRows = UrExecSQL(pripojeni.dbLocal, sql);
        rows += sliceRows;
        if (!vpIds.isEmpty()) deleteByIds(pripojeni.dbServer, VPTableName, vpIds);
        if (!dokIds.isEmpty()) deleteByIds(pripojeni.dbServer, UrPripojenyDokClass()->GetTableName(), dokIds);
        // Each log call suppresses the refresh notice, so a caller that wants one must send it.
        if (!dontLog && cls.GetZapisovatLog()) {
            cls.Log(slice, QString(), QString(), idMaster, true, pripojeni, sqlDelete);
            for (const int idVP : vpIds) cls.LogVP(idVP, QString(), true, pripojeni, sqlDelete, QString());
            for (const int idDok : dokIds)
                UrPripojenyDokClass()->Log(idDok, QString(), true, pripojeni, sqlDelete, idMaster, QString());
        }
    });
    return rows;
}

int ZaznamDelete::HromadnyUpdate(const TZaznamClass &cls, int idMaster, const QString &setSQL,
                                 const QString &whereSQL, const StringArray &logFields, const TPripojeni &pripojeni,
                                 bool ignorujFieldType)
{
    QString where = whereSQL;
    if (!ignorujFieldType && !cls.GetFieldType().isEmpty())
        UrAddSqlCondition(where, Format("%s = %d", {cls.GetFieldType(), cls.GetTypAg()}), QStringLiteral("AND"));
    // The ids are read before the update because setSQL may change the very columns that the
    // condition tests; afterwards the same condition could miss the changed rows. WHERE is always
    // written, so the condition must not be empty.
    const IntegerArray ids =
        idsOf(pripojeni.dbServer, Format("SELECT Id FROM %0:s WHERE %1:s", {cls.GetTableName(), where}));
    const QString sql = Format("UPDATE %0:s SET %1:s WHERE %2:s", {cls.GetTableName(), setSQL, where});
    int rows = UrExecSQL(pripojeni.dbServer, sql);
    if (mirrored(cls, pripojeni)) rows = UrExecSQL(pripojeni.dbLocal, sql);
    if (cls.GetZapisovatLog() && !ids.isEmpty()) {
        QString zmena;
        // One change text serves all the rows: it names the fields with an empty value, as a bulk
        // statement does not read the individual old values.
        for (const QString &name : logFields) zmena += FormatZmenaPole(name, QString(), zlNazev);
        forEachSlice(ids, [&](const IntegerArray &slice) {
            cls.Log(slice, zmena, QString(), idMaster, true, pripojeni, sqlUpdate);
        });
    }
    return rows;
}

void ZaznamDelete::HromadnyInsert(const TZaznamClass &cls, const QString &oldDbName, const IntegerArray &poleId,
                                  const TPripojeni &pripojeniSrc, const TPripojeni &pripojeniDst)
{
    // SET IDENTITY_INSERT and the database..table form used below are SQL Server syntax.
    MX_ASSERT(pripojeniDst.TypDB == tdMSSQL);
    TAdoConnectionMX *dst = pripojeniDst.dbServer;
    auto copyRows = [&](const QString &table, const QString &columns, const IntegerArray &ids) {
        forEachSlice(ids, [&](const IntegerArray &slice) {
            // Needed to keep the original ids. SQL Server allows this setting for one table per
            // session at a time, so it is switched off after each slice, on errors too, before the
            // next table needs it.
            UrExecSQL(dst, Format("SET IDENTITY_INSERT %s ON", {table}));
            const auto off = OnScopeExit([&] { UrExecSQL(dst, Format("SET IDENTITY_INSERT %s OFF", {table})); });
            // The statement runs on the target connection, so that server must be able to reach
            // oldDbName. For ids 5 and 6 it has the form INSERT INTO T (Id, A) SELECT Id, A FROM
            // Old..T WHERE Id IN (5, 6).
            UrExecSQL(dst, Format("INSERT INTO %0:s (%3:s) SELECT %3:s FROM %2:s..%0:s WHERE %1:s",
                                  {table, inList(slice, QStringLiteral("Id IN")), oldDbName, columns}));
        });
    };
    forEachSlice(poleId, [&](const IntegerArray &slice) {
        const QString condIdRec = inList(slice, QStringLiteral("IdRec IN"));
        // Dependent ids come from the source connection, and the master rows are copied ahead of
        // their dependents.
        const auto [vpIds, dokIds] = dependentRowIds(cls, pripojeniSrc.dbServer, condIdRec);
        copyRows(cls.GetTableName(), cls.GetFieldNames(nullptr, true).join(QStringLiteral(", ")), slice);
        const StringArray vpNames = cls.GetFieldNamesVP();
        // Without user-field names the column list would end in a comma, so such a class copies no
        // user-field rows.
        if (!vpIds.isEmpty() && !vpNames.isEmpty())
            copyRows(VPTableName,
                     QStringLiteral("Id, TypTab, TypAg, IdRec, cProvozovny, cProvozovny2, Rozprac, ") +
                         vpNames.join(QStringLiteral(", ")),
                     vpIds);
        if (!dokIds.isEmpty())
            copyRows(UrPripojenyDokClass()->GetTableName(),
                     UrPripojenyDokClass()->GetFieldNames(nullptr, true).join(QStringLiteral(", ")), dokIds);
    });
}

// --- The record's own deletion and cancel ---

TTypStornoDokl ZaznamDelete::Delete(TZaznamBase &zaznam, bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                    TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn)
{
    const TZaznamClass &cls = zaznam.Class();
    const QString fieldIdMaster = cls.GetFieldIdMaster();
    // A class without a master column, or a value that is not a number, gives 0.
    const int idMaster = fieldIdMaster.isEmpty() ? 0 : VarToIntDef(zaznam.GetVariant(fieldIdMaster), 0);
    TTypStornoDokl result = tsdNull;
    // A new record has no row in the database yet, so only its values in memory are dropped and
    // the result stays tsdNull.
    if (!zaznam.JeNovy())
        result = cls.Delete(zaznam.ZaznamList(), zaznam.Id(), idMaster, zaznam.GetNumberLog(true),
                            zaznam.GetPripojeni(), dontSendRefresh, typStornoDokl, typSmazaniDoklSet, dontRefreshSezn);
    // The record is still used after cls.Delete may have retired it from its list, so Retire must
    // not destroy it at once.
    TZaznamValues &values = zaznam.RowState().Values();
    values.DeleteRow();
    values.Clear();
    zaznam.ClearOldData();
    return result;
}

void ZaznamDelete::Cancel(TZaznamBase &zaznam)
{
    TZaznamValues &values = zaznam.RowState().Values();
    // A saved record goes back to its old data; a new one has no earlier state, so its row is
    // removed.
    if (!zaznam.JeNovy())
        values.Restore(zaznam.GetOldData());
    else
        values.DeleteRow();
}
