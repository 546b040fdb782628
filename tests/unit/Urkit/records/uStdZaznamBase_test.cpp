// Numbered documents: their definitions and defaults, the number drawn in
// the save's transaction (a failed save takes it back), several instances
// drawing from one series at once, the logged missing number and the range
// of dates.

#include "CisRadaFixture.h"
#include "TempProgramLog.h"
#include "UrCoordinatorFixture.h"
#include "uUrServiceWrapper.h"

#include <QFile>
#include <algorithm>

using namespace cisrada;

namespace {
// Plants keep their numbers whole in a column called "Kod".
class TVyrobnaDokClass : public TZaznamClassOf<TVyrobnaDokClass, TStdZaznamBaseClass, TDoklad> {
public:
    QString ClassName() const override { return QStringLiteral("TVyrobnaDok"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 8; }
    QString GetTableName() const override { return QStringLiteral("Vyrobna"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Kod"); }
    // The table has no columns for the parts of the number, which is why KodFix and KodVar exist
    // in memory only.
    bool MaKodVarKodFix() const override { return false; }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TStdZaznamBaseClass::GetFieldDefsMX();
        // Renames the three number columns in place from Cislo, CisloFix and CisloVar to Kod,
        // KodFix and KodVar. Their positions stay, so the indexes of the base record still fit.
        FieldDefsCisloToKod(defs);
        return defs;
    }
};

// The coordinator of a user of a storage profile with premises number 7.
struct Koordinator {
    QTemporaryDir dir;
    // The coordinator is global, so a test creates this object before the document that takes its
    // user and premises number from it.
    Koordinator()
    {
        TUloziste uloziste;
        uloziste.TypDB = tdMSJet;
        // The locks go into the temporary directory, away from a real lock directory.
        uloziste.LockDirOverride = dir.path() + QStringLiteral("/lock/");
        uloziste.cProv = 7;
        CreateUrServiceWrapper(UrServiceWrapperClass(), aplPelvar, QStringLiteral("JAN"), uloziste);
    }
    // The body of the destructor runs before the member dir is destroyed, so the coordinator is
    // gone before its lock directory is removed.
    ~Koordinator() { FreeUrServiceWrapper(); }
};
} // namespace

TEST_F(CisRadaDb, DefinitionsOfTheNumberColumns)
{
    const TFieldDefsMXArray defs = doklady.GetFieldDefsMX();
    // The size is pinned because the constants such as iCislo are used as positions in this array;
    // an added or moved definition should be noticed here.
    ASSERT_EQ(defs.size(), size_t(53));
    const TFieldDefMX &cislo = defs[TStdZaznamBase::iCislo];
    EXPECT_EQ(cislo.FieldName, qs("Cislo"));
    EXPECT_EQ(cislo.Requires, qs("CisloFix;CisloVar"));
    EXPECT_EQ(cislo.Width, 15);
    EXPECT_TRUE(defs[TStdZaznamBase::iCisloFix].ExistsInDB);
    EXPECT_FALSE(defs[TStdZaznamBase::iCisloVar].Visible); // only with the "admin" switch
    EXPECT_EQ(defs[TStdZaznamBase::iKodUziv].FieldItem.EvdFieldName, qs("zkratka"));
    EXPECT_FALSE(defs[TStdZaznamBase::iUpzn].ExistsInDB);
    // CisloVar is in this list although it is not visible, while Upzn, which is not in the
    // database, is left out.
    EXPECT_EQ(doklady.GetFieldNames(nullptr, true),
              (StringArray{"Id", "Cislo", "CisloFix", "CisloVar", "dZaloz", "tZaloz", "KodUziv", "PoznText", "Datum"}));

    // Whole numbers in "Kod": the parts are memory columns.
    const TFieldDefsMXArray kod = TVyrobnaDokClass::Instance().GetFieldDefsMX();
    EXPECT_EQ(kod[TStdZaznamBase::iCislo].FieldName, qs("Kod"));
    EXPECT_EQ(kod[TStdZaznamBase::iCislo].Requires, qs("KodFix;KodVar"));
    EXPECT_EQ(kod[TStdZaznamBase::iCisloFix].FieldName, qs("KodFix"));
    EXPECT_EQ(kod[TStdZaznamBase::iCisloVar].FieldName, qs("KodVar"));
    EXPECT_FALSE(kod[TStdZaznamBase::iCisloFix].ExistsInDB);

    // Lists of documents numbered from series sort by the number's parts.
    StringArray names{qs("Cislo")};
    // As text, 2013/10 would sort before 2013/9. Ordering by the fixed part and then by the
    // integer part keeps the order of counting.
    BooleanArray desc{false};
    EXPECT_EQ(doklady.GetOrderBy(names, desc, tdMSJet, nullptr, defs, true, false, QString()),
              qs("Dokl.CisloFix, Dokl.CisloVar"));
}

TEST_F(CisRadaDb, ANewDocumentGetsTodayNowAndTheUserAndItsPremisesNumber)
{
    Koordinator koordinator;
    // The date passed in is not the date of creation. The expected dZaloz of 41316 is 11 February
    // 2013 and 0.5 is noon, while the document is given 1 March.
    auto d = doc(EncodeDate(2013, 3, 1));
    EXPECT_DOUBLE_EQ(d->dZaloz(), 41316);
    EXPECT_DOUBLE_EQ(d->tZaloz(), 0.5);
    EXPECT_EQ(d->KodUziv(), qs("JAN"));

    Rada r;
    // In the mask, "ooo" gives the premises number in three digits, so 7 becomes 007, and "#"
    // gives the counter without leading zeros.
    r.maska = qs("ooo-#");
    d->SetCisloZRady(addSeries(r));
    save(db, *d);
    EXPECT_EQ(d->Cislo(), qs("007-1"));
}

TEST_F(CisRadaDb, TheSaveDrawsThePendingNumber)
{
    const int id = addSeries(Rada{});
    auto prvni = doc(Dnes);
    // This only notes the series on the document. The number itself is drawn during the save, so
    // an unsaved document uses up none.
    prvni->SetCisloZRady(id);
    save(db, *prvni);
    EXPECT_EQ(prvni->Cislo(), qs("2013/0001"));
    // The bar marks the place of the counter: "2013/|" with counter 1 gives 2013/0001, with the
    // zeros coming from the mask.
    EXPECT_EQ(prvni->CisloFix(), qs("2013/|"));
    EXPECT_EQ(prvni->CisloVar(), 1);
    EXPECT_EQ(prvni->IdCisRadyPriUlozeni(), 0); // done with the series

    // A number typed by hand is kept, and the series is not touched.
    auto rucne = doc(Dnes);
    rucne->SetCislo(qs("R-1"));
    rucne->SetCisloZRady(id);
    save(db, *rucne);
    EXPECT_EQ(rucne->Cislo(), qs("R-1"));
    // Data1 holds the counter for each period, here one number drawn for 2013. It still says 1, so
    // the document numbered by hand drew nothing.
    EXPECT_EQ(data1(id), qs("X2013=1"));
    EXPECT_EQ(cislaDokladu(), (QStringList{"2013/0001", "R-1"}));
}

TEST_F(CisRadaDb, TheNumberIsDrawnInTheSavesTransaction)
{
    const int id = addSeries(Rada{});
    // A second connection sees only committed data, which lets the test tell a pending counter
    // from a stored one.
    TAdoConnectionMX jina;
    jina.SetConnectionString(JetConnectionString(dbFile(), QString()));
    jina.Open();
    auto d = doc(Dnes);
    d->SetCisloZRady(id);
    QString vUlozeni, jinde;
    // The callback runs inside Post while the transaction is still open. At that moment the saving
    // connection has to see the new counter and the other one the old empty value.
    d->onAfterPost = [&] {
        EXPECT_TRUE(db.InTransaction());
        vUlozeni = data1(id);
        jinde = VarToStr(SelectFirstValue(Format("SELECT Data1 FROM Cis WHERE Id = %d", {id}), &jina));
    };
    d->Post();
    EXPECT_EQ(vUlozeni, qs("X2013=1"));
    EXPECT_EQ(jinde, QString()); // not committed yet
    EXPECT_EQ(data1(id), qs("X2013=1"));
    // The # is added by the query to join the two columns; it is not part of the stored number.
    EXPECT_EQ(value(qs("SELECT CisloFix & '#' & CisloVar FROM Dokl")), Variant(qs("2013/|#1")));

    // The document loads with its number; a later save does not draw again.
    auto nacteny = doc(Dnes);
    nacteny->Load(d->Id());
    EXPECT_EQ(nacteny->Cislo(), qs("2013/0001"));
    // The series is set again on purpose: the loaded document already has a number, so the save
    // has to leave the counter at 1.
    nacteny->SetCisloZRady(id);
    nacteny->SetPoznText(qs("opraveno"));
    nacteny->Post();
    EXPECT_EQ(data1(id), qs("X2013=1"));
    EXPECT_EQ(cislaDokladu(), (QStringList{"2013/0001"}));
}

TEST_F(CisRadaDb, AFailedSaveReturnsItsNumber)
{
    const int id = addSeries(Rada{});
    auto d = doc(Dnes);
    d->SetCisloZRady(id);
    // The third argument makes the save fail. What was drawn has to be undone both in the database
    // and in the document's own members.
    EXPECT_THROW(save(db, *d, true), EErrorMX);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(data1(id), QString());
    EXPECT_TRUE(cislaDokladu().isEmpty());
    EXPECT_EQ(d->Id(), 0);
    EXPECT_EQ(d->Cislo(), QString());
    EXPECT_EQ(d->CisloFix(), QString());
    EXPECT_EQ(d->CisloVar(), 0);
    // The series stays pending, unlike after a successful save, so the same document can be saved
    // again without choosing it anew.
    EXPECT_EQ(d->IdCisRadyPriUlozeni(), id);

    save(db, *d);
    auto dalsi = doc(Dnes);
    dalsi->SetCisloZRady(id);
    save(db, *dalsi);
    // The retry gets 0001 and the next document 0002, so the failed save has left no gap.
    EXPECT_EQ(cislaDokladu(), (QStringList{"2013/0001", "2013/0002"}));
    EXPECT_EQ(data1(id), qs("X2013=2"));

    // Inside the caller's transaction a failed save takes back only its own
    // number; the caller's transaction goes on and the retry gets the same one.
    db.BeginTrans(qs("TfFormUrEdit.MDToTable TDoklad"));
    auto vHlavni = doc(Dnes);
    vHlavni->SetCisloZRady(id);
    EXPECT_THROW(save(db, *vHlavni, true), EErrorMX);
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(data1(id), qs("X2013=2"));
    EXPECT_EQ(vHlavni->Cislo(), QString());
    save(db, *vHlavni);
    EXPECT_EQ(vHlavni->Cislo(), qs("2013/0003"));
    EXPECT_EQ(data1(id), qs("X2013=3"));
    // The caller's rollback undoes the save, counter included.
    db.RollbackTrans();
    EXPECT_EQ(data1(id), qs("X2013=2"));
    EXPECT_EQ(cislaDokladu().size(), 2);

    // The number 2013/0003 given back by the rollback is drawn again, and this time the commit
    // keeps it.
    db.BeginTrans(qs("TfFormUrEdit.MDToTable TDoklad"));
    auto potvrzeny = doc(Dnes);
    potvrzeny->SetCisloZRady(id);
    save(db, *potvrzeny);
    db.CommitTrans();
    EXPECT_EQ(cislaDokladu(), (QStringList{"2013/0001", "2013/0002", "2013/0003"}));
    EXPECT_EQ(data1(id), qs("X2013=3"));
}

TEST_F(CisRadaDb, TwoInstancesDrawingAtOnceGetDifferentNumbers)
{
    constexpr int Pocet = 40;
    // The first mask counts within a year. In the second the backslash makes A a plain letter, so
    // its numbers are A1, A2 and so on, with no period.
    const struct {
        const char *maska;
        bool vUlozeni; // in a document's save, or alone in the series' own transaction
    } cases[] = {{"rrrr/@@@@", true}, {"\\A#", false}};
    for (const auto &c : cases) {
        Rada r;
        r.maska = qs(c.maska);
        const int id = addSeries(r);
        // A connection is never carried across fork().
        db.Close();
        // This runs in a forked process, which has its own copy of the memory. It therefore opens
        // its own connection and points its own pripojeni at it, without any effect on the parent.
        auto instance = [&, id](ForkedChild &self, int n) {
            TAdoConnectionMX conn;
            conn.SetConnectionString(JetConnectionString(dbFile(), QString()));
            conn.Open();
            pripojeni.dbServer = &conn;
            QFile out(dir.filePath(QStringLiteral("cisla%1.txt").arg(n)));
            if (!out.open(QIODevice::WriteOnly)) return 2;
            // Both processes open their connection and file first and then wait here, so that
            // their drawing overlaps.
            self.receive(); // both start together
            for (int i = 0; i < Pocet; ++i) {
                QString cislo;
                if (c.vUlozeni) {
                    auto d = doc(Dnes);
                    d->SetCisloZRady(id);
                    save(conn, *d);
                    cislo = d->Cislo();
                } else {
                    cislo = draw(id, Dnes);
                }
                out.write(cislo.toUtf8() + '\n');
            }
            return 0;
        };
        ForkedChild a([&](ForkedChild &self) { return instance(self, 1); });
        ForkedChild b([&](ForkedChild &self) { return instance(self, 2); });
        a.send('g');
        b.send('g');
        // Zero means that the process finished its loop; 2 means that it could not open its output
        // file.
        ASSERT_EQ(a.wait(), 0) << c.maska;
        ASSERT_EQ(b.wait(), 0) << c.maska;
        db.Open();

        QStringList cisla;
        for (int n : {1, 2}) {
            QFile in(dir.filePath(QStringLiteral("cisla%1.txt").arg(n)));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            cisla << QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        QStringList ocekavana;
        // Together the two processes have to produce exactly the numbers 1 to 80, with no gap and
        // no duplicate. Which process got which number is open, so both lists are sorted as text
        // before the comparison.
        for (int i = 1; i <= 2 * Pocet; ++i)
            ocekavana << (c.vUlozeni ? qs("2013/%1").arg(i, 4, 10, QLatin1Char('0')) : qs("A%1").arg(i));
        std::sort(cisla.begin(), cisla.end());
        std::sort(ocekavana.begin(), ocekavana.end());
        EXPECT_EQ(cisla, ocekavana) << c.maska;
        // The counter is kept under X2013 for the mask with a year and under a bare X for the one
        // without a period.
        EXPECT_EQ(TCisRadaClass::CitacObdobi(data1(id), c.vUlozeni ? qs("X2013") : qs("X")), 2 * Pocet);
        if (c.vUlozeni) {
            EXPECT_EQ(cislaDokladu().size(), 2 * Pocet);
        }
    }
}

TEST_F(CisRadaDb, ADocumentLeftWithoutNumberIsLoggedButSaved)
{
    TempProgramLog log;
    const QString radek = qs("Záznam třídy \"TDoklad\" nemá zadané číslo.");
    // A line is expected when the number is missing on a new document, or when an existing
    // document had one and loses it. A null in stare means that no old value is set.
    const struct {
        int id;
        const char *stare, *nove;
        bool zalogovano;
    } cases[] = {
        {0, nullptr, "", true},    // new without a number
        {0, nullptr, "A2", false}, // new with one
        {5, "A1", "", true},       // an existing number emptied
        {5, "", " ", false},       // an existing one that had none
        {5, "A1", "A1", false},
    };
    for (const auto &c : cases) {
        // The log grows through the loop, so each case is judged by the lines it adds.
        const qsizetype pred = log.text().count(radek);
        auto d = doc(Dnes);
        d->SetId(c.id);
        if (c.stare) d->SetOldFieldValue(qs("Cislo"), Variant(qs(c.stare)));
        d->SetCislo(qs(c.nove));
        // Called directly, without a save around it, so id 5 needs no row in the table.
        d->BeforePost();
        EXPECT_EQ(log.text().count(radek) - pred, c.zalogovano ? 1 : 0) << c.id << c.nove;
    }
}

TEST_F(CisRadaDb, ListRowsOfWholeNumbersGetTheNumbersLength)
{
    // The casts give both pointers one type, which the braced list needs.
    for (const TZaznamClass *cls : {static_cast<const TZaznamClass *>(&TVyrobnaDokClass::Instance()),
                                    static_cast<const TZaznamClass *>(&doklady)}) {
        const QString pole = cls->GetFieldNumber(true);
        MemTable seznam;
        seznam.AddField(pole, ftWideString, 15);
        seznam.AddField(pole + qs("Var"), ftInteger);
        seznam.CreateDataSet();
        const Bookmark b = seznam.AddRecord({Variant(qs("2013/15")), Variant::null()});
        // The integer column starts as Null, so the 7 expected for the whole number is the length
        // of "2013/15", filled in by this call.
        cls->ReadRecordAfter(seznam, b, false, false);
        const Variant var = seznam.RecordValue(b, seznam.FieldByName(pole + qs("Var")));
        if (cls == &doklady)
            EXPECT_TRUE(var.isNull()); // split numbers keep their own column
        else
            EXPECT_EQ(var, Variant(7));
    }
}

TEST_F(CisRadaDb, RangeOfTheDocumentsDates)
{
    TObdobi vychozi;
    DefaultObdobi(vychozi);
    // With no documents in the table, the range falls back to the default one.
    TObdobi prazdne = doklady.GetRozsahObdobi(pripojeni);
    EXPECT_DOUBLE_EQ(prazdne.Odd, vychozi.Odd);
    EXPECT_DOUBLE_EQ(prazdne.Dod, vychozi.Dod);

    // The later date is inserted first, so the range cannot come from the order of the rows.
    addDoc(qs("1"), EncodeDate(2013, 5, 1));
    addDoc(qs("2"), EncodeDate(2012, 11, 30));
    // A document without a date has to be left out; read as zero, it would pull the start of the
    // range far back.
    exec(qs("INSERT INTO Dokl (Cislo) VALUES ('3')"));
    const TObdobi rozsah = doklady.GetRozsahObdobi(pripojeni);
    EXPECT_DOUBLE_EQ(rozsah.Odd, EncodeDate(2012, 11, 30));
    EXPECT_DOUBLE_EQ(rozsah.Dod, EncodeDate(2013, 5, 1));
}
