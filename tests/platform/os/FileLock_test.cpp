/*
 * Checks a file lock that is tried without waiting and comes in two modes, shared and exclusive.
 * Each test works in a temporary folder of its own, where the first successful try creates the
 * lock file. Conflicts are checked between two objects of one process and then between a parent
 * and a forked child. A refusal because of another holder must stay distinct from an error such as
 * a missing folder.
 */
#include "FileLock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Mode = FileLock::Mode;
using Result = FileLock::Result;

class FileLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it must be declared after it: members are initialised in the order of
    // declaration.
    QString path = dir.filePath(QStringLiteral("Pvr_1_1_ADMIN.lck"));
};

TEST_F(FileLockTest, OpensOfOneProcessConflictByMode)
{
    const struct {
        Mode held, wanted;
        Result expected;
    } cases[] = {
        {Mode::Exclusive, Mode::Exclusive, Result::Busy},
        {Mode::Exclusive, Mode::Shared, Result::Busy},
        {Mode::Shared, Mode::Exclusive, Result::Busy},
        {Mode::Shared, Mode::Shared, Result::Locked},
    };
    for (const auto &c : cases) {
        FileLock holder;
        ASSERT_EQ(holder.tryLock(path, c.held), Result::Locked);
        EXPECT_TRUE(FileLock::isLockedByOther(path, Mode::Exclusive));
        // A probe asks whether a lock of its mode would be refused: a shared holder refuses only
        // the exclusive probe, an exclusive holder refuses both.
        EXPECT_EQ(FileLock::isLockedByOther(path, Mode::Shared), c.held == Mode::Exclusive);

        FileLock other;
        EXPECT_EQ(other.tryLock(path, c.wanted), c.expected);
        EXPECT_EQ(other.isLocked(), c.expected == Result::Locked);

        holder.unlock();
        other.unlock();
        EXPECT_FALSE(FileLock::isLockedByOther(path));
        EXPECT_EQ(other.tryLock(path, c.wanted), Result::Locked);
    }
}

TEST_F(FileLockTest, HolderKeepsTheFileOpenUntilReleased)
{
    FileLock lock;
    ASSERT_EQ(lock.tryLock(path, Mode::Exclusive), Result::Locked);
    ASSERT_EQ(::write(lock.handle(), "Tab;12\n", 7), 7);
    QFile reader(path); // others still read the content without a lock
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(reader.readAll(), QByteArray("Tab;12\n"));

    FileLock moved = std::move(lock);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(moved.isLocked());
    EXPECT_TRUE(FileLock::isLockedByOther(path));
    {
        // The destructor of this object, at the end of the block, is what releases the lock.
        FileLock scoped = std::move(moved);
    }
    EXPECT_FALSE(FileLock::isLockedByOther(path));
}

TEST_F(FileLockTest, FailuresAreNotBusy)
{
    FileLock lock;
    EXPECT_EQ(lock.tryLock(dir.filePath(QStringLiteral("missing/x.lck")), Mode::Exclusive), Result::Failed);
    EXPECT_FALSE(lock.errorString().isEmpty());
    EXPECT_EQ(lock.tryLock(path, Mode::Shared, false), Result::Failed);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(FileLock::isLockedByOther(path));
}

// The lock seen from another process, and dropped when that process dies
// without releasing it.
TEST_F(FileLockTest, ConflictsWithAnotherProcess)
{
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileLock lock;
        // The child reports through the pipe, since a failed assertion in it would not reach the
        // parent's test result.
        const char status = lock.tryLock(path, Mode::Exclusive) == Result::Locked ? 'L' : 'F';
        (void)!::write(ready[1], &status, 1);
        char go;
        (void)!::read(done[0], &go, 1);
        ::_exit(0); // no destructor: the kernel drops the lock with the process
    }
    char status = 0;
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'L');

    FileLock mine;
    EXPECT_EQ(mine.tryLock(path, Mode::Shared), Result::Busy);
    EXPECT_TRUE(FileLock::isLockedByOther(path, Mode::Shared));

    ASSERT_EQ(::write(done[1], "x", 1), 1);
    int wstatus = 0;
    // Waiting for the child's exit must come before the probe, or the lock might still be held.
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
    EXPECT_FALSE(FileLock::isLockedByOther(path));
    EXPECT_EQ(mine.tryLock(path, Mode::Exclusive), Result::Locked);
}

} // namespace
