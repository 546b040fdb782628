// A flipped bit of a table's root number in the schema, as the user meets
// it at the program's start: the repair finds the table's tree among the
// pages, every row of every table is back in its own table, the account
// says every row was read, and the next new row takes an id the file never
// held.

#include "StartFixture.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LeafCells.h"

#include <QFile>
#include <QMap>

namespace {

using StartRepair = StartFixture;

TEST_F(StartRepair, AFlippedBitOfARootNumberCostsNoRowOfAnyTable)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    TAdoConnectionMX *db = TabPvr()->GetPripojeni().dbServer;
    db->BeginTrans(QStringLiteral("radky"));
    for (int i = 1; i <= 400; ++i) {
        const QString n = QString::number(i);
        for (const QString &sql :
             {QStringLiteral("INSERT INTO DPH (yy, mm, Kod, DPHs, DPHz) VALUES (%1, 1, 'D%1', 15, 21)"),
              QStringLiteral("INSERT INTO Adr (Kod, nazev) VALUES ('A%1', 'Odběratel %1')"),
              QStringLiteral("INSERT INTO Log (KodUziv, TypTab, IdRec, Zmena) VALUES ('adm', 7, %1, 'Změna %1')"),
              QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('V%1', 'Výrobna %1')")})
            ExecSQL(sql.arg(n), db);
    }
    db->CommitTrans();
    UkonciAplikaci();
    const QStringList tabulky{QStringLiteral("DPH"), QStringLiteral("Adr"), QStringLiteral("Log"), QStringLiteral("Vyrobny"),
                              QStringLiteral("Cis")};
    QMap<QString, QMap<qint64, QString>> radky;
    for (const QString &t : tabulky) radky[t] = TableRows(pvr, t);

    // The bit of DPH's root number that makes it name a page of another table's tree.
    const QList<DatabasePageUse> uses = DatabasePageUses(pvr);
    QByteArray bytes = FileBytes(pvr);
    const auto cell = FindLeafCell(bytes, DatabasePageSize(pvr), SchemaPageOf(pvr, QStringLiteral("DPH")),
                                   SchemaRowidOf(pvr, QStringLiteral("DPH")));
    ASSERT_TRUE(cell.has_value());
    const QList<LeafValue> values = LocalValues(bytes, *cell);
    ASSERT_EQ(values.size(), 5);
    ASSERT_EQ(values[3].length, 1);
    const int rootDph = quint8(bytes[values[3].at]);
    int flipped = 0;
    for (int bit = 0; bit < 7 && !flipped; ++bit) {
        const int page = rootDph ^ (1 << bit);
        if (page < uses.size() && !uses[page].index && uses[page].name != u"DPH" && uses[page].kind != u"free" &&
            uses[page].kind != u"overflow")
            flipped = page;
    }
    ASSERT_GT(flipped, 0);
    bytes[values[3].at] = char(flipped);
    ASSERT_TRUE(WriteFileBytes(pvr, bytes));
    const QStringList shown = start();
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    const QStringList zpravy = shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze"));
    ASSERT_EQ(zpravy.size(), 1) << otazky();
    EXPECT_TRUE(zpravy[0].contains(QStringLiteral("Všechny řádky všech tabulek se podařilo přečíst.")))
        << "DPH's root " << rootDph << " set to page " << flipped << " of " << uses[flipped].name.toStdString() << ": "
        << zpravy[0].toStdString();
    ExecSQL(QStringLiteral("INSERT INTO DPH (yy, mm, Kod) VALUES (2030, 1, 'Nová')"), TabPvr()->GetPripojeni().dbServer);
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Id FROM DPH WHERE Kod = 'Nová'"), TabPvr()->GetPripojeni().dbServer)
                  .toInt(),
              radky[QStringLiteral("DPH")].lastKey() + 1);
    UkonciAplikaci();
    for (const QString &t : tabulky) {
        QMap<qint64, QString> ted = TableRows(pvr, t);
        if (t == u"DPH") ted.remove(ted.lastKey());
        EXPECT_EQ(RowsMissing(radky[t], ted), QString()) << t.toStdString();
    }
}

} // namespace
