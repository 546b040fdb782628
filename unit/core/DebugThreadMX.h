#pragma once
// A worker thread whose uncaught exception is not lost: Execute runs inside a
// guard, and an exception that leaves it is handed to the main thread, where
// the program's exception handler reports it as it reports the main thread's
// own. The worker waits until the report is done. Threads of the program
// derive from it.

#include <QString>
#include <QThread>
#include <cstdint>
#include <exception>
#include <functional>

class TDebugThreadMX : public QThread {
public:
    explicit TDebugThreadMX(const QString &threadName = QString(), QObject *parent = nullptr);
    ~TDebugThreadMX() override;

    const QString &ThreadName() const { return m_name; }
    // The thread's kernel id while it runs (for the report), 0 before.
    uint64_t ThreadId() const { return m_threadId; }
    // The exception being handed to the main thread; null otherwise.
    std::exception_ptr SyncException() const { return m_syncException; }

    // Waits for the end of the thread. On the main thread the waiting keeps
    // handling posted calls (not user input), so a thread that hands over an
    // exception can finish.
    void WaitFor();

protected:
    virtual void Execute() = 0;
    void run() final;

private:
    QString m_name;
    uint64_t m_threadId = 0;
    std::exception_ptr m_syncException;
};

// "Class: message" of an exception of any kind, for reports of last resort.
QString ExceptionText(const std::exception_ptr &e);
