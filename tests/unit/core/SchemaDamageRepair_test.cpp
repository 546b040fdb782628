// One flipped bit of a schema entry of the product database (every table
// holding rows), repaired as the start repairs after an unclean end: the
// entry's type, a trigger's text, the case of a table's name in its CREATE
// text, or elsewhere in a CREATE text. Whether or not the engine still reads
// the file, the repaired database has the program's schema (its template's
// entries, text by text), every row as it was, a row can be inserted and
// updated in every table with the template's trigger effects (a Yes stored
// as -1), and no id a table gave is given again, its highest row deleted
// or not. The original is kept byte for byte, and the account names what
// was made anew where the engine read the file.
//
// CI runs a fixed sample of the bits; PELVAR_SCHEMA_SWEEP=1 runs every bit
// (scripts/schema-sweep runs it in slices, PELVAR_SCHEMA_SWEEP_SLICE=i/n)
// and prints the figures.

#include "AdoUtilsMXUdrzba.h"
#include "CapturedLog.h"
#include "DamagedDatabase.h"
#include "EveryTableDatabase.h"
#include "FileBytes.h"
#include "LeafCells.h"
#include "ScriptDatabase.h"

#include "Exception.h"
#include "LocalMaintenance.h"
#include "LocalMaintenanceFiles.h"
#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

// A column of the program's table, as the insert of a test row needs it.
struct TemplateColumn {
    QString name, type;
    bool required = false; // NOT NULL without a default
    bool key = false;
};

// One bit of the schema to flip.
struct SchemaBit {
    const char *kind;
    QString type, name; // the entry it belongs to
    qint64 at = 0;
    int bit = 0;
};

// What the repairs of a run of bits did.
struct SchemaSweepFigures {
    int cases = 0, refusedByEngine = 0, salvaged = 0, rebuilt = 0, compacted = 0, failed = 0;
    qint64 slowestMs = 0;
    QStringList failures;
};

QString schemaText(const QString &file)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(QStringLiteral(
        "SELECT typeof(type) || ' ' || typeof(name) || ' ' || typeof(tbl_name) || ' ' || typeof(sql) || ' ' || type || ' ' "
        "|| name || ' ' || tbl_name || ': ' || sql FROM sqlite_schema WHERE sql IS NOT NULL"));
    QStringList entries;
    while (cur.next()) entries << cur.value(0).toString();
    entries.sort();
    return entries.join(u'\n');
}

QString quickCheckOf(const QString &file)
{
    try {
        SqliteConnection c;
        c.open({file, true});
        SqliteCursor cur = c.queryNative(QStringLiteral("PRAGMA quick_check"));
        return cur.next() ? cur.value(0).toString() : QString();
    } catch (const ESqliteError &e) {
        return e.message();
    }
}

QString sqlName(const QString &name) { return u'"' + name + u'"'; }

class SchemaDamageRepair : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        // Small, so that a sweep of every bit is a matter of minutes: the
        // tables' trees have a few levels all the same, and the last
        // invoices and every tenth change are deleted, so that their
        // counters stand above the highest id left.
        EveryTableRows rows;
        rows.script = {120, 150, 40, 150, 60};
        rows.addresses = 30;
        rows.attachments = 20;
        rows.freeFields = 25;
        BuildEveryTableDatabase(sound(), rows);
        BuildScriptTemplate(reference());
        s_bytes = FileBytes(sound());
        s_pageSize = DatabasePageSize(sound());
        s_templateSchema = schemaText(reference());
        SqliteConnection c;
        c.open({reference(), true});
        SqliteCursor tables = c.queryNative(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (tables.next()) s_tables << tables.value(0).toString();
        for (const QString &t : s_tables) {
            SqliteCursor columns = c.queryNative(
                QStringLiteral("SELECT name, type, [notnull], dflt_value IS NULL, pk FROM pragma_table_info('%1')").arg(t));
            while (columns.next())
                s_columns[t].append({columns.value(0).toString(), columns.value(1).toString(),
                                     columns.value(2).toInt() && columns.value(3).toInt(), columns.value(4).toInt() > 0});
            s_rows[t] = TableRows(sound(), t);
            ASSERT_FALSE(s_rows[t].isEmpty()) << t.toStdString();
        }
        SqliteConnection s;
        s.open({sound(), true});
        SqliteCursor counters = s.queryNative(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (counters.next()) s_counters[counters.value(0).toString()] = counters.value(1).toLongLong();
        s_bits = schemaBits();
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString sound() { return s_dir->filePath(QStringLiteral("plna.mdb")); }
    static QString reference() { return s_dir->filePath(QStringLiteral("Pvr.mdb")); }

    // Every bit of the kinds of damage swept, from the sound file's schema entries.
    static std::vector<SchemaBit> schemaBits()
    {
        std::vector<SchemaBit> bits;
        SqliteConnection c;
        c.open({sound(), true});
        SqliteCursor entries = c.queryNative(QStringLiteral("SELECT type, name FROM sqlite_schema WHERE sql IS NOT NULL"));
        std::vector<std::pair<QString, QString>> all;
        while (entries.next()) all.emplace_back(entries.value(0).toString(), entries.value(1).toString());
        std::vector<SchemaBit> types, triggers, names, texts;
        for (const auto &[type, name] : all) {
            const auto cell = FindLeafCell(s_bytes, s_pageSize, SchemaPageOf(sound(), name), SchemaRowidOf(sound(), name));
            const QList<LeafValue> values = cell ? LocalValues(s_bytes, *cell) : QList<LeafValue>();
            EXPECT_EQ(values.size(), 5) << name.toStdString();
            if (values.size() != 5) continue;
            // The record's header: its size (one byte), then the type's serial type.
            EXPECT_EQ(quint64(quint8(s_bytes[cell->recordAt + 1])), values[0].type) << name.toStdString();
            types.push_back({"the serial type of an entry's type (text to blob)", type, name, cell->recordAt + 1, 0});
            for (qint64 i = 0; i < values[0].length; ++i)
                for (int b = 0; b < 8; ++b) types.push_back({"a bit of an entry's type", type, name, values[0].at + i, b});
            const QByteArray sql = s_bytes.mid(values[4].at, values[4].length);
            if (type == u"trigger") {
                for (qint64 i = 0; i < values[4].length; ++i)
                    for (int b = 0; b < 8; ++b) triggers.push_back({"a bit of a trigger's text", type, name, values[4].at + i, b});
                continue;
            }
            qint64 nameAt = -1;
            if (type == u"table") {
                nameAt = sql.indexOf(name.toUtf8());
                EXPECT_GE(nameAt, 0) << name.toStdString();
                for (qint64 i = 0; nameAt >= 0 && i < name.size(); ++i)
                    if (name[i].isLetter())
                        names.push_back({"the case of a letter of a table's name in its text", type, name,
                                         values[4].at + nameAt + i, 5});
            }
            for (qint64 i = 0; i < values[4].length; ++i)
                for (int b = 0; b < 8; ++b) {
                    if (b == 5 && nameAt >= 0 && i >= nameAt && i < nameAt + name.size()) continue;
                    texts.push_back({"a bit of a table's or index's text", type, name, values[4].at + i, b});
                }
        }
        for (auto *kind : {&types, &triggers, &names, &texts}) bits.insert(bits.end(), kind->begin(), kind->end());
        return bits;
    }

    // A row for `table`: every column that must have a value gets one, every Yes/No column 1.
    static qint64 insertRow(SqliteConnection &c, const QString &table, int n)
    {
        QStringList names, values;
        for (const TemplateColumn &col : s_columns[table]) {
            if (col.key) continue;
            if (col.type == u"BIT") {
                names << sqlName(col.name);
                values << QStringLiteral("1");
            } else if (col.required) {
                names << sqlName(col.name);
                values << (col.type.startsWith(QLatin1String("VARCHAR")) || col.type == u"LONGTEXT"
                               ? QStringLiteral("'Z%1'").arg(n)
                               : QStringLiteral("0"));
            }
        }
        c.executeNative(names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sqlName(table))
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(sqlName(table), names.join(u','), values.join(u',')));
        return c.lastInsertId();
    }

    // What the Yes/No columns of a row hold, "" where the table has none.
    static QString yesValues(SqliteConnection &c, const QString &table, qint64 id)
    {
        QStringList bits;
        for (const TemplateColumn &col : s_columns[table])
            if (col.type == u"BIT") bits << sqlName(col.name);
        if (bits.isEmpty()) return QString();
        SqliteCursor cur = c.queryNative(
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = %3").arg(bits.join(QStringLiteral(" || ',' || ")), sqlName(table)).arg(id));
        return cur.next() ? cur.value(0).toString() : QStringLiteral("no row");
    }

    // Every table of the repaired file takes a new row after its highest
    // was deleted, and again after the new one was: each under an id above
    // any the table gave, its Yes values stored as -1, also when updated.
    static QString writeEveryTable(const QString &file)
    {
        QStringList wrong;
        try {
            SqliteConnection c;
            c.open({file});
            for (const QString &t : s_tables) {
                QString allYes;
                for (const TemplateColumn &col : s_columns[t])
                    if (col.type == u"BIT") allYes += allYes.isEmpty() ? QStringLiteral("-1") : QStringLiteral(",-1");
                const qint64 highest = s_rows[t].lastKey();
                c.executeNative(QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(sqlName(t)).arg(highest));
                const qint64 first = insertRow(c, t, 1);
                const qint64 given = std::max(highest, s_counters.value(t));
                if (first <= given) wrong << QStringLiteral("%1: a new row got id %2, the table had given %3").arg(t).arg(first).arg(given);
                if (yesValues(c, t, first) != allYes)
                    wrong << QStringLiteral("%1: a row inserted with Yes holds %2").arg(t, yesValues(c, t, first));
                QStringList sets;
                for (const TemplateColumn &col : s_columns[t])
                    if (col.type == u"BIT") sets << sqlName(col.name) + QStringLiteral(" = 1");
                if (sets.isEmpty()) sets << sqlName(s_columns[t][1].name) + QStringLiteral(" = ") + sqlName(s_columns[t][1].name);
                c.executeNative(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3").arg(sqlName(t), sets.join(u',')).arg(first));
                if (yesValues(c, t, first) != allYes)
                    wrong << QStringLiteral("%1: a row updated with Yes holds %2").arg(t, yesValues(c, t, first));
                c.executeNative(QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(sqlName(t)).arg(first));
                const qint64 second = insertRow(c, t, 2);
                if (second <= first) wrong << QStringLiteral("%1: id %2 given again").arg(t).arg(second);
            }
        } catch (const ESqliteError &e) {
            wrong << QStringLiteral("a write failed: ") + e.message();
        }
        return wrong.join(QStringLiteral("; "));
    }

    // Flips the bit, repairs the file as the start does, and checks the result; empty when it holds.
    static QString repairHolds(const SchemaBit &b, SchemaSweepFigures &figures)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Pvr_01_0001.mdb"));
        QByteArray bytes = s_bytes;
        bytes[b.at] = char(bytes[b.at] ^ (1 << b.bit));
        if (!WriteFileBytes(file, bytes)) return QStringLiteral("cannot write the file");
        const bool engineReads = quickCheckOf(file) == u"ok";
        ++figures.cases;
        figures.refusedByEngine += !engineReads;
        LocalSalvageOptions options;
        options.referenceDatabase = [] { return reference(); };
        CapturedLog log;
        TJetRepairResult result;
        QElapsedTimer timer;
        timer.start();
        try {
            result = RepairJetDatabase(file, options, &log);
        } catch (const Exception &e) {
            return QStringLiteral("the repair raised: ") + e.message();
        }
        figures.slowestMs = std::max(figures.slowestMs, timer.elapsed());
        QStringList wrong;
        if (result.Compact.salvaged) {
            ++figures.salvaged;
        } else if (!result.Compact.schemaRebuilt.isEmpty()) {
            ++figures.rebuilt;
            if (!result.Compact.schemaRebuilt.contains(LocalSchemaEntry{b.type, b.name}))
                wrong << QStringLiteral("the account does not name the %1 %2").arg(b.type, b.name);
            if (!JetRepairText(result).contains(b.name)) wrong << QStringLiteral("the text shown does not name it");
        } else {
            ++figures.compacted;
            wrong << QStringLiteral("only compacted");
        }
        if (result.DamagedCopy.isEmpty() || FileBytes(result.DamagedCopy) != bytes)
            wrong << QStringLiteral("the original is not kept as it was");
        const QString schema = schemaText(file);
        if (schema != s_templateSchema) wrong << QStringLiteral("the schema is not the template's");
        for (const QString &t : s_tables)
            if (const QString missing = RowsMissing(s_rows[t], TableRows(file, t)); !missing.isEmpty())
                wrong << t + QStringLiteral(": ") + missing;
        if (const QString writes = writeEveryTable(file); !writes.isEmpty()) wrong << writes;
        return wrong.join(QStringLiteral("; "));
    }

    static QString describe(const SchemaBit &b)
    {
        return QStringLiteral("%1, %2 %3, byte %4 bit %5 (%6 -> %7)")
            .arg(QLatin1String(b.kind), b.type, b.name)
            .arg(b.at)
            .arg(b.bit)
            .arg(quint8(s_bytes[b.at]), 2, 16, QLatin1Char('0'))
            .arg(quint8(s_bytes[b.at] ^ (1 << b.bit)), 2, 16, QLatin1Char('0'));
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QByteArray s_bytes;
    static int s_pageSize;
    static QString s_templateSchema;
    static QStringList s_tables;
    static std::map<QString, QList<TemplateColumn>> s_columns;
    static std::map<QString, QMap<qint64, QString>> s_rows;
    static QMap<QString, qint64> s_counters;
    static std::vector<SchemaBit> s_bits;
};
std::unique_ptr<QTemporaryDir> SchemaDamageRepair::s_dir;
QByteArray SchemaDamageRepair::s_bytes;
int SchemaDamageRepair::s_pageSize = 0;
QString SchemaDamageRepair::s_templateSchema;
QStringList SchemaDamageRepair::s_tables;
std::map<QString, QList<TemplateColumn>> SchemaDamageRepair::s_columns;
std::map<QString, QMap<qint64, QString>> SchemaDamageRepair::s_rows;
QMap<QString, qint64> SchemaDamageRepair::s_counters;
std::vector<SchemaBit> SchemaDamageRepair::s_bits;

// The bit of an entry's statement or type at `offset` within it.
SchemaBit bitOf(const std::vector<SchemaBit> &bits, const char *kind, const QString &name, qint64 offset, int bit)
{
    qint64 first = -1;
    for (const SchemaBit &b : bits)
        if (QLatin1String(b.kind) == QLatin1String(kind) && b.name == name) {
            if (first < 0) first = b.at;
            if (b.at == first + offset && b.bit == bit) return b;
        }
    ADD_FAILURE() << "no such bit of " << name.toStdString();
    return {};
}

// Damage found in use, each with what it did to the file before:
// the copy by the program's schema names the entry it made anew.
TEST_F(SchemaDamageRepair, TheDamageFoundIsMadeAnewAndNamed)
{
    const auto sqlOf = [](const QString &name) {
        SqliteConnection c;
        c.open({sound(), true});
        SqliteCursor cur = c.queryNative(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = '%1'").arg(name));
        return cur.next() ? cur.value(0).toString() : QString();
    };
    // What the engine's own compact keeps of an entry (no template given).
    const auto engineCompactKeeps = [](const QString &file, const QString &name) -> QString {
        QTemporaryDir dir;
        try {
            CompactLocalDatabase(file, dir.filePath(QStringLiteral("kopie.mdb")));
        } catch (const Exception &e) {
            return QStringLiteral("raised");
        }
        SqliteConnection c;
        c.open({dir.filePath(QStringLiteral("kopie.mdb")), true});
        SqliteCursor cur = c.queryNative(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = '%1'").arg(name));
        return cur.next() && cur.value(0).toInt() == 1 ? QStringLiteral("kept") : QStringLiteral("dropped");
    };
    const qint64 zeleny = sqlOf(QStringLiteral("Fak_jetbool_ins")).indexOf(QLatin1String("ZelenyBonus")) + 3;
    const struct {
        const char *what;
        SchemaBit bit;
        QString named;
        // What the damaged file does as it stands: empty when it shows the fault.
        std::function<QString(const QString &file)> fault;
    } cases[] = {
        {"ZelenyBonus read as ZehenyBonus in Fak_jetbool_ins",
         bitOf(s_bits, "a bit of a trigger's text", QStringLiteral("Fak_jetbool_ins"), zeleny, 2),
         QStringLiteral("spoušť Fak_jetbool_ins"),
         [](const QString &file) {
             SqliteConnection c;
             c.open({file});
             try {
                 c.executeNative(QStringLiteral("INSERT INTO Fak (Cislo, ZelenyBonus) VALUES ('2099/1', 1)"));
             } catch (const ESqliteError &e) {
                 return e.message().contains(QLatin1String("no such column")) ? QString() : e.message();
             }
             return QStringLiteral("an invoice was saved");
         }},
        {"CREATE TABLE fak",
         bitOf(s_bits, "the case of a letter of a table's name in its text", QStringLiteral("Fak"), 0, 5),
         QStringLiteral("tabulka Fak"),
         [](const QString &file) {
             SqliteConnection c;
             c.open({file});
             const qint64 highest = s_rows[QStringLiteral("Fak")].lastKey();
             c.executeNative(QStringLiteral("DELETE FROM Fak WHERE Id = %1").arg(highest));
             return insertRow(c, QStringLiteral("Fak"), 1) == highest ? QString() : QStringLiteral("no id given twice");
         }},
        {"an index's type as \"Index\"",
         bitOf(s_bits, "a bit of an entry's type", QStringLiteral("CisTypAgKod"), 0, 5), QStringLiteral("index CisTypAgKod"),
         [&](const QString &file) {
             return engineCompactKeeps(file, QStringLiteral("CisTypAgKod")) == u"dropped" ? QString() : QStringLiteral("kept");
         }},
        {"a trigger's type stored as a blob",
         bitOf(s_bits, "the serial type of an entry's type (text to blob)", QStringLiteral("Fak_jetbool_upd"), 0, 0),
         QStringLiteral("spoušť Fak_jetbool_upd"),
         [&](const QString &file) {
             return engineCompactKeeps(file, QStringLiteral("Fak_jetbool_upd")) == u"dropped" ? QString()
                                                                                                : QStringLiteral("kept");
         }},
        {"DPH's type as \"Table\"", bitOf(s_bits, "a bit of an entry's type", QStringLiteral("DPH"), 0, 5),
         QStringLiteral("tabulka DPH"),
         [&](const QString &file) {
             return engineCompactKeeps(file, QStringLiteral("DPH")) == u"raised" ? QString() : QStringLiteral("compacted");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Pvr_01_0001.mdb"));
        QByteArray bytes = s_bytes;
        bytes[c.bit.at] = char(bytes[c.bit.at] ^ (1 << c.bit.bit));
        ASSERT_TRUE(WriteFileBytes(file, bytes));
        EXPECT_EQ(quickCheckOf(file), QStringLiteral("ok"));
        EXPECT_EQ(c.fault(file), QString());
        ASSERT_TRUE(WriteFileBytes(file, bytes));

        LocalSalvageOptions options;
        options.referenceDatabase = [] { return reference(); };
        CapturedLog log;
        const TJetRepairResult result = RepairJetDatabase(file, options, &log);
        EXPECT_FALSE(result.Compact.salvaged);
        EXPECT_EQ(result.Compact.schemaRebuilt, (QList<LocalSchemaEntry>{{c.bit.type, c.bit.name}}));
        const QString text = JetRepairText(result);
        EXPECT_TRUE(text.contains(QStringLiteral("Definice těchto částí databáze se lišily od definic programu; program je "
                                                 "vytvořil znovu podle šablony databáze: %1.")
                                      .arg(c.named)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Všechny řádky všech tabulek se podařilo přečíst."))) << text.toStdString();
        EXPECT_EQ(log.lines.filter(c.named).size(), 1) << log.lines.join(u'\n').toStdString();
        // The original is kept as it was, with the account beside it.
        ASSERT_FALSE(result.DamagedCopy.isEmpty());
        EXPECT_EQ(FileBytes(result.DamagedCopy), bytes);
        EXPECT_TRUE(QString::fromUtf8(FileBytes(LocalUnshownRepairAccountName(result.DamagedCopy))).contains(c.named));
        EXPECT_EQ(schemaText(file), s_templateSchema);
        for (const QString &t : s_tables) EXPECT_EQ(RowsMissing(s_rows[t], TableRows(file, t)), QString()) << t.toStdString();
        EXPECT_EQ(writeEveryTable(file), QString());
    }
}

TEST_F(SchemaDamageRepair, EveryBitOfTheSchemaGivesTheProgramsSchemaBack)
{
    const bool all = qEnvironmentVariableIntValue("PELVAR_SCHEMA_SWEEP") != 0;
    int slice = 0, slices = 1;
    if (const QStringList s = qEnvironmentVariable("PELVAR_SCHEMA_SWEEP_SLICE").split(u'/'); s.size() == 2) {
        slice = s[0].toInt();
        slices = std::max(1, s[1].toInt());
    }
    bool ok = false;
    const int textStep = qEnvironmentVariableIntValue("PELVAR_SCHEMA_SWEEP_TEXT_STEP", &ok);
    std::map<QString, SchemaSweepFigures> figures;
    std::map<QString, int> count, seen;
    for (const SchemaBit &b : s_bits) ++count[QLatin1String(b.kind)];
    int selected = 0;
    for (const SchemaBit &b : s_bits) {
        const QString kind = QLatin1String(b.kind);
        const bool small = kind.startsWith(QLatin1String("the "));
        const bool rest = kind == QLatin1String("a bit of a table's or index's text");
        // The sweep: every bit, but a sample of the rest of the CREATE
        // texts (every seventh). CI: every case bit of a table's name and
        // every type's serial type, and an even spread of 40 of each other kind.
        const int n = seen[kind]++;
        const int step = all ? (rest ? (ok && textStep > 0 ? textStep : 7) : 1)
                             : (small ? 1 : std::max(1, count[kind] / 40));
        if (n % step != 0 || selected++ % slices != slice) continue;
        SchemaSweepFigures &f = figures[kind];
        const QString wrong = repairHolds(b, f);
        if (wrong.isEmpty()) continue;
        ++f.failed;
        if (f.failures.size() < 20) f.failures << describe(b) + QStringLiteral(": ") + wrong;
    }
    for (const auto &[kind, f] : figures) {
        std::printf("%s: %d bits, %d the engine refused; %d salvaged, %d rebuilt by the program's schema, %d only "
                    "compacted; %d failed; slowest repair %lld ms\n",
                    kind.toUtf8().constData(), f.cases, f.refusedByEngine, f.salvaged, f.rebuilt, f.compacted, f.failed,
                    static_cast<long long>(f.slowestMs));
        EXPECT_EQ(f.failed, 0) << kind.toStdString() << ":\n" << f.failures.join(u'\n').toStdString();
    }
}

} // namespace
