// The salvage of a damaged file: every row that can still be read one by one
// is in the copy, whichever page the damage hit, and the counters never give
// an id that was given before.

#include "DamagedDatabase.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const LocalTableSalvage *tableOf(const LocalCompactResult &r, const QString &table)
{
    for (const LocalTableSalvage &t : r.tables)
        if (t.table == table) return &t;
    return nullptr;
}

// Plants with a text index, a change log with one, notes without any index,
// and a small code list. Some rows deleted on the way, as in use.
class Salvage : public testing::Test {
protected:
    static constexpr qint64 kPlants = 3000;
    static constexpr qint64 kLog = 800;
    static constexpr qint64 kNotes = 1500;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        build();
    }
    // The file, made anew.
    void build()
    {
        QFile::remove(copy());
        QFile::remove(damaged());
        SqliteConnection c;
        c.open({damaged()});
        c.execute(QStringLiteral("CREATE TABLE Vyrobny (Id COUNTER PRIMARY KEY, Kod TEXT(15), Nazev TEXT(50), "
                                 "Adresa TEXT(200), Vykon CURRENCY)"));
        c.execute(QStringLiteral("CREATE INDEX VyrobnyKod ON Vyrobny (Kod)"));
        c.execute(QStringLiteral("CREATE TABLE Log (Id COUNTER PRIMARY KEY, TypTab INTEGER, IdRec INTEGER, Zmena MEMO)"));
        c.execute(QStringLiteral("CREATE INDEX LogTypTabIdRec ON Log (TypTab, IdRec)"));
        c.execute(QStringLiteral("CREATE TABLE Poznamky (Id COUNTER PRIMARY KEY, Text MEMO)"));
        c.execute(QStringLiteral("CREATE TABLE Cis (Id COUNTER PRIMARY KEY, Kod TEXT(15), TypAg INTEGER, Data MEMO)"));
        c.beginTransaction();
        for (qint64 i = 1; i <= kPlants; ++i)
            c.execute(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev, Adresa, Vykon) VALUES ('V%1', 'Výrobna %1', "
                                     "'%2', %1.25)")
                          .arg(i)
                          .arg(QString(150, QChar(char16_t(u'a' + i % 26)))));
        for (qint64 i = 1; i <= kLog; ++i)
            c.execute(QStringLiteral("INSERT INTO Log (TypTab, IdRec, Zmena) VALUES (4, %1, '%2')")
                          .arg(i)
                          .arg(QString(100, QChar(u'k'))));
        for (qint64 i = 1; i <= kNotes; ++i)
            c.execute(QStringLiteral("INSERT INTO Poznamky (Text) VALUES ('%1')").arg(QString(120, QChar(u'p'))));
        for (int i = 1; i <= 20; ++i)
            c.execute(QStringLiteral("INSERT INTO Cis (Kod, TypAg, Data) VALUES ('%1', 13, 'x')").arg(i));
        // Gaps in the ids, and counters beyond the last row.
        c.execute(QStringLiteral("DELETE FROM Vyrobny WHERE Id % 7 = 0 OR Id > 2990"));
        c.execute(QStringLiteral("DELETE FROM Log WHERE Id > 790"));
        c.commit();
    }

    QString damaged() const { return dir.filePath(QStringLiteral("Pvr_01_0001.mdb.tmp")); }
    QString copy() const { return dir.filePath(QStringLiteral("Pvr_01_0001.mdb")); }
    static qint64 plantsThatExisted() { return 2990 - 2990 / 7; }

    // Every row the damaged file still reads one by one is in the copy, unchanged.
    void expectEveryReadableRowKept(const QString &table, qint64 maxRowid)
    {
        const QMap<qint64, QString> readable = RowsReadableOneByOne(damaged(), table, maxRowid);
        const QMap<qint64, QString> kept = RowsReadableOneByOne(copy(), table, maxRowid);
        EXPECT_EQ(RowsMissing(readable, kept), QString()) << table.toStdString();
    }
    qint64 nextId(const QString &table)
    {
        SqliteConnection c;
        c.open({copy()});
        c.executeNative(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        return c.lastInsertId();
    }

    QTemporaryDir dir;
};

TEST_F(Salvage, EveryRowThatCanBeReadIsKeptWhicheverPageIsDamaged)
{
    struct Case {
        const char *what;
        std::function<QList<int>(const QString &file)> pages; // the pages to damage
        qint64 plantsReadable;                                  // -1: not fixed by the case
        bool plantsLostExact;
    };
    const auto leaves = [](const QString &f) { return DatabasePages(f, QStringLiteral("Vyrobny"), QStringLiteral("leaf")); };
    const Case cases[] = {
        {"a leaf in the middle", [&](const QString &f) { return QList<int>{leaves(f)[60]}; }, -1, true},
        {"the first leaf", [&](const QString &f) { return QList<int>{leaves(f).first()}; }, -1, true},
        {"the last leaf", [&](const QString &f) { return QList<int>{leaves(f).last()}; }, -1, true},
        {"two leaves with one readable between them",
         [&](const QString &f) { return QList<int>{leaves(f)[40], leaves(f)[42]}; }, -1, true},
        {"the first page of the table",
         [](const QString &f) { return QList<int>{DatabasePages(f, QStringLiteral("Vyrobny")).first()}; }, 0, true},
        {"a page of its index",
         [](const QString &f) { return QList<int>{DatabasePages(f, QStringLiteral("VyrobnyKod"), QStringLiteral("leaf"))[3]}; },
         plantsThatExisted(), true},
        {"leaves of a table without an index",
         [](const QString &f) {
             const QList<int> p = DatabasePages(f, QStringLiteral("Poznamky"), QStringLiteral("leaf"));
             return QList<int>{p[5], p[7], p.last()};
         },
         plantsThatExisted(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build();
        for (const int page : c.pages(damaged())) DamagePage(damaged(), page);
        const QByteArray before = fileBytes(damaged());
        const LocalCompactResult result = CompactLocalDatabase(damaged(), copy());

        EXPECT_TRUE(result.salvaged);
        EXPECT_EQ(fileBytes(damaged()), before); // the damaged file is read, never changed
        expectEveryReadableRowKept(QStringLiteral("Vyrobny"), kPlants);
        expectEveryReadableRowKept(QStringLiteral("Log"), kLog);
        expectEveryReadableRowKept(QStringLiteral("Poznamky"), kNotes);
        expectEveryReadableRowKept(QStringLiteral("Cis"), 20);

        const qint64 readable = RowsReadableOneByOne(damaged(), QStringLiteral("Vyrobny"), kPlants).size();
        if (c.plantsReadable >= 0) {
            EXPECT_EQ(readable, c.plantsReadable);
        }
        const LocalTableSalvage *plants = tableOf(result, QStringLiteral("Vyrobny"));
        ASSERT_NE(plants, nullptr);
        EXPECT_EQ(plants->rowsKept, readable);
        EXPECT_EQ(plants->rowsLost, plantsThatExisted() - readable);
        EXPECT_EQ(plants->lostExact, c.plantsLostExact);
        const LocalTableSalvage *cis = tableOf(result, QStringLiteral("Cis"));
        ASSERT_NE(cis, nullptr);
        EXPECT_EQ(cis->rowsKept, 20);
        EXPECT_EQ(cis->rowsLost, 0);

        // The copy is sound, its indexes are rebuilt from the rows kept, and
        // no id given before is given again.
        {
            SqliteConnection check;
            check.open({copy()});
            SqliteCursor ok = check.queryNative(QStringLiteral("PRAGMA integrity_check"));
            ASSERT_TRUE(ok.next());
            EXPECT_EQ(ok.value(0).toString(), QStringLiteral("ok"));
            SqliteCursor byIndex = check.query(QStringLiteral("SELECT count(*) FROM Vyrobny WHERE Kod >= 'V'"));
            ASSERT_TRUE(byIndex.next());
            EXPECT_EQ(byIndex.value(0).toLongLong(), readable);
        }
        EXPECT_EQ(nextId(QStringLiteral("Vyrobny")), 3001);
        EXPECT_EQ(nextId(QStringLiteral("Log")), kLog + 1);
        EXPECT_EQ(nextId(QStringLiteral("Poznamky")), kNotes + 1);
    }
}

// Without the file's own counters (their page is gone) the ids known from
// what was read still keep the counters up: those of rows that could not be
// read included.
TEST_F(Salvage, CountersLostWithTheirPageStayAboveEveryIdKnown)
{
    DamagePage(damaged(), DatabasePages(damaged(), QStringLiteral("sqlite_sequence")).first());
    const QList<int> logLeaves = DatabasePages(damaged(), QStringLiteral("Log"), QStringLiteral("leaf"));
    DamagePage(damaged(), logLeaves.last());
    const LocalCompactResult result = CompactLocalDatabase(damaged(), copy());
    ASSERT_TRUE(result.salvaged);
    const LocalTableSalvage *log = tableOf(result, QStringLiteral("Log"));
    ASSERT_NE(log, nullptr);
    EXPECT_GT(log->rowsLost, 0);
    EXPECT_TRUE(log->lostExact);
    // Log rows up to 790 existed; those of the lost last page are known from its index.
    EXPECT_EQ(nextId(QStringLiteral("Log")), 791);
    // Plants up to 3000 were given; the rows left end at 2990, and nothing tells of the others.
    EXPECT_EQ(nextId(QStringLiteral("Vyrobny")), 2991);
}

// A file of which nothing at all can be read is refused, and nothing is left
// in the copy's place.
TEST_F(Salvage, AFileWithoutItsFirstPageIsRefused)
{
    DamagePage(damaged(), 1);
    EXPECT_THROW(CompactLocalDatabase(damaged(), copy()), EDbError);
    EXPECT_FALSE(QFileInfo::exists(copy()));
}

} // namespace
