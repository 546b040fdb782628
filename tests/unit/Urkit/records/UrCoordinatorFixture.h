#pragma once
// Coordinators of several "instances" on one temporary lock directory: more
// objects in this process (each with its own open files, so their locks
// conflict as between processes) or forked children that really end.

#include "FileUtilsMX.h"
#include "LogMX.h"
#include "Win1250.h"
#include "uUrServiceWrapper.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// A forked child running body(); it and the parent talk over two pipes, one byte at a time.
class ForkedChild {
public:
    explicit ForkedChild(const std::function<int(ForkedChild &)> &body)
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
                rc = 98;
            }
            ::_exit(rc); // no clean-up: whatever the child holds is left behind
        }
        ::close(up[1]);
        ::close(down[0]);
        m_read = up[0];
        m_write = down[1];
    }
    ~ForkedChild()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_read);
        ::close(m_write);
    }
    void send(char c) { (void)!::write(m_write, &c, 1); }
    char receive()
    {
        char c = 0;
        return ::read(m_read, &c, 1) == 1 ? c : char(0);
    }
    // The child's exit code, or -1 when it was killed.
    int wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        wait();
    }

private:
    pid_t m_pid = -1;
    int m_read = -1;
    int m_write = -1;
    bool m_reaped = false;
};

class UrCoordinator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lockDir = dir.path() + QStringLiteral("/lock/");
        uloziste.TypDB = tdMSJet;
        uloziste.LockDirOverride = lockDir;
        TLogMX &log = TLogMX::create();
        log.SetLogDir(dir.path() + QStringLiteral("/"));
        log.SetLogFile(QStringLiteral("PvrLog.txt"));
    }
    void TearDown() override { TLogMX::reset(); }

    // A coordinator of this application for user kod, storage 1; enabled unless told otherwise.
    std::unique_ptr<TUrServiceWrapper> make(const QString &kod, int cisloDb = 1, bool enable = true, int storage = 1)
    {
        auto w = std::make_unique<TUrServiceWrapper>(aplPelvar, kod, uloziste);
        w->SetCisloUloziste(storage);
        w->SetCisloDb(cisloDb);
        if (enable) w->SetEnabled(true);
        return w;
    }
    QString logText() const
    {
        QFile f(dir.path() + QStringLiteral("/PvrLog.txt"));
        return f.open(QIODevice::ReadOnly) ? FromWin1250(f.readAll()) : QString();
    }
    QByteArray fileBytes(const QString &name) const
    {
        QFile f(lockDir + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString lockDir;
    TUloziste uloziste;
};
