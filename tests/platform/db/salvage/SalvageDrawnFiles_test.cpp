// Files drawn from seeds (SalvageFileGenerator.h), each repaired as it is
// and with one bit flipped in a page that is no table leaf: every row of
// every intact leaf in its own table with its values as stored, nothing
// invented, no deleted row back, the account never below the truth, the
// counters neither lowered nor raised (SalvageDrawnSweep.h). CI runs a
// fixed sample; scripts/salvage-drawn-sweep runs any number of seeds
// (PELVAR_DRAWN_SWEEP=<first seed>:<count>) and sums up what each flip did.

#include "SalvageDrawnSweep.h"
#include "SalvageFileGenerator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

// Faults of what other changes settle: a value's storage class taken as
// evidence against a leaf, or converted; a column the program does not
// define, or a NULL against NOT NULL, dropped; a counter taken from
// another table; the indexes of a table the program does not define
// dropped; an undamaged file salvaged because of the classes its values
// have. They are counted, and fail no case here. In a file with such
// values, the leaves refused leave gaps in which other tables' pages get
// lost too: there, rows lost of any table fail no case either.
const std::set<QString> kDrawnFaultsSettledElsewhere = {
    QStringLiteral("lost.class"),        QStringLiteral("changed.class"),      QStringLiteral("understated.class"),
    QStringLiteral("lost.ownColumn"),    QStringLiteral("changed.ownColumn"),  QStringLiteral("understated.ownColumn"),
    QStringLiteral("lost.notNull"),      QStringLiteral("changed.notNull"),    QStringLiteral("understated.notNull"),
    QStringLiteral("counterRaised"),     QStringLiteral("indexDropped"),       QStringLiteral("salvagedWhole"),
};

std::set<QString> drawnFaultsSettledElsewhere(const DrawnFile &f)
{
    std::set<QString> kinds = kDrawnFaultsSettledElsewhere;
    if (f.tags.contains(QLatin1String("classes")) || f.tags.contains(QLatin1String("ownColumn")))
        kinds.insert({QStringLiteral("lost.structure"), QStringLiteral("understated.structure")});
    return kinds;
}

QString drawnCsvLine(const DrawnFile &f, const QString &role, qint64 page, qint64 at, int bit, const DrawnOutcome &o)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,\"%9\"\n")
        .arg(f.seed)
        .arg(f.tags.join(u' '), role)
        .arg(page)
        .arg(at)
        .arg(bit)
        .arg(int(o.salvaged))
        .arg(o.faultText(), QString(o.detail).replace(u'"', u'\''));
}

// The whole sweep of the seeds PELVAR_DRAWN_SWEEP names, those of this
// process's share (PELVAR_DRAWN_SWEEP_SHARD "i/n"), one line a repair in
// PELVAR_DRAWN_SWEEP_OUT; PELVAR_DRAWN_SWEEP_BUDGET bounds each file's
// flips times its KiB (0: every flip).
void runDrawnSweep()
{
    const QStringList range = qEnvironmentVariable("PELVAR_DRAWN_SWEEP").split(u':');
    const quint32 first = range.value(0).toUInt(), count = range.value(1, QStringLiteral("1")).toUInt();
    // PELVAR_DRAWN_SWEEP_FLIP "<byte>:<bit>": only that flip of the first
    // seed, its files kept and what the repair did told.
    const QStringList one = qEnvironmentVariable("PELVAR_DRAWN_SWEEP_FLIP").split(u':');
    if (one.size() == 2) {
        QTemporaryDir dir;
        dir.setAutoRemove(false);
        const DrawnFile f = DrawSalvageFile(first, dir.path());
        QByteArray damaged = f.bytes;
        damaged[one[0].toLongLong()] = char(quint8(damaged[one[0].toLongLong()]) ^ (1u << one[1].toInt()));
        const DrawnOutcome o = JudgeDrawnRepair(f, damaged, dir.path(), true);
        std::printf("%s (%s): %s\n%s\n", qPrintable(dir.path()), qPrintable(f.tags.join(u' ')), qPrintable(o.faultText()),
                    qPrintable(o.detail));
        return;
    }
    const QStringList shard = qEnvironmentVariable("PELVAR_DRAWN_SWEEP_SHARD", QStringLiteral("0/1")).split(u'/');
    const quint32 index = shard.value(0).toUInt(), shards = std::max(1u, shard.value(1).toUInt());
    const qint64 budget = qEnvironmentVariableIsSet("PELVAR_DRAWN_SWEEP_BUDGET")
                              ? qEnvironmentVariable("PELVAR_DRAWN_SWEEP_BUDGET").toLongLong()
                              : 300000;
    // PELVAR_DRAWN_SWEEP_NAMES=sample: of the schema entries' types and names a sample.
    const bool sampleNames = qEnvironmentVariable("PELVAR_DRAWN_SWEEP_NAMES") == u"sample";
    QFile out(qEnvironmentVariable("PELVAR_DRAWN_SWEEP_OUT"));
    ASSERT_TRUE(out.open(QIODevice::Append | QIODevice::Text)) << "PELVAR_DRAWN_SWEEP_OUT names no file to write";
    QTextStream lines(&out);
    for (quint32 seed = first + index; seed < first + count; seed += shards) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const DrawnFile f = DrawSalvageFile(seed, dir.path());
        const DrawnFlips flips = DrawnFileFlips(f, budget, sampleNames);
        const qint64 pages = f.bytes.size() / f.pageSize;
        lines << drawnCsvLine(f, QStringLiteral("file"), pages, flips.flips.size(), int(flips.all), {});
        lines << drawnCsvLine(f, QStringLiteral("undamaged"), 0, 0, 0, JudgeDrawnRepair(f, f.bytes, dir.path(), false));
        lines.flush();
        for (const DrawnFlip &flip : flips.flips) {
            QByteArray damaged = f.bytes;
            damaged[flip.at] = char(quint8(damaged[flip.at]) ^ (1u << flip.bit));
            lines << drawnCsvLine(f, flip.role, flip.at / f.pageSize + 1, flip.at, flip.bit,
                                  JudgeDrawnRepair(f, damaged, dir.path(), true));
        }
        lines.flush();
        std::printf("seed %u: %s, %lld flips of %lld\n", seed, qPrintable(f.tags.join(u' ')), qlonglong(flips.flips.size()),
                    qlonglong(flips.all));
        std::fflush(stdout);
    }
}

// A fixed sample: a few drawn files, each repaired undamaged and with a
// few of its flips drawn.
TEST(SalvageDrawnFiles, EveryRowOfAnIntactLeafStaysInItsOwnTable)
{
    if (qEnvironmentVariableIsSet("PELVAR_DRAWN_SWEEP")) return runDrawnSweep();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const quint32 seed : {3u, 5u, 8u, 13u, 21u, 34u, 42u}) {
        const DrawnFile f = DrawSalvageFile(seed, dir.path());
        SCOPED_TRACE(QStringLiteral("seed %1 (%2)").arg(seed).arg(f.tags.join(u' ')).toStdString());
        const DrawnOutcome whole = JudgeDrawnRepair(f, f.bytes, dir.path(), false);
        const std::set<QString> elsewhere = drawnFaultsSettledElsewhere(f);
        EXPECT_FALSE(whole.failed(elsewhere)) << "undamaged: " << whole.faultText().toStdString() << " "
                                                                 << whole.detail.toStdString();
        QList<DrawnFlip> flips = DrawnFileFlips(f, 0).flips;
        std::mt19937 dice(seed);
        std::shuffle(flips.begin(), flips.end(), dice);
        for (const DrawnFlip &flip : flips.mid(0, 30)) {
            QByteArray damaged = f.bytes;
            damaged[flip.at] = char(quint8(damaged[flip.at]) ^ (1u << flip.bit));
            const DrawnOutcome o = JudgeDrawnRepair(f, damaged, dir.path(), true);
            EXPECT_FALSE(o.failed(elsewhere))
                << "bit " << flip.bit << " of byte " << flip.at << " (" << flip.role.toStdString() << ", page "
                << flip.at / f.pageSize + 1 << "): " << o.faultText().toStdString() << " " << o.detail.toStdString();
        }
    }
}

struct DrawnFlipCase {
    quint32 seed;
    qint64 at;
    int bit;
    const char *what;
};

// Which faults a flip may leave: those other changes settle; none; those
// less the values' classes and the structure's (a file with values of other
// classes judged as strictly as any other); those less the indexes dropped;
// those and the rows and counter of a table the program does not define
// whose garbled entry cannot be made.
enum class DrawnTolerance { SettledElsewhere, Nothing, ClassesJudged, IndexesJudged, GarbledOwnTable };

std::set<QString> drawnTolerated(const DrawnFile &f, DrawnTolerance tolerance)
{
    if (tolerance == DrawnTolerance::Nothing) return {};
    std::set<QString> kinds = drawnFaultsSettledElsewhere(f);
    if (tolerance == DrawnTolerance::ClassesJudged)
        for (const char *kind : {"lost.class", "changed.class", "understated.class", "lost.structure", "understated.structure"})
            kinds.erase(QLatin1String(kind));
    if (tolerance == DrawnTolerance::IndexesJudged) kinds.erase(QStringLiteral("indexDropped"));
    if (tolerance == DrawnTolerance::GarbledOwnTable) kinds.insert({QStringLiteral("lost.ownTable"), QStringLiteral("counterLowered")});
    return kinds;
}

// Each flip judged on its drawn file.
void expectFlipsPass(std::initializer_list<DrawnFlipCase> flips, DrawnTolerance tolerance)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::map<quint32, DrawnFile> drawn;
    for (const auto &flip : flips) {
        SCOPED_TRACE(flip.what);
        auto it = drawn.find(flip.seed);
        if (it == drawn.end()) it = drawn.emplace(flip.seed, DrawSalvageFile(flip.seed, dir.path())).first;
        const DrawnFile &f = it->second;
        QByteArray damaged = f.bytes;
        damaged[flip.at] = char(quint8(damaged[flip.at]) ^ (1u << flip.bit));
        const DrawnOutcome o = JudgeDrawnRepair(f, damaged, dir.path(), true);
        EXPECT_FALSE(o.failed(drawnTolerated(f, tolerance)))
            << o.faultText().toStdString() << " " << o.detail.toStdString();
    }
}

// Flips of drawn files that once lost rows of intact leaves, beside the sample.
TEST(SalvageDrawnFiles, FlipsThatOnceLostRowsLoseNone)
{
    if (qEnvironmentVariableIsSet("PELVAR_DRAWN_SWEEP")) return;
    expectFlipsPass({
        {1, 104, 0, "the schema root's cell count one lower: a leaf of entries cut off"},
        {1, 5120, 0, "the kind of the schema leaf holding both twins' entries"},
        {14, 358, 3, "a root number naming a freed leaf"},
        {14, 992, 1, "a child pointer naming the freed copy of some of its leaf's rows"},
        {11, 9735, 0, "the last trunk's count one lower"},
        {11, 9735, 3, "the last trunk's count raised in one bit"},
        {24, 516, 6, "a four-level root's count raised over an earlier layout's cells"},
        {2, 32762, 0, "a child pointer naming another table's root leaf"},
        {9, 4107, 7, "a right-most pointer naming the twin's root, an interior page"},
        {21, 7482, 2, "a root number naming the twin's root, whose newest rows have a column more"},
        {38, 1022, 1, "a child pointer naming another table's root leaf, whose values' classes fit the other better"},
        {8, 4109, 2, "the cell pointer of a root's one key"},
        {45, 12292, 0, "a root's count one lower beside a twin of other ids: the last key's leaf cut off"},
        {22, 10240, 0, "the kind of the schema leaf holding the entry of a table the program does not define"},
        {27, 104, 3, "the schema root's cell count: the entry of a table the program does not define cut off"},
        {113, 104, 2, "the schema root's cell count lowered: a table the program does not define loses its entry"},
        {45, 104, 2, "the schema root's cell count lowered: the lost entry's table has a program table's shape"},
        {105, 32729, 0, "a child pointer naming the twin's leaf, within its keys, whose ids the index does not name"},
        {49, 49163, 2, "a one-key root's right-most pointer naming the twin's root, an interior page"},
        {1, 5845, 0, "the counters' entry's name stored as a blob, which the engine reads as its text"},
        {105, 16107, 0, "the counters' entry's name stored as a blob: two tables' counters above their highest ids"},
        {45, 12301, 0, "a root's first cell pointer: the leaf cut off reaches past the gap's key to the leaves read"},
        {60, 114, 0, "the cell pointer of a program table's entry: the table the program does not define has its number of columns"},
        {60, 118, 0, "the cell pointer of the entry of a table the program does not define, which its indexes name"},
        {60, 15650, 1, "the record header of the entry of a table the program does not define, which its indexes name"},
    }, DrawnTolerance::SettledElsewhere);
}

// A program table's schema entry lost or its text damaged: every row and
// every value kept, a user's column too, its values in their own column.
TEST(SalvageDrawnFiles, AProgramTablesDamagedEntryKeepsEveryColumnsValues)
{
    if (qEnvironmentVariableIsSet("PELVAR_DRAWN_SWEEP")) return;
    expectFlipsPass({
        {21, 108, 0, "a cell pointer of the schema root: the entry of a table with a user's column unread"},
        {53, 108, 0, "a cell pointer of the schema root: the entry of a table with a user's column unread, classes"},
        {25, 1000, 4, "the space after the last column's name made a digit: the name swallows its type"},
        {22, 8717, 4, "the space after a column's name made a digit, in a file with a table the program does not define"},
        {19, 3336, 1, "a program column's name changed in an entry that also lists a user's column"},
        {35, 100, 0, "the schema root's kind: an older structure's entry with a user's column after its columns"},
    }, DrawnTolerance::Nothing);
}

// Leaves cut off from their tree whose values lie in columns of other
// classes (texts in numeric columns, numbers in text ones): judged without
// tolerating faults of the values' classes.
TEST(SalvageDrawnFiles, CutOffLeavesWithValuesOfOtherClassesAreTaken)
{
    if (qEnvironmentVariableIsSet("PELVAR_DRAWN_SWEEP")) return;
    expectFlipsPass({
        {8, 1024, 0, "the kind of a three-level root: the subtrees beside the one found as root cut off"},
        {15, 1028, 1, "a root's cell count lowered: the leaves cut off must not leave the account exact"},
        {40, 1028, 2, "a root's cell count lowered beside an index: the account must not stay exact"},
        {53, 49156, 0, "a twin's root count lowered, the other twin with a column of its own"},
        {33, 5124, 0, "a second-level page's cell count lowered in a three-level tree"},
        {53, 65533, 2, "a twin's child pointer naming the other's leaf, of rows older than that one's own column"},
    }, DrawnTolerance::ClassesJudged);
}

// Where an entry of the schema is lost to its cell pointer or its record's
// header, its text still lies on the page: the index of a table the program
// does not define is made again, with the table.
TEST(SalvageDrawnFiles, AnIndexEntryLostOnItsPageKeepsItsIndex)
{
    if (qEnvironmentVariableIsSet("PELVAR_DRAWN_SWEEP")) return;
    expectFlipsPass({
        {60, 120, 0, "the cell pointer of a UNIQUE index's entry"},
        {60, 15555, 0, "the record header of a UNIQUE index's entry"},
        {60, 118, 0, "the cell pointer of the table's own entry"},
    }, DrawnTolerance::IndexesJudged);
}

// A garbled CREATE TABLE text of a table the program does not define
// leaves its entry defining nothing: its leaves, which no tree then
// reaches, are not given to a program table of its shape whose tree was
// read whole (they are left out; that table's account is no longer exact).
// The garbled table cannot be made: the account names it, its loss unknown;
// its rows, indexes and counter are what the judge finds missing.
TEST(SalvageDrawnFiles, LeavesOfAGarbledEntrysTableGoToNoProgramTable)
{
    if (qEnvironmentVariableIsSet("PELVAR_DRAWN_SWEEP")) return;
    expectFlipsPass({
        {45, 3243, 1, "a bit of the garbled table's CREATE text"},
        {45, 3250, 0, "another bit of the garbled table's CREATE text"},
    }, DrawnTolerance::GarbledOwnTable);
}

} // namespace
