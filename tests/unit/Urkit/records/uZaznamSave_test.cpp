// Saving records into a real database file: insert and update with the key
// read back, the change log and the notices, transactions, normalisation.

#include "ErrorText.h"
#include "UrSaveFixture.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace urtest;

namespace {

// Sorted by Id, so index 0 of the result is the oldest log row. The tests compare whole rows
// joined by "|", so the column order here fixes the order of the parts in their expected strings.
const QString LogColumns = QStringLiteral(
    "SELECT IdRec, TypTab, TypAg, IdApl, TypOperace, Zmena, Cislo, cProvozovny, IdMaster, KodUziv FROM Log ORDER BY Id");

// Every test starts with one fake list of Zakazka registered, whose notices land in journal. The
// list holds a pointer to journal, which exists before SetUp runs because it is a member of the
// fixture.
struct Save : UrSaveDb {
    QStringList journal;
    void SetUp() override
    {
        UrSaveDb::SetUp();
        FormUrSeznList()->Add(new FakeSeznam(&TZakazkaClass::Instance(), &journal, QStringLiteral("zakazky")));
    }
};

} // namespace

// Covers the whole path of a first insert: the key generated by the database returns to the
// object, each hook runs once, and then the row, the log entry, the notice to the open list and
// the signal counter are checked separately.
TEST_F(Save, InsertReadsTheKeyBackThenNotifiesLogsAndSignals)
{
    auto z = nova(QStringLiteral("Z1"), QStringLiteral("Mlýn"));
    z->Post();
    EXPECT_EQ(z->Id(), 1);
    EXPECT_TRUE(z->DataSaved());
    // Post must leave the record with no pending changes, otherwise a second Post would write
    // again.
    EXPECT_FALSE(z->GetDataChanged());
    EXPECT_EQ(z->beforePosts, 1);
    EXPECT_EQ(z->afterPosts, 1);
    // Mnozstvi and Del were never set in this test, yet they are stored as 0 and False, not left
    // empty.
    EXPECT_EQ(rows(QStringLiteral("SELECT Id, Cislo, Nazev, Mnozstvi, Del FROM Zakazka")), QStringList{"1|Z1|Mlýn|0|False"});
    // Read against LogColumns: record 1, table type 7, TypAg 0, IdApl 0, operation 0 (insert), an
    // empty Zmena because a new row has no old values, number Z1, cProvozovny 3, no master, user
    // adm.
    EXPECT_EQ(rows(LogColumns), QStringList{"1|7|0|0|0||Z1|3||adm"});
    EXPECT_EQ(journal, QStringList{"zakazky RefreshRecord 1 0 1"});
    EXPECT_EQ(counter(), 1);

    // A second insert gets the next key, even with no column set besides the key.
    auto prazdna = TZakazkaClass::Instance().Create(pripojeni);
    prazdna->SetStringValue(TZakazka::iCislo, QStringLiteral("Z2"));
    prazdna->Post();
    EXPECT_EQ(prazdna->Id(), 2);
    // The record was created straight from its class, without the name that nova supplies, so
    // Nazev comes back empty while the numeric and boolean columns still get 0 and False.
    EXPECT_EQ(rows(QStringLiteral("SELECT Nazev, Mnozstvi, Castka, Del FROM Zakazka WHERE Id = 2")),
              QStringList{"|0|0|False"});
    // One signal for each successful save: the counter goes from 1 to 2.
    EXPECT_EQ(counter(), 2);
}

TEST_F(Save, UpdateWritesTheChangedColumnsAndLogsOldValuesNeverTheHash)
{
    auto z = nova(QStringLiteral("Z1"), QStringLiteral("A"));
    z->SetStringValue(TZakazka::iHeslo, QStringLiteral("0123456789abcdef"));
    z->SetStringValue(TZakazka::iPozn, QStringLiteral("stará"));
    z->Post();
    // Drops the notice of the insert, so that the later check sees only what the update sent.
    journal.clear();

    // A second object loaded from the stored row takes the update, so its old values come from the
    // database and not from the object that inserted them.
    auto u = nacti(1);
    u->SetStringValue(TZakazka::iNazev, QStringLiteral("B"));
    u->SetStringValue(TZakazka::iPozn, QStringLiteral("nová"));
    u->SetStringValue(TZakazka::iHeslo, QStringLiteral("fedcba9876543210"));
    u->Post();
    EXPECT_EQ(rows(QStringLiteral("SELECT Nazev, Pozn, Heslo FROM Zakazka")), QStringList{"B|nová|fedcba9876543210"});
    const QStringList log = rows(LogColumns);
    ASSERT_EQ(log.size(), 2);
    // Operation 1 is an update. Zmena lists each changed column followed by Esc3, but only Nazev
    // carries its old value ("Nazev=A"); Pozn and Heslo are named without one.
    EXPECT_EQ(log[1], QStringLiteral("1|7|0|0|1|Nazev=A") + Esc3 + QStringLiteral("Pozn") + Esc3 +
                          QStringLiteral("Heslo") + Esc3 + QStringLiteral("|Z1|3||adm"));
    // "0123" is the beginning of the first Heslo value, so finding it in any Zmena would mean that
    // the old hash had leaked into the log.
    EXPECT_FALSE(rows(QStringLiteral("SELECT Zmena FROM Log")).join(QString()).contains(QStringLiteral("0123")));
    EXPECT_EQ(journal, QStringList{"zakazky RefreshRecord 1 0 1"});
    EXPECT_TRUE(u->DataSaved());

    // Nothing changed: nothing written, no notice, no log row, no signal.
    auto v = nacti(1);
    // Taken just before the empty save, because the check is that the counter stands still and not
    // that it has a particular value.
    const int before = counter();
    journal.clear();
    v->Post();
    // DataSaved tells whether this Post wrote something, so a save that had nothing to do reports
    // false without throwing.
    EXPECT_FALSE(v->DataSaved());
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(rows(LogColumns).size(), 2);
    EXPECT_EQ(counter(), before);
}

TEST_F(Save, WrittenColumnsAreNormalised)
{
    // Fourteen characters that fit the ten of the column once trimmed and on one line.
    auto z = nova(QStringLiteral("  Z1  "), QStringLiteral(" Řádek\r\ndruhý "));
    z->SetVariantValue(TZakazka::iHeslo, Variant::null());
    // Half a second past 10:30:15, to show that the fraction is dropped and not rounded into the
    // next second.
    z->SetDateTimeValue(TZakazka::iCas, EncodeTime(10, 30, 15, 500));
    z->Post();
    // Trimmed, line breaks of a visible text removed, Null text stored empty,
    // a time of day loses its milliseconds.
    EXPECT_EQ(rows(QStringLiteral("SELECT Cislo, Nazev, Heslo FROM Zakazka")), QStringList{"Z1|Řádekdruhý|"});
    // The value is read back as a number, because text output could hide leftover milliseconds.
    EXPECT_DOUBLE_EQ(SelectValue(QStringLiteral("SELECT Cas FROM Zakazka"), QString(), &db).toDouble(),
                     EncodeTime(10, 30, 15, 0));
    // The length must be measured after normalising: the raw name has 14 characters, but without
    // its outer spaces and the line break 10 are left, which just fits the column.
    EXPECT_FALSE(logText().contains(QStringLiteral("Ukládá se delší string")));
}

TEST_F(Save, ATextLongerThanItsColumnIsRefusedNotCut)
{
    // 31 characters as typed; without the two of the line break 29 remain, and that is the number
    // both the message and the log line give.
    const QString dlouhy = QStringLiteral("Řádek\r\ndruhý a ještě delší text");
    const QString zprava = QStringLiteral("EErrorMX: Text v poli \"Název\" má 29 znaků, pole pojme nejvýše 10 znaků."
                                          "\r\n\r\nChyba nastala při ukládání tabulky: Zakázka");
    // A new record: nothing is written.
    auto z = nova(QStringLiteral("Z1"), dlouhy);
    EXPECT_EQ(errorOf([&] { z->Post(); }), zprava);
    // After the refusal the object still counts as new, so the corrected text below can be saved
    // through the same object as an insert.
    EXPECT_TRUE(z->JeNovy());
    EXPECT_EQ(count(QStringLiteral("Zakazka")), 0);
    EXPECT_EQ(count(QStringLiteral("Log")), 0);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(logText().contains(QStringLiteral("Ukládá se delší string (29) než je velikost pole (10). Název pole: "
                                                  "Nazev; Název objektu: TZakazka; Internal: 1")));

    // A saved one: the stored row stays as it was.
    z->SetStringValue(TZakazka::iNazev, QStringLiteral("Mlýn"));
    z->Post();
    auto u = nacti(1);
    u->SetStringValue(TZakazka::iNazev, dlouhy);
    u->SetIntegerValue(TZakazka::iMnozstvi, 5);
    EXPECT_EQ(errorOf([&] { u->Post(); }), zprava);
    // The quantity 5 was valid on its own, but one refused column stops the whole update, so
    // Mnozstvi stays 0 as well.
    EXPECT_EQ(rows(QStringLiteral("SELECT Nazev, Mnozstvi FROM Zakazka")), QStringList{"Mlýn|0"});
    // The single log row belongs to the successful insert; neither refused save added one.
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(Save, ADateBefore1990IsRefusedNotReplaced)
{
    auto z = nova(QStringLiteral("Z1"));
    z->SetDateTimeValue(TZakazka::iDatum, EncodeDate(1985, 5, 1));
    EXPECT_EQ(errorOf([&] { z->Post(); }),
              QStringLiteral("EErrorMX: Chybně zadané datum 1.5.1985 v poli Datum. Datum musí být nejdříve 1.1.1990."
                             "\r\n\r\nChyba nastala při ukládání tabulky: Zakázka"));
    // No key is left on the object after the refusal, so it cannot be mistaken for a stored row.
    EXPECT_EQ(z->Id(), 0);
    EXPECT_TRUE(z->JeNovy());
    EXPECT_EQ(count(QStringLiteral("Zakazka")), 0);
    EXPECT_EQ(count(QStringLiteral("Log")), 0);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(logText().contains(QStringLiteral("Chybně zadané datum. Název pole: Datum; Název objektu: TZakazka")));

    // The limit itself is allowed: 1.1.1990 passes, and the record refused a moment ago is saved
    // without being created again.
    z->SetDateTimeValue(TZakazka::iDatum, EncodeDate(1990, 1, 1));
    z->Post();
    EXPECT_EQ(count(QStringLiteral("Zakazka")), 1);
}

// For these columns Post writes the difference between the object's old and new value on top of
// what the database holds now, so two users changing the same amount do not overwrite each other.
TEST_F(Save, IncrementalColumnsAddTheChangeToTheStoredValue)
{
    auto z = nova(QStringLiteral("Z1"));
    z->SetIntegerValue(TZakazka::iMnozstvi, 40);
    // Currency keeps four decimal places in its raw integer, so 400000 is 40 and the 450000 set
    // later is 45.
    z->SetCurrencyValue(TZakazka::iCastka, Currency::fromRaw(400000));
    z->Post();
    // Meanwhile another instance added 60 and 10,50.
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Mnozstvi = 100, Castka = 50.5"), &db);
    z->SetIntegerValue(TZakazka::iMnozstvi, 50);
    z->SetCurrencyValue(TZakazka::iCastka, Currency::fromRaw(450000));
    z->Post();
    // The object went from 40 to 50, a change of 10, and 100 + 10 gives 110. The amount rose by 5,
    // and 50.5 + 5 gives 55.5. Writing the object's own values would have left 50 and 45.
    EXPECT_EQ(rows(QStringLiteral("SELECT Mnozstvi, Castka FROM Zakazka")), QStringList{"110|55,5"});
}

TEST_F(Save, JoinsTheCallersTransactionWithoutEndingIt)
{
    db.BeginTrans(QStringLiteral("Edit form"));
    auto z = nova(QStringLiteral("Z1"));
    z->Post();
    // Post found a transaction already open, so on return the level and the name are still those
    // of the caller.
    EXPECT_EQ(db.TransactionLevel(), 1);
    EXPECT_EQ(db.NazevTrans(), QStringLiteral("Edit form"));
    EXPECT_EQ(count(QStringLiteral("Log")), 1); // written inside, with the row
    EXPECT_EQ(counter(), -1);                   // the signal waits for the end
    // While the signal is held back, the service wrapper reports a refresh as pending.
    EXPECT_TRUE(UrServiceWrapper()->IsDelayedRefresh(false));
    db.CommitTrans();
    // The commit releases the signal that the save left waiting.
    EXPECT_EQ(counter(), 1);

    // A caller that rolls back takes the save and its log row with it.
    db.BeginTrans(QStringLiteral("Edit form"));
    // Saved completely within the transaction, so the rollback has both a row and a log entry to
    // undo; only Z1 and its single log row survive.
    nova(QStringLiteral("Z2"))->Post();
    db.RollbackTrans();
    EXPECT_EQ(rows(QStringLiteral("SELECT Cislo FROM Zakazka")), QStringList{"Z1"});
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
}

// The hook throws from within Post, after the save has begun its work, which shows that a late
// failure undoes the earlier steps as well.
TEST_F(Save, AFailingStepRollsBackOnlyWhatTheSaveDid)
{
    auto z = nova(QStringLiteral("Z1"));
    z->onAfterPost = [] { throw Exception(QStringLiteral("hook failed")); };
    // The original exception text comes first and Post appends which table was being saved, so the
    // user sees both the cause and the place.
    EXPECT_EQ(errorOf([&] { z->Post(); }),
              QStringLiteral("Exception: hook failed\r\n\r\nChyba nastala při ukládání tabulky: Zakázka"));
    // The key is taken back together with the row. If it stayed, the object would point to a
    // record that does not exist.
    EXPECT_EQ(z->Id(), 0);
    EXPECT_FALSE(z->DataSaved());
    EXPECT_EQ(count(QStringLiteral("Zakazka")), 0);
    EXPECT_EQ(count(QStringLiteral("Log")), 0);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(counter(), -1);

    // Inside a caller's transaction: the caller's own work stays and its transaction goes on.
    db.BeginTrans(QStringLiteral("Edit form"));
    nova(QStringLiteral("Z2"))->Post();
    // The hook is still set on z, so this save fails again, this time after Z2 has been written in
    // the same transaction.
    EXPECT_THROW(z->Post(), Exception);
    EXPECT_EQ(db.TransactionLevel(), 1);
    db.CommitTrans();
    // Z2 survives the commit although a later save failed, so the failing Post undid its own
    // writes and not those made before it.
    EXPECT_EQ(rows(QStringLiteral("SELECT Cislo FROM Zakazka")), QStringList{"Z2"});
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
}

TEST_F(Save, AFailingLogWriteFailsTheWholeSave)
{
    // With the log table gone, the record's own row could still be written, so only the logging
    // step can make this save fail.
    ExecSQL(QStringLiteral("DROP TABLE Log"), &db);
    auto z = nova(QStringLiteral("Z1"));
    EXPECT_THROW(z->Post(), Exception);
    EXPECT_FALSE(z->DataSaved());
    EXPECT_EQ(z->Id(), 0);
    EXPECT_EQ(count(QStringLiteral("Zakazka")), 0);
    EXPECT_EQ(counter(), -1); // nothing changed, nobody told
    EXPECT_FALSE(db.InTransaction());
}

// While Rozprac is true the saves store their data but leave no log row; the save that clears it
// writes the first one.
TEST_F(Save, WorkInProgressIsLoggedOnlyWhenItEnds)
{
    auto z = nova(QStringLiteral("Z1"));
    z->SetBooleanValue(TZakazka::iRozprac, true);
    z->Post();
    z->SetStringValue(TZakazka::iNazev, QStringLiteral("B"));
    z->Post();
    EXPECT_EQ(count(QStringLiteral("Log")), 0);
    z->SetBooleanValue(TZakazka::iRozprac, false);
    z->Post();
    // The one entry is an insert (operation 0) with an empty Zmena, although the row had long
    // existed and this Post was the third. The log shows the record as created when the work
    // ended.
    EXPECT_EQ(rows(QStringLiteral("SELECT TypOperace, Zmena FROM Log")), QStringList{"0|"});

    auto w = nova(QStringLiteral("Z2"));
    w->SetBooleanValue(TZakazka::iRozprac, true);
    // Overrides the suppression for this record, so its first save is logged even though Rozprac
    // is true; the total rises from 1 to 2.
    w->SetForceLogRozprac(true);
    w->Post();
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
}

TEST_F(Save, UserFieldsGoToTheirOwnRowAndLog)
{
    // A static switch of the class, not of one record, so it must be set before the record is
    // created.
    TZakazkaClass::maVP = true;
    auto z = nova(QStringLiteral("Z1"));
    // Index 0 reaches the first user field, stored as Pole1 in VolnePozice and not in Zakazka.
    z->SetStringValue(0, QStringLiteral("modrá"));
    z->Post();
    // The row points back to its owner through IdRec 1 and TypTab 7, the same type number the log
    // uses for Zakazka.
    EXPECT_EQ(rows(QStringLiteral("SELECT Id, IdRec, TypTab, TypAg, cProvozovny, Rozprac, Pole1 FROM VolnePozice")),
              QStringList{"1|1|7|0|||modrá"}); // columns the row set does not select stay empty
    // The key of the user-field row is read back too, so the next save updates that row and does
    // not add a second one.
    EXPECT_EQ(z->IdVP(), 1);
    z->SetStringValue(0, QStringLiteral("zelená"));
    z->Post();
    EXPECT_EQ(rows(QStringLiteral("SELECT Pole1 FROM VolnePozice")), QStringList{"zelená"});
    // Each save leaves two entries, first type 7 for the record and then type 4, which saves
    // without user fields do not write. The changed Pole1 with its old value appears in both.
    EXPECT_EQ(rows(QStringLiteral("SELECT IdRec, TypTab, TypOperace, Zmena FROM Log ORDER BY Id")),
              (QStringList{"1|7|0|", "1|4|0|", "1|7|1|Pole1=modrá" + Esc3, "1|4|1|Pole1=modrá" + Esc3}));
}

TEST_F(Save, ADeletionFieldDeletesAndARowDeletedMeanwhileIsReported)
{
    nova(QStringLiteral("Z1"))->Post();
    nova(QStringLiteral("Z2"))->Post();
    auto z = nacti(1);
    // Setting this field turns the next Post into a deletion, so no separate call is needed.
    z->SetBooleanValue(TZakazka::iSmazat, true);
    z->Post();
    EXPECT_EQ(rows(QStringLiteral("SELECT Cislo FROM Zakazka")), QStringList{"Z2"});
    // The two inserts took log rows 1 and 2, so the deletion is row 3, with operation 2.
    EXPECT_EQ(rows(QStringLiteral("SELECT IdRec, TypOperace FROM Log WHERE Id = 3")), QStringList{"1|2"});

    auto u = nacti(2);
    // Deleted behind the back of the loaded object, directly by SQL and without a log entry, as
    // another user's deletion would look to it.
    ExecSQL(QStringLiteral("DELETE FROM Zakazka WHERE Id = 2"), &db);
    u->SetStringValue(TZakazka::iNazev, QStringLiteral("X"));
    EXPECT_EQ(errorOf([&] { u->Post(); }),
              QStringLiteral("EErrorMX: Zatím co jste pracoval/a, byl tento záznam smazán.\r\n\r\nZáznam: Zakázka Z2"
                             "\r\n\r\nChyba nastala při ukládání tabulky: Zakázka"));
    // Still the two inserts and the one deletion: the update that found no row left nothing in the
    // log.
    EXPECT_EQ(count(QStringLiteral("Log")), 3);
}

TEST_F(Save, BinaryValuesOfABoundRecordAreStoredByteForByte)
{
    QString bytes; // one character per byte, as binary values travel
    // Every byte value occurs once, including 0 and those above 127, so a step that stops at a
    // zero or converts through a code page would change the result.
    for (int b = 0; b < 256; ++b) bytes.append(QChar(b));
    // A list's memory table row, as the forms hold records.
    MemTable mt;
    mt.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    mt.GetFieldDefs().add(QStringLiteral("Cislo"), ftWideString, 20);
    mt.GetFieldDefs().add(QStringLiteral("Obr"), ftBlob);
    mt.GetFieldDefs().add(QStringLiteral("Rozprac"), ftBoolean);
    mt.Open();
    // The Null Id makes this row a new record, and varString marks the value as bytes carried in
    // characters, not as readable text.
    mt.AppendRecord({Variant::null(), Variant(QStringLiteral("Z9")), Variant::fromString(bytes, varString), Variant(false)});
    // Given a table, the record works on its current row, so the values to be saved come from the
    // memory table and no setter is called.
    auto z = TZakazkaClass::Instance().Create(pripojeni, &mt);
    z->Post();
    auto back = OpenQuery(QStringLiteral("SELECT Obr FROM Zakazka WHERE Cislo = 'Z9'"), true, true, &db);
    ASSERT_EQ(back->RecordCount(), 1);
    EXPECT_EQ(back->FieldByName(QStringLiteral("Obr"))->AsString(), bytes);
    // Checks the type as well as the content: the column must come back as a byte array and not as
    // text that happens to match.
    EXPECT_EQ(back->FieldByName(QStringLiteral("Obr"))->Value().type(), varByteArray);
    EXPECT_EQ(back->FieldByName(QStringLiteral("Obr"))->AsBytes(), bytes.toLatin1());
}

// A save and its change-log row are committed together: a program killed at
// any moment of a save loop never leaves a stored record without the row
// that records its creation.
TEST_F(Save, AKilledSaveNeverLeavesARecordWithoutItsLogRow)
{
    // A fixed seed repeats the same counts and delays on every run; where exactly the kill lands
    // still depends on the scheduler.
    std::mt19937 rng(20260315);
    // Lists stored records with no insert entry (operation 0) for table type 7. An empty result is
    // the rule under test.
    const QString orphans =
        QStringLiteral("SELECT Id FROM Zakazka WHERE Id NOT IN (SELECT IdRec FROM Log WHERE TypTab = 7 AND TypOperace = 0)");
    // The rounds share one database, so the rows pile up and each check also covers what earlier
    // kills left behind. The round number in the key keeps the numbers unique.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        db.Close(); // the child opens its own handle; none is carried across the fork
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            // The child must never return into the test framework it inherited from the fork, so
            // any exception ends it through _exit, which skips destructors and exit handlers.
            try {
                db.Open();
                for (int i = 0;; ++i) {
                    nova(QStringLiteral("K%1-%2").arg(round).arg(i))->Post();
                    // Sent only after Post has returned, so each byte the parent reads stands for
                    // one finished save.
                    const char saved = 1;
                    if (::write(pipeFds[1], &saved, 1) != 1) ::_exit(2);
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // Between 2 and 25 finished saves are awaited before the kill, so the child is certainly
        // in the middle of its loop.
        const int wanted = std::uniform_int_distribution<int>(2, 25)(rng);
        int seen = 0;
        // One byte for each save. The parent has closed its own writing end, so if the child dies
        // early read returns 0 and the loop ends instead of hanging.
        char saved;
        while (seen < wanted && ::read(pipeFds[0], &saved, 1) == 1) ++seen;
        // Up to 1.5 ms more, so that the kill falls at a different point of a save in each round.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        // A child that ended through _exit was not killed by the signal, so the round would have
        // proved nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own";
        ASSERT_EQ(seen, wanted);

        db.Open();
        // At least, not exactly: the child may have saved more rows after the last byte read, and
        // earlier rounds left theirs too.
        EXPECT_GE(count(QStringLiteral("Zakazka")), seen);
        EXPECT_EQ(rows(orphans), QStringList{});
    }
}
