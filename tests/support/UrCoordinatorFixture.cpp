/*
 * Forks child processes that trade single bytes with their parent over two pipes, and gives a test
 * a lock directory path and a log inside one temporary directory. After the fork each process
 * keeps one read end and one write end, so what send() writes on one side is what receive() reads
 * on the other. A child is reaped once, by wait(), which kill() also calls, or else by the
 * destructor.
 */
#include "UrCoordinatorFixture.h"

#include <QFile>

#include <signal.h>
#include <sys/wait.h>

ForkedChild::ForkedChild(const std::function<int(ForkedChild &)> &body)
{
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) std::abort();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(up[0]);
        ::close(down[1]);
        m_write = up[1];
        m_read = down[0];
        int rc = 99;
        try {
            rc = body(*this);
        } catch (...) {
            // An exception must not unwind into the forked copy of the test program, so it becomes
            // exit code 98, which wait() returns in the parent.
            rc = 98;
        }
        ::_exit(rc); // no clean-up: whatever the child holds is left behind
    }
    ::close(up[1]);
    ::close(down[0]);
    m_read = up[0];
    m_write = down[1];
}

ForkedChild::~ForkedChild()
{
    // A failed fork leaves -1, which kill() would take as every process it may signal; a reaped
    // child's pid may already belong to another process.
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    ::close(m_read);
    ::close(m_write);
}

void ForkedChild::send(char c)
{
    (void)!::write(m_write, &c, 1);
}

char ForkedChild::receive()
{
    char c = 0;
    // End of file and a read error both give 0, so a zero byte makes a poor message.
    return ::read(m_read, &c, 1) == 1 ? c : char(0);
}

int ForkedChild::wait()
{
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ForkedChild::kill()
{
    ::kill(m_pid, SIGKILL);
    wait();
}

void UrCoordinator::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    lockDir = dir.path() + QStringLiteral("/lock/");
    uloziste.TypDB = tdMSJet;
    uloziste.LockDirOverride = lockDir;
    log.emplace(dir.path());
}

void UrCoordinator::TearDown()
{
    log.reset();
}

std::unique_ptr<TUrServiceWrapper> UrCoordinator::make(const QString &kod, int cisloDb, bool enable, int storage)
{
    auto w = std::make_unique<TUrServiceWrapper>(aplPelvar, kod, uloziste);
    w->SetCisloUloziste(storage);
    w->SetCisloDb(cisloDb);
    if (enable) w->SetEnabled(true);
    return w;
}

QByteArray UrCoordinator::fileBytes(const QString &name) const
{
    QFile f(lockDir + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
