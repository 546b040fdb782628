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

// The ids become IN groups of at most UrInGroup joined by OR, so a full slice of 10000 ids makes
// 50 groups of 200.
QString inList(const IntegerArray &ids, const QString &prefix)
{
    return IntArrayToSqlIn(ids, prefix, QStringLiteral("OR"), -1, UrInGroup);
}

// Every slice of at most UrIdSlice ids.
template <class F>
void forEachSlice(const IntegerArray &ids, F &&f)
{
    // An empty slice ends the loop, so f is never called with one and can build its IN condition
    // without a test. 25000 ids come as 10000, 10000 and 5000.
    TIntegerArrayIterator it(ids, UrIdSlice);
    for (IntegerArray slice = it.GetNext(); !slice.isEmpty(); slice = it.GetNext()) f(slice);
}

// Reads the first column of each row, so the statement has to select the id first.
IntegerArray idsOf(TAdoConnectionMX *db, const QString &sql)
{
    IntegerArray ids;
    const auto q = UrOpenQuery(db, sql);
    Field *f = q->GetFields()[0];
    for (q->First(); !q->Eof(); q->Next()) ids << f->AsInteger();
    return ids;
}

// The local copy gets a statement when three things hold: the class is kept locally, the
// connection asks for local use, and a local connection exists. The bulk delete and update ask
// this; TZaznamClass::Delete works out its own answer, which also needs the local connection to be
// open.
bool mirrored(const TZaznamClass &cls, const TPripojeni &p)
{
    return cls.GetLocal() && p.UseLocal && p.dbLocal;
}

// Rows of a table by id, in slices; the rows the last statement reported.
int deleteByIds(TAdoConnectionMX *db, const QString &table, const IntegerArray &ids)
{
    int rows = 0;
    forEachSlice(ids, [&](const IntegerArray &slice) {
        rows += UrExecSQL(db, Format("DELETE FROM %s WHERE %s", {table, inList(slice, QStringLiteral("Id IN"))}));
    });
    return rows;
}

[[noreturn]] void refuseRight()
{
    RaiseError(QStringLiteral("K této operaci nemáte oprávnění."), MB_ICONWARNING);
}

// The rights unit's checker for one right; refuses when none is assigned.
void askRight(int pravo, const QString &extraChoice)
{
    // A missing checker refuses here, while UrMaPristup takes its own missing function as a grant.
    // A refusal travels as an exception, which KontrolaPravaSmazani relies on when it falls back
    // to a cancellation.
    const TPristupProcedure &check = UrServices().pristupProcedure;
    if (!check) refuseRight();
    const TUrServiceWrapper *w = UrServiceWrapper();
    check(pravo, w ? w->KodUziv() : QString(), 0, Now(), false, extraChoice, false, false);
}

} // namespace

const TZaznamClass *UrPripojenyDokClass()
{
    // The service is a function that may be unassigned, and it may itself answer null, so callers
    // test the result before using it.
    const auto &cls = UrServices().pripojenyDokClass;
    return cls ? cls() : nullptr;
}

bool UrMaReplikace()
{
    const auto &maReplikace = UrServices().maReplikace;
    return maReplikace && maReplikace();
}

bool UrMaPristup(int pravo)
{
    // An unassigned function grants the right, so an application without rights handling is not
    // blocked here.
    const auto &maPristup = UrServices().maPristup;
    return !maPristup || maPristup(pravo);
}


// --- Deleting a list of ids ---

TTypStornoDokl TZaznamClass::GetTypStornoDokl(TTypStornoDokl typStornoDokl, TTypSmazaniDoklSet typSmazaniDokl,
                                              const TPripojeni &pripojeni, const IntegerArray &poleId) const
{
    // A cancellation writes the field that marks a row deleted, so a class without such a field
    // cannot be asked for one.
    if (typStornoDokl == tsdStorno) MX_ASSERT(!GetFieldDel().isEmpty());
    TTypStornoDokl result = typStornoDokl;
    // Only tsdSmazatPosledni is still open at this point. Several ids become a cancellation; one
    // id is really deleted when the flag tsmSmazatPosledni is off or when it is the highest id.
    // With the flag on and a highest id of 57, deleting 57 removes the row and deleting 56 cancels
    // it.
    if (typStornoDokl == tsdSmazatPosledni) {
        if (poleId.size() > 1) {
            result = tsdStorno;
        } else if (!(typSmazaniDokl & tsmSmazatPosledni)) {
            result = tsdSmazat;
        } else {
            QString where;
            // Where the table is shared by several types, the highest id is sought among rows of
            // this class's type alone.
            if (!GetFieldType().isEmpty() && GetTypAg() > 0) where = Format("%s = %d", {GetFieldType(), GetTypAg()});
            if (UrMaReplikace()) {
                const TUrServiceWrapper *w = UrServiceWrapper();
                // With replication each cProv has its own block of ten million ids, so "highest"
                // is judged inside that block. For cProv 3 the range is 30000000 to 39999999; ids
                // from a higher block would otherwise make the local last record look older.
                const int cP = w ? w->Uloziste().cProv : TUloziste().cProv;
                UrAddSqlCondition(where, Format("Id BETWEEN %d AND %d", {cP * 10000000, cP * 10000000 + 9999999}),
                                  QStringLiteral("AND"));
            }
            const auto q = UrOpenQuery(pripojeni.dbServer,
                                       Format("select max(id) from %s%s",
                                              {GetTableName(), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where}));
            // max(id) over no rows gives one row holding NULL, which becomes -1 here. That matches
            // no real id, so the result is a cancellation.
            const int max = q->IsEmpty() ? -1 : VarToIntDef(q->GetFields()[0]->Value(), -1);
            result = max == poleId.first() ? tsdSmazat : tsdStorno;
        }
        // The check at the top saw only the requested kind; this one covers a cancellation chosen
        // in this branch.
        if (result == tsdStorno) MX_ASSERT(!GetFieldDel().isEmpty());
    }
    MX_ASSERT(result != tsdNull);
    return result;
}

// Takes the kind by reference because a refused deletion can turn into a cancellation; the caller
// must go on with the changed value. A negative right number means that the class has no such
// right to ask about.
void TZaznamClass::KontrolaPravaSmazani(const IntegerArray &, const TPripojeni &, TTypStornoDokl &typStornoDokl) const
{
    const int pd = GetPristup(tpDelete);
    const int ps = GetPristup(tpStorno);
    const auto &maPristup = UrServices().maPristup;
    switch (typStornoDokl) {
    case tsdSmazat:
        if (pd >= 0 && (!maPristup || maPristup(pd))) {
            try {
                askRight(pd, ps >= 0 ? QStringLiteral("Stornovat") : QString());
            } catch (const Exception &e) {
                // EAbort and EErrorMX count as a refusal. Any other exception, such as a database
                // failure, is passed on unchanged and must not be answered with a cancellation.
                const bool refused = dynamic_cast<const EAbort *>(&e) || dynamic_cast<const EErrorMX *>(&e);
                if (!refused || ps < 0 || GetFieldDel().isEmpty()) throw;
                // The fallback needs a right of its own. If this is refused too, the exception
                // leaves the method and nothing has been deleted.
                askRight(ps, QString());
                typStornoDokl = tsdStorno;
            }
        }
        break;
    case tsdStorno:
        if (ps >= 0) askRight(ps, QString());
        break;
    // GetTypStornoDokl has already replaced tsdSmazatPosledni, so just the two kinds above are
    // expected here.
    default: RaiseUnexpected(QStringLiteral("KontrolaPravaSmazani"));
    }
}

TTypStornoDokl TZaznamClass::Delete(TZaznamList *aZaznamList, int aId, int aIdMaster, const QString &logCislo,
                                    const TPripojeni &pripojeni, bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                    TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn) const
{
    // Wraps the id in a list. The master id and the log number go no further than the log entry.
    return Delete(aZaznamList, IntegerArray{aId}, pripojeni, dontSendRefresh, typStornoDokl, typSmazaniDoklSet,
                  dontRefreshSezn, aIdMaster, logCislo);
}

TTypStornoDokl TZaznamClass::Delete(TZaznamList *aZaznamList, const IntegerArray &aPoleId, const TPripojeni &pripojeni,
                                    bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                    TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn, int aIdMaster,
                                    const QString &logCislo) const
{
    CheckReadOnly(pripojeni);
    // An empty list returns the kind just as it was requested, unresolved, and starts no
    // transaction. The read-only check has run by then.
    if (aPoleId.isEmpty()) return typStornoDokl;
    // Becomes the master id in the log of deleted attachments. Several records have no single
    // master, so they give -1.
    const int idMasterPrilohy = aPoleId.size() == 1 ? aPoleId.first() : -1;
    // The kind comes first because it decides which right is asked, and the right may change it
    // again. Both steps precede the transaction, so a refusal leaves none open.
    typStornoDokl = GetTypStornoDokl(typStornoDokl, typSmazaniDoklSet, pripojeni, aPoleId);
    KontrolaPravaSmazani(aPoleId, pripojeni, typStornoDokl);

    // An open local connection gets its own transaction even when UseLocal is off; onLocal then
    // decides whether statements are sent to it.
    const bool localCounts = pripojeni.dbLocal && pripojeni.dbLocal->Connected();
    const bool onLocal = localCounts && pripojeni.UseLocal;
    TUrTransLevel server, local;
    server.Begin(pripojeni.dbServer, QStringLiteral("TZaznam.Delete ") + ClassName());
    if (localCounts) local.Begin(pripojeni.dbLocal, QString());

    // Set inside the slices but declared outside the block, because the log may be written after
    // the block has closed.
    TSQLOperation operation = sqlDelete;
    QString zmena;
    {
        BeforeDelete(aPoleId, pripojeni, typSmazaniDoklSet);
        TUrServiceWrapper *w = UrServiceWrapper();
        const TTypTabAg identity = GetTypTabAg();
        if (w) w->LockTable(identity, aPoleId, lbWait);
        // Releases the row locks when the block closes, which on success is after both commits and
        // before a separate log write. The destructor swallows exceptions, since one leaving it
        // would end the program. It is created after LockTable, so a failed lock is not unlocked.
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

        // The slices all run in the one transaction, so a failure in a later slice keeps the
        // earlier ones from being committed.
        forEachSlice(aPoleId, [&](const IntegerArray &slice) {
            const QString cond = inList(slice, QStringLiteral("Id IN"));
            const QString condIdRec = inList(slice, QStringLiteral("IdRec IN"));
            switch (typStornoDokl) {
            case tsdStorno: {
                // Float and money columns are zeroed together with the mark, so a cancelled row
                // adds nothing to sums over them. With a mark field Del and a money field Cena the
                // statement reads "SET Del = 1 , Cena = 0". Other column types keep their values.
                QString zeros;
                for (const TFieldDefMX &def : GetFieldDefsMX())
                    if (def.ExistsInDB && (IsFloatFieldType(def.FieldType) || IsMoneyFieldType(def.FieldType)))
                        zeros += QStringLiteral(", ") + def.FieldName + QStringLiteral(" = 0");
                const QString sql = Format("UPDATE %s SET %s = 1 %s WHERE %s", {GetTableName(), GetFieldDel(), zeros, cond});
                UrExecSQL(pripojeni.dbServer, sql);
                if (GetLocal() && onLocal) UrExecSQL(pripojeni.dbLocal, sql);
                if (!dontRefreshSezn && FormUrSeznList()) FormUrSeznList()->InsertUpdateRecord(identity, slice);
                operation = sqlUpdate;
                zmena = FormatZmenaPole(GetFieldDel(), QStringLiteral("False"), zlData);
                break;
            }
            case tsdSmazat: {
                // Detail rows go before their master, and the reference check follows them; in the
                // other order the record's own details would count as dependencies. Details are
                // logged only with replication on. A class that answers true to NemazatDetaily
                // skips both steps.
                if (!NemazatDetaily()) {
                    const auto details = UrClassListDetails(*this);
                    for (const TZaznamClass *detail : *details)
                        detail->HromadnyDelete(-1, inList(slice, detail->GetFieldIdMaster() + QStringLiteral(" IN")),
                                               pripojeni, !UrMaReplikace());
                    const bool referenced =
                        pripojeni.TypDB == tdMSSQL
                            ? HasReferencesMSSQL(GetTableName(), QStringLiteral("Id"), slice, pripojeni.dbServer)
                            : HasReferencesJet(GetTableName(), QStringLiteral("Id"), slice, pripojeni.dbServer);
                    // Raised before Commit is reached, so the detail rows deleted just above are
                    // not committed either.
                    if (referenced)
                        RaiseError(QStringLiteral("Záznam nelze smazat, má závislosti."), MB_ICONWARNING);
                }
                const QString sql = Format("DELETE FROM %s WHERE %s", {GetTableName(), cond});
                UrExecSQL(pripojeni.dbServer, sql);
                if (GetLocal() && onLocal) UrExecSQL(pripojeni.dbLocal, sql);
                if (!dontRefreshSezn && FormUrSeznList()) FormUrSeznList()->DeleteRecords(identity, slice);
                operation = sqlDelete;
                zmena.clear();
                break;
            }
            default: RaiseUnexpected(QStringLiteral("TZaznam.Delete"));
            }
            // Runs for both kinds: a cancelled record loses its attachments too. IdRec is unique
            // only within one table, so TypTab has to be part of the condition, as in "(TypTab =
            // 12) AND (IdRec IN (5,6))".
            if (GetMaPripojeneDok() && UrPripojenyDokClass())
                UrPripojenyDokClass()->HromadnyDelete(
                    idMasterPrilohy, Format("(TypTab = %d) AND (%s)", {GetTypTab(), condIdRec}), pripojeni, false);
            if (GetMaVP() && typStornoDokl == tsdSmazat) {
                const QString sql = Format("DELETE FROM %s WHERE TypTab = %d AND %s", {VPTableName, GetTypTab(), condIdRec});
                UrExecSQL(pripojeni.dbServer, sql);
                if (onLocal) UrExecSQL(pripojeni.dbLocal, sql);
            }
        });

        // Still inside the transaction, so a class that throws here stops the commit.
        AfterDelete(aPoleId, typStornoDokl, pripojeni);
        if (aZaznamList) {
            // Goes from the end because Retire removes the item and moves the later ones down.
            // Items are retired, not freed, so a record whose own Delete led here stays usable
            // until it returns. Both identity and id must match, as different tables can share an
            // id.
            for (int i = aZaznamList->Count() - 1; i >= 0; --i) {
                TZaznamBase *item = aZaznamList->GetZaznam(i);
                if (item->Class().GetTypTabAg() == identity && aPoleId.contains(item->Id()))
                    aZaznamList->Retire(item);
            }
        }
        // Inside a caller's transaction the log rows belong to the deletion.
        if (server.Joined() && GetZapisovatLog())
            Log(aPoleId, zmena, logCislo, aIdMaster, dontSendRefresh, pripojeni, operation);
        server.Commit();
        local.Commit();
    }

    // Without a caller's transaction the log is written after the commit, so a log failure cannot
    // undo a finished deletion. Within one it is written before Commit, and its failure makes the
    // deletion fail.
    if (!server.Joined() && GetZapisovatLog()) {
        // The rows are gone: a failing log write is reported in the log, and
        // the other instances are still told that the table changed.
        try {
            Log(aPoleId, zmena, logCislo, aIdMaster, dontSendRefresh, pripojeni, operation);
        } catch (const Exception &e) {
            // Passing the exception on would tell the caller that the deletion failed although it
            // is committed.
            LogException(e.message(), ProgramLog(),
                             QStringLiteral("Záznam byl smazán, ale zápis do protokolu změn selhal:"), lsError);
            if (!dontSendRefresh)
                SendRefresh(GetApl(), pripojeni.dbServer && pripojeni.dbServer->InTransaction());
        }
    }
    // May differ from the requested kind: tsdSmazatPosledni can come back as tsdStorno, and so can
    // a deletion that was refused.
    return typStornoDokl;
}

// --- Bulk operations ---

int TZaznamClass::HromadnyDelete(int idMaster, const QString &whereSQL, const TPripojeni &pripojeni, bool dontLog) const
{
    // The condition is turned into ids first, so the rows deleted and the rows logged come from
    // one list.
    const IntegerArray ids = GetPoleId(whereSQL, pripojeni);
    if (ids.isEmpty()) return 0;
    return HromadnyDelete(idMaster, ids, pripojeni, dontLog);
}

// Does less than Delete: no rights check, no row locks, no transaction of its own and no deletion
// of detail classes. A caller that needs these has to provide them, as Delete does for its
// details.
int TZaznamClass::HromadnyDelete(int idMaster, const IntegerArray &poleId, const TPripojeni &pripojeni,
                                 bool dontLog) const
{
    int rows = 0;
    forEachSlice(poleId, [&](const IntegerArray &slice) {
        const QString condIdRec = inList(slice, QStringLiteral("IdRec IN"));
        // Collected before anything is deleted, because the ids serve both the later deletion and
        // the log entries.
        IntegerArray vpIds, dokIds;
        if (GetMaVP())
            vpIds = idsOf(pripojeni.dbServer,
                          Format("SELECT Id FROM %s WHERE TypTab = %d AND (%s)", {VPTableName, GetTypTab(), condIdRec}));
        if (GetMaPripojeneDok() && UrPripojenyDokClass())
            dokIds = idsOf(pripojeni.dbServer, Format("SELECT Id FROM %s WHERE TypTab = %d AND (%s)",
                                                      {UrPripojenyDokClass()->GetTableName(), GetTypTab(), condIdRec}));
        const QString sql = Format("DELETE FROM %s WHERE %s", {GetTableName(), inList(slice, QStringLiteral("Id IN"))});
        int sliceRows = UrExecSQL(pripojeni.dbServer, sql);
        // With a mirror the count is the one the local statement reported, not the sum of both.
        if (mirrored(*this, pripojeni)) sliceRows = UrExecSQL(pripojeni.dbLocal, sql);
        rows += sliceRows;
        if (!vpIds.isEmpty()) deleteByIds(pripojeni.dbServer, VPTableName, vpIds);
        if (!dokIds.isEmpty()) deleteByIds(pripojeni.dbServer, UrPripojenyDokClass()->GetTableName(), dokIds);
        if (!dontLog && GetZapisovatLog()) {
            // The refresh is suppressed here, so telling other instances about the change is left
            // to the caller.
            Log(slice, QString(), QString(), idMaster, true, pripojeni, sqlDelete);
            for (const int idVP : vpIds) LogVP(idVP, QString(), true, pripojeni, sqlDelete, QString());
            for (const int idDok : dokIds)
                UrPripojenyDokClass()->Log(idDok, QString(), true, pripojeni, sqlDelete, idMaster, QString());
        }
    });
    return rows;
}

int TZaznamClass::HromadnyUpdate(int idMaster, const QString &setSQL, const QString &whereSQL,
                                 const StringArray &logFields, const TPripojeni &pripojeni,
                                 bool ignorujFieldType) const
{
    QString where = whereSQL;
    // Keeps the update to rows of this class's type unless the caller asks otherwise. WHERE is
    // written in any case, so whereSQL may be empty only if this adds a condition.
    if (!ignorujFieldType && !GetFieldType().isEmpty())
        UrAddSqlCondition(where, Format("%s = %d", {GetFieldType(), GetTypAg()}), QStringLiteral("AND"));
    // Read before the update because it may change the very columns the condition tests. After
    // "SET Stav = 2 WHERE Stav = 1" the same condition would no longer find the changed rows, and
    // the log would miss them.
    const IntegerArray ids = idsOf(pripojeni.dbServer, Format("SELECT Id FROM %0:s WHERE %1:s", {GetTableName(), where}));
    const QString sql = Format("UPDATE %0:s SET %1:s WHERE %2:s", {GetTableName(), setSQL, where});
    int rows = UrExecSQL(pripojeni.dbServer, sql);
    if (mirrored(*this, pripojeni)) rows = UrExecSQL(pripojeni.dbLocal, sql);
    if (GetZapisovatLog() && !ids.isEmpty()) {
        QString zmena;
        // The log gets the field names with empty values, since one statement may change rows that
        // held different ones.
        for (const QString &name : logFields) zmena += FormatZmenaPole(name, QString(), zlNazev);
        forEachSlice(ids, [&](const IntegerArray &slice) {
            Log(slice, zmena, QString(), idMaster, true, pripojeni, sqlUpdate);
        });
    }
    return rows;
}

void TZaznamClass::HromadnyInsert(const QString &oldDbName, const IntegerArray &poleId,
                                  const TPripojeni &pripojeniSrc, const TPripojeni &pripojeniDst) const
{
    // SET IDENTITY_INSERT and the "database..table" name are SQL Server syntax.
    MX_ASSERT(pripojeniDst.TypDB == tdMSSQL);
    TAdoConnectionMX *dst = pripojeniDst.dbServer;
    // Copies rows with their ids, so the IdRec links of dependent rows stay valid. SQL Server
    // allows IDENTITY_INSERT for one table per session at a time, so the guard switches it off
    // after each slice, also on failure; otherwise the next table could not switch it on. The
    // option also requires the explicit column list.
    auto copyRows = [&](const QString &table, const QString &columns, const IntegerArray &ids) {
        forEachSlice(ids, [&](const IntegerArray &slice) {
            UrExecSQL(dst, Format("SET IDENTITY_INSERT %s ON", {table}));
            const auto off = OnScopeExit([&] { UrExecSQL(dst, Format("SET IDENTITY_INSERT %s OFF", {table})); });
            // Argument 3 fills both column lists, so values land in columns of the same name:
            // "INSERT INTO T (Id, Cislo) SELECT Id, Cislo FROM Old..T". The old database must be
            // reachable from the destination connection, although the ids are read through the
            // source one.
            UrExecSQL(dst, Format("INSERT INTO %0:s (%3:s) SELECT %3:s FROM %2:s..%0:s WHERE %1:s",
                                  {table, inList(slice, QStringLiteral("Id IN")), oldDbName, columns}));
        });
    };
    forEachSlice(poleId, [&](const IntegerArray &slice) {
        const QString condIdRec = inList(slice, QStringLiteral("IdRec IN"));
        IntegerArray vpIds, dokIds;
        if (GetMaVP())
            vpIds = idsOf(pripojeniSrc.dbServer,
                          Format("SELECT Id FROM %s WHERE TypTab = %d AND (%s)", {VPTableName, GetTypTab(), condIdRec}));
        if (GetMaPripojeneDok() && UrPripojenyDokClass())
            dokIds = idsOf(pripojeniSrc.dbServer, Format("SELECT Id FROM %s WHERE TypTab = %d AND (%s)",
                                                         {UrPripojenyDokClass()->GetTableName(), GetTypTab(), condIdRec}));
        copyRows(GetTableName(), GetFieldNames(nullptr, true).join(QStringLiteral(", ")), slice);
        // The fixed columns are named below and the class adds its own. A class without any copies
        // no such rows.
        const StringArray vpNames = GetFieldNamesVP();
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
    // 0 stands for no master field as well as for a value that is not a number.
    const int idMaster = fieldIdMaster.isEmpty() ? 0 : VarToIntDef(zaznam.GetVariant(fieldIdMaster), 0);
    // Stays tsdNull for a new record, which has no row in the database to delete.
    TTypStornoDokl result = tsdNull;
    if (!zaznam.JeNovy())
        result = cls.Delete(zaznam.ZaznamList(), zaznam.Id(), idMaster, zaznam.GetNumberLog(true),
                            zaznam.GetPripojeni(), dontSendRefresh, typStornoDokl, typSmazaniDoklSet, dontRefreshSezn);
    // Reached only if the class's Delete did not throw, so a refused deletion leaves the record's
    // values as they were. The record may have been retired from its list by now, but the list
    // still keeps it alive.
    TZaznamValues &values = zaznam.RowState().Values();
    values.DeleteRow();
    values.Clear();
    zaznam.ClearOldData();
    return result;
}

void ZaznamDelete::Cancel(TZaznamBase &zaznam)
{
    // Works on the record's values alone; the class's Delete is not involved, so no right is asked
    // and nothing is logged.
    TZaznamValues &values = zaznam.RowState().Values();
    if (!zaznam.JeNovy())
        values.Restore(zaznam.GetOldData());
    else
        values.DeleteRow();
}
