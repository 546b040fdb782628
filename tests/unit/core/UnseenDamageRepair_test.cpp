// Damage the engine's quick and full checks pass, alone in a file, repaired
// as the start repairs after an unclean end: a long row's last overflow
// page zeroed, a text with a NUL character, a rowid changed within its
// page's order (which only an index shows). The row is kept and named
// doubtful with its id (in the account shown, in the log and in the account
// beside the kept original), the original is kept byte for byte, and
// nothing else is lost or changed. A sound file is only compacted.

#include "AdoUtilsMXUdrzba.h"
#include "CapturedLog.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LeafCells.h"
#include "SoundDatabase.h"

#include "Exception.h"
#include "LocalMaintenanceFiles.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

class UnseenDamageRepair : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<SoundDatabase>();
        ASSERT_TRUE(s_db->valid());
        s_bytes = s_db->bytes();
        s_pageSize = s_db->pageSize();
        for (const QString &table : s_db->tables()) s_rows[table] = TableRows(sound(), table);
    }
    static void TearDownTestSuite()
    {
        s_db.reset();
        s_rows.clear();
    }

    static QString sound() { return s_db->path(); }
    static QString reference() { return s_db->reference(); }

    // A row of `table` stored as `accept` wants it.
    static StoredRow rowWhere(const QString &table, const std::function<bool(const StoredRow &)> &accept)
    {
        for (const StoredRow &r : StoredRows(sound(), table))
            if (accept(r)) return r;
        ADD_FAILURE() << "no such row in " << table.toStdString();
        return {};
    }

    static std::unique_ptr<SoundDatabase> s_db;
    static QByteArray s_bytes;
    static int s_pageSize;
    static std::map<QString, QMap<qint64, QString>> s_rows;
};
std::unique_ptr<SoundDatabase> UnseenDamageRepair::s_db;
QByteArray UnseenDamageRepair::s_bytes;
int UnseenDamageRepair::s_pageSize = 0;
std::map<QString, QMap<qint64, QString>> UnseenDamageRepair::s_rows;

QString checkOf(const QString &file, const char *pragma)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(QLatin1String(pragma));
    QStringList found;
    while (cur.next()) found << cur.value(0).toString();
    return found.join(u'\n');
}

TEST_F(UnseenDamageRepair, TheRowIsKeptAndNamedDoubtfulWithItsId)
{
    struct Case {
        const char *what;
        QString table;
        // Damages the file's bytes; the id the row has in the damaged file.
        std::function<qint64(QByteArray &)> damage;
        // The row's id changed: the index still names the one it was written with.
        bool movedFrom = false;
    };
    const Case cases[] = {
        {"a lone zeroed last overflow page", QStringLiteral("Fak"),
         [](QByteArray &bytes) {
             const StoredRow r = rowWhere(QStringLiteral("Fak"), [](const StoredRow &s) { return s.overflow.size() >= 2; });
             bytes.replace(qint64(r.overflow.last() - 1) * s_pageSize, s_pageSize, QByteArray(s_pageSize, '\0'));
             return r.rowid;
         }},
        {"a text with a NUL character", QStringLiteral("Cis"),
         [](QByteArray &bytes) {
             const StoredRow r = rowWhere(QStringLiteral("Cis"), [](const StoredRow &s) { return s.rowid > 100; });
             const auto cell = FindLeafCell(bytes, s_pageSize, r.leaf, r.rowid);
             const QList<LeafText> texts = cell ? LocalTexts(bytes, *cell) : QList<LeafText>();
             EXPECT_FALSE(texts.isEmpty());
             if (!texts.isEmpty()) bytes[texts.last().at + texts.last().length / 2] = '\0';
             return r.rowid;
         }},
        // Every tenth change-log row is deleted: row 1009 read as 1010 stays in its page's order.
        {"a rowid changed within its page's order", QStringLiteral("Log"),
         [](QByteArray &bytes) {
             const auto all = StoredRows(sound(), QStringLiteral("Log"));
             for (qsizetype i = 0; i + 1 < all.size(); ++i) {
                 const StoredRow &r = all[i];
                 if (r.rowid < 1000 || r.rowid % 10 != 9 || all[i + 1].leaf != r.leaf) continue;
                 const auto cell = FindLeafCell(bytes, s_pageSize, r.leaf, r.rowid);
                 const QByteArray id = SqliteVarint(quint64(r.rowid + 1));
                 if (!cell || id.size() != cell->rowidLength) continue;
                 bytes.replace(cell->rowidAt, id.size(), id);
                 return r.rowid + 1;
             }
             ADD_FAILURE() << "no row to change";
             return qint64(0);
         },
         true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Pvr_01_0001.mdb"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
        QByteArray bytes = s_bytes;
        const qint64 id = c.damage(bytes);
        ASSERT_TRUE(WriteFileBytes(file, bytes));
        // Alone, the damage passes both of the engine's checks.
        ASSERT_EQ(checkOf(file, "PRAGMA quick_check").toStdString(), "ok");
        if (c.table != u"Log") {
            ASSERT_EQ(checkOf(file, "PRAGMA integrity_check").toStdString(), "ok");
        }

        LocalSalvageOptions options;
        options.referenceDatabase = [] { return reference(); };
        CapturedLog log;
        const TJetRepairResult result = RepairJetDatabase(file, options, &log);

        // The original is kept as it was, with the account beside it.
        ASSERT_FALSE(result.DamagedCopy.isEmpty());
        EXPECT_EQ(FileBytes(result.DamagedCopy), bytes);
        const QString account = LocalUnshownRepairAccountName(result.DamagedCopy);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                  (QStringList{QFileInfo(file).fileName(), QFileInfo(result.DamagedCopy).fileName(),
                               QFileInfo(account).fileName()}));
        // Named doubtful with its id, and nothing counted lost.
        ASSERT_EQ(result.Compact.tables.size(), 1);
        EXPECT_EQ(result.Compact.tables[0].table, c.table);
        EXPECT_EQ(result.Compact.tables[0].doubtful, QList<qint64>{id});
        EXPECT_EQ(result.Compact.tables[0].rowsLost, 0);
        // Named as found by the check after the unclean end, never as read from pages a check named damaged.
        const QString text = JetRepairText(result);
        EXPECT_TRUE(text.contains(QStringLiteral("Řádky, u nichž kontrola databáze po neočekávaném ukončení programu "
                                                 "zjistila text se znakem, který program nezapisuje, nebo jiné hodnoty, "
                                                 "než uvádí index tabulky; jejich hodnoty ověřte, čísla (Id) jsou v logu "
                                                 "(tabulka: počet řádků):\r\n%1: 1")
                                      .arg(c.table)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("kontrola označila za poškozené"))) << text.toStdString();
        QStringList idLines{QStringLiteral("Kontrola databáze po neočekávaném ukončení programu: řádky tabulky %1, jejichž "
                                           "hodnoty nemusí odpovídat zapsaným (Id): %2")
                                .arg(c.table)
                                .arg(id)};
        // A changed id: the row is not there under the one it was written with.
        if (c.movedFrom) {
            EXPECT_FALSE(text.contains(QStringLiteral("Všechny řádky"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("našla v indexu tabulky čísla (Id) řádků, které tabulka nemá: tyto "
                                                     "řádky jsou v ní pod jiným číslem, nebo chybějí. Čísla jsou v logu "
                                                     "(tabulka: počet řádků):\r\n%1: 1")
                                          .arg(c.table)))
                << text.toStdString();
            idLines << QStringLiteral("Kontrola databáze po neočekávaném ukončení programu: index tabulky %1 uvádí čísla "
                                      "řádků, které tabulka nemá (Id): %2")
                           .arg(c.table)
                           .arg(id - 1);
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Všechny řádky všech tabulek se podařilo přečíst."))) << text.toStdString();
        }
        for (const QString &idLine : idLines) {
            EXPECT_EQ(log.lines.filter(idLine).size(), 1) << log.lines.join(u'\n').toStdString();
            EXPECT_TRUE(QString::fromUtf8(FileBytes(account)).contains(idLine)) << idLine.toStdString();
        }

        // Every row is there: all others as they were, the doubtful one under its id.
        EXPECT_EQ(checkOf(file, "PRAGMA integrity_check").toStdString(), "ok");
        for (const auto &[table, original] : s_rows) {
            SCOPED_TRACE(table.toStdString());
            QMap<qint64, QString> kept = TableRows(file, table);
            QMap<qint64, QString> expected = original;
            if (table == c.table) {
                ASSERT_TRUE(kept.contains(id));
                // A changed value is kept as it reads.
                if (original.contains(id)) {
                    EXPECT_NE(kept.value(id), original.value(id));
                }
                kept.remove(id);
                expected.remove(id);
                // The row whose id changed is there under the new one, with its values.
                if (!original.contains(id)) expected.remove(id - 1);
            }
            EXPECT_EQ(RowsMissing(expected, kept).toStdString(), "");
        }
    }
}

// The index that disagreed names the row in the log line of its rebuild.
TEST_F(UnseenDamageRepair, AnIndexRebuiltNamesTheRowsWhereItDisagreed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Pvr_01_0001.mdb"));
    QByteArray bytes = s_bytes;
    const auto all = StoredRows(sound(), QStringLiteral("Log"));
    qint64 id = 0;
    for (qsizetype i = 0; i + 1 < all.size() && !id; ++i) {
        const StoredRow &r = all[i];
        if (r.rowid < 2000 || r.rowid % 10 != 9 || all[i + 1].leaf != r.leaf) continue;
        const auto cell = FindLeafCell(bytes, s_pageSize, r.leaf, r.rowid);
        if (!cell || cell->rowidLength != 2) continue;
        bytes.replace(cell->rowidAt, 2, SqliteVarint(quint64(r.rowid + 1)));
        id = r.rowid + 1;
    }
    ASSERT_NE(id, 0);
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    CapturedLog log;
    const TJetRepairResult result = RepairJetDatabase(file, {}, &log);
    ASSERT_FALSE(result.RebuiltIndexes.isEmpty());
    LogRebuiltIndexes(&log, file, result);
    const QStringList rebuilt = log.lines.filter(QStringLiteral("neodpovídal své tabulce; program ho sestavil znovu."));
    ASSERT_EQ(rebuilt.size(), result.RebuiltIndexes.size());
    for (const QString &line : rebuilt)
        EXPECT_TRUE(line.endsWith(QStringLiteral("Řádky tabulky Log, u nichž index nesouhlasil (Id): %1").arg(id)))
            << line.toStdString();
}

// A row gone from its table while an index still names it (its cell lost,
// the index entry left): the original is kept, and the account says which
// ids are not there rather than that every row was read.
TEST_F(UnseenDamageRepair, AnIdOnlyAnIndexStillNamesKeepsTheOriginalAndIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Pvr_01_0001.mdb"));
    ASSERT_TRUE(WriteFileBytes(file, s_bytes));
    const qint64 gone = s_rows.at(QStringLiteral("Log")).lastKey() - 5;
    ASSERT_TRUE(s_rows.at(QStringLiteral("Log")).contains(gone));
    {
        // The index is left out of the delete: for it, the row stays.
        SqliteConnection c;
        c.open({file});
        QString name, sql;
        {
            SqliteCursor index = c.queryNative(QStringLiteral(
                "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Log' AND sql IS NOT NULL"));
            ASSERT_TRUE(index.next());
            name = index.value(0).toString();
            sql = index.value(1).toString();
        }
        const auto setSql = [&](const QString &text) {
            c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
            c.executeNative(QStringLiteral("UPDATE sqlite_schema SET sql = '%1' WHERE name = '%2'").arg(text, name));
            c.close();
            c.open({file});
        };
        setSql(sql + QStringLiteral(" WHERE 0"));
        c.executeNative(QStringLiteral("DELETE FROM Log WHERE Id = %1").arg(gone));
        setSql(sql);
    }
    const QByteArray bytes = FileBytes(file);
    CapturedLog log;
    const TJetRepairResult result = RepairJetDatabase(file, {}, &log);
    ASSERT_FALSE(result.Compact.salvaged);
    ASSERT_FALSE(result.DamagedCopy.isEmpty());
    EXPECT_EQ(FileBytes(result.DamagedCopy), bytes);
    const QString text = JetRepairText(result);
    EXPECT_FALSE(text.contains(QStringLiteral("Všechny řádky"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("které tabulka nemá: tyto řádky jsou v ní pod jiným číslem, nebo chybějí. "
                                             "Čísla jsou v logu (tabulka: počet řádků):\r\nLog: 1")))
        << text.toStdString();
    EXPECT_EQ(log.lines.filter(QStringLiteral("index tabulky Log uvádí čísla řádků, které tabulka nemá (Id): %1").arg(gone)).size(),
              1)
        << log.lines.join(u'\n').toStdString();
    QMap<qint64, QString> expected = s_rows.at(QStringLiteral("Log"));
    expected.remove(gone);
    EXPECT_EQ(RowsMissing(expected, TableRows(file, QStringLiteral("Log"))), QString());
}

TEST_F(UnseenDamageRepair, ASoundFileIsOnlyCompacted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Pvr_01_0001.mdb"));
    ASSERT_TRUE(WriteFileBytes(file, s_bytes));
    CapturedLog log;
    const TJetRepairResult result = RepairJetDatabase(file, {}, &log);
    EXPECT_TRUE(result.DamagedCopy.isEmpty());
    EXPECT_TRUE(result.Compact.tables.isEmpty());
    EXPECT_TRUE(result.RebuiltIndexes.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    for (const auto &[table, original] : s_rows) EXPECT_EQ(RowsMissing(original, TableRows(file, table)).toStdString(), "");
}

} // namespace
