// A flipped bit of a schema entry, as the user meets it at the program's
// start: of a table's root number, where the repair finds the table's tree
// among the pages, every row of every table is back in its own table, the
// account says every row was read, and the next new row takes an id the
// file never held; of a trigger's text that the engine still reads, where
// the start after an unclean end makes the trigger anew by the program's
// template and names it.

#include "StartFixture.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LeafCells.h"
#include "Screenshot.h"
#include "ShownWhole.h"
#include "uUrServiceWrapper.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>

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

// ZelenyBonus read as ZehenyBonus in the trigger that stores an invoice's
// Yes values as -1: the engine's checks pass the file, and no invoice can
// be saved. After an unclean end the start copies the database with the
// program's trigger, every row kept and the original beside it, and says so.
TEST_F(StartRepair, AfterAnUncleanEndATriggerTheEngineStillReadsIsMadeAnew)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    const auto ulozitFakturu = [](const QString &cislo) {
        ExecSQL(QStringLiteral("INSERT INTO Fak (Cislo, ZelenyBonus) VALUES ('%1', 1)").arg(cislo),
                TabPvr()->GetPripojeni().dbServer);
    };
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    ulozitFakturu(QStringLiteral("2024/1"));
    const QString zamek = UrServiceWrapper()->OwnLockFileName();
    UkonciAplikaci();
    const QMap<qint64, QString> faktury = TableRows(pvr, QStringLiteral("Fak"));

    QByteArray bytes = FileBytes(pvr);
    const QString trigger = QStringLiteral("Fak_jetbool_ins");
    const auto cell = FindLeafCell(bytes, DatabasePageSize(pvr), SchemaPageOf(pvr, trigger), SchemaRowidOf(pvr, trigger));
    ASSERT_TRUE(cell.has_value());
    const QList<LeafValue> values = LocalValues(bytes, *cell);
    ASSERT_EQ(values.size(), 5);
    const qint64 at = bytes.indexOf("ZelenyBonus", values[4].at) + 3;
    ASSERT_LT(at, values[4].at + values[4].length);
    bytes[at] = 'h';
    ASSERT_TRUE(WriteFileBytes(pvr, bytes));

    // A clean end before: the start leaves the file as it is, and the invoice is refused.
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    EXPECT_THROW(ulozitFakturu(QStringLiteral("2024/2")), Exception);
    UkonciAplikaci();

    // The lock file of an instance that did not end cleanly. The account is shown whole.
    QFile(zamek).open(QIODevice::WriteOnly);
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        EXPECT_TRUE(CaptionsShownWhole(d));
        SaveScreenshot(d, ScreenshotTestName());
        d.findChild<QPushButton *>(QStringLiteral("btn0"))->click();
    }));
    const QStringList shown = start({});
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    const QStringList zpravy = shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze"));
    ASSERT_EQ(zpravy.size(), 1) << otazky();
    EXPECT_TRUE(zpravy[0].contains(QStringLiteral("Definice těchto částí databáze se lišily od definic programu; "
                                                  "program je vytvořil znovu podle šablony databáze: spoušť "
                                                  "Fak_jetbool_ins.")))
        << zpravy[0].toStdString();
    EXPECT_TRUE(zpravy[0].contains(QStringLiteral("Všechny řádky všech tabulek se podařilo přečíst.")))
        << zpravy[0].toStdString();
    ulozitFakturu(QStringLiteral("2024/2"));
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Fak WHERE ZelenyBonus = -1"),
                               TabPvr()->GetPripojeni().dbServer)
                  .toInt(),
              2);
    UkonciAplikaci();
    const QStringList kept =
        QDir(root + QStringLiteral("Data")).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
    EXPECT_EQ(FileBytes(root + QStringLiteral("Data/") + kept.filter(QRegularExpression(QStringLiteral("\\d$")))[0]), bytes);
    QMap<qint64, QString> ted = TableRows(pvr, QStringLiteral("Fak"));
    ted.remove(ted.lastKey());
    EXPECT_EQ(RowsMissing(faktury, ted), QString());
}

} // namespace
