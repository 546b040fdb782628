// What the program does not define is kept by the salvage: a column of a
// program's table (a user's own, or one a newer version added) with its
// values, a NULL where the program's definition says NOT NULL, and a table
// of the user's own with its indexes. Every row that reads whole is kept as
// stored, and the account names what differs from the program's definitions.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LocalMaintenance.h"
#include "LocalSalvage.h"
#include "SqliteConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

const LocalTableSalvage *ownAccountOf(const LocalCompactResult &r, const QString &table)
{
    for (const LocalTableSalvage &t : r.tables)
        if (t.table == table) return &t;
    return nullptr;
}

QStringList ownSchemaOf(const QString &file)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(
        QStringLiteral("SELECT type || ' ' || name || ': ' || sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY type, name"));
    QStringList entries;
    while (cur.next()) entries << cur.value(0).toString();
    return entries;
}

// The program's invoices and addresses; the user's file has, besides, a
// column of its own in the invoices (added after half of them were
// written), NULLs in a column the program declares NOT NULL (written under
// an older declaration), and a table of its own with two indexes, one UNIQUE.
class SalvageNotInProgram : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString &file : {sound(), reference()}) {
            const bool users = file == sound();
            SqliteConnection c;
            c.open({file});
            c.executeNative(QStringLiteral("BEGIN"));
            c.executeNative(QStringLiteral("CREATE TABLE Fak (Id INTEGER PRIMARY KEY AUTOINCREMENT, Cislo VARCHAR(20) COLLATE "
                                           "JETCI NOT NULL, Odber CURRENCY%1 DEFAULT 0, Pozn LONGTEXT COLLATE JETCI)")
                                .arg(users ? QString() : QStringLiteral(" NOT NULL")));
            c.executeNative(QStringLiteral("CREATE INDEX FakCislo ON Fak (Cislo)"));
            c.executeNative(QStringLiteral("CREATE TABLE Adr (Id INTEGER PRIMARY KEY AUTOINCREMENT, Kod VARCHAR(15) COLLATE JETCI, "
                                           "Nazev VARCHAR(50) COLLATE JETCI)"));
            c.executeNative(QStringLiteral("CREATE INDEX AdrKod ON Adr (Kod)"));
            if (users) {
                const auto invoices = [&c](int from, const QString &own) {
                    c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                                   "INSERT INTO Fak (Cislo, Odber, Pozn%3) SELECT printf('F%05d', i), "
                                                   "CASE WHEN i % 7 = 0 THEN NULL ELSE i * 2.5 END, 'Faktura č. ' || i%4 FROM n")
                                        .arg(from)
                                        .arg(from + 39)
                                        .arg(own.isEmpty() ? QString() : QStringLiteral(", MojePole"), own));
                };
                invoices(1, QString());
                c.executeNative(QStringLiteral("ALTER TABLE Fak ADD COLUMN MojePole VARCHAR(30) COLLATE JETCI"));
                invoices(41, QStringLiteral(", 'Moje ' || i"));
                c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                                               "INSERT INTO Adr (Kod, Nazev) SELECT 'A' || i, 'Odběratel ' || i FROM n"));
                c.executeNative(QStringLiteral("CREATE TABLE Vlastni (Id INTEGER PRIMARY KEY, Kod VARCHAR(10), Popis TEXT)"));
                c.executeNative(QStringLiteral("CREATE UNIQUE INDEX VlastniKod ON Vlastni (Kod)"));
                c.executeNative(QStringLiteral("CREATE INDEX VlastniPopis ON Vlastni (Popis)"));
                c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                               "INSERT INTO Vlastni SELECT i, 'V' || i, 'Záznam ' || i FROM n"));
            }
            c.executeNative(QStringLiteral("COMMIT"));
        }
        for (const char *table : {"Fak", "Adr", "Vlastni"}) rows[QLatin1String(table)] = TableRows(sound(), QLatin1String(table));
    }
    QString sound() const { return dir.filePath(QStringLiteral("Pvr.mdb.zdrava")); }
    QString reference() const { return dir.filePath(QStringLiteral("Pvr.mdb.sablona")); }
    QString damaged() const { return dir.filePath(QStringLiteral("Pvr.mdb.tmp")); }
    QString copy() const { return dir.filePath(QStringLiteral("Pvr.mdb")); }

    LocalCompactResult compacted()
    {
        QFile::remove(copy());
        LocalSalvageOptions options;
        options.referenceDatabase = [this] { return reference(); };
        return CompactLocalDatabase(damaged(), copy(), options);
    }
    // Every row of the invoices and of the user's table as stored, the
    // user's table with both its indexes, the unique one unique.
    void expectUsersOwnKept()
    {
        for (const char *table : {"Fak", "Vlastni"}) {
            SCOPED_TRACE(table);
            EXPECT_EQ(RowsMissing(rows[QLatin1String(table)], TableRows(copy(), QLatin1String(table))).toStdString(), "");
        }
        const QStringList schema = ownSchemaOf(copy());
        EXPECT_TRUE(schema.contains(QStringLiteral("index VlastniKod: CREATE UNIQUE INDEX VlastniKod ON Vlastni (Kod)")))
            << schema.join(u'\n').toStdString();
        EXPECT_TRUE(schema.contains(QStringLiteral("index VlastniPopis: CREATE INDEX VlastniPopis ON Vlastni (Popis)")))
            << schema.join(u'\n').toStdString();
        SqliteConnection c;
        c.open({copy()});
        EXPECT_THROW(c.executeNative(QStringLiteral("INSERT INTO Vlastni (Kod, Popis) VALUES ('V7', 'Znovu')")), std::exception);
    }

    QTemporaryDir dir;
    std::map<QString, QMap<qint64, QString>> rows;
};

// An address leaf overwritten sends the file to the salvage.
TEST_F(SalvageNotInProgram, AreKeptBesideADamagedPageAndNamed)
{
    ASSERT_TRUE(QFile::copy(sound(), damaged()));
    QFile::setPermissions(damaged(), QFile::ReadOwner | QFile::WriteOwner);
    const QList<int> adrLeaves = DatabasePages(sound(), QStringLiteral("Adr"), QStringLiteral("leaf"));
    ASSERT_GT(adrLeaves.size(), 2);
    const int hit = adrLeaves[adrLeaves.size() / 2];
    DamagePage(damaged(), hit);
    const LocalCompactResult result = compacted();
    ASSERT_TRUE(result.salvaged);
    expectUsersOwnKept();
    EXPECT_EQ(RowsNotKeptOrAltered(RowsOnIntactPages(sound(), QStringLiteral("Adr"), {hit}), rows[QStringLiteral("Adr")],
                                   TableRows(copy(), QStringLiteral("Adr")))
                  .toStdString(),
              "");
    const LocalTableSalvage *fak = ownAccountOf(result, QStringLiteral("Fak"));
    ASSERT_NE(fak, nullptr);
    EXPECT_EQ(fak->rowsKept, 80);
    EXPECT_EQ(fak->rowsLost, 0);
    EXPECT_TRUE(fak->lostExact);
    EXPECT_FALSE(fak->notInProgram);
    EXPECT_EQ(fak->columnsNotInProgram, QStringList{QStringLiteral("MojePole")});
    EXPECT_EQ(fak->nullsAgainstNotNull, QStringList{QStringLiteral("Odber")});
    const LocalTableSalvage *own = ownAccountOf(result, QStringLiteral("Vlastni"));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->notInProgram);
    EXPECT_EQ(own->rowsKept, 200);
    const LocalTableSalvage *adr = ownAccountOf(result, QStringLiteral("Adr"));
    ASSERT_NE(adr, nullptr);
    EXPECT_TRUE(adr->columnsNotInProgram.isEmpty());
    EXPECT_TRUE(adr->nullsAgainstNotNull.isEmpty());
}

// The same file undamaged, whichever way the compact copies it.
TEST_F(SalvageNotInProgram, AreKeptByTheCompactOfASoundFile)
{
    ASSERT_TRUE(QFile::copy(sound(), damaged()));
    QFile::setPermissions(damaged(), QFile::ReadOwner | QFile::WriteOwner);
    compacted();
    expectUsersOwnKept();
    EXPECT_EQ(RowsMissing(rows[QStringLiteral("Adr")], TableRows(copy(), QStringLiteral("Adr"))).toStdString(), "");
}

// A file written under other declarations (codes as texts where the
// program declares numbers), salvaged: where the program's declaration
// stores a value in another class, the account names the column.
TEST(SalvageOfAnotherDeclaration, ValuesConvertedByTheProgramsDefinitionsAreNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sound = dir.filePath(QStringLiteral("jina.mdb")), reference = dir.filePath(QStringLiteral("sablona.mdb"));
    for (const QString &file : {sound, reference}) {
        const bool users = file == sound;
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral("BEGIN"));
        c.executeNative(QStringLiteral("CREATE TABLE Fak (Id INTEGER PRIMARY KEY AUTOINCREMENT, CisloVar %1, Castka %2, "
                                       "Pozn VARCHAR(50))")
                            .arg(users ? QStringLiteral("VARCHAR(10)") : QStringLiteral("INTEGER"),
                                 users ? QStringLiteral("VARCHAR(10)") : QStringLiteral("CURRENCY")));
        c.executeNative(QStringLiteral("CREATE TABLE Adr (Id INTEGER PRIMARY KEY AUTOINCREMENT, Kod VARCHAR(15), Nazev VARCHAR(50))"));
        if (users) {
            c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                                           "INSERT INTO Fak (CisloVar, Castka, Pozn) SELECT printf('%07d', i), "
                                           "CASE WHEN i % 2 = 0 THEN 'bez ceny' ELSE printf('%d.50', i) END, 'Faktura ' || i FROM n"));
            c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                                           "INSERT INTO Adr (Kod, Nazev) SELECT 'A' || i, 'Odběratel ' || i FROM n"));
        }
        c.executeNative(QStringLiteral("COMMIT"));
    }
    const QString damaged = dir.filePath(QStringLiteral("poskozena.mdb")), copy = dir.filePath(QStringLiteral("kopie.mdb"));
    ASSERT_TRUE(QFile::copy(sound, damaged));
    QFile::setPermissions(damaged, QFile::ReadOwner | QFile::WriteOwner);
    DamagePage(damaged, DatabasePages(sound, QStringLiteral("Adr"), QStringLiteral("leaf")).value(1));
    LocalSalvageOptions options;
    options.referenceDatabase = [&reference] { return reference; };
    const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
    ASSERT_TRUE(result.salvaged);
    const LocalTableSalvage *fak = ownAccountOf(result, QStringLiteral("Fak"));
    ASSERT_NE(fak, nullptr);
    EXPECT_EQ(fak->rowsKept, 60);
    EXPECT_EQ(fak->columnsConverted, (QStringList{QStringLiteral("CisloVar"), QStringLiteral("Castka")}));
    EXPECT_TRUE(ownAccountOf(result, QStringLiteral("Adr"))->columnsConverted.isEmpty());
    // A text that is no number stays as it was.
    SqliteConnection c;
    c.open({copy, true});
    SqliteCursor kept = c.queryNative(QStringLiteral("SELECT typeof(Castka), Castka FROM Fak WHERE Id = 2"));
    ASSERT_TRUE(kept.next());
    EXPECT_EQ(kept.value(0).toString(), QStringLiteral("text"));
    EXPECT_EQ(kept.value(1).toString(), QStringLiteral("bez ceny"));
}

} // namespace
