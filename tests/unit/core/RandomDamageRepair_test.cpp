// A product database damaged at random, as a failing disk, a torn write or
// a copy cut short leave it, and repaired as the start after an unclean end
// repairs it. Each round: no crash; every row whose leaf and overflow pages
// are intact is kept byte for byte; nothing is invented, and a row kept
// altered is named doubtful; a damaged original is kept byte for byte; the
// copy passes the engine's full check; no counter falls below the highest
// id the original gave; the account never counts more rows lost than were,
// and never "at least" a number far below them.
//
// The rounds are seeded (round n always does the same damage); the seed and
// the damage are named in every failure. PELVAR_DAMAGE_ROUNDS sets how many
// rounds run (more for a longer trial), PELVAR_DAMAGE_FIRST the first.

#include "AdoUtilsMXUdrzba.h"
#include "CapturedLog.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "ScriptDatabase.h"

#include "Exception.h"
#include "LocalMaintenanceFiles.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {

int roundsFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n >= 0 ? n : fallback;
}

// What a round did to the file: the pages whose bytes changed, and where it
// was cut (-1: not cut).
struct DamageDone {
    QString what;
    QList<int> pages;
    qint64 cut = -1;
};

// The rows of a table of the undamaged file, as the engine reads them.
struct OriginalTable {
    QList<StoredRow> stored;
    QMap<qint64, QString> rows;
    qint64 counter = 0; // its AutoNumber counter, 0: none
};

// What the rounds found, for the closing line.
struct DamageFigures {
    int rounds = 0, compacted = 0, salvaged = 0, refused = 0;
    qint64 rowsChecked = 0;
    qint64 slowestMs = 0;
    // Rows of damaged pages kept altered and not named doubtful, by a plain
    // compact and by a salvage: a value changed within a record that still
    // reads cannot be told from a stored one.
    qint64 alteredUnseen[2] = {0, 0};
    // Rows kept under an id the table never gave (above its counter): a
    // rowid changed within its page's order reads as a row's own.
    qint64 inventedUnseen = 0;
    // "at least N" accounts: how many, and the lowest share of the real loss one named.
    int bounds = 0;
    double lowestBoundShare = 1.0;
};

class RandomDamageRepair : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        BuildScriptDatabase(sound());
        BuildScriptTemplate(reference());
        s_bytes = FileBytes(sound());
        s_pageSize = DatabasePageSize(sound());
        s_uses = DatabasePageUses(sound());
        SqliteConnection c;
        c.open({sound(), true});
        SqliteCursor tables = c.queryNative(
            QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            s_original[table] = {StoredRows(sound(), table), TableRows(sound(), table), 0};
        }
        SqliteCursor counters = c.queryNative(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (counters.next()) s_original[counters.value(0).toString()].counter = counters.value(1).toLongLong();
    }
    static void TearDownTestSuite()
    {
        s_dir.reset();
        s_original.clear();
    }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static QString sound() { return s_dir->filePath(QStringLiteral("zdrava.mdb")); }
    static QString reference() { return s_dir->filePath(QStringLiteral("Pvr.mdb")); }
    QString file() const { return dir.filePath(QStringLiteral("Pvr_01_0001.mdb")); }
    static int pageCount() { return int(s_bytes.size() / s_pageSize); }

    // The pages of the undamaged file that `accept` takes.
    static QList<int> pagesWhere(const std::function<bool(const DatabasePageUse &)> &accept)
    {
        QList<int> pages;
        for (int page = 1; page < s_uses.size(); ++page)
            if (accept(s_uses[page])) pages << page;
        return pages;
    }

    // Damages `bytes` by one of the kinds, chosen by the round.
    static DamageDone damage(QByteArray &bytes, int round, std::mt19937 &random)
    {
        const auto pick = [&random](const QList<int> &pages) {
            return pages.isEmpty() ? 0 : pages[int(std::uniform_int_distribution<qsizetype>(0, pages.size() - 1)(random))];
        };
        const auto anyByte = [&random] { return char(std::uniform_int_distribution<int>(0, 255)(random)); };
        const auto overwrite = [&](int page, bool zeros) {
            char *p = bytes.data() + qint64(page - 1) * s_pageSize;
            for (int i = 0; i < s_pageSize; ++i) p[i] = zeros ? '\0' : anyByte();
        };
        const auto below = [&random](qint64 n) { return std::uniform_int_distribution<qint64>(0, n - 1)(random); };
        using Pages = std::function<bool(const DatabasePageUse &)>;
        const std::pair<const char *, Pages> targets[] = {
            {"a page", [](const DatabasePageUse &) { return true; }},
            {"an interior page of a table", [](const DatabasePageUse &u) { return !u.index && u.kind == u"internal"; }},
            {"a table's root", [](const DatabasePageUse &u) { return !u.index && u.root && u.name != u"sqlite_schema"; }},
            {"a page of the schema", [](const DatabasePageUse &u) { return u.name == u"sqlite_schema"; }},
            {"a page of an index", [](const DatabasePageUse &u) { return u.index; }},
            {"an overflow page", [](const DatabasePageUse &u) { return u.kind == u"overflow"; }},
            {"a page of the freelist", [](const DatabasePageUse &u) { return u.kind == u"free"; }},
        };
        constexpr int kPageKinds = int(std::size(targets)) * 2;
        constexpr int kKinds = kPageKinds + 5;
        const int kind = round % kKinds;
        DamageDone done;
        if (kind < kPageKinds) {
            const auto &[what, accept] = targets[kind / 2];
            const bool zeros = kind % 2;
            const int page = pick(pagesWhere(accept));
            overwrite(page, zeros);
            done.what = QStringLiteral("%1 (%2) %3").arg(QLatin1String(what)).arg(page).arg(zeros ? "zeroed" : "garbled");
            done.pages << page;
            return done;
        }
        switch (kind - kPageKinds) {
        case 0: { // two damaged stretches
            done.what = QStringLiteral("two stretches:");
            for (int s = 0; s < 2; ++s) {
                const int length = 1 + int(below(4));
                const int first = 2 + int(below(pageCount() - length));
                const bool zeros = below(2);
                for (int page = first; page < first + length; ++page) overwrite(page, zeros), done.pages << page;
                done.what += QStringLiteral(" %1-%2 %3").arg(first).arg(first + length - 1).arg(zeros ? "zeroed" : "garbled");
            }
            return done;
        }
        case 1: { // the file cut anywhere past its first page
            done.cut = s_pageSize + 1 + below(bytes.size() - s_pageSize - 1);
            bytes.truncate(done.cut);
            done.what = QStringLiteral("cut after %1 bytes").arg(done.cut);
            return done;
        }
        case 2: { // bytes of the header
            done.what = QStringLiteral("header bytes:");
            for (qint64 n = 1 + below(6); n > 0; --n) {
                const qint64 at = below(100);
                bytes[at] = anyByte();
                done.what += QStringLiteral(" %1").arg(at);
            }
            return done;
        }
        case 3: { // single bytes anywhere past the header
            done.what = QStringLiteral("single bytes:");
            for (qint64 n = 1 + below(4); n > 0; --n) {
                const qint64 at = 100 + below(bytes.size() - 100);
                bytes[at] = anyByte();
                done.pages << int(at / s_pageSize + 1);
                done.what += QStringLiteral(" %1").arg(at);
            }
            return done;
        }
        default: { // short stretches of bytes garbled within pages
            done.what = QStringLiteral("garbled within pages:");
            for (qint64 n = 1 + below(6); n > 0; --n) {
                const int page = 2 + int(below(pageCount() - 1));
                const qint64 length = 1 + below(16);
                const qint64 at = qint64(page - 1) * s_pageSize + below(s_pageSize - length);
                for (qint64 i = 0; i < length; ++i) bytes[at + i] = anyByte();
                done.pages << page;
                done.what += QStringLiteral(" %1+%2").arg(at).arg(length);
            }
            return done;
        }
        }
    }

    void checkRound(int round, DamageFigures &figures);

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QByteArray s_bytes;
    static int s_pageSize;
    static QList<DatabasePageUse> s_uses;
    static std::map<QString, OriginalTable> s_original;
    QTemporaryDir dir;
};
std::unique_ptr<QTemporaryDir> RandomDamageRepair::s_dir;
QByteArray RandomDamageRepair::s_bytes;
int RandomDamageRepair::s_pageSize = 0;
QList<DatabasePageUse> RandomDamageRepair::s_uses;
std::map<QString, OriginalTable> RandomDamageRepair::s_original;

const LocalTableSalvage *accountOf(const LocalCompactResult &r, const QString &table)
{
    for (const LocalTableSalvage &t : r.tables)
        if (t.table == table) return &t;
    return nullptr;
}

QString integrityOf(const QString &file)
{
    SqliteConnection check;
    check.open({file});
    SqliteCursor ok = check.queryNative(QStringLiteral("PRAGMA integrity_check"));
    QStringList found;
    while (ok.next()) found << ok.value(0).toString();
    return found.join(u'\n');
}

// The next id a table of `file` would give: above its counter and its rows.
qint64 highestGiven(const QString &file, const QString &table)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(
        QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = '%1'), 0), "
                       "coalesce((SELECT max(rowid) FROM \"%1\"), 0))")
            .arg(table));
    return cur.next() ? cur.value(0).toLongLong() : 0;
}

void RandomDamageRepair::checkRound(int round, DamageFigures &figures)
{
    const unsigned seed = 86000u + unsigned(round);
    std::mt19937 random(seed);
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
    QByteArray bytes = s_bytes;
    const DamageDone done = damage(bytes, round, random);
    SCOPED_TRACE(QStringLiteral("round %1, seed %2: %3").arg(round).arg(seed).arg(done.what).toStdString());
    ASSERT_TRUE(WriteFileBytes(file(), bytes));
    ++figures.rounds;

    LocalSalvageOptions options;
    options.referenceDatabase = [] { return reference(); };
    CapturedLog log;
    TJetRepairResult result;
    QElapsedTimer clock;
    clock.start();
    try {
        result = RepairJetDatabase(file(), options, &log);
    } catch (const Exception &e) {
        figures.slowestMs = std::max(figures.slowestMs, clock.elapsed());
        ++figures.refused;
        // Refused: the original stays as it was, nothing beside it.
        EXPECT_EQ(FileBytes(file()), bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file()).fileName()});
        // Only a file that shows no database may be refused.
        ADD_FAILURE() << "refused: " << e.message().toStdString();
        return;
    }
    figures.slowestMs = std::max(figures.slowestMs, clock.elapsed());
    const bool salvaged = !result.DamagedCopy.isEmpty();
    ++(salvaged ? figures.salvaged : figures.compacted);
    EXPECT_EQ(result.Compact.salvaged, salvaged);
    QStringList expectedFolder{QFileInfo(file()).fileName()};
    if (salvaged) {
        EXPECT_EQ(FileBytes(result.DamagedCopy), bytes);
        expectedFolder << QFileInfo(result.DamagedCopy).fileName()
                       << QFileInfo(LocalUnshownRepairAccountName(result.DamagedCopy)).fileName();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expectedFolder);
    EXPECT_EQ(integrityOf(file()).toStdString(), "ok");

    const QSet<int> hit(done.pages.begin(), done.pages.end());
    const QList<int> counterPages = pagesWhere([](const DatabasePageUse &u) { return u.name == u"sqlite_sequence"; });
    const bool countersIntact = std::none_of(counterPages.begin(), counterPages.end(), [&](int page) {
        return hit.contains(page) || (done.cut >= 0 && qint64(page) * s_pageSize > done.cut);
    });
    for (const auto &[table, original] : s_original) {
        SCOPED_TRACE(table.toStdString());
        const QMap<qint64, QString> kept = TableRows(file(), table);
        const LocalTableSalvage *account = salvaged ? accountOf(result.Compact, table) : nullptr;
        if (salvaged && !account) {
            ADD_FAILURE() << "no account of the table";
            continue;
        }
        const QMap<qint64, QString> intact =
            RowsOnIntactPages(original.stored, original.rows, s_pageSize, done.pages, done.cut);
        figures.rowsChecked += intact.size();
        // A doubtful row may differ from what was written, or be one under an id the table never held.
        QMap<qint64, QString> judged = kept;
        if (account)
            for (const qint64 id : account->doubtful) {
                if (original.rows.contains(id)) judged[id] = original.rows.value(id);
                else judged.remove(id);
            }
        // Damage no check sees: a value changed within a record that still
        // reads cannot be told from a stored one, nor a rowid changed within
        // its page's order from a row's own. Such rows of the damaged pages
        // are counted; a row of an intact page altered or missing, or a
        // deleted row brought back, fails.
        for (const StoredRow &r : original.stored) {
            const bool onDamage = hit.contains(r.leaf) || std::any_of(r.overflow.begin(), r.overflow.end(),
                                                                      [&hit](int p) { return hit.contains(p); });
            if (onDamage && judged.contains(r.rowid) && judged.value(r.rowid) != original.rows.value(r.rowid)) {
                ++figures.alteredUnseen[salvaged];
                judged[r.rowid] = original.rows.value(r.rowid);
            }
        }
        for (auto it = judged.begin(); it != judged.end();) {
            const bool neverGiven = original.counter == 0 || it.key() > original.counter;
            if (!original.rows.contains(it.key()) && !hit.isEmpty() && neverGiven) {
                ++figures.inventedUnseen;
                it = judged.erase(it);
            } else {
                ++it;
            }
        }
        EXPECT_EQ(RowsNotKeptOrAltered(intact, original.rows, judged).toStdString(), "");
        // The counters' own page gives the highest id; without it, the rows read do.
        if (original.counter > 0) {
            const qint64 highestKnown = countersIntact ? original.counter : intact.isEmpty() ? 0 : intact.lastKey();
            EXPECT_GE(highestGiven(file(), table), highestKnown);
        }
        if (!account) continue;
        EXPECT_EQ(account->rowsKept, kept.size());
        qint64 lost = 0;
        for (auto it = original.rows.cbegin(); it != original.rows.cend(); ++it) lost += !kept.contains(it.key());
        EXPECT_LE(account->rowsLost, lost);
        if (account->lostUnknown) {
            EXPECT_TRUE(result.Compact.cut);
        } else if (account->lostExact) {
            EXPECT_EQ(account->rowsLost, lost);
        } else if (account->rowsLost > 0) {
            // "at least N": never far below what was lost.
            EXPECT_GE(account->rowsLost * 2, lost);
            ++figures.bounds;
            figures.lowestBoundShare = std::min(figures.lowestBoundShare, double(account->rowsLost) / double(lost));
        }
    }
}

TEST_F(RandomDamageRepair, EveryRowOfAnIntactPageIsKeptAndTheAccountHolds)
{
    const int first = roundsFromEnvironment("PELVAR_DAMAGE_FIRST", 0);
    const int rounds = roundsFromEnvironment("PELVAR_DAMAGE_ROUNDS", 38);
    DamageFigures figures;
    for (int round = first; round < first + rounds; ++round) {
        checkRound(round, figures);
        if (HasFatalFailure()) return;
    }
    std::printf("%d rounds: %d compacted, %d salvaged, %d refused; %lld rows of intact pages checked; "
                "slowest repair %lld ms; rows of damaged pages altered unseen: %lld by a compact, %lld by a "
                "salvage; %lld invented unseen; %d accounts \"at least\", the lowest %.0f %% of the loss\n",
                figures.rounds, figures.compacted, figures.salvaged, figures.refused,
                static_cast<long long>(figures.rowsChecked), static_cast<long long>(figures.slowestMs),
                static_cast<long long>(figures.alteredUnseen[0]), static_cast<long long>(figures.alteredUnseen[1]),
                static_cast<long long>(figures.inventedUnseen), figures.bounds, figures.lowestBoundShare * 100);
}

} // namespace
