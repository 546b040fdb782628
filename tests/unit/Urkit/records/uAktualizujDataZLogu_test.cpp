// Two running instances on one database file: instance B is the product data
// module under test (user "adm"); instance A is a connection of its own to the
// same file with a coordinator of its own (user "eva"), which writes rows with
// their change-log rows and signals through the change counter, as a save does.

#include "TabUrFixture.h"

#include "uAktualizujDataZLogu.h"
#include "uTypTabAgIdRecList.h"
#include "uZaznamList.h"
#include "uZaznamMemberList.h"
#include "uZaznamLog.h"

#include <map>

namespace {

using namespace taburtest;
using urtest::FakeSeznam;
using urtest::TVyrobna;
using urtest::TVyrobnaClass;

// Log rows name the changed table by this number, so it has to match the type number of
// TVyrobnaClass.
constexpr int TypTabVyrobna = 5;

// insertA, updateA and deleteA write a row and its log row through dbA, and signalAndPoll then
// makes B read the log from its last known id on. The outcome shows in mdVyrobna, in the journal
// of the fake list and in GetIdPoslZmeny.
struct Poll : TabUrFixture {
    TAdoConnectionMX dbA;
    std::unique_ptr<TUrServiceWrapper> wA;
    QStringList journal;
    FakeSeznam *seznam = nullptr;

    void SetUp() override
    {
        TabUrFixture::SetUp();
        // B starts on a database whose log already has a row, so it knows where it stands.
        startSpol();
        // The database is made here, ahead of start(), so that a log row can be in it before the
        // module opens it.
        ASSERT_TRUE(ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar));
        {
            // The inner scope ends this connection before the module opens the same file.
            TAdoConnectionMX db;
            db.SetConnectionString(pvrConnStr());
            db.Open();
            // The row serves to give the log a highest id. Without it GetIdPoslZmeny would start
            // at 0 and the first poll would reload whole tables instead of single records.
            DoLog({1}, 99, 0, tdMSJet, &db, sqlInsert, 0, 1, QStringLiteral("eva"), QString(), QString());
        }
        start();
        dbA.SetConnectionString(pvrConnStr());
        dbA.Open();
        wA = otherInstance(QStringLiteral("eva"));
        // The list writes the calls it receives into journal; the pointer is kept so that a test
        // can also read lastIds.
        seznam = new FakeSeznam(&TVyrobnaClass::Instance(), &journal);
        FormUrSeznList()->Add(seznam);
    }
    void TearDown() override
    {
        wA.reset();
        dbA.Close();
        TabUrFixture::TearDown();
    }

    void log(const IntegerArray &ids, TSQLOperation op, const char *kod = "eva", int cProv = 1)
    {
        // An update carries the changed fields, here one entry closed by ZmenaOddelovac; other
        // operations carry an empty text. The x is not what B will show: the new value comes from
        // the table itself. An id of -1 in ids stands for the whole table.
        DoLog(ids, TypTabVyrobna, 0, tdMSJet, &dbA, op, 0, cProv, QString::fromLatin1(kod), QString(),
              op == sqlUpdate ? QStringLiteral("Nazev=x") + ZmenaOddelovac : QString());
    }
    int insertA(const QString &nazev, const char *kod = "eva", int cProv = 1)
    {
        ExecSQL(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev) VALUES ('K', %1)").arg(QuotedStr(nazev)), &dbA);
        // Nobody else inserts into Vyrobna meanwhile, so the highest id is that of the row just
        // written.
        const int id = VarToIntDef(SelectFirstValue(QStringLiteral("SELECT MAX(Id) FROM Vyrobna"), &dbA), 0);
        log({id}, sqlInsert, kod, cProv);
        return id;
    }
    void updateA(int id, const QString &nazev)
    {
        ExecSQL(QStringLiteral("UPDATE Vyrobna SET Nazev = %1 WHERE Id = %2").arg(QuotedStr(nazev)).arg(id), &dbA);
        log({id}, sqlUpdate);
    }
    void deleteA(int id)
    {
        ExecSQL(QStringLiteral("DELETE FROM Vyrobna WHERE Id = %1").arg(id), &dbA);
        log({id}, sqlDelete);
    }
    // A signals its changes; B's timer sees the counter and its message is handled.
    void signalAndPoll()
    {
        // The false selects the product database; changes of the shared one are signalled with
        // true. Sending the posted events delivers B's message within this call, so results can be
        // checked right after it without a running event loop.
        wA->SendRefresh(false, false);
        UrServiceWrapper()->TimerTick();
        QCoreApplication::sendPostedEvents();
    }
    TAdoMD &md() { return *tabUr->mdVyrobna; }
    QString nazev(int id)
    {
        const Variant v = md().Lookup(QStringLiteral("Id"), Variant(id), QStringLiteral("Nazev"));
        return v.isNull() ? QStringLiteral("<none>") : VarToStr(v);
    }
    int maxLogId() { return VarToIntDef(urValue(QStringLiteral("SELECT MAX(Id) FROM Log")), 0); }
};

TEST_F(Poll, InsertsUpdatesAndDeletesOfAnotherInstanceReachMemoryTablesAndLists)
{
    const int a = insertA(QStringLiteral("Alfa"));
    const int b = insertA(QStringLiteral("Beta"));
    signalAndPoll();
    EXPECT_EQ(md().RecordCount(), 2);
    EXPECT_EQ(nazev(a), QStringLiteral("Alfa"));
    // Two inserts reach the list as one call for 2 records, not as two calls.
    EXPECT_EQ(journal, QStringList{QStringLiteral("fSezn RefreshRecord 2 0 0")});
    EXPECT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), maxLogId());

    journal.clear();
    updateA(a, QStringLiteral("Alfa 2"));
    deleteA(b);
    signalAndPoll();
    EXPECT_EQ(nazev(a), QStringLiteral("Alfa 2"));
    EXPECT_EQ(nazev(b), QStringLiteral("<none>"));
    // The deletion is told first although the update was logged before it.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("fSezn DeleteRecordAdoMD 1"), QStringLiteral("fSezn RefreshRecord 1 0 0")}));
    EXPECT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), maxLogId());

    // A change and a deletion of one record since the last poll: the deletion only.
    journal.clear();
    const int c = insertA(QStringLiteral("Gama"));
    updateA(c, QStringLiteral("Gama 2"));
    deleteA(c);
    signalAndPoll();
    EXPECT_EQ(nazev(c), QStringLiteral("<none>"));
    EXPECT_EQ(journal, QStringList{QStringLiteral("fSezn DeleteRecordAdoMD 1")});
    EXPECT_EQ(seznam->lastIds, IntegerArray{c});
}

// Records open forms hold are marked through the module's list of active
// records; one held by no form is not.
TEST_F(Poll, RecordsHeldByOpenFormsAreMarkedChangedOrDeleted)
{
    const int a = insertA(QStringLiteral("Alfa"));
    const int b = insertA(QStringLiteral("Beta"));
    const int c = insertA(QStringLiteral("Gama"));
    // The inserts are polled before any record is held, so they cannot count as changes of the
    // held ones.
    signalAndPoll();
    std::map<int, std::unique_ptr<TZaznamBase>> drzene;
    QStringList udalosti;
    for (const int id : {a, b, c}) {
        drzene[id] = VytvoritAktivniZaznam(TVyrobnaClass::Instance(), tabUr->GetPripojeni());
        drzene[id]->Load(id);
        // The handler is attached after Load, so loading adds nothing to udalosti. It prints the
        // name held in the record, which stays "Alfa" after the row was renamed, because a poll
        // marks a held record but does not reload it.
        drzene[id]->OnSetState = [&udalosti](TZaznamBase &z) {
            udalosti << QStringLiteral("%1:%2").arg(z.GetStringValue(TVyrobna::iNazev)).arg(z.State());
        };
    }
    const auto volny = TVyrobnaClass::Instance().Create(tabUr->GetPripojeni());
    // This record has the same id as the held one, so its unchanged state below shows that the
    // list decides, not the id.
    volny->Load(a);
    ASSERT_EQ(tabUr->AktivniZaznamy()->Count(), 3);

    updateA(a, QStringLiteral("Alfa 2"));
    deleteA(b);
    signalAndPoll();
    EXPECT_EQ(drzene[a]->State(), zsModified);
    EXPECT_EQ(drzene[b]->State(), zsDeleted);
    EXPECT_EQ(drzene[c]->State(), zsUnModified);
    EXPECT_EQ(volny->State(), zsUnModified);
    EXPECT_EQ(udalosti, (QStringList{QStringLiteral("Alfa:1"), QStringLiteral("Beta:2")}));

    // A whole-table row marks every held record of the table; the deleted one stays deleted.
    udalosti.clear();
    log({-1}, sqlUpdate);
    signalAndPoll();
    EXPECT_EQ(drzene[b]->State(), zsDeleted);
    EXPECT_EQ(drzene[c]->State(), zsModified);
    // Alfa was modified already and still reports again, while Beta, being deleted, reports
    // nothing.
    EXPECT_EQ(udalosti, (QStringList{QStringLiteral("Alfa:1"), QStringLiteral("Gama:1")}));

    // A record freed by its form has left the list: the next poll does not reach it.
    drzene.erase(c);
    EXPECT_EQ(tabUr->AktivniZaznamy()->GetIdArray(), (IntegerArray{a, b}));
    EXPECT_EQ(AktivniZaznamySeznam(), (std::vector<std::pair<QString, int>>{{QStringLiteral("TVyrobna"), a},
                                                                           {QStringLiteral("TVyrobna"), b}}));
    updateA(c, QStringLiteral("Gama 2"));
    signalAndPoll();
    // The two events are those checked above; the update of c has added none.
    EXPECT_EQ(udalosti.size(), 2);
}

// With an empty log at the start no last id is known: the first poll reloads whole.
TEST_F(TabUrFixture, AnEmptyLogAtTheStartStillDeliversTheFirstChanges)
{
    // This test builds on TabUrFixture directly, because the SetUp of Poll would put a row into
    // the log.
    start();
    ASSERT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), 0);
    TAdoConnectionMX dbA;
    dbA.SetConnectionString(pvrConnStr());
    dbA.Open();
    ExecSQL(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev) VALUES ('K', 'Prvni')"), &dbA);
    // The table is new, so its counter gave the inserted row the id 1.
    DoLog({1}, TypTabVyrobna, 0, tdMSJet, &dbA, sqlInsert, 0, 1, QStringLiteral("eva"), QString(), QString());
    const auto wA = otherInstance(QStringLiteral("eva"));
    wA->SendRefresh(false, false);
    UrServiceWrapper()->TimerTick();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tabUr->mdVyrobna->RecordCount(), 1);
    EXPECT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), VarToIntDef(urValue(QStringLiteral("SELECT MAX(Id) FROM Log")), 0));
}

TEST_F(Poll, OwnChangesAreSkippedButTheSameUserAtOtherPremisesIsNot)
{
    const int vlastni = insertA(QStringLiteral("Vlastní"), "adm", 1);
    const int pobocka = insertA(QStringLiteral("Pobočka"), "adm", 2);
    signalAndPoll();
    EXPECT_EQ(nazev(vlastni), QStringLiteral("<none>"));
    EXPECT_EQ(nazev(pobocka), qs("Pobočka"));
    // The position moves past the skipped row too, so it is not read again at the next poll.
    EXPECT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), maxLogId());
}

TEST_F(Poll, AWholeTableChangeReloadsTheTableAndTheLists)
{
    const int a = insertA(QStringLiteral("Alfa"));
    // No log row names this record, so the count of 2 below can come just from a reload of the
    // whole table.
    ExecSQL(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev) VALUES ('K', 'Bez logu')"), &dbA);
    log({-1}, sqlUpdate);
    std::vector<std::pair<TSQLOperation, int>> zmeny;
    const TOnZmenaEvent onZmena = [&](TSQLOperation op, const TZaznamClass *cls, int id) {
        EXPECT_EQ(cls, &TVyrobnaClass::Instance());
        zmeny.emplace_back(op, id);
    };
    // The update is called directly because the route over the timer takes no onZmena. The id goes
    // in as the last row seen and comes back as the newest one.
    int id = UrServiceWrapper()->GetIdPoslZmeny(false);
    AktualizujDataZLogu(false, tabUr->GetPripojeni(), false, onZmena, aplPelvar, id, tabUr->AktivniZaznamy());
    EXPECT_EQ(md().RecordCount(), 2);
    EXPECT_EQ(nazev(a), QStringLiteral("Alfa"));
    // The single-record row is covered by the whole-table row.
    EXPECT_EQ(zmeny, (std::vector<std::pair<TSQLOperation, int>>{{sqlUpdate, -1}}));
    EXPECT_EQ(journal, QStringList{QStringLiteral("fSezn RefreshTable")});
    EXPECT_EQ(id, maxLogId());
}

TEST_F(Poll, ABulkChangeOf25000RowsArrivesComplete)
{
    constexpr int Pocet = 25000;
    dbA.BeginTrans(QStringLiteral("Bulk"));
    for (int i = 0; i < Pocet; ++i)
        ExecSQL(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev) VALUES ('K', 'R%1')").arg(i), &dbA);
    dbA.CommitTrans();
    IntegerArray ids;
    // The counter of the new table starts at 1, so the rows have the ids 1 to 25000.
    for (int i = 1; i <= Pocet; ++i) ids << i;
    log(ids, sqlInsert);
    signalAndPoll();
    EXPECT_EQ(md().RecordCount(), Pocet);
    // Names count from R0 and ids from 1, so the record with id 25000 is called R24999.
    EXPECT_EQ(nazev(Pocet), QStringLiteral("R24999"));
    // With this many ids the list is told to refresh the table, where a few would arrive as
    // RefreshRecord.
    EXPECT_EQ(journal, QStringList{QStringLiteral("fSezn RefreshTable")});
    EXPECT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), maxLogId());
    EXPECT_FALSE(UrServiceWrapper()->PollFailed(false));
}

TEST_F(Poll, AFailedPollIsRetriedAtTheNextTickAndLosesNothing)
{
    int selhani = 1;
    md().OnReadRecordAfter = [&](MemTable &, Bookmark) {
        // The counter is 1 at the first record read, which throws, and 0 or less afterwards, so
        // the first poll fails and the repeated one passes.
        if (selhani-- > 0) throw Exception(QStringLiteral("disk odpojen"));
    };
    const int pred = UrServiceWrapper()->GetIdPoslZmeny(false);
    const int a = insertA(QStringLiteral("Alfa"));
    signalAndPoll();
    EXPECT_TRUE(UrServiceWrapper()->PollFailed(false));
    // The position must stay where it was; had it moved, the retry would start behind the row of
    // the failed poll and lose it.
    EXPECT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), pred);
    EXPECT_TRUE(logText().contains(QStringLiteral("disk odpojen")));

    // No new signal: the next tick runs the poll again.
    UrServiceWrapper()->TimerTick();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(UrServiceWrapper()->PollFailed(false));
    EXPECT_EQ(nazev(a), QStringLiteral("Alfa"));
    EXPECT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), maxLogId());
}

TEST_F(Poll, ChangedUserFieldDefinitionsAreLoadedAndTheListsTold)
{
    // The attributes 6, 5 and 0 form the type key of TVyrobnaClass, so the definition applies to
    // the table the fake list shows.
    const QString xml = QStringLiteral("<VolnePozice><Evidence Apl=\"6\" TypTab=\"5\" TypAg=\"0\"><Pole Nazev=\"Pole1\" "
                                       "UzivatelskyNazev=\"Barva\" TypVP=\"1\" Delka=\"20\"/></Evidence></VolnePozice>");
    ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, Data, EditMode) VALUES ('VolnePozice', 'Pole', 1, %1, 0)")
                .arg(QuotedStr(xml)),
            &dbA);
    const int id = VarToIntDef(SelectFirstValue(QStringLiteral("SELECT MAX(Id) FROM Cis"), &dbA), 0);
    // The row is logged under the type of the code-list class, with 1 as in the TypAg of the
    // inserted row.
    DoLog({id}, TCisNasClass::Instance().GetTypTab(), 1, tdMSJet, &dbA, sqlInsert, 0, 1, QStringLiteral("eva"), QString(),
          QString());
    // Checked before the poll, so that the definition found afterwards must have come from it.
    ASSERT_FALSE(VPClass()->VPExistuje(TVyrobnaClass::Instance().GetTypTabAg()));
    signalAndPoll();
    EXPECT_TRUE(tabUr->mdCisNasT->Locate(QStringLiteral("Id"), Variant(id)));
    EXPECT_TRUE(VPClass()->VPExistuje(TVyrobnaClass::Instance().GetTypTabAg()));
    EXPECT_TRUE(journal.contains(QStringLiteral("fSezn RefreshFieldDefsDS")));
}

TEST_F(Poll, ChangesOfTheSharedDatabaseReachTheSharedModule)
{
    TAdoConnectionMX spolA;
    spolA.SetConnectionString(JetConnectionString(spolFile(), QString()));
    spolA.Open();
    const auto novyUzivatel = [&](const char *kod) {
        ExecSQL(QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del) VALUES (0, 0, 'Nový', "
                               "'%1', '', '', False)")
                    .arg(QString::fromLatin1(kod)),
                &spolA);
        const int id = VarToIntDef(SelectFirstValue(QStringLiteral("SELECT MAX(Id) FROM Uziv"), &spolA), 0);
        // The user row is logged into the shared database, under the type of the user class, so
        // the product log stays untouched.
        DoLog({id}, TUzivClass::Instance().GetTypTab(), 0, tdMSJet, &spolA, sqlInsert, 0, 1, QStringLiteral("eva"),
              QString(), QString());
        wA->SendRefresh(true, false);
        UrServiceWrapper()->TimerTick();
        QCoreApplication::sendPostedEvents();
    };
    novyUzivatel("ida");
    EXPECT_EQ(TabSpolUr()->KodUzivToJmeno(QStringLiteral("ida")), qs("Nový"));
    // A second user shows that polling goes on from where the first round ended.
    novyUzivatel("ota");
    EXPECT_EQ(TabSpolUr()->KodUzivToJmeno(QStringLiteral("ota")), qs("Nový"));
    EXPECT_GT(UrServiceWrapper()->GetIdPoslZmeny(true), 0);
}

TEST_F(Poll, TheFullModeWaitsForOpenEditFormsThenReloadsEverything)
{
    // The service captures this by reference, so clearing it further down is enough to let the
    // second call through.
    bool otevreno = true;
    (**services).activateOpenEditForm = [&] { return otevreno; };
    insertA(QStringLiteral("Alfa"));
    // Any value differing from the newest log id would do; it shows that a refused call leaves the
    // position alone.
    int id = 7;
    try {
        AktualizujDataZLogu(true, tabUr->GetPripojeni(), false, {}, aplPelvar, id, nullptr);
        FAIL() << "refused nothing";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("Nejprve uzavřete otevřené okno!"));
    }
    EXPECT_EQ(id, 7);
    otevreno = false;
    AktualizujDataZLogu(true, tabUr->GetPripojeni(), false, {}, aplPelvar, id, nullptr);
    EXPECT_EQ(id, maxLogId());
    EXPECT_EQ(journal, QStringList{QStringLiteral("fSezn RefreshTable")});
}

TEST_F(Poll, MirroredCodeListsFollowInTheLocalDatabase)
{
    const QString localFile = root + QStringLiteral("Data/Pvr_local.mdb");
    // The copy starts with the same code-list rows and ids as the product database, so the row
    // counts can be compared at the end.
    ASSERT_TRUE(QFile::copy(pvrFile(), localFile));
    TAdoConnectionMX local;
    local.SetConnectionString(JetConnectionString(localFile, QString()));
    local.Open();
    TPripojeni p = tabUr->GetPripojeni();
    // The local database is set in a copy of the connection record, so the module's own polls do
    // not use it.
    p.UseLocal = true;
    p.dbLocal = &local;
    const auto cisLog = [&](int id, TSQLOperation op) {
        DoLog({id}, 1, 1, tdMSJet, &dbA, op, 0, 1, QStringLiteral("eva"), QString(),
              op == sqlUpdate ? QStringLiteral("Nazev=x") + ZmenaOddelovac : QString());
    };
    const auto localNazev = [&](int id) {
        return VarToStr(SelectFirstValue(QStringLiteral("SELECT Nazev FROM Cis WHERE Id = %1").arg(id), &local));
    };
    // Starting at the end of the log leaves just the rows written by cisLog to process. Each call
    // moves idPosl on, so the next one sees just the newest change.
    int idPosl = maxLogId();

    ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, EditMode) VALUES ('B', 'Barvy', 1, 0)"), &dbA);
    const int id = VarToIntDef(SelectFirstValue(QStringLiteral("SELECT MAX(Id) FROM Cis"), &dbA), 0);
    cisLog(id, sqlInsert);
    AktualizujDataZLogu(false, p, true, {}, aplPelvar, idPosl, nullptr);
    EXPECT_EQ(localNazev(id), QStringLiteral("Barvy"));
    // Only the local copy: the memory table waits for the instance's own poll.
    EXPECT_FALSE(tabUr->mdCisNasT->Locate(QStringLiteral("Id"), Variant(id)));

    ExecSQL(QStringLiteral("UPDATE Cis SET Nazev = 'Barvy 2' WHERE Id = %1").arg(id), &dbA);
    cisLog(id, sqlUpdate);
    AktualizujDataZLogu(false, p, true, {}, aplPelvar, idPosl, nullptr);
    EXPECT_EQ(localNazev(id), QStringLiteral("Barvy 2"));

    ExecSQL(QStringLiteral("DELETE FROM Cis WHERE Id = %1").arg(id), &dbA);
    cisLog(id, sqlDelete);
    AktualizujDataZLogu(false, p, true, {}, aplPelvar, idPosl, nullptr);
    // The name was "Barvy 2" a moment ago, so a null now means that the row is gone.
    EXPECT_TRUE(SelectFirstValue(QStringLiteral("SELECT Nazev FROM Cis WHERE Id = %1").arg(id), &local).isNull());

    // The full mode copies the mirrored tables whole, also rows no log row names.
    ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, EditMode) VALUES ('T', 'Tiše', 1, 0)"), &dbA);
    const int tichy = VarToIntDef(SelectFirstValue(QStringLiteral("SELECT MAX(Id) FROM Cis"), &dbA), 0);
    AktualizujDataZLogu(true, p, true, {}, aplPelvar, idPosl, nullptr);
    EXPECT_EQ(localNazev(tichy), qs("Tiše"));
    // The fallbacks -1 and -2 differ, so two counts that could not be read do not pass as equal.
    EXPECT_EQ(VarToIntDef(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Cis"), &local), -1),
              VarToIntDef(urValue(QStringLiteral("SELECT COUNT(*) FROM Cis")), -2));
}

} // namespace
