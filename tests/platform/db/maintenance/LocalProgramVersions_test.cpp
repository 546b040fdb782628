// The compact of a sound file beside the schemas the program's versions
// write: the template of an older version (made by CREATE, or by dropping
// the later columns, whose text is spaced otherwise) and what its upgrade
// step makes of it (a column appended, of another type than the template's
// has in its place) are compacted as they stand, with the user's own column,
// index, view and trigger, and every value as stored, whatever its storage
// class (the engine's check names a text in an INTEGER column, which is no
// damage). A schema no version wrote is copied by the nearest version's
// definitions: the user's column keeps its values (none goes into a
// program's column), the user's own entries are made again where they
// apply and named where they do not, and no value is converted, nor by the
// salvage of a damaged file.

#include "DamagedDatabase.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The program's version 1 (its template) and version 0, without Castka,
// which version 1's step appends as another type.
const char *const kVersionsTemplate = "CREATE TABLE Fak (\n  Id INTEGER PRIMARY KEY AUTOINCREMENT,\n  Cislo VARCHAR(15),\n"
                                      "  CisloVar INTEGER,\n  Castka CURRENCY NOT NULL DEFAULT 0,\n  Pozn VARCHAR(50)\n)";
const char *const kVersionsOlder = "CREATE TABLE Fak (\n  Id INTEGER PRIMARY KEY AUTOINCREMENT,\n  Cislo VARCHAR(15),\n"
                                   "  CisloVar INTEGER,\n  Pozn VARCHAR(50)\n)";
const char *const kVersionsIndex = "CREATE INDEX FakCislo ON Fak (Cislo)";
const char *const kVersionsStep = "ALTER TABLE Fak ADD COLUMN Castka DOUBLE NOT NULL DEFAULT 0";

QList<SalvageSchemaItem> versionsSchemaOf(SqliteConnection &c)
{
    QList<SalvageSchemaItem> items;
    SqliteCursor cur = c.queryNative(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL"));
    while (cur.next())
        items.append({cur.value(0).toString(), cur.value(1).toString(), cur.value(2).toString(), cur.value(3).toString()});
    return items;
}

// The schemas the versions write, as the program's own steps make them.
QList<LocalProgramSchema> versionsWritten()
{
    SqliteConnection c;
    c.open({QStringLiteral(":memory:")});
    c.executeNative(QLatin1String(kVersionsOlder));
    c.executeNative(QLatin1String(kVersionsIndex));
    LocalProgramSchema older{0, versionsSchemaOf(c)};
    c.executeNative(QLatin1String(kVersionsStep));
    LocalProgramSchema upgraded{1, versionsSchemaOf(c)};
    SqliteConnection t;
    t.open({QStringLiteral(":memory:")});
    t.executeNative(QLatin1String(kVersionsTemplate));
    t.executeNative(QLatin1String(kVersionsIndex));
    return {older, upgraded, {1, versionsSchemaOf(t)}};
}

// Every value of a file's invoices: its storage class and bytes.
QString versionsValues(const QString &file)
{
    SqliteConnection c;
    c.open({file, true});
    QStringList columns;
    SqliteCursor names = c.queryNative(QStringLiteral("SELECT name FROM pragma_table_info('Fak')"));
    while (names.next()) columns << names.value(0).toString();
    QStringList values;
    for (const QString &column : columns) {
        SqliteCursor v = c.queryNative(
            QStringLiteral("SELECT group_concat(Id || ':' || typeof([%1]) || ':' || hex([%1]), ',') FROM (SELECT * FROM Fak ORDER BY Id)")
                .arg(column));
        values << column + u'=' + (v.next() ? v.value(0).toString() : QString());
    }
    values.sort();
    return values.join(u'\n');
}

QString versionsEntries(const QString &file)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(
        QStringLiteral("SELECT group_concat(type || ' ' || name, ', ') FROM (SELECT * FROM sqlite_schema ORDER BY name)"));
    return cur.next() ? cur.value(0).toString() : QString();
}

class LocalProgramVersions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SqliteConnection t;
        t.open({reference});
        t.executeNative(QLatin1String(kVersionsTemplate));
        t.executeNative(QLatin1String(kVersionsIndex));
        options.referenceDatabase = [this] { return reference; };
        options.programSchemas = versionsWritten;
    }
    // A file of the template with rows, changed by `change`.
    void make(const std::function<void(SqliteConnection &)> &change)
    {
        QFile::remove(file);
        QFile::remove(copy);
        SqliteConnection c;
        c.open({file});
        c.executeNative(QLatin1String(kVersionsTemplate));
        c.executeNative(QLatin1String(kVersionsIndex));
        c.executeNative(QStringLiteral("INSERT INTO Fak (Cislo, CisloVar, Castka, Pozn) VALUES ('1/24', 1, 10.5, 'a'), "
                                       "('2/24', 2, 0, NULL)"));
        change(c);
    }

    QTemporaryDir dir;
    const QString reference = dir.filePath(QStringLiteral("sablona.mdb"));
    const QString file = dir.filePath(QStringLiteral("a.mdb")), copy = dir.filePath(QStringLiteral("b.mdb"));
    LocalCompactOptions options;
};

// The older version's file as the program's DROP COLUMN leaves its text.
void versionsOlder(SqliteConnection &c) { c.executeNative(QStringLiteral("ALTER TABLE Fak DROP COLUMN Castka")); }

// A user's column, so that the older invoices have as many columns as the current ones.
void versionsOwnColumn(SqliteConnection &c)
{
    c.executeNative(QStringLiteral("ALTER TABLE Fak ADD COLUMN MojeProvize REAL"));
    c.executeNative(QStringLiteral("UPDATE Fak SET MojeProvize = 777.5 WHERE Id = 1"));
}

void versionsOwnEntries(SqliteConnection &c)
{
    c.executeNative(QStringLiteral("CREATE INDEX MojeFakPozn ON Fak (Pozn)"));
    c.executeNative(QStringLiteral("CREATE VIEW MojeFaktury AS SELECT Id, Cislo FROM Fak"));
    c.executeNative(QStringLiteral("CREATE TRIGGER MojeSpoust AFTER UPDATE OF Pozn ON Fak BEGIN SELECT 1; END"));
}

// Fak's statement with `from` replaced by `to`, as the engine then reads it.
void rewriteFakSchema(SqliteConnection &c, const QString &from, const QString &to)
{
    c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
    SqliteCursor set = c.queryNative(QStringLiteral("UPDATE sqlite_schema SET sql = :s WHERE name = 'Fak'"));
    SqliteCursor old = c.queryNative(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'Fak'"));
    old.next();
    set.bind(QStringLiteral("s"), old.value(0).toString().replace(from, to));
    set.next();
    SqliteCursor v = c.queryNative(QStringLiteral("PRAGMA schema_version"));
    v.next();
    c.executeNative(QStringLiteral("PRAGMA schema_version = %1").arg(v.value(0).toLongLong() + 1));
    c.executeNative(QStringLiteral("PRAGMA writable_schema = OFF"));
}

// Values a file written under other declarations holds: texts in the
// INTEGER and CURRENCY columns, which the engine's check names.
void versionsOtherClasses(SqliteConnection &c)
{
    const QString declared = QStringLiteral("CisloVar INTEGER,\n  Castka CURRENCY"), texts = QStringLiteral("CisloVar TEXT,\n  Castka TEXT");
    rewriteFakSchema(c, declared, texts);
    c.executeNative(QStringLiteral("INSERT INTO Fak (Cislo, CisloVar, Castka) VALUES ('3/24', '0000004', '4.50'), "
                                   "('4/24', '99999999999999999999', '12,5')"));
    rewriteFakSchema(c, texts, declared);
}

// A changed size of a column's type: a schema no version wrote.
void versionsDamaged(SqliteConnection &c)
{
    c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
    c.executeNative(QStringLiteral("UPDATE sqlite_schema SET sql = replace(sql, 'VARCHAR(50)', 'VARCHAR(51)') WHERE name = 'Fak'"));
}

TEST_F(LocalProgramVersions, EverySchemaAVersionWritesIsCompactedAsItStands)
{
    const struct {
        const char *what;
        std::function<void(SqliteConnection &)> change;
    } cases[] = {
        {"the template's", [](SqliteConnection &) {}},
        {"the older version's, its text as the program's DROP COLUMN left it", versionsOlder},
        {"the older version's upgraded by the step", [](SqliteConnection &c) {
             versionsOlder(c);
             c.executeNative(QLatin1String(kVersionsStep));
         }},
        {"the older version's with the user's column, entries of the user's own", [](SqliteConnection &c) {
             versionsOlder(c);
             versionsOwnColumn(c);
             versionsOwnEntries(c);
         }},
        {"the upgraded one with the user's column added before the step", [](SqliteConnection &c) {
             versionsOlder(c);
             versionsOwnColumn(c);
             c.executeNative(QLatin1String(kVersionsStep));
         }},
        {"values of other storage classes than the columns' own", versionsOtherClasses},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        make(c.change);
        const QString values = versionsValues(file), entries = versionsEntries(file);
        const LocalCompactResult result = CompactLocalDatabase(file, copy, options);
        EXPECT_FALSE(result.salvaged);
        EXPECT_EQ(result.schemaRebuilt, QList<LocalSchemaEntry>());
        EXPECT_EQ(versionsValues(copy), values);
        EXPECT_EQ(versionsEntries(copy), entries);
    }
    // The engine's check does name the values of other classes.
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor check = c.queryNative(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("TEXT value in Fak.CisloVar"));
}

TEST_F(LocalProgramVersions, ASchemaNoVersionWroteIsCopiedByTheNearestKeepingWhatTheUserAdded)
{
    // The older version's with the user's column, damaged: copied by the
    // older version's definitions, the user's column and entries kept.
    make([](SqliteConnection &c) {
        versionsOlder(c);
        versionsOwnColumn(c);
        versionsOwnEntries(c);
        versionsDamaged(c);
    });
    LocalCompactResult result = CompactLocalDatabase(file, copy, options);
    EXPECT_FALSE(result.salvaged);
    EXPECT_EQ(result.schemaRebuilt, (QList<LocalSchemaEntry>{{QStringLiteral("table"), QStringLiteral("Fak")}}));
    EXPECT_EQ(result.ownEntriesLeft, QList<LocalSchemaEntry>());
    EXPECT_EQ(versionsValues(copy), versionsValues(file));
    EXPECT_EQ(versionsEntries(copy), versionsEntries(file));
    {
        SqliteConnection c;
        c.open({copy, true});
        SqliteCursor fak = c.queryNative(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'Fak'"));
        ASSERT_TRUE(fak.next());
        EXPECT_TRUE(fak.value(0).toString().contains(QLatin1String("VARCHAR(50)")));
        EXPECT_FALSE(fak.value(0).toString().contains(QLatin1String("Castka")));
    }
    // The values of other classes, in a schema no version wrote: each as stored.
    QFile::remove(copy);
    make([](SqliteConnection &c) {
        versionsOtherClasses(c);
        versionsDamaged(c);
    });
    result = CompactLocalDatabase(file, copy, options);
    EXPECT_FALSE(result.salvaged);
    EXPECT_EQ(result.schemaRebuilt, (QList<LocalSchemaEntry>{{QStringLiteral("table"), QStringLiteral("Fak")}}));
    EXPECT_EQ(versionsValues(copy), versionsValues(file));
    // The same in a damaged file: salvaged from its pages, each value as
    // stored (the texts in numeric columns a few of the leaf's rows).
    QFile::remove(copy);
    make([](SqliteConnection &c) {
        versionsOtherClasses(c);
        c.executeNative(QStringLiteral("INSERT INTO Fak (Cislo, CisloVar, Castka) VALUES ('5/24', 5, 1), ('6/24', 6, 2), "
                                       "('7/24', 7, 3)"));
    });
    const QString stored = versionsValues(file);
    DamagePage(file, DatabasePages(file, QStringLiteral("FakCislo"))[0]);
    result = CompactLocalDatabase(file, copy, options);
    EXPECT_TRUE(result.salvaged);
    EXPECT_EQ(versionsValues(copy), stored);
    // NULLs where the program declares NOT NULL (written under a
    // declaration without it), in a schema no version wrote: kept, the
    // constraint left off and named; that copy is the program's schema at
    // the next compact, compacted as it stands.
    QFile::remove(copy);
    make([](SqliteConnection &c) {
        rewriteFakSchema(c, QStringLiteral("CURRENCY NOT NULL"), QStringLiteral("CURRENCY"));
        c.executeNative(QStringLiteral("UPDATE Fak SET Castka = NULL WHERE Id = 2"));
        versionsDamaged(c);
    });
    result = CompactLocalDatabase(file, copy, options);
    EXPECT_FALSE(result.salvaged);
    EXPECT_EQ(result.schemaRebuilt, (QList<LocalSchemaEntry>{{QStringLiteral("table"), QStringLiteral("Fak")}}));
    ASSERT_EQ(result.tables.size(), 1);
    EXPECT_EQ(result.tables[0].nullsAgainstNotNull, QStringList{QStringLiteral("Castka")});
    EXPECT_EQ(versionsValues(copy), versionsValues(file));
    const QString again = dir.filePath(QStringLiteral("c.mdb"));
    result = CompactLocalDatabase(copy, again, options);
    EXPECT_FALSE(result.salvaged);
    EXPECT_EQ(result.schemaRebuilt, QList<LocalSchemaEntry>());
    EXPECT_TRUE(result.tables.isEmpty());
    EXPECT_EQ(versionsValues(again), versionsValues(file));
    // A user's index on a column whose name a flipped bit changed does not
    // apply to the program's column: left out, and named.
    QFile::remove(copy);
    make([](SqliteConnection &c) {
        rewriteFakSchema(c, QStringLiteral("Pozn VARCHAR"), QStringLiteral("Pozm VARCHAR"));
        c.executeNative(QStringLiteral("CREATE INDEX MojeFakPozn ON Fak (Pozm)"));
    });
    result = CompactLocalDatabase(file, copy, options);
    EXPECT_FALSE(result.salvaged);
    EXPECT_EQ(result.schemaRebuilt, (QList<LocalSchemaEntry>{{QStringLiteral("table"), QStringLiteral("Fak")}}));
    EXPECT_EQ(result.ownEntriesLeft, (QList<LocalSchemaEntry>{{QStringLiteral("index"), QStringLiteral("MojeFakPozn")}}));
    SqliteConnection c;
    c.open({copy, true});
    SqliteCursor pozn = c.queryNative(QStringLiteral("SELECT group_concat(Pozn) FROM Fak"));
    ASSERT_TRUE(pozn.next());
    EXPECT_EQ(pozn.value(0).toString(), QStringLiteral("a"));
}

} // namespace
