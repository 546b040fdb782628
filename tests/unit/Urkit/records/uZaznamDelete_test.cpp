// Deleting, cancelling and bulk operations over a real database file.

#include "UrSaveFixture.h"
#include "uPravaUtils.h"
#include "uUrServices.h"
#include "uZaznamDelete.h"

#include <QRegularExpression>

using namespace urtest;

namespace {

// Orders guarded by rights 5 (delete) and 6 (cancel).
class TChranenaZakazkaClass : public TZaznamClassOf<TChranenaZakazkaClass, TZakazkaClass, TZakazka> {
public:
    QString ClassName() const override { return QStringLiteral("TChranenaZakazka"); }
    // Each guarded access type gets a right number and the rest get -1. The order matters to the
    // rights test: a deletion asks for 5 first, and 6 is asked only once 5 has been refused.
    int GetPristup(TTypPristupu p) const override { return p == tpDelete ? 5 : p == tpStorno ? 6 : -1; }
};

// Starts each test with orders Z1 to Z3 under ids 1 to 3, two detail rows for order 1, one for
// order 2 and none for order 3. The posts in SetUp have already raised the change counter to 3, so
// tests compare against that and not against zero.
struct Deleting : UrSaveDb {
    QStringList journal;
    void SetUp() override
    {
        UrSaveDb::SetUp();
        FormUrSeznList()->Add(new FakeSeznam(&TZakazkaClass::Instance(), &journal, QStringLiteral("zakazky")));
        for (const char *cislo : {"Z1", "Z2", "Z3"}) {
            auto z = nova(QString::fromLatin1(cislo));
            // A non-zero amount, so that the zero left by a cancellation can be told from an
            // amount that was never set.
            z->SetCurrencyValue(TZakazka::iCastka, Currency::fromRaw(125000));
            z->Post();
        }
        ExecSQL(QStringLiteral("INSERT INTO ZakazkaPol (IdZakazky, Text) VALUES (1, 'a'), (1, 'b'), (2, 'c')"), &db);
        // The foreign key lets the database itself refuse a deletion. The table stays empty here,
        // so orders can be deleted until a test adds a payment.
        ExecSQL(QStringLiteral("CREATE TABLE Platba (Id COUNTER PRIMARY KEY, IdZakazky INTEGER "
                               "CONSTRAINT FK_Platba REFERENCES Zakazka (Id))"),
                &db);
        // Log and journal are emptied last, after the posts above, so that a test finds only the
        // traces of its own action.
        ExecSQL(QStringLiteral("DELETE FROM Log"), &db);
        journal.clear();
    }
    ScopedServices<TUrServices> services;
};

} // namespace

TEST_F(Deleting, ARecordGoesWithItsDetailsAndUserFieldsAndIsLogged)
{
    TZakazkaClass::maVP = true;
    // Both rows carry record id 1 and differ only in TypTab. Orders are table 7, so a deletion
    // matching on IdRec alone would also take the row of table 5.
    ExecSQL(QStringLiteral("INSERT INTO VolnePozice (IdRec, TypTab, Pole1) VALUES (1, 7, 'x'), (1, 5, 'jiná tabulka')"), &db);
    const int before = counter();
    auto z = nacti(1);
    EXPECT_EQ(z->Delete(), tsdSmazat);
    EXPECT_EQ(rows(QStringLiteral("SELECT Id FROM Zakazka")), (QStringList{"2", "3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT IdZakazky FROM ZakazkaPol")), QStringList{"2"});
    EXPECT_EQ(rows(QStringLiteral("SELECT TypTab FROM VolnePozice")), QStringList{"5"});
    // Detail rows are logged only with replication on.
    EXPECT_EQ(rows(QStringLiteral("SELECT IdRec, TypTab, TypOperace, Zmena, Cislo FROM Log")), QStringList{"1|7|2||Z1"});
    // The list is told to drop the row, where a cancellation asks it to refresh.
    EXPECT_EQ(journal, QStringList{"zakazky DeleteRecordAdoMD 1"});
    EXPECT_EQ(counter(), before + 1);
    // The object outlives its row: it counts as new again, and its record lock has been given
    // back.
    EXPECT_TRUE(z->JeNovy());
    EXPECT_FALSE(UrServiceWrapper()->UserHasLock(TZakazkaClass::Instance().GetTypTabAg(), 1));

    // A record never saved: nothing to delete.
    EXPECT_EQ(nova(QStringLiteral("Z9"))->Delete(), tsdNull);
}

TEST_F(Deleting, CancellationKeepsTheRowMarkedAndZeroed)
{
    auto z = nacti(2);
    EXPECT_EQ(z->Delete(false, tsdStorno), tsdStorno);
    // The row stays, with Del set and the amount of the fixture zeroed.
    EXPECT_EQ(rows(QStringLiteral("SELECT Id, Del, Castka FROM Zakazka WHERE Id = 2")), QStringList{"2|True|0"});
    // Operation 1 is an update, where a real deletion logs 2. The text holds the old value of Del,
    // and the zeroed amount is not mentioned.
    EXPECT_EQ(rows(QStringLiteral("SELECT IdRec, TypOperace, Zmena FROM Log")), QStringList{"2|1|Del=False" + Esc3});
    EXPECT_EQ(journal, QStringList{"zakazky RefreshRecord 1 0 1"});
}

TEST_F(Deleting, DeleteTheLastDecidesBetweenDeletionAndCancellation)
{
    const TZakazkaClass &c = TZakazkaClass::Instance();
    // With mode 0 the number of ids decides: two ids give a cancellation, a single one a deletion,
    // even though order 1 is not the newest.
    EXPECT_EQ(c.GetTypStornoDokl(tsdSmazatPosledni, 0, pripojeni, {1, 2}), tsdStorno);
    EXPECT_EQ(c.GetTypStornoDokl(tsdSmazatPosledni, 0, pripojeni, {1}), tsdSmazat);
    // With tsmSmazatPosledni the single id must also be the highest in the table. Id 1 has 2 and 3
    // above it and is cancelled, while id 3 is the last and may go.
    EXPECT_EQ(c.GetTypStornoDokl(tsdSmazatPosledni, tsmSmazatPosledni, pripojeni, {1}), tsdStorno);
    EXPECT_EQ(c.GetTypStornoDokl(tsdSmazatPosledni, tsmSmazatPosledni, pripojeni, {3}), tsdSmazat);
    // With replication only the premises' id range counts (premises 3: ids from 30 000 000).
    services->maReplikace = [] { return true; };
    // Same arguments as the call before, other answer: id 3 lies below 30 000 000, so it is not
    // the last one of its premises' range.
    EXPECT_EQ(c.GetTypStornoDokl(tsdSmazatPosledni, tsmSmazatPosledni, pripojeni, {3}), tsdStorno);
}

TEST_F(Deleting, JoinsTheCallersTransactionAndRollsBackOnlyItsOwnWork)
{
    db.BeginTrans(QStringLiteral("Hromadná akce"));
    TZakazkaClass::Instance().Delete(nullptr, {1}, pripojeni, false, tsdSmazat, 0, false, 0, QStringLiteral("Z1"));
    // Level 1 is the transaction opened above: the deletion neither left a level of its own open
    // nor committed the caller's.
    EXPECT_EQ(db.TransactionLevel(), 1);
    EXPECT_EQ(counter(), 3); // the three inserts; the deletion waits for the end

    // A referenced row refuses the deletion; the caller's transaction goes on.
    ExecSQL(QStringLiteral("INSERT INTO Platba (IdZakazky) VALUES (2)"), &db);
    try {
        // Id 3 could be deleted by itself, but id 2 now has a payment. The two are one unit of
        // work, so the refusal has to bring 3 back as well.
        TZakazkaClass::Instance().Delete(nullptr, {3, 2}, pripojeni, false, tsdSmazat, 0, false, 0, QString());
        // Reached only if nothing was thrown. The try block is used because the message is
        // compared as well as the type.
        ADD_FAILURE() << "no refusal";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Záznam nelze smazat, má závislosti."));
    }
    EXPECT_EQ(db.TransactionLevel(), 1);
    // Locks taken for the failed attempt must be released too, or order 3 would stay blocked.
    EXPECT_FALSE(UrServiceWrapper()->UserHasLock(TZakazkaClass::Instance().GetTypTabAg(), 3));
    db.CommitTrans();
    // After the commit, order 1 is gone and 2 and 3 are still there. The failed attempt left
    // neither a log row nor a counter step: 3 became 4 for the one deletion.
    EXPECT_EQ(rows(QStringLiteral("SELECT Id FROM Zakazka")), (QStringList{"2", "3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT IdRec FROM Log")), QStringList{"1"});
    EXPECT_EQ(counter(), 4);
}

TEST_F(Deleting, ManyIdsGoInSlicesOfInGroups)
{
    ExecSQL(QStringLiteral("DELETE FROM Zakazka"), &db);
    // One transaction around the whole fill spares 25 000 separate commits.
    db.BeginTrans(QStringLiteral("Fill"));
    for (int id = 1; id <= 25000; ++id)
        ExecSQL(QStringLiteral("INSERT INTO Zakazka (Id, Cislo) VALUES (%1, 'Z%1')").arg(id), &db);
    db.CommitTrans();
    IntegerArray ids;
    for (int id = 1; id <= 25000; ++id) ids << id;

    QStringList deletes;
    // Wraps the SQL runner: deletions from the order table are noted, and every statement still
    // goes to the database, so the row counts below are real. The lambda holds a reference to the
    // local list, hence the reset right after the call.
    GetUrSqlRunners().execSQL = [&deletes](TAdoConnectionMX *c, const QString &sql) {
        if (sql.startsWith(QStringLiteral("DELETE FROM Zakazka WHERE"))) deletes << sql;
        return ExecSQL(sql, c);
    };
    TZakazkaClass::Instance().Delete(nullptr, ids, pripojeni, true, tsdSmazat, 0, true, 0, QString());
    GetUrSqlRunners() = UrSqlRunners();

    // 25 000 ids at no more than 10 000 per statement need three statements, for example 10 000,
    // 10 000 and 5 000.
    ASSERT_EQ(deletes.size(), 3);
    const QRegularExpression group(QStringLiteral("Id IN \\(([0-9, ]*)\\)"));
    int total = 0;
    for (const QString &sql : deletes) {
        int inStatement = 0;
        // One statement joins several IN groups, so all matches are walked. The ids of a group are
        // counted by splitting at the commas; 10 000 ids in groups of 200 make 50 groups.
        for (auto m = group.globalMatch(sql); m.hasNext();) {
            const int n = int(m.next().captured(1).split(QLatin1Char(',')).size());
            EXPECT_LE(n, 200);
            inStatement += n;
        }
        EXPECT_LE(inStatement, 10000);
        total += inStatement;
    }
    // The sum shows that no id was lost or repeated at a slice boundary.
    EXPECT_EQ(total, 25000);
    EXPECT_EQ(count(QStringLiteral("Zakazka")), 0);
    // The fill used plain SQL, which writes no log, so these rows all come from the deletion, one
    // for each id.
    EXPECT_EQ(count(QStringLiteral("Log")), 25000);
}

TEST_F(Deleting, RightsWithoutACheckerRefuse)
{
    const TChranenaZakazkaClass &c = TChranenaZakazkaClass::Instance();
    // No pristupProcedure is set yet. A guarded class then throws instead of letting the call
    // through, and all three orders stay.
    EXPECT_THROW(c.Delete(nullptr, {1}, pripojeni, false, tsdSmazat, 0, false, 0, QString()), EErrorMX);
    EXPECT_EQ(count(QStringLiteral("Zakazka")), 3);

    // A refused deletion falls back to a cancellation when that right is granted.
    QList<int> asked;
    services->pristupProcedure = [&asked](int pravo, const QString &, int, TDateTime, bool, const QString &, bool, bool) {
        asked << pravo;
        // A checker refuses by throwing and grants by returning, so here 5 is refused and 6 is
        // granted.
        if (pravo == 5) RaiseError(QStringLiteral("Nemáte právo."));
    };
    // The return value tells the caller what was really done: a deletion was requested, a
    // cancellation carried out.
    EXPECT_EQ(c.Delete(nullptr, {1}, pripojeni, false, tsdSmazat, 0, false, 0, QString()), tsdStorno);
    EXPECT_EQ(asked, (QList<int>{5, 6}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Del FROM Zakazka WHERE Id = 1")), QStringList{"True"});
}

TEST_F(Deleting, CancelDropsUnsavedChanges)
{
    auto z = nacti(1);
    z->SetStringValue(TZakazka::iNazev, QStringLiteral("jiný"));
    z->Cancel();
    EXPECT_FALSE(z->GetDataChanged());

    // A bound row: the old values go back into it; a new row leaves the table.
    auto q = OpenQuery(QStringLiteral("SELECT * FROM Zakazka ORDER BY Id"), true, false, &db);
    TZaznamList list;
    ZaznamListFromDataSet(false, *q, list, TZakazkaClass::Instance(), pripojeni);
    // The query is ordered by Id, so index 1 is the order with id 2, the one read back below.
    TZaznamBase *bound = list.GetZaznam(1);
    bound->SetStringValue(TZakazka::iNazev, QStringLiteral("jiný"));
    bound->Cancel();
    EXPECT_EQ(bound->GetStringValue(TZakazka::iNazev), QStringLiteral("N"));
    EXPECT_EQ(SelectValue(QStringLiteral("SELECT Nazev FROM Zakazka WHERE Id = 2"), QString(), &db), Variant("N"));
}

TEST_F(Deleting, AListItemWhoseRowIsDeletedLeavesTheListButStaysUsable)
{
    TZaznamList list;
    // Passing the list to Create puts the record into it, so the order of the two calls fixes the
    // indexes: z at 0, druhy at 1.
    auto *z = static_cast<TZakazka *>(TZakazkaClass::Instance().Create(&list, pripojeni));
    z->Load(1);
    TZaznamBase *druhy = TZakazkaClass::Instance().Create(&list, pripojeni);
    druhy->Load(2);
    EXPECT_EQ(z->Delete(), tsdSmazat);
    EXPECT_EQ(list.Count(), 1);
    // The second record moves up to index 0 once the first has left.
    EXPECT_EQ(list.GetZaznam(0), druhy);
    EXPECT_EQ(z->ZaznamList(), nullptr);
    EXPECT_TRUE(z->JeNovy()); // still there to be read, emptied
    EXPECT_EQ(rows(QStringLiteral("SELECT Id FROM Zakazka")), (QStringList{"2", "3"}));
}

TEST_F(Deleting, BulkUpdateLogsTheColumnsByName)
{
    // The log takes its column names from the list passed in, not from the SQL: Heslo is logged
    // although the statement sets only Nazev. Only names are written, without old values. The
    // result is the number of rows changed, ids 2 and 3.
    EXPECT_EQ(TZakazkaClass::Instance().HromadnyUpdate(0, QStringLiteral("Nazev = 'H'"), QStringLiteral("Id > 1"),
                                                       {QStringLiteral("Nazev"), QStringLiteral("Heslo")}, pripojeni,
                                                       false),
              2);
    EXPECT_EQ(rows(QStringLiteral("SELECT IdRec, TypOperace, Zmena, Cislo FROM Log ORDER BY Id")),
              (QStringList{"2|1|Nazev" + Esc3 + "Heslo" + Esc3 + "|", "3|1|Nazev" + Esc3 + "Heslo" + Esc3 + "|"}));
    // Finds the two rows just renamed. With the last argument true nothing is logged, so the log
    // still holds the two rows of the update.
    EXPECT_EQ(TZakazkaClass::Instance().HromadnyDelete(0, QStringLiteral("Nazev = 'H'"), pripojeni, true), 2);
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
}
