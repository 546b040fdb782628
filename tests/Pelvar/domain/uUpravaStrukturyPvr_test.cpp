// The product database's structure upgrade, run on databases built at each
// older structure version.

#include "AdoUtilsMXStruktura.h"
#include "DateTime.h"
#include "LocalMaintenance.h"
#include "PvrFixture.h"
#include "StrUtilsMX.h"

#include <map>

namespace {

using namespace pvrtest;

// The columns each structure version added.
const struct {
    int verze;
    const char *tabulka;
    const char *sloupec;
} PridaneSloupce[] = {
    {1, "Vyrobny", "cObj"},
    {2, "Fak", "mesic"},
    {2, "Fak", "rok"},
    {3, "Vyrobny", "TarifniSazba"},
    {3, "Fak", "DodavkaNT"},
    {3, "Fak", "DodavkaNTKumul"},
    {3, "Fak", "DodavkaVT"},
    {3, "Fak", "DodavkaVTKumul"},
    {4, "Vyrobny", "DruhOZE"},
    {4, "Vyrobny", "VykupPrebytkuCena"},
    {4, "Fak", "VykupPrebytkuCena"},
    {5, "Vyrobny", "VyuctovaciObdobi"},
    {5, "Fak", "TextFak"},
    {5, "Vyrobny", "PocStav_Vyroba"},
    {5, "Vyrobny", "PocStav_Dodavka"},
    {5, "Vyrobny", "PocStav_Odber"},
    {5, "Vyrobny", "PocStav_TechnologickaSpotreba"},
    {7, "Vyrobny", "Kumul_Rok"},
    {7, "Vyrobny", "Kumul_Vyroba"},
    {7, "Vyrobny", "Kumul_Dodavka"},
    {7, "Vyrobny", "Kumul_Odber"},
    {7, "Vyrobny", "Kumul_TechnologickaSpotreba"},
    {8, "Vyrobny", "cSmlouvy"},
    {8, "Vyrobny", "PredavaciMisto"},
    {9, "Adr", "KS"},
    {9, "Fak", "KS"},
    {10, "Vyrobny", "TransformacniZtrata"},
    {10, "Fak", "TransformacniZtrata"},
    {11, "Vyrobny", "KonstantaElektromeru"},
};

const QStringList Tabulky{"Vyrobny", "Adr", "Fak", "Vyroba", "DPH"};

// Money columns may be Currency or Double, as the dialect's column types give them.
QString druh(TFieldType t)
{
    switch (t) {
    case ftFloat:
    case ftCurrency:
    case ftBCD: return QStringLiteral("money");
    case ftString:
    case ftWideString: return QStringLiteral("text");
    case ftMemo:
    case ftWideMemo: return QStringLiteral("memo");
    case ftAutoInc:
    case ftInteger:
    case ftSmallint: return QStringLiteral("int");
    default: return QString::number(int(t));
    }
}

// "table.column:kind" of every column of the product's tables.
QStringList schema(TAdoConnectionMX *db)
{
    QStringList out;
    for (const QString &t : Tabulky) {
        if (!TableExists(t, db, tdMSJet)) continue;
        const auto q = OpenQuery(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE 1=0"), true, true, db);
        for (const auto &f : q->GetFields())
            out << (t + QLatin1Char('.') + f->FieldName() + QLatin1Char(':') +
                    druh(GetTableFieldType(t, f->FieldName(), db)))
                       .toLower();
    }
    out.sort();
    return out;
}

// Every row of the product's tables as text.
QStringList obsah(TAdoConnectionMX *db)
{
    QStringList out = schema(db);
    for (const QString &t : Tabulky) {
        if (!TableExists(t, db, tdMSJet)) continue;
        const auto q = OpenQuery(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" ORDER BY Id"), true, true, db);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList row{t};
            for (const auto &f : q->GetFields()) row << f->FieldName() + QLatin1Char('=') + f->AsString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

struct Uprava : PvrFixture {
    void SetUp() override
    {
        PvrFixture::SetUp();
        startSpol();
        SetNowProvider([] { return EncodeDateTime(2015, 2, 10, 8, 0, 0, 0); });
    }
    void TearDown() override
    {
        SetNowProvider({});
        PvrFixture::TearDown();
    }

    // The product database as a program of structure version `verze` left
    // it, with a few rows of that time.
    void databazeVeVerzi(int verze)
    {
        QFile::remove(pvrFile());
        ASSERT_TRUE(ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar));
        TAdoConnectionMX d;
        d.SetConnectionString(pvrConnStr());
        d.Open();
        auto sql = [&d](const QString &text) { ExecSQL(text, &d); };
        SablonaVerzeDBPvr(verze, tdMSJet, &d);
        // The program's older template has the columns of its version and no later one's.
        for (const auto &s : PridaneSloupce)
            EXPECT_EQ(FieldExistsInTable(QString::fromLatin1(s.tabulka), QString::fromLatin1(s.sloupec), &d), s.verze <= verze)
                << s.tabulka << '.' << s.sloupec;
        EXPECT_EQ(TableExists(QStringLiteral("Vyroba"), &d, tdMSJet), verze >= 5);
        if (verze < 14) sql(QStringLiteral("DELETE FROM DPH WHERE yy = 2013 AND mm = 1"));
        sql(QStringLiteral("INSERT INTO Cis (Kod, TypAg, EditMode) VALUES ('%1', 13, 0)").arg(verze));
        // Before plants had their own contract number it was a global setting.
        sql(QStringLiteral("INSERT INTO Cis (Kod, TypAg, Data) VALUES ('ZaklNas', 1, 'ver1\r\nTextFak\tcSmlouvy\r\nx\tS-123')"));

        sql(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('01', 'A')"));
        sql(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('02', 'B')"));
        if (verze >= 7) sql(QStringLiteral("UPDATE Vyrobny SET Kumul_Rok = 2011 WHERE Kod = '02'"));
        if (verze >= 8) sql(QStringLiteral("UPDATE Vyrobny SET cSmlouvy = 'vlastni' WHERE Kod = '02'"));
        if (verze == 11) sql(QStringLiteral("UPDATE Vyrobny SET KonstantaElektromeru = 3 WHERE Kod = '02'"));
        const QString fak = QStringLiteral("INSERT INTO Fak (Cislo, CisloFix, dVystav, KodVyrobny, Dodavka) "
                                           "VALUES ('%1', %2, #2012-05-10#, '01', 100)");
        sql(fak.arg(QStringLiteral("0005/12"), QStringLiteral("''")));
        sql(fak.arg(QStringLiteral("0007/12"), QStringLiteral("NULL")));
        sql(fak.arg(QStringLiteral("X"), QStringLiteral("NULL")));
        sql(fak.arg(QStringLiteral("0008/12"), QStringLiteral("'0008|'")));
        // From version 13 on an invoice's number is kept split by the mask too.
        if (verze >= 13)
            sql(QStringLiteral("UPDATE Fak SET CisloFix = '|/12', CisloVar = CLng(Mid(Cislo, 1, 4)) WHERE Cislo IN ('0005/12', "
                               "'0007/12')"));
        sql(QStringLiteral("INSERT INTO Adr (Kod, nazev, IC) VALUES ('D1', 'ČEZ', '28085400')"));
        sql(QStringLiteral("INSERT INTO Adr (Kod, nazev, IC) VALUES ('D2', 'E.ON', '11111111')"));
    }
    // A statement on the database file before any module opens it.
    void sqlNaSouboru(const QString &sql)
    {
        TAdoConnectionMX d;
        d.SetConnectionString(pvrConnStr());
        d.Open();
        ExecSQL(sql, &d);
    }
    void upgrade()
    {
        pvr = std::make_unique<TTabPvrTest>();
        pvr->dbServer.SetConnectionString(pvrConnStr());
        pvr->dbServer.Open();
        UrServiceWrapper()->SetConnection(false, &pvr->dbServer);
        pvr->UpravaStrukturyDB(PvrCisloVerDB, PvrTypAgVerze, 1, pvr->GetPripojeni(), QString(), dusStartAplikace);
    }
    QString text(const QString &sql) { return value(sql).toString(); }
    double cislo(const QString &sql) { return VarToFloatDef(value(sql), -1); }
};

TEST_F(Uprava, EveryOlderVersionReachesTheCurrentStructureOnceAndAgain)
{
    // What a new database has.
    TAdoConnectionMX sablona;
    sablona.SetConnectionString(JetConnectionString(SablonaDbFile(QStringLiteral("Pvr")), QString()));
    sablona.Open();
    const QStringList cil = schema(&sablona);
    ASSERT_GT(cil.size(), 150);

    for (int verze = 0; verze < PvrCisloVerDB; ++verze) {
        SCOPED_TRACE(verze);
        pvr.reset();
        databazeVeVerzi(verze);
        upgrade();
        EXPECT_EQ(TTabZaklad::GetcVerDb(PvrTypAgVerze, db()), PvrCisloVerDB);
        // The file's header keeps the version too.
        EXPECT_EQ(LocalStructureVersion(db()->Engine()), PvrCisloVerDB);
        EXPECT_EQ(schema(db()), cil);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

        // Plants get the values their new columns mean for them.
        EXPECT_EQ(cislo(QStringLiteral("SELECT VyuctovaciObdobi FROM Vyrobny WHERE Kod = '01'")), 1);
        EXPECT_EQ(cislo(QStringLiteral("SELECT TarifniSazba FROM Vyrobny WHERE Kod = '01'")), 1);
        EXPECT_EQ(cislo(QStringLiteral("SELECT DruhOZE FROM Vyrobny WHERE Kod = '01'")), 1);
        EXPECT_EQ(cislo(QStringLiteral("SELECT Kumul_Rok FROM Vyrobny WHERE Kod = '01'")), verze < 7 ? 2015 : 0);
        EXPECT_EQ(cislo(QStringLiteral("SELECT Kumul_Rok FROM Vyrobny WHERE Kod = '02'")), verze < 7 ? 2015 : 2011);
        // A meter constant of 0 would zero the readings; an integer one keeps its value.
        EXPECT_EQ(cislo(QStringLiteral("SELECT KonstantaElektromeru FROM Vyrobny WHERE Kod = '01'")), 1);
        EXPECT_EQ(cislo(QStringLiteral("SELECT KonstantaElektromeru FROM Vyrobny WHERE Kod = '02'")),
                  verze == 11 ? 3 : 1);
        EXPECT_EQ(text(QStringLiteral("SELECT cSmlouvy FROM Vyrobny WHERE Kod = '01'")), verze < 8 ? "S-123" : "");
        EXPECT_EQ(text(QStringLiteral("SELECT cSmlouvy FROM Vyrobny WHERE Kod = '02'")), verze < 8 ? "S-123" : "vlastni");
        EXPECT_EQ(cislo(QStringLiteral("SELECT COUNT(*) FROM Vyrobny WHERE TransformacniZtrata = 0 AND Kumul_Vyroba = 0 "
                                       "AND PocStav_Odber = 0 AND VykupPrebytkuCena = 0")),
                  2);

        // Invoices: month and year from the issue date, numbers split by "#/rr".
        EXPECT_EQ(cislo(QStringLiteral("SELECT COUNT(*) FROM Fak WHERE mesic = 5 AND rok = 2012")),
                  verze < 2 ? 4 : 0);
        EXPECT_EQ(text(QStringLiteral("SELECT CisloFix FROM Fak WHERE Cislo = '0005/12'")), "|/12");
        EXPECT_EQ(cislo(QStringLiteral("SELECT CisloVar FROM Fak WHERE Cislo = '0007/12'")), 7);
        EXPECT_EQ(text(QStringLiteral("SELECT CisloFix FROM Fak WHERE Cislo = 'X'")), "");
        EXPECT_EQ(text(QStringLiteral("SELECT CisloFix FROM Fak WHERE Cislo = '0008/12'")), "0008|");
        EXPECT_EQ(cislo(QStringLiteral("SELECT COUNT(*) FROM Fak WHERE DodavkaNTKumul = 0 AND KS = ''")), 4);

        // The distributor's constant symbol, and the VAT of January 2013 once.
        EXPECT_EQ(text(QStringLiteral("SELECT KS FROM Adr WHERE Kod = 'D1'")), verze < 9 ? "4444" : "");
        EXPECT_EQ(text(QStringLiteral("SELECT KS FROM Adr WHERE Kod = 'D2'")), "");
        EXPECT_EQ(cislo(QStringLiteral("SELECT COUNT(*) FROM DPH WHERE yy = 2013 AND mm = 1")), 1);
        EXPECT_EQ(cislo(QStringLiteral("SELECT DPHz FROM DPH WHERE yy = 2013 AND mm = 1")), 21);
        EXPECT_EQ(cislo(QStringLiteral("SELECT DPHs FROM DPH WHERE yy = 2013 AND mm = 1")), 15);
        EXPECT_EQ(cislo(QStringLiteral("SELECT LimitZDD FROM DPH WHERE yy = 2013 AND mm = 1")),
                  verze < 14 ? 2000000 : 1000000);

        // The steps again, as after a stop before the version row: nothing changes.
        const QStringList pred = obsah(db());
        for (bool dataPass : {false, true}) EXPECT_TRUE(UpravaStrukturyDBPvr(verze, dataPass, tdMSJet, db()));
        EXPECT_EQ(obsah(db()), pred);
        EXPECT_FALSE(db()->InTransaction());
    }
}

// What a repair that lost the version row and the header's copy of it
// writes back: the version the tables show, and for the versions that
// changed only data (13, 14) whether their effect is in the data; there was
// never a version 6.
TEST_F(Uprava, TheTablesAndDataShowTheVersion)
{
    for (int verze = 0; verze <= PvrCisloVerDB; ++verze) {
        SCOPED_TRACE(verze);
        databazeVeVerzi(verze);
        TAdoConnectionMX d;
        d.SetConnectionString(pvrConnStr());
        d.Open();
        EXPECT_EQ(VerzeStrukturyDBPvr(tdMSJet, &d), verze == 6 ? 5 : verze);
    }
}

TEST_F(Uprava, VatRowOfAnEmptyTable)
{
    databazeVeVerzi(13);
    sqlNaSouboru(QStringLiteral("DELETE FROM DPH"));
    upgrade();
    const auto q = OpenQuery(QStringLiteral("SELECT * FROM DPH"), true, true, db());
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("yy"))->AsInteger(), 2013);
    EXPECT_EQ(q->FieldByName(QStringLiteral("mm"))->AsInteger(), 1);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("LimitZDD"))->IsNull());

}

TEST_F(Uprava, StoppedUpgradeCompletesOnTheNextStart)
{
    databazeVeVerzi(11);
    // The last step fails: its VAT row would repeat a value that must be unique.
    sqlNaSouboru(QStringLiteral("DELETE FROM DPH WHERE yy < 2024"));
    sqlNaSouboru(QStringLiteral("CREATE UNIQUE INDEX Zastavit ON DPH (LimitZDD)"));
    EXPECT_THROW(upgrade(), Exception);
    EXPECT_FALSE(db()->InTransaction());
    EXPECT_EQ(TTabZaklad::GetcVerDb(PvrTypAgVerze, db()), 11);
    // The header keeps the version whose data step was done last, with it.
    EXPECT_EQ(LocalStructureVersion(db()->Engine()), 13);
    // The steps before it are done and kept, its own work is not.
    EXPECT_NE(GetTableFieldType(QStringLiteral("Vyrobny"), QStringLiteral("KonstantaElektromeru"), db()), ftInteger);
    EXPECT_EQ(cislo(QStringLiteral("SELECT KonstantaElektromeru FROM Vyrobny WHERE Kod = '02'")), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT CisloFix FROM Fak WHERE Cislo = '0005/12'")), "|/12");
    EXPECT_EQ(cislo(QStringLiteral("SELECT COUNT(*) FROM DPH")), 1);

    // The next start runs the steps again and completes without losing a value.
    exec(QStringLiteral("DROP INDEX Zastavit ON DPH"));
    pvr.reset();
    upgrade();
    EXPECT_EQ(TTabZaklad::GetcVerDb(PvrTypAgVerze, db()), PvrCisloVerDB);
    EXPECT_EQ(cislo(QStringLiteral("SELECT KonstantaElektromeru FROM Vyrobny WHERE Kod = '02'")), 3);
    EXPECT_EQ(cislo(QStringLiteral("SELECT CisloVar FROM Fak WHERE Cislo = '0005/12'")), 5);
    EXPECT_EQ(cislo(QStringLiteral("SELECT COUNT(*) FROM DPH WHERE yy = 2013 AND mm = 1")), 1);
}

} // namespace
