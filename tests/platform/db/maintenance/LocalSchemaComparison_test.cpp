// The compact of a file the engine's checks pass, beside the program's
// template: a file of the template's schema, an older structure version's
// or one this program cannot judge (a newer version's, a table or index the
// program does not know) is compacted as it stands; any other difference of
// an entry's type, name, table or statement gives a copy by the template's
// definitions with every row, the counters under the template's names, and
// names the entries made anew, a table the program does not know kept
// beside them; rows that the template's definitions refuse send the file
// to the salvage instead.

#include "IndexDisagreement.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const char *const kTemplate[] = {
    "CREATE TABLE Fak (Id INTEGER PRIMARY KEY AUTOINCREMENT, Cislo VARCHAR(15), Uhrazeno BIT, Pocet INTEGER)",
    "CREATE INDEX FakCislo ON Fak (Cislo)",
    "CREATE TRIGGER Fak_jetbool_ins AFTER INSERT ON Fak WHEN NEW.Uhrazeno NOT IN (0, -1) BEGIN UPDATE Fak SET "
    "Uhrazeno = -1 WHERE rowid = NEW.rowid; END",
    "CREATE TABLE Kod (Id INTEGER PRIMARY KEY AUTOINCREMENT, Kod VARCHAR(15) NOT NULL)",
    "CREATE UNIQUE INDEX KodKod ON Kod (Kod)",
};

// The schemas the program's versions wrote: the template's, and an older
// one without Kod, which the template's version added.
QList<LocalProgramSchema> versionSchemas()
{
    LocalProgramSchema older{1, {}}, current{2, {}};
    for (const char *sql : kTemplate) {
        const QString text = QLatin1String(sql);
        const QStringList words = text.split(u' ');
        const QString type = words[1] == u"UNIQUE" ? QStringLiteral("index") : words[1].toLower();
        const QString name = words[1] == u"UNIQUE" ? words[3] : words[2];
        const QString table = type == u"table" ? name : text.section(QStringLiteral(" ON "), 1).section(u' ', 0, 0);
        current.entries.append({type, name, table, text});
        if (table != u"Kod") older.entries.append({type, name, table, text});
    }
    return {older, current};
}

void make(const QString &file, const std::function<void(SqliteConnection &)> &change = {})
{
    SqliteConnection c;
    c.open({file});
    for (const char *sql : kTemplate) c.executeNative(QLatin1String(sql));
    if (change) change(c);
}

QString schemaOf(const QString &file)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(
        QStringLiteral("SELECT type || ' ' || name || ' ' || tbl_name || ': ' || sql FROM sqlite_schema "
                       "WHERE sql IS NOT NULL ORDER BY name"));
    QStringList entries;
    while (cur.next()) entries << cur.value(0).toString();
    return entries.join(u'\n');
}

QString valuesOf(const QString &file, const QString &sql)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(sql);
    QStringList values;
    while (cur.next()) values << cur.value(0).toString();
    return values.join(u',');
}

// The invoices as `invoices` leaves them.
const char *const kInvoicesQuery = "SELECT Id || ':' || Cislo || ':' || Uhrazeno || ':' || Pocet FROM Fak ORDER BY Id";
const char *const kInvoices = "1:1:0:7,2:2:-1:8";

// The file's rows as invoices were written, the highest deleted.
void invoices(SqliteConnection &c)
{
    c.executeNative(
        QStringLiteral("INSERT INTO Fak (Cislo, Uhrazeno, Pocet) VALUES ('1', 0, 7), ('2', 1, 8), ('3', 0, 9)"));
    c.executeNative(QStringLiteral("DELETE FROM Fak WHERE Id = 3"));
}

// A folder holding the program's template, and the names of a file and its copy beside it.
class LocalSchemaComparison : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        make(reference);
        options.referenceDatabase = [this] { return reference; };
        options.programSchemas = versionSchemas;
    }

    QTemporaryDir dir;
    const QString reference = dir.filePath(QStringLiteral("sablona.mdb"));
    const QString file = dir.filePath(QStringLiteral("a.mdb")), copy = dir.filePath(QStringLiteral("b.mdb"));
    LocalCompactOptions options;
};

TEST_F(LocalSchemaComparison, OnlyTheProgramsSchemaOrOneItCannotJudgeIsKeptAsItStands)
{
    const QString templateSchema = schemaOf(reference);
    // What a file holds besides the template's, the copy keeps as it stood.
    const struct {
        const char *what;
        std::function<void(SqliteConnection &)> change;
        QString kept; // an entry of the file the copy keeps; empty: the copy's schema is the template's
    } asItStands[] = {
        {"the template's own", [](SqliteConnection &) {}, QString()},
        {"an older structure version, without a table a later one added",
         [](SqliteConnection &c) { c.executeNative(QStringLiteral("DROP TABLE Kod")); }, QStringLiteral("none")},
        {"a newer structure version's table, with a column more",
         [](SqliteConnection &c) { c.executeNative(QStringLiteral("ALTER TABLE Fak ADD COLUMN Mena VARCHAR(3)")); },
         QStringLiteral("Mena VARCHAR(3))")},
        {"a table the program does not know",
         [](SqliteConnection &c) { c.executeNative(QStringLiteral("CREATE TABLE Poznamky (Id INTEGER PRIMARY KEY, Text LONGTEXT)")); },
         QStringLiteral("table Poznamky")},
        {"an index of its own",
         [](SqliteConnection &c) { c.executeNative(QStringLiteral("CREATE INDEX FakUhrazeno ON Fak (Uhrazeno)")); },
         QStringLiteral("index FakUhrazeno")},
    };
    for (const auto &c : asItStands) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        QFile::remove(copy);
        make(file, [&](SqliteConnection &db) {
            c.change(db);
            invoices(db);
        });
        const QString before = schemaOf(file);
        const LocalCompactResult result = CompactLocalDatabase(file, copy, options);
        EXPECT_FALSE(result.salvaged);
        EXPECT_TRUE(result.schemaRebuilt.isEmpty());
        EXPECT_EQ(schemaOf(copy), before);
        if (c.kept.isEmpty()) {
            EXPECT_EQ(schemaOf(copy), templateSchema);
        } else if (c.kept != u"none") {
            EXPECT_TRUE(schemaOf(copy).contains(c.kept));
        }
    }

    // Each difference the template's definitions make anew, every row kept.
    const struct {
        const char *what;
        std::function<void(SqliteConnection &)> change;
        QList<LocalSchemaEntry> named;
    } madeAnew[] = {
        {"an index of the program's dropped", [](SqliteConnection &c) { c.executeNative(QStringLiteral("DROP INDEX FakCislo")); },
         {{QStringLiteral("index"), QStringLiteral("FakCislo")}}},
        {"a trigger's statement in another case",
         [](SqliteConnection &c) {
             c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
             c.executeNative(QStringLiteral(
                 "UPDATE sqlite_schema SET sql = replace(sql, 'UPDATE Fak', 'update Fak') WHERE name = 'Fak_jetbool_ins'"));
         },
         {{QStringLiteral("trigger"), QStringLiteral("Fak_jetbool_ins")}}},
        {"a table's name in its statement in another case, its counter under the template's",
         [](SqliteConnection &c) {
             c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
             c.executeNative(QStringLiteral(
                 "UPDATE sqlite_schema SET sql = replace(sql, 'TABLE Fak', 'TABLE fak') WHERE name = 'Fak'"));
         },
         {{QStringLiteral("table"), QStringLiteral("Fak")}}},
        {"an entry's name in another case",
         [](SqliteConnection &c) {
             c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
             c.executeNative(QStringLiteral("UPDATE sqlite_schema SET name = 'fakCislo' WHERE name = 'FakCislo'"));
         },
         {{QStringLiteral("index"), QStringLiteral("FakCislo")}}},
        {"a column of another size",
         [](SqliteConnection &c) {
             c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
             c.executeNative(QStringLiteral(
                 "UPDATE sqlite_schema SET sql = replace(sql, 'Cislo VARCHAR(15)', 'Cislo VARCHAR(11)') WHERE name = 'Fak'"));
         },
         {{QStringLiteral("table"), QStringLiteral("Fak")}}},
    };
    for (const auto &c : madeAnew) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        QFile::remove(copy);
        make(file, [&](SqliteConnection &db) {
            invoices(db);
            c.change(db);
        });
        const LocalCompactResult result = CompactLocalDatabase(file, copy, options);
        EXPECT_FALSE(result.salvaged);
        EXPECT_EQ(result.schemaRebuilt, c.named);
        EXPECT_EQ(schemaOf(copy), templateSchema);
        EXPECT_EQ(valuesOf(copy, QLatin1String(kInvoicesQuery)), QLatin1String(kInvoices));
        EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT name || '=' || seq FROM sqlite_sequence")), QStringLiteral("Fak=3"));
        SqliteConnection db;
        db.open({copy});
        db.executeNative(QStringLiteral("INSERT INTO Fak (Cislo, Uhrazeno) VALUES ('4', 1)"));
        EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT Id || ':' || Uhrazeno FROM Fak WHERE Cislo = '4'")),
                  QStringLiteral("4:-1"));
    }
}

// A flipped bit the engine reads as another statement that does not list
// the columns the rows hold (a comma read as part of a type or a name, so
// that two columns are one): the engine would read the rows or counters
// short, so the file is salvaged from its pages, each value in the column
// of its place, every counter kept.
TEST_F(LocalSchemaComparison, ColumnsTheEngineNoLongerReadsAreSalvagedFromThePages)
{
    const struct {
        const char *what;
        const char *entry, *from, *to;
    } cases[] = {
        {"two columns of a table read as one", "Fak", "Uhrazeno BIT,", "Uhrazeno BIT$"},
        {"the counters' two columns read as one", "sqlite_sequence", "name,seq", "name$seq"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        QFile::remove(copy);
        make(file, [&](SqliteConnection &db) {
            invoices(db);
            db.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
            db.executeNative(QStringLiteral("UPDATE sqlite_schema SET sql = replace(sql, '%1', '%2') WHERE name = '%3'")
                                 .arg(QLatin1String(c.from), QLatin1String(c.to), QLatin1String(c.entry)));
        });
        const LocalCompactResult result = CompactLocalDatabase(file, copy, options);
        EXPECT_TRUE(result.salvaged);
        EXPECT_EQ(schemaOf(copy), schemaOf(reference));
        EXPECT_EQ(valuesOf(copy, QLatin1String(kInvoicesQuery)), QLatin1String(kInvoices));
        EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT name || '=' || seq FROM sqlite_sequence")), QStringLiteral("Fak=3"));
    }
}

// Beside a schema made anew, an index of the file that disagrees with its
// table: the copy's index is made from the rows, and the row where the
// file's disagreed is named as the compact names it, doubtful.
TEST_F(LocalSchemaComparison, AnIndexThatDisagreedIsNamedWhenTheSchemaIsMadeAnew)
{
    make(file, [](SqliteConnection &c) {
        invoices(c);
        c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
        c.executeNative(QStringLiteral(
            "UPDATE sqlite_schema SET sql = replace(sql, 'UPDATE Fak', 'update Fak') WHERE name = 'Fak_jetbool_ins'"));
    });
    HideRowsFromIndex(file, QStringLiteral("Fak"), QStringLiteral("FakCislo"), QStringLiteral("Cislo"), QStringLiteral("2"));
    const LocalCompactResult result = CompactLocalDatabase(file, copy, options);
    EXPECT_FALSE(result.salvaged);
    EXPECT_EQ(result.schemaRebuilt, (QList<LocalSchemaEntry>{{QStringLiteral("trigger"), QStringLiteral("Fak_jetbool_ins")}}));
    EXPECT_EQ(result.rebuiltIndexes, QStringList{QStringLiteral("FakCislo")});
    ASSERT_EQ(result.indexDisagreements.size(), 1);
    EXPECT_EQ(result.indexDisagreements[0].rowids, QList<qint64>{2});
    ASSERT_EQ(result.tables.size(), 1);
    EXPECT_EQ(result.tables[0].table, QStringLiteral("Fak"));
    EXPECT_EQ(result.tables[0].doubtful, QList<qint64>{2});
    EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT Id FROM Fak INDEXED BY FakCislo WHERE Cislo = '2'")), QStringLiteral("2"));
}

// A file whose unique index the damage turned into a plain one, holding
// rows the program's definition refuses: the copy by the template cannot
// hold them, so the file is salvaged from its pages, the rows it refuses
// counted lost.
TEST_F(LocalSchemaComparison, RowsTheProgramsDefinitionsRefuseSendTheFileToTheSalvage)
{
    make(file, [](SqliteConnection &c) {
        c.executeNative(QStringLiteral("DROP INDEX KodKod"));
        c.executeNative(QStringLiteral("CREATE INDEX KodKod ON Kod (Kod)"));
        c.executeNative(QStringLiteral("INSERT INTO Kod (Kod) VALUES ('A'), ('B'), ('A')"));
    });
    const LocalCompactResult result = CompactLocalDatabase(file, copy, options);
    EXPECT_TRUE(result.salvaged);
    EXPECT_EQ(schemaOf(copy), schemaOf(reference));
    qint64 kept = 0, lost = 0;
    for (const LocalTableSalvage &t : result.tables)
        if (t.table == u"Kod") kept = t.rowsKept, lost = t.rowsLost;
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(lost, 1);
}

// A table the program does not define, in a file whose program's entries
// the copy makes anew: the table is kept under its own name with every row,
// its index and its counter, and named as a salvage names it.
TEST_F(LocalSchemaComparison, ATableTheProgramDoesNotDefineKeepsItsRowsWhenTheSchemaIsMadeAnew)
{
    const char *const own[] = {
        "CREATE TABLE Poznamky (Id INTEGER PRIMARY KEY AUTOINCREMENT, Text LONGTEXT)",
        "CREATE INDEX PoznamkyText ON Poznamky (Text)",
    };
    make(file, [&](SqliteConnection &c) {
        invoices(c);
        for (const char *sql : own) c.executeNative(QLatin1String(sql));
        c.executeNative(QStringLiteral("INSERT INTO Poznamky (Text) VALUES ('a'), ('b'), ('c')"));
        c.executeNative(QStringLiteral("DELETE FROM Poznamky WHERE Id = 3"));
        c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
        c.executeNative(QStringLiteral(
            "UPDATE sqlite_schema SET sql = replace(sql, 'UPDATE Fak', 'update Fak') WHERE name = 'Fak_jetbool_ins'"));
    });
    const LocalCompactResult result = CompactLocalDatabase(file, copy, options);
    EXPECT_FALSE(result.salvaged);
    EXPECT_EQ(result.schemaRebuilt, (QList<LocalSchemaEntry>{{QStringLiteral("trigger"), QStringLiteral("Fak_jetbool_ins")}}));
    // The template's entries and the table's own, nothing else.
    const QString made = dir.filePath(QStringLiteral("c.mdb"));
    make(made, [&](SqliteConnection &c) {
        for (const char *sql : own) c.executeNative(QLatin1String(sql));
    });
    EXPECT_EQ(schemaOf(copy), schemaOf(made));
    EXPECT_EQ(valuesOf(copy, QLatin1String(kInvoicesQuery)), QLatin1String(kInvoices));
    EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT Id || ':' || Text FROM Poznamky INDEXED BY PoznamkyText")),
              QStringLiteral("1:a,2:b"));
    EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT name || '=' || seq FROM sqlite_sequence ORDER BY name")),
              QStringLiteral("Fak=3,Poznamky=3"));
    ASSERT_EQ(result.tables.size(), 1);
    EXPECT_EQ(result.tables[0].table, QStringLiteral("Poznamky"));
    EXPECT_TRUE(result.tables[0].notInProgram);
    EXPECT_EQ(result.tables[0].rowsKept, 2);
    EXPECT_TRUE(result.tables[0].doubtful.isEmpty());
}

} // namespace
