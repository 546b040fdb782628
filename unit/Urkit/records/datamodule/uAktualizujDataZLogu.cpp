/*
 * Brings the local mirror database, the memory tables, the list windows and the active records up
 * to date with changes recorded in the server's Log table. AktualizujDataZLogu is the entry: with
 * a last id of 0 it runs fullRefresh, which copies and reloads whole tables; otherwise a Poll
 * collects the newer log rows with ReadLog and then carries them out with Apply. The caller keeps
 * the last id between calls. It moves forward only after the work is done, so a run ended by an
 * exception is repeated by the next call.
 */
#include "uAktualizujDataZLogu.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"
#include "uFormUrSeznList.h"
#include "uTabSpolUr.h"
#include "uTypTabAgIdRecList.h"
#include "uUrClassList.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"
#include "uUrServiceWrapper.h"
#include "uVPClass.h"
#include "uVPZaznam.h"
#include "uZaznamDelete.h"
#include "uZaznamItems.h"

#include <QSet>

namespace {

// Local copies are written only when both hold: the connection works with a local database and the
// class is marked as kept there.
bool mirroredClass(const TPripojeni &pripojeni, const TZaznamClass &cls)
{
    return pripojeni.UseLocal && cls.GetLocal();
}

// The class's memory table when the poll can refresh it: an open TAdoMD
// filled from the database.
TAdoMD *refreshable(const TZaznamClass &cls)
{
    DataSet *table = cls.GetMemoryTable();
    if (!table) return nullptr;
    auto *md = dynamic_cast<TAdoMD *>(table);
    if (!md || !md->LoadFromAdo()) {
        WriteLog(lsWarning, QStringLiteral("Nelze aktualizovat memorytabulku, která není AdoMD."));
        return nullptr;
    }
    // A closed table is passed over without a warning: it reads its rows from the database when it
    // is next opened.
    return md->Active() ? md : nullptr;
}

// "(column IN (1, 2, ...) OR column IN (...))" in groups of UrInGroup.
QString inCondition(const QString &column, const IntegerArray &ids)
{
    // Callers append this after "TypTab = 3 AND ", so the outer brackets matter: without them the
    // OR between groups would let in rows of other TypTab values.
    return IntArrayToSqlIn(ids, column + QStringLiteral(" IN"), QStringLiteral("OR"), -1, UrInGroup);
}

// Hands the ids over in slices of at most UrIdSlice, which bounds the length of each SQL text. An
// empty slice ends the loop, so an empty list never calls f.
template <class F>
void forEachIdSlice(const IntegerArray &ids, F &&f)
{
    TIntegerArrayIterator it(ids, UrIdSlice);
    for (IntegerArray slice = it.GetNext(); !slice.isEmpty(); slice = it.GetNext()) f(slice);
}

// Copies the server's rows over the local rows of the same ids.
void dumpToLocal(DataSet &server, const QString &localSql, TAdoConnectionMX *local)
{
    const auto cil = OpenQuery(localSql, true, false, local);
    TTableDump dump;
    dump.NekopirujId = true;
    // Dump moves through the server rows, so a caller that reads the same result afterwards must
    // rewind it, as ApplyChanged does.
    server.First();
    dump.Dump(server, *cil);
}

// The memory table reloaded whole, kept on its current row.
void reloadWhole(TAdoMD &md)
{
    const Field *id = md.FindField(QStringLiteral("Id"));
    // Read before Close, while the current row still exists. An empty table, or one without "Id",
    // gives null and no row is looked up after the reload.
    const Variant current = id && !md.IsEmpty() ? id->Value() : Variant::null();
    md.Close();
    md.Open();
    if (!current.isNull()) md.Locate(QStringLiteral("Id"), current);
}

// The identities of a list in their first appearance's order.
std::vector<TTypTabAg> identities(const TTypTabAgIdRecList &list)
{
    // The entries A, B, A give A, B, so Apply handles each identity once, with all its ids
    // together.
    std::vector<TTypTabAg> result;
    QSet<QString> seen;
    for (int i = 0; i < list.Count(); ++i) {
        const TTypTabAg &t = list.GetItem(i).TypTabAg;
        if (!seen.contains(TypTabAgToStr(t))) {
            seen.insert(TypTabAgToStr(t));
            result.push_back(t);
        }
    }
    return result;
}

// One pass over the log: ReadLog fills the two lists, Apply uses them up, so each is meant to be
// called once and in that order. The connection and the callback are held by reference and must
// outlive the object.
class Poll {
public:
    Poll(const TPripojeni &pripojeni, bool dbOnly, const TOnZmenaEvent &onZmena, TZaznamItems *aktivniZaznamy)
        : p(pripojeni), dbOnly(dbOnly), onZmena(onZmena), aktivni(aktivniZaznamy)
    {
    }

    // Reads the log above idPoslZmeny; returns the highest id read.
    int ReadLog(int idPoslZmeny, TApl apl)
    {
        const TUrServiceWrapper *w = UrServiceWrapper();
        MX_ASSERT(w != nullptr);
        const int cProv = TabSpolUr() ? TabSpolUr()->cProv() : w->Uloziste().cProv;
        // A row is left out only when both the user and cProvozovny match the current ones.
        // Changes by the same user under another cProvozovny are read, and so are those by other
        // users under the same one.
        const auto q = OpenQuery(Format(QStringLiteral("SELECT Id, IdApl, TypTab, IdRec, TypOperace, TypAg FROM Log WHERE Id "
                                                       "> %d AND (KodUziv <> %s OR cProvozovny <> %d) ORDER BY Id"),
                                        {idPoslZmeny, QuotedStr(w->KodUziv()), cProv}),
                                 true, true, p.dbServer);
        const Field *fId = q->FieldByName(QStringLiteral("Id"));
        const Field *fIdApl = q->FieldByName(QStringLiteral("IdApl"));
        const Field *fTypTab = q->FieldByName(QStringLiteral("TypTab"));
        const Field *fIdRec = q->FieldByName(QStringLiteral("IdRec"));
        const Field *fTypOperace = q->FieldByName(QStringLiteral("TypOperace"));
        const Field *fTypAg = q->FieldByName(QStringLiteral("TypAg"));
        // Starts from the given id, so a log with nothing new returns it unchanged.
        int maxId = idPoslZmeny;
        for (q->First(); !q->Eof(); q->Next()) {
            // Taken before the skip below, so rows that are passed over still count as read and do
            // not come back in the next poll.
            maxId = std::max(maxId, fId->AsInteger());
            if (p.UseUrSrv && !fIdApl->IsNull() && fIdApl->AsInteger() == w->Id()) continue;
            // A log row without IdRec stands for a change of the whole table and is carried as -1,
            // which ApplyWholeTables looks for.
            const TTypTabAgIdRec pair = MakeTypTabAgIdRec(MakeTypTabAg(apl, fTypTab->AsInteger(), fTypAg->AsInteger()),
                                                          fIdRec->IsNull() ? -1 : fIdRec->AsInteger());
            switch (fTypOperace->AsInteger()) {
            case sqlInsert:
            case sqlUpdate: zmenene.Add(pair); break;
            case sqlDelete: smazane.Add(pair); break;
            // An unknown operation ends the run here, before anything has been applied and with
            // the caller's last id unchanged.
            default: RaiseUnexpected(QStringLiteral("TypOperace ") + fTypOperace->AsString());
            }
        }
        // Done after the loop because a record may be updated in one log row and deleted in a
        // later one; both lists must be complete before they are compared.
        zmenene.RemoveDeleted(smazane);
        zmenene.RemoveRedundant();
        return maxId;
    }

    void Apply()
    {
        // Copies for the windows at the end: ApplyWholeTables removes the -1 entries from zmenene,
        // and the windows still need to learn of them.
        TTypTabAgIdRecList zmeneneSeznamy, smazaneSeznamy;
        zmeneneSeznamy.Assign(zmenene);
        smazaneSeznamy.Assign(smazane);
        // Goes first so that the loops below meet only real record ids among the changes.
        ApplyWholeTables();
        for (const TTypTabAg &t : identities(zmenene)) ApplyChanged(t, zmenene.GetIds(t));
        for (const TTypTabAg &t : identities(smazane)) ApplyDeleted(t, smazane.GetIds(t));
        // The windows come last, when the memory tables already hold the new state.
        if (TfFormUrSeznList *seznamy = FormUrSeznList()) {
            seznamy->DeleteRecords(smazaneSeznamy);
            seznamy->UpdateRecords(zmeneneSeznamy);
        }
    }

private:
    void ApplyWholeTables()
    {
        // Runs backwards because Delete(i) shifts the items behind it.
        for (int i = zmenene.Count() - 1; i >= 0; --i) {
            // Taken by value, since the list entry is deleted before the pair is used.
            const TTypTabAgIdRec pair = zmenene.GetItem(i);
            if (pair.IdRec != -1) continue;
            zmenene.Delete(i);
            const TZaznamClass *cls = UrClassByTypTabAg(pair.TypTabAg);
            if (!cls) continue;
            if (mirroredClass(p, *cls)) {
                const QString typ = cls->GetFieldType();
                // One table can hold several kinds of rows. With the type column "TypAg" and the
                // number 5 only "WHERE TypAg = 5" is replaced; a class without a type column has
                // its whole table copied.
                KopirujTabulku(cls->GetTableName(),
                               typ.isEmpty() ? QString()
                                             : QStringLiteral("WHERE ") + typ + QStringLiteral(" = ") +
                                                   QString::number(cls->GetTypAg()),
                               p.dbServer, p.dbLocal);
            }
            // With dbOnly the work ends at the local database: no memory table, active record or
            // callback is touched.
            if (dbOnly) continue;
            if (TAdoMD *md = refreshable(*cls)) reloadWhole(*md);
            if (aktivni) aktivni->SetState(pair.TypTabAg, IntegerArray{-1}, zsModified);
            // The id -1 tells the receiver that the whole table changed, not one record.
            if (onZmena) onZmena(sqlUpdate, cls, -1);
        }
    }

    void ApplyChanged(const TTypTabAg &t, const IntegerArray &ids)
    {
        const TZaznamClass *cls = UrClassByTypTabAg(t);
        if (!cls) return;
        const bool mirror = mirroredClass(p, *cls);
        TAdoMD *md = dbOnly ? nullptr : refreshable(*cls);
        const bool volnePozice = cls->InheritsFrom(TCisZaznamClass::Instance());
        // The server is queried only if someone takes the rows: the memory table, the local mirror
        // or both.
        if (md || mirror) {
            forEachIdSlice(ids, [&](const IntegerArray &slice) {
                const QString where = QStringLiteral(" WHERE ") + inCondition(QStringLiteral("Id"), slice);
                const auto server = OpenQuery(QStringLiteral("SELECT * FROM ") + cls->GetTableName() + where, true, true,
                                              p.dbServer);
                // The same WHERE selects the rows on both sides, so the copy meets only local rows
                // with the ids just read.
                if (mirror) dumpToLocal(*server, QStringLiteral("SELECT * FROM ") + cls->GetTableName() + where, p.dbLocal);
                if (!md) return;
                // The copy to the mirror may have moved the cursor, so the result is rewound
                // before its second use.
                server->First();
                md->RefreshRecord(QString(), server.get());
                if (volnePozice) ReloadVP(*server);
            });
        }
        // Rows of this table belong to a record through TypTab and IdRec, not through their own
        // Id, so they need a query of their own. They are copied only to the mirror.
        if (mirror && cls->GetMaVP()) {
            forEachIdSlice(ids, [&](const IntegerArray &slice) {
                const QString sql = Format(QStringLiteral("SELECT * FROM %s WHERE TypTab = %d AND "),
                                           {VPTableName, cls->GetTypTab()}) +
                                    inCondition(QStringLiteral("IdRec"), slice);
                const auto server = OpenQuery(sql, true, true, p.dbServer);
                dumpToLocal(*server, sql, p.dbLocal);
            });
        }
        if (dbOnly) return;
        // Records and callbacks are told after the tables are updated, so a receiver that looks
        // into them finds the new values.
        if (aktivni) aktivni->SetState(t, ids, zsModified);
        if (onZmena)
            for (const int id : ids) onZmena(sqlUpdate, cls, id);
    }

    // A changed settings row "VolnePozice" brings new user-field definitions.
    void ReloadVP(DataSet &server)
    {
        TVPClass *vp = VPClass();
        if (!vp) return;
        const Field *kod = server.FindField(QStringLiteral("Kod"));
        const Field *data = server.FindField(QStringLiteral("Data"));
        if (!kod || !data) return;
        for (server.First(); !server.Eof(); server.Next()) {
            // The slice may contain other code-list rows; only the one whose code equals
            // VPTableName, in any letter case, carries the definitions.
            if (!SameText(kod->AsString(), VPTableName)) continue;
            // The first callback lets the list windows refresh an identity, the second passes the
            // modified flag on to the active records. Either target may be absent.
            vp->Update(
                data->AsString(),
                [](const TTypTabAg &t) {
                    if (TfFormUrSeznList *seznamy = FormUrSeznList()) seznamy->RefreshVP(t);
                },
                [this](const TTypTabAg &t, bool value) {
                    if (aktivni) aktivni->SetVPModified(t, value);
                });
        }
    }

    void ApplyDeleted(const TTypTabAg &t, const IntegerArray &ids)
    {
        const TZaznamClass *cls = UrClassByTypTabAg(t);
        if (!cls) return;
        // The ids alone are enough here, so nothing is read from the server. Dependent rows in
        // VPTableName are deleted by the same slice, matched by IdRec within the class's TypTab.
        if (mirroredClass(p, *cls)) {
            forEachIdSlice(ids, [&](const IntegerArray &slice) {
                ExecSQL(QStringLiteral("DELETE FROM ") + cls->GetTableName() + QStringLiteral(" WHERE ") +
                            inCondition(QStringLiteral("Id"), slice),
                        p.dbLocal);
                if (cls->GetMaVP())
                    ExecSQL(Format(QStringLiteral("DELETE FROM %s WHERE TypTab = %d AND "), {VPTableName, cls->GetTypTab()}) +
                                inCondition(QStringLiteral("IdRec"), slice),
                            p.dbLocal);
            });
        }
        if (dbOnly) return;
        if (TAdoMD *md = refreshable(*cls)) md->DeleteRecord(QStringLiteral("Id"), ids);
        if (aktivni) aktivni->SetState(t, ids, zsDeleted);
        if (onZmena)
            for (const int id : ids) onZmena(sqlDelete, cls, id);
    }

    const TPripojeni &p;
    const bool dbOnly;
    const TOnZmenaEvent &onZmena;
    TZaznamItems *aktivni;
    // After ApplyWholeTables this holds no -1 entries.
    TTypTabAgIdRecList zmenene;
    TTypTabAgIdRecList smazane;
};

void fullRefresh(const TPripojeni &pripojeni, bool dbOnly, TApl apl, int &idPoslZmeny)
{
    TUrServiceWrapper *w = UrServiceWrapper();
    MX_ASSERT(w != nullptr);
    // The id is read before the copy: what others write meanwhile comes with the next poll.
    TPripojeni server = pripojeni;
    // Switched off in a copy, so the last id is asked of the server while the caller's connection
    // settings stay as they were.
    server.UseLocal = false;
    w->ReadIdPoslZmeny(apl == aplSpol, server);
    const int posledni = w->GetIdPoslZmeny(apl == aplSpol);

    if (pripojeni.UseLocal) {
        // Several classes may share one table. It is copied whole, without a condition, so once is
        // enough; upper case makes names that differ only in letter case count as one.
        QSet<QString> zkopirovane;
        const std::unique_ptr<TUrClassList> classes = UrClassListOf(TZaznamClass::Instance());
        for (const TZaznamClass *cls : *classes) {
            if (!cls->GetLocal() || cls->GetApl() != apl) continue;
            const QString table = cls->GetTableName().toUpper();
            if (zkopirovane.contains(table)) continue;
            zkopirovane.insert(table);
            KopirujTabulku(cls->GetTableName(), QString(), pripojeni.dbServer, pripojeni.dbLocal);
        }
        KopirujTabulku(VPTableName, QString(), pripojeni.dbServer, pripojeni.dbLocal);
    }
    if (!dbOnly) {
        // No last id is known (also: the log was empty when the instance
        // started), so the memory tables cannot be trusted either.
        const std::unique_ptr<TUrClassList> classes = UrClassListOf(TZaznamClass::Instance());
        // Classes can share a memory table as well; comparing the pointers avoids closing and
        // reopening it repeatedly.
        QSet<const DataSet *> obnovene;
        for (const TZaznamClass *cls : *classes) {
            if (cls->GetApl() != apl || !cls->GetMemoryTable() || obnovene.contains(cls->GetMemoryTable())) continue;
            obnovene.insert(cls->GetMemoryTable());
            if (TAdoMD *md = refreshable(*cls)) reloadWhole(*md);
        }
        // Follows the reload so that the windows redraw from fresh tables.
        if (TfFormUrSeznList *seznamy = FormUrSeznList())
            for (int i = 0; i < seznamy->Count(); ++i)
                if (IFormUrSezn *form = seznamy->GetItem(i)) form->RefreshTable();
    }
    // Set last: if a copy or reload fails, the id stays 0 and the next call starts the full
    // refresh again.
    idPoslZmeny = posledni;
}

} // namespace

// The condition must bring its own "WHERE", as in "WHERE TypAg = 5"; an empty one replaces the
// whole table. The same text limits the local delete and the server query, so rows outside it stay
// untouched.
void KopirujTabulku(const QString &table, const QString &condition, TAdoConnectionMX *server, TAdoConnectionMX *local)
{
    ExecSQL(Format(QStringLiteral("DELETE FROM %s %s"), {table, condition}), local);
    const auto zdroj = OpenQuery(Format(QStringLiteral("SELECT * FROM %s %s"), {table, condition}), true, true, server);
    // The target rows were just deleted, so the local side is opened with a condition meant to
    // match nothing and serves only to receive new rows.
    dumpToLocal(*zdroj, Format(QStringLiteral("SELECT * FROM %s WHERE Id = -1"), {table}), local);
}

void AktualizujDataZLogu(bool uplne, const TPripojeni &pripojeni, bool dbOnly, const TOnZmenaEvent &onZmena, TApl apl,
                         int &idPoslZmeny, TZaznamItems *aktivniZaznamy)
{
    // Working on the database alone makes sense only with a local one to write to.
    MX_ASSERT(!dbOnly || pripojeni.UseLocal);
    if (uplne) {
        const auto &aktivuj = UrServices().activateOpenEditForm;
        // A full refresh is refused while an edit window is open, before the last id is reset. The
        // service may be unset, hence the test before the call.
        if (aktivuj && aktivuj()) RaiseError(QStringLiteral("Nejprve uzavřete otevřené okno!"), MB_ICONWARNING);
        idPoslZmeny = 0;
    }
    // Without a server connection the call does nothing. After a request for a full refresh the id
    // is already 0, so the next connected call carries it out.
    if (!pripojeni.dbServer || !pripojeni.dbServer->Connected()) return;

    if (idPoslZmeny == 0) {
        fullRefresh(pripojeni, dbOnly, apl, idPoslZmeny);
        return;
    }
    Poll poll(pripojeni, dbOnly, onZmena, aktivniZaznamy);
    const int maxId = poll.ReadLog(idPoslZmeny, apl);
    poll.Apply();
    // Stored only after Apply, so changes that were read but not applied are read again.
    idPoslZmeny = maxId;
}
