// The traces of an interrupted run as the recovery weighs them by the files'
// own evidence: a run's copy carries on its original's change counter, and
// where the order of writing cannot be told and nobody can be asked, the
// file at the database's name stays, or where none stands the run's copy
// comes, each trace set aside saying only that.

#include "FileBytes.h"
#include "LocalMaintenance.h"
#include "LocalMaintenanceFiles.h"
#include "SqliteConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

quint32 counterOf(const QByteArray &bytes)
{
    return quint32(uchar(bytes[24])) << 24 | quint32(uchar(bytes[25])) << 16 | quint32(uchar(bytes[26])) << 8 |
           quint32(uchar(bytes[27]));
}

void setCounters(QByteArray &bytes, quint32 at24, quint32 at92)
{
    for (const auto &[offset, value] : {std::pair{24, at24}, std::pair{92, at92}})
        for (int i = 0; i < 4; ++i) bytes[offset + i] = char(value >> (24 - 8 * i));
}

void execute(const QString &file, const QString &sql)
{
    SqliteConnection c;
    c.open({file});
    c.executeNative(sql);
}

qint64 countRows(const QString &file)
{
    SqliteConnection c;
    c.open({file});
    SqliteCursor cur = c.queryNative(QStringLiteral("SELECT count(*) FROM t"));
    cur.next();
    return cur.value(0).toLongLong();
}

// A file and the dates a clock or a copy gave it.
void put(const QString &file, const QByteArray &bytes, const QDateTime &at)
{
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
}

QDateTime minuteOf(const QDateTime &at) { return at.addSecs(-at.time().second()).addMSecs(-at.time().msec()); }

class LocalMaintenanceFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString f = dir.filePath(QStringLiteral("make.mdb"));
        execute(f, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT);"
                                  "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 50) "
                                  "INSERT INTO t SELECT n, printf('%.300c', 'a') FROM c"));
        older = FileBytes(f);
        // Written since: rows deleted, one changed.
        execute(f, QStringLiteral("DELETE FROM t WHERE id <= 10"));
        execute(f, QStringLiteral("UPDATE t SET x = 'b' WHERE id = 20"));
        newer = FileBytes(f);
        QFile::remove(f);
        ASSERT_GT(counterOf(newer), counterOf(older));
        now = QDateTime::currentDateTime();
    }
    QString file() const { return dir.filePath(QStringLiteral("Pvr_01_0001.mdb")); }
    QString keptAt(const QDateTime &at) const
    {
        return file() + QStringLiteral(".poskozena-") + at.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    }
    // The program's own copy of a file of these bytes, as a run finishes it.
    QByteArray copyOf(const QByteArray &bytes)
    {
        const QString original = dir.filePath(QStringLiteral("original.mdb")), incomplete = original + QStringLiteral(".kopie-neuplna"),
                      complete = original + QStringLiteral(".kopie-hotova");
        EXPECT_TRUE(WriteFileBytes(original, bytes));
        CompactLocalDatabase(original, incomplete);
        CompleteLocalCopy(original, incomplete, complete);
        const QByteArray copy = FileBytes(complete);
        QFile::remove(original);
        QFile::remove(complete);
        return copy;
    }
    QTemporaryDir dir;
    QByteArray older, newer;
    QDateTime now;
};

// The copy's header gets its original's change counter, one up, wherever the
// original's header reads and the copy's counters agree: the copy then reads
// whole, and SQLite raises the counter from there. Otherwise it stays.
TEST_F(LocalMaintenanceFiles, ACompleteCopyCarriesOnItsOriginalsChangeCounter)
{
    QByteArray headless = newer, copyDisagreeing;
    headless.replace(0, 100, QByteArray(100, '\0'));
    struct Case {
        const char *what;
        std::function<QByteArray()> copy; // the copy, made or left as a run makes it
        quint32 counter;                  // in the complete copy
    };
    const Case cases[] = {
        {"a sound original", [&] { return copyOf(newer); }, counterOf(newer) + 1},
        {"an original whose header does not read",
         [&] {
             const QString original = dir.filePath(QStringLiteral("o.mdb")), incomplete = dir.filePath(QStringLiteral("o.kopie"));
             EXPECT_TRUE(WriteFileBytes(original, headless));
             EXPECT_TRUE(WriteFileBytes(incomplete, older));
             CompleteLocalCopy(original, incomplete, dir.filePath(QStringLiteral("o.hotova")));
             return FileBytes(dir.filePath(QStringLiteral("o.hotova")));
         },
         counterOf(older)},
        {"a copy whose counter and its valid-for number differ",
         [&] {
             QByteArray copy = older;
             setCounters(copy, 3, 2);
             const QString original = dir.filePath(QStringLiteral("p.mdb")), incomplete = dir.filePath(QStringLiteral("p.kopie"));
             EXPECT_TRUE(WriteFileBytes(original, newer));
             EXPECT_TRUE(WriteFileBytes(incomplete, copy));
             CompleteLocalCopy(original, incomplete, dir.filePath(QStringLiteral("p.hotova")));
             return FileBytes(dir.filePath(QStringLiteral("p.hotova")));
         },
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray copy = c.copy();
        EXPECT_EQ(counterOf(copy), c.counter);
        const QString check = dir.filePath(QStringLiteral("check.mdb"));
        ASSERT_TRUE(WriteFileBytes(check, copy));
        EXPECT_TRUE(LocalDatabaseSoundAsItStands(check));
        EXPECT_GT(countRows(check), 0);
        execute(check, QStringLiteral("INSERT INTO t (x) VALUES ('c')"));
        EXPECT_GT(counterOf(FileBytes(check)), c.counter);
        QFile::remove(check);
    }
}

// Nobody to ask (no chooser): where the order rests on dates the files do
// not bear out, the file at the name stays and the trace goes aside as
// undecided; where none stands, the run's copy comes and the earlier
// repair's kept original, dated ahead of the clock, is left as undecided.
TEST_F(LocalMaintenanceFiles, WithNobodyToAskTheFileAtTheNameStaysOrTheRunsCopyComes)
{
    const QString copy = LocalCompleteCopyName(file()), tmp = LocalOlderTemporaryName(file());
    const QDateTime hourAgo = minuteOf(now.addSecs(-3600)), ahead = minuteOf(now.addSecs(3000));
    const QByteArray copyOfNewer = copyOf(newer);
    struct Case {
        const char *what;
        std::function<void()> leave;
        QByteArray atName;                       // afterwards
        QString trace;                           // set aside, with this fault
        LocalTraceFault fault;
        bool finished;
    };
    const Case cases[] = {
        {"a backup copied to the name today beside a repair's copy and kept original of an hour ago",
         [&] {
             put(keptAt(hourAgo), newer, hourAgo);
             put(copy, copyOfNewer, hourAgo.addSecs(5));
             put(file(), older, now);
         },
         older, copy, LocalTraceFault::Undecided, false},
        {"a backup copied to the name today beside an older version's .tmp of an hour ago",
         [&] {
             put(tmp, newer, hourAgo);
             put(file(), older, now);
         },
         older, tmp, LocalTraceFault::Undecided, false},
        {"a file written since, by its dates and change counter, beside a repair's copy",
         [&] {
             put(keptAt(hourAgo), older, hourAgo);
             put(copy, copyOf(older), hourAgo.addSecs(5));
             put(file(), newer, now);
         },
         newer, copy, LocalTraceFault::Older, false},
        {"no database: the run's copy, and an earlier repair's kept original dated ahead of the clock",
         [&] {
             put(keptAt(ahead), older, ahead);
             put(keptAt(hourAgo), newer, hourAgo);
             put(copy, copyOfNewer, hourAgo.addSecs(5));
         },
         copyOfNewer, {}, LocalTraceFault::Undecided, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
        c.leave();
        const LocalMaintenanceRecovery r = RecoverLocalMaintenance(file());
        EXPECT_EQ(FileBytes(file()), c.atName);
        EXPECT_TRUE(r.asked.isEmpty());
        EXPECT_EQ(r.finished, c.finished);
        if (c.trace.isEmpty()) {
            EXPECT_TRUE(r.notDatabases.isEmpty());
            EXPECT_EQ(r.finishedKept, keptAt(hourAgo));
            // The run's own kept original stays too.
            QStringList left = r.othersLeft;
            left.sort();
            EXPECT_EQ(left.join(u' ').toStdString(), (QStringList{keptAt(hourAgo), keptAt(ahead)}.join(u' ')).toStdString());
            EXPECT_EQ(r.othersLeftWhy, c.fault);
            EXPECT_EQ(FileBytes(keptAt(ahead)), older);
        } else {
            ASSERT_EQ(r.notDatabases.size(), 1);
            EXPECT_EQ(r.notDatabases[0].trace, c.trace);
            EXPECT_EQ(r.notDatabases[0].fault, c.fault);
            EXPECT_TRUE(r.notDatabases[0].comparedWith.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(c.trace));
            EXPECT_TRUE(r.notDatabases[0].keptAs.startsWith(c.trace + u'-'));
            EXPECT_TRUE(QFileInfo(r.notDatabases[0].keptAs).isFile());
        }
    }
}

} // namespace
