// The page of the code list that holds the structure version damaged, as the
// user meets it at the program's start: the repair keeps every intact row,
// writes the version back as the tables show it and says so, and the start
// runs no upgrade step over the repaired rows (an older structure gets only
// the steps of the versions it lacked). Every invoice keeps the billing
// month it had, which differs from its issue month.

#include "StartFixture.h"

#include "DamagedDatabase.h"
#include "EveryTableDatabase.h"
#include "SqliteConnection.h"
#include "uPvrModul.h"

#include <QFile>
#include <QMap>

namespace {

using StartRepairOfTheVersionRow = StartFixture;

// The invoices' numbers and billing periods by id.
QMap<qint64, QString> faktury(const QString &file)
{
    SqliteConnection c;
    c.open({file});
    SqliteCursor q = c.queryNative(QStringLiteral("SELECT Id, Cislo, CisloFix, CisloVar, mesic, rok, dVystav FROM Fak"));
    QMap<qint64, QString> rows;
    while (q.next()) {
        QStringList values;
        for (int i = 1; i < 7; ++i) values << q.value(i).toString();
        rows.insert(q.value(0).toLongLong(), values.join(u'|'));
    }
    return rows;
}

TEST_F(StartRepairOfTheVersionRow, TheVersionComesBackAndNoStepRunsOverTheRepairedRows)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    UkonciAplikaci();
    const QString built = dir.filePath(QStringLiteral("plna.mdb"));
    BuildEveryTableDatabase(built);
    // The columns each version after 8 added (the upgrade's own list is
    // tested with it); an older structure keeps them out.
    const QStringList poVerzi8{QStringLiteral("Adr.KS"), QStringLiteral("Fak.KS"), QStringLiteral("Vyrobny.TransformacniZtrata"),
                               QStringLiteral("Fak.TransformacniZtrata"), QStringLiteral("Vyrobny.KonstantaElektromeru")};
    struct Case {
        int verze;    // of the file's structure and its version row
        int obnovena; // the version the repair writes back
    };
    for (const Case c : {Case{PvrCisloVerDB, PvrCisloVerDB}, Case{8, 8}}) {
        SCOPED_TRACE(c.verze);
        QFile::remove(pvr);
        ASSERT_TRUE(QFile::copy(built, pvr));
        qint64 idVerze = 0;
        {
            SqliteConnection s;
            s.open({pvr});
            if (c.verze < PvrCisloVerDB)
                for (const QString &sloupec : poVerzi8)
                    s.executeNative(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(sloupec.section(u'.', 0, 0),
                                                                                      sloupec.section(u'.', 1)));
            s.executeNative(QStringLiteral("INSERT INTO Cis (Kod, TypAg, EditMode) VALUES ('%1', %2, 0)")
                                .arg(c.verze)
                                .arg(PvrTypAgVerze));
            SqliteCursor id = s.queryNative(QStringLiteral("SELECT Id FROM Cis WHERE TypAg = %1").arg(PvrTypAgVerze));
            ASSERT_TRUE(id.next());
            idVerze = id.value(0).toLongLong();
        }
        const QMap<qint64, QString> pred = faktury(pvr);
        ASSERT_GT(pred.size(), 1000);
        // Most invoices are billed for another month than they were issued in.
        {
            SqliteConnection s;
            s.open({pvr});
            SqliteCursor q = s.queryNative(QStringLiteral(
                "SELECT COUNT(*) FROM Fak WHERE mesic <> CAST(strftime('%m', 2415018.5 + dVystav) AS INTEGER)"));
            ASSERT_TRUE(q.next());
            EXPECT_GT(q.value(0).toLongLong(), pred.size() / 2);
        }
        int list = 0;
        for (const StoredRow &r : StoredRows(pvr, QStringLiteral("Cis")))
            if (r.rowid == idVerze) list = r.leaf;
        ASSERT_GT(list, 0);
        DamagePage(pvr, list);

        const QStringList shown = start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        const QString said = logText().section(QStringLiteral("startuje."), -1);
        const QStringList oprava = shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze"));
        ASSERT_EQ(oprava.size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(oprava[0].contains(QStringLiteral("Řádek s číslem verze struktury databáze se nepodařilo přečíst; program ho zapsal "
                                                      "znovu: verze %1.")
                                           .arg(c.obnovena)))
            << oprava[0].toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("z verze -1"))) << said.toStdString();
        EXPECT_EQ(said.contains(QStringLiteral("úprava struktury databáze z verze %1 na verzi %2")
                                    .arg(c.obnovena)
                                    .arg(PvrCisloVerDB)),
                  c.obnovena < PvrCisloVerDB)
            << said.toStdString();
        EXPECT_EQ(RowsMissing(pred, faktury(pvr)), QString());
        SqliteConnection s;
        s.open({pvr});
        SqliteCursor verze = s.queryNative(QStringLiteral("SELECT Kod FROM Cis WHERE TypAg = %1").arg(PvrTypAgVerze));
        ASSERT_TRUE(verze.next());
        EXPECT_EQ(verze.value(0).toString(), QString::number(PvrCisloVerDB));
        EXPECT_FALSE(verze.next());
    }
}

} // namespace
