#pragma once
// Coordinators of several "instances" on one temporary lock directory: more
// objects in this process (each with its own open files, so their locks
// conflict as between processes) or forked children that really end.

#include "FileUtilsMX.h"
#include "TempProgramLog.h"
#include "uUrServiceWrapper.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

// A forked child running body(); it and the parent talk over two pipes, one byte at a time.
class ForkedChild {
public:
    explicit ForkedChild(const std::function<int(ForkedChild &)> &body);
    ~ForkedChild();
    ForkedChild(const ForkedChild &) = delete;
    ForkedChild &operator=(const ForkedChild &) = delete;
    void send(char c);
    char receive();
    // The child's exit code, or -1 when it was killed.
    int wait();
    void kill();

private:
    pid_t m_pid = -1;
    int m_read = -1;
    int m_write = -1;
    bool m_reaped = false;
};

class UrCoordinator : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A coordinator of this application for user kod, storage 1; enabled unless told otherwise.
    std::unique_ptr<TUrServiceWrapper> make(const QString &kod, int cisloDb = 1, bool enable = true, int storage = 1);
    QString logText() const { return log->text(); }
    // A file of the lock directory; "<missing>" when there is none.
    QByteArray fileBytes(const QString &name) const;

    QTemporaryDir dir;
    QString lockDir;
    TUloziste uloziste;
    std::optional<TempProgramLog> log;
};
