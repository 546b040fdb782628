// The change log: change texts, the rows the writer stores, and the history
// read back into a memory table.

#include "CoreServices.h"
#include "DateTime.h"
#include "MemTable.h"
#include "ProgressHookMX.h"
#include "UrSaveFixture.h"
#include "uZaznamLog.h"

using namespace urtest;

TEST(ChangeText, PartsAndFieldNames)
{
    // Each part ends with Esc3. Quotes, apostrophes, line breaks, tabs and the escape character
    // are dropped from values, so a value cannot break the text apart. An empty value keeps its
    // equals sign, which sets "Datum=" apart from a part logged by name only.
    struct Case {
        QString name, value;
        TZapisLog mode;
        QString part;
    } cases[] = {
        {"Nazev", "A", zlData, "Nazev=A" + Esc3},
        {"Nazev", "a\"b'c\r\nd\te\x1b", zlData, "Nazev=abcde" + Esc3},
        {"Pozn", "cokoli", zlNazev, "Pozn" + Esc3},
        {"Datum", "", zlData, "Datum=" + Esc3},
    };
    for (const Case &c : cases) EXPECT_EQ(FormatZmenaPole(c.name, c.value, c.mode), c.part) << c.name.toStdString();
    // zlNull is no mode for writing a part, so it raises an exception instead of giving an empty
    // text.
    EXPECT_THROW(FormatZmenaPole(QStringLiteral("X"), QStringLiteral("1"), zlNull), Exception);
    // A name ends at the first equals sign, so "a=2=3" gives "a". That repeats "A" when case is
    // ignored, and the first spelling is kept.
    EXPECT_EQ(GetZmenaFieldNames("A=1" + Esc3 + "B" + Esc3 + "a=2=3" + Esc3), (StringArray{"A", "B"}));
}

// Adds nothing to the base fixture; it only gives the log tests a suite name of their own.
struct ChangeLog : UrSaveDb {};

TEST_F(ChangeLog, WriterRowsByteForByte)
{
    // A fixed clock makes the stored date and time comparable. It is process-wide, so it is reset
    // as soon as the rows are written.
    SetNowProvider([] { return EncodeDate(2024, 3, 1) + EncodeTime(10, 30, 15, 0); });
    // Writes one row per id. The apostrophe leaves the user code before the cut to 15 characters,
    // giving "oneil-with-a-lo"; cutting first would leave only 14. The record number is cut to 20
    // characters.
    DoLog({5, 6}, 7, 2, tdMSJet, &db, sqlDelete, 0, 3, QStringLiteral("o'neil-with-a-long-code"),
          QStringLiteral("1234567890123456789012345"), QString());
    // An update with an empty change text writes no row. The same call with a text, right below,
    // therefore gets id 3 and not 4.
    DoLog({9}, 7, 2, tdMSJet, &db, sqlUpdate, 4, 3, QStringLiteral("adm"), QStringLiteral("Z'9"), QString());
    DoLog({9}, 7, 2, tdMSJet, &db, sqlUpdate, 4, 3, QStringLiteral("adm"), QStringLiteral("Z'9"),
          FormatZmenaPole(QStringLiteral("Nazev"), QStringLiteral("A"), zlData));
    SetNowProvider(nullptr);
    // The apostrophe in Z'9 survives, unlike the one in the user code. Master id 0 is stored as
    // Null, and a time alone is shown on the base day 30.12.1899.
    EXPECT_EQ(rows(QStringLiteral("SELECT Id, KodUziv, dZapisu, tZapisu, TypTab, TypAg, IdApl, IdRec, TypOperace, "
                                  "Zmena, Cislo, cProvozovny, IdMaster FROM Log ORDER BY Id"))
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              (QStringList{"1|oneil-with-a-lo|1.3.2024|30.12.1899 10:30:15|7|2|0|5|2||12345678901234567890|3|",
                           "2|oneil-with-a-lo|1.3.2024|30.12.1899 10:30:15|7|2|0|6|2||12345678901234567890|3|",
                           "3|adm|1.3.2024|30.12.1899 10:30:15|7|2|0|9|1|Nazev=A" + Esc3 + "|Z'9|3|4"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    // Called outside a transaction, the writer opens one under its own name and closes it again.
    EXPECT_EQ(db.NazevTrans(), QStringLiteral("DoLog"));
    EXPECT_FALSE(db.InTransaction());

    // Ids only grow: the newest row deleted, the next one still gets a new id.
    ExecSQL(QStringLiteral("DELETE FROM Log WHERE Id = 3"), &db);
    // With row 3 gone the highest id left is 2, yet the new row gets 4. A reused id would look
    // already seen to a reader that remembers the last id it read.
    DoLogRec(10, 7, 0, tdMSJet, &db, sqlInsert, 0, 3, QStringLiteral("adm"), QString(), QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT MAX(Id) FROM Log")), QStringList{"4"});

    // The write lock stops every row; a read-only pair refuses to write.
    TZaznamClass::LockWriteLog();
    // Under the lock the call returns quietly without writing, so the count stays at rows 1, 2 and
    // 4. The lock is static and would hold for later tests if it were not released.
    TZakazkaClass::Instance().Log(11, QString(), true, pripojeni, sqlInsert, 0, QString());
    TZaznamClass::UnLockWriteLog();
    EXPECT_EQ(count(QStringLiteral("Log")), 3);
    // Works on a copy, so the fixture's own connection pair stays writable.
    TPripojeni readOnly = pripojeni;
    readOnly.ReadOnly = true;
    EXPECT_THROW(TZakazkaClass::Instance().Log(11, QString(), true, readOnly, sqlInsert, 0, QString()), EErrorMX);
}

// The writer binds its date and time: they are stored exactly as the Jet
// literals of the text form store them (whole days, whole seconds, Null).
TEST_F(ChangeLog, WriterStoresTheDateAndTimeAsTheirLiteralsWould)
{
    // Fractions of a second are cut, not rounded: 15.678 s is stored as 15. Only exact midnight
    // becomes Null; 400 ms past midnight is still a time, 00:00:00.
    const struct {
        TDateTime now;
        const char *time;
    } cases[] = {
        {EncodeDate(2024, 3, 1) + EncodeTime(10, 30, 15, 678), "#10:30:15#"},
        {EncodeDate(2024, 3, 1) + EncodeTime(0, 0, 0, 400), "#00:00:00#"},
        {EncodeDate(2024, 3, 1), "Null"},
    };
    for (const auto &c : cases) {
        ExecSQL(QStringLiteral("DELETE FROM Log"), &db);
        SetNowProvider([&c] { return c.now; });
        DoLogRec(1, 7, 0, tdMSJet, &db, sqlInsert, 0, 3, QStringLiteral("adm"), QString(), QString());
        SetNowProvider(nullptr);
        ExecSQL(QStringLiteral("INSERT INTO Log (dZapisu, tZapisu, IdRec) VALUES (#2024-03-01#, %1, 2)")
                    .arg(QLatin1String(c.time)),
                &db);
        // quote() renders a stored value as an SQL literal, so a difference in storage type shows
        // up as well as one in value. Row 1 comes from the writer, row 2 from the literals.
        const QString stored = QStringLiteral("SELECT quote(dZapisu), quote(tZapisu) FROM Log WHERE IdRec = %1");
        EXPECT_EQ(rows(stored.arg(1)), rows(stored.arg(2))) << c.time;
    }
}

TEST_F(ChangeLog, HistoryShowsOldAndNewValuesNewestFirst)
{
    auto spol = std::make_unique<TAdoConnectionMX>();
    spol->SetConnectionString(JetConnectionString(dir.filePath(QStringLiteral("Spol.mdb")), QString()));
    spol->Open();
    // The log keeps only the user's code. This second database supplies the full name that the
    // history shows for "adm".
    CreateFrameworkTables(*spol, "PvrSpol", {"Uziv"});
    ExecSQL(QStringLiteral("INSERT INTO Uziv (Zkratka, Jmeno) VALUES ('adm', 'Adam Správce')"), spol.get());
    UrServiceWrapper()->SetConnection(true, spol.get());

    auto z = nova(QStringLiteral("Z1"), QStringLiteral("A"));
    z->SetStringValue(TZakazka::iPozn, QStringLiteral("první"));
    z->Post();
    // Each post logs the value being replaced: first A, then B. C is in no log row and can be had
    // only from the record itself.
    for (const char *nazev : {"B", "C"}) {
        z->SetStringValue(TZakazka::iNazev, QString::fromUtf8(nazev));
        z->Post();
    }
    z->SetStringValue(TZakazka::iPozn, QStringLiteral("druhá"));
    z->SetStringValue(TZakazka::iHeslo, QStringLiteral("abcdef"));
    z->Post();

    MemTable md;
    TLogGridColumns grid;
    z->DumpLog(md, 0, &grid);
    QStringList names;
    for (const TFieldDefMX &c : grid.Columns) names << c.FieldName;
    // Four fixed columns, then an old and new pair for each field that ever changed. The pairs
    // appear as the fields are met when reading from the newest change, so Pozn and Heslo come
    // before Nazev.
    EXPECT_EQ(names, (QStringList{"IdRec", "dZapisu", "tZapisu", "Uziv", "Pozn_stare", "Pozn_nove", "Heslo_stare",
                                  "Heslo_nove", "Nazev_stare", "Nazev_nove"}));
    // The two colours alternate by field, not by column: columns 4 and 5 share one, 6 and 7 the
    // other, 8 and 9 the first again.
    EXPECT_EQ(grid.Colors[4], TColor(0xB9FFFF));
    EXPECT_EQ(grid.Colors[6], TColor(0xCEFFFF));
    EXPECT_EQ(grid.Colors[9], TColor(0xB9FFFF));
    EXPECT_EQ(md.FieldByName(QStringLiteral("Nazev_stare"))->DisplayLabel(), QStringLiteral("Název|Stará hodnota"));

    QStringList shown;
    for (md.First(); !md.Eof(); md.Next()) {
        QStringList cols{md.FieldByName(QStringLiteral("Uziv"))->AsString()};
        // Starts behind the fixed columns, because the date and time depend on when the test runs.
        for (int i = 4; i < md.FieldCount(); ++i) cols << md.GetFields()[i]->AsString();
        shown << cols.join(QLatin1Char('|'));
    }
    // Fields untouched by a change stay empty in its row, and the insert at the bottom has no
    // values at all. Pozn and Heslo show a placeholder instead of their contents.
    EXPECT_EQ(shown, (QStringList{"Adam Správce|<nelze zobrazit>|<nelze zobrazit>|<nelze zobrazit>|<nelze zobrazit>||",
                                  "Adam Správce|||||B|C", "Adam Správce|||||A|B", "Adam Správce||||||"}));
}

// A logged date is shown as a date, not in the text form it is kept in.
TEST_F(ChangeLog, HistoryShowsLoggedValuesAsTheirFieldsValues)
{
    auto z = nova(QStringLiteral("Z1"));
    z->SetDateTimeValue(TZakazka::iDatum, EncodeDate(2013, 2, 1));
    z->Post();
    z->SetDateTimeValue(TZakazka::iDatum, EncodeDate(2013, 3, 5));
    z->Post();
    z->SetDateTimeValue(TZakazka::iDatum, EncodeDate(2013, 4, 9));
    z->Post();

    MemTable md;
    z->DumpLog(md, 0, nullptr);
    // Asserted, because the reads below step through these rows.
    ASSERT_EQ(md.RecordCount(), 3) << "two changes and the insert";
    md.First();
    EXPECT_EQ(md.FieldByName(QStringLiteral("Datum_stare"))->Value().toDateTime(), EncodeDate(2013, 3, 5));
    // The newest change takes its new value from the record as it is now.
    EXPECT_EQ(md.FieldByName(QStringLiteral("Datum_nove"))->Value().toDateTime(), EncodeDate(2013, 4, 9));
    md.Next();
    EXPECT_EQ(md.FieldByName(QStringLiteral("Datum_stare"))->Value().toDateTime(), EncodeDate(2013, 2, 1));
    EXPECT_EQ(md.FieldByName(QStringLiteral("Datum_nove"))->Value().toDateTime(), EncodeDate(2013, 3, 5))
        << "the value that followed is the newer change's old value";
}

TEST_F(ChangeLog, DetailHistoryAndTheWholeLog)
{
    auto z = nova(QStringLiteral("Z1"));
    z->Post();
    // Inserted by plain SQL, so the only log rows of table 8 are those of the bulk update below.
    ExecSQL(QStringLiteral("INSERT INTO ZakazkaPol (IdZakazky, Text) VALUES (1, 'a'), (1, 'b'), (2, 'c')"), &db);
    TZakazkaPolClass::Instance().HromadnyUpdate(1, QStringLiteral("Text = 'x'"), QStringLiteral("IdZakazky = 1"),
                                                {QStringLiteral("Text")}, pripojeni, false);
    // Ids 1 and 2 belong to order 1. The master id given to the update is stored with each row,
    // which lets the details be found by their order later.
    EXPECT_EQ(rows(QStringLiteral("SELECT IdRec, TypTab, TypOperace, Zmena, IdMaster FROM Log WHERE TypTab = 8")),
              (QStringList{"1|8|1|Text" + Esc3 + "|1", "2|8|1|Text" + Esc3 + "|1"}));

    MemTable md;
    // The two rows logged by one bulk update come back as a single history row, with record id 2.
    // Only the field name was logged, so both its old and new value are shown as unknown.
    TZakazkaPolClass::Instance().DumpLogDetail(md, 1, 1, QStringLiteral("IdZakazky"), pripojeni, nullptr, nullptr);
    ASSERT_EQ(md.RecordCount(), 1);
    QStringList cols;
    for (const char *name : {"IdRec", "Zmena", "Text_stare", "Text_nove"})
        cols << md.FieldByName(QString::fromLatin1(name))->AsString();
    EXPECT_EQ(cols.join(QLatin1Char('|')), QStringLiteral("2|Změna položky |<neznámá>|<neznámá>"));

    MemTable all;
    for (const auto &[name, type] : {std::pair{"_Vyber", ftBoolean}, std::pair{"Id", ftInteger},
                                      std::pair{"IdRec", ftInteger}, std::pair{"_JmenoUziv", ftWideString},
                                      std::pair{"_ZaznamStr", ftWideString}, std::pair{"_OperaceStr", ftWideString}})
        all.AddField(QString::fromLatin1(name), type, type == ftWideString ? 50 : 0);
    // The whole log is read under a progress window, stepped per row.
    struct Recorder : TProgressMX {
        // A reference to the test's list, so the entries remain after the window is gone. The
        // destructor's entry proves that the window was closed.
        QStringList &log;
        explicit Recorder(QStringList &l) : log(l) {}
        ~Recorder() override { log << QStringLiteral("closed"); }
        void SetMax(int) override {}
        void SetText(const QString &) override {}
        bool Step() override
        {
            log << QStringLiteral("step");
            return true;
        }
    };
    QStringList progress;
    ScopedServices<TCoreServices> core;
    // The maximum is the number of log rows to be read: the filter on table 7 leaves just the
    // insert of the order, hence 1 and a single step.
    core->progressWindow = [&](int max, const QString &text, const QString &caption, bool storno) {
        progress << QStringLiteral("%1|%2|%3|%4").arg(max).arg(text, caption).arg(storno);
        return std::make_unique<Recorder>(progress);
    };
    TZakazkaClass::Instance().DumpLogAll(all, QStringLiteral("TypTab = 7"), pripojeni, aplNull);
    EXPECT_EQ(progress, (QStringList{QString::fromUtf8("1|Prosím čekejte...|Protokol změn|0"), QStringLiteral("step"),
                                     QStringLiteral("closed")}));
    ASSERT_EQ(all.RecordCount(), 1);
    EXPECT_EQ(all.FieldByName(QStringLiteral("_ZaznamStr"))->AsString(), QStringLiteral("Zakázka \"Z1\""));
    EXPECT_EQ(all.FieldByName(QStringLiteral("_OperaceStr"))->AsString(), QStringLiteral("Založení záznamu"));
    // No user table is connected in this test, so the code itself stands in for the name.
    EXPECT_EQ(all.FieldByName(QStringLiteral("_JmenoUziv"))->AsString(), QStringLiteral("adm"));
}

TEST_F(ChangeLog, LastSeenIdFromTheLogOrTheLocalDatabase)
{
    TUrServiceWrapper &w = *UrServiceWrapper();
    w.ReadIdPoslZmeny(false, pripojeni);
    EXPECT_EQ(w.GetIdPoslZmeny(false), 0); // an empty log
    // Three ids make three log rows numbered 1 to 3, so the last seen id becomes 3.
    DoLog({1, 2, 3}, 7, 0, tdMSJet, &db, sqlInsert, 0, 3, QStringLiteral("adm"), QString(), QString());
    w.ReadIdPoslZmeny(false, pripojeni);
    EXPECT_EQ(w.GetIdPoslZmeny(false), 3);

    TAdoConnectionMX local;
    local.SetConnectionString(JetConnectionString(dir.filePath(QStringLiteral("Local.mdb")), QString()));
    local.Open();
    ExecSQL(QStringLiteral("CREATE TABLE [Local] (Kod TEXT(50) PRIMARY KEY, Hodnota TEXT(50))"), &local);
    TPripojeni withLocal = pripojeni;
    withLocal.dbLocal = &local;
    // With UseLocal set the id is read from the Local table and no longer from the log. It drops
    // to 0 although the log still ends at 3.
    withLocal.UseLocal = true;
    w.ReadIdPoslZmeny(false, withLocal);
    EXPECT_EQ(w.GetIdPoslZmeny(false), 0); // no row yet
    w.SetIdPoslZmeny(false, 42);
    w.WriteIdPoslZmenyLocal(false, &local);
    w.SetIdPoslZmeny(false, 43);
    // The first write has to create the row and the second to change it, which is why one row with
    // 43 is expected.
    w.WriteIdPoslZmenyLocal(false, &local);
    auto q = OpenQuery(QStringLiteral("SELECT Kod, Hodnota FROM [Local]"), true, true, &local);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Hodnota"))->AsString(), QStringLiteral("43"));
    // Cleared first, so that the 43 below can only have come from the database.
    w.SetIdPoslZmeny(false, 0);
    w.ReadIdPoslZmeny(false, withLocal);
    EXPECT_EQ(w.GetIdPoslZmeny(false), 43);
    ExecSQL(QStringLiteral("UPDATE [Local] SET Hodnota = 'x'"), &local);
    w.ReadIdPoslZmeny(false, withLocal);
    // Text that is no number reads as 0; it neither raises an error nor leaves the earlier 43 in
    // place.
    EXPECT_EQ(w.GetIdPoslZmeny(false), 0);
}
