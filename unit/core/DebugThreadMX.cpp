/*
 * Runs a worker's Execute and hands an exception that leaves it to the thread of the application
 * object, or to standard error when no hook is set. The worker blocks until the handler returns,
 * so WaitFor has to keep that thread's event loop turning.
 */
#include "DebugThreadMX.h"

#include "CoreServices.h"
#include "Exception.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <cstdio>

// The pointer must not be null, as rethrowing a null one is undefined.
QString ExceptionText(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Exception &x) {
        return x.className() + QStringLiteral(": ") + x.message();
    } catch (const std::exception &x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
        return QStringLiteral("neznámá výjimka");
    }
}

TDebugThreadMX::TDebugThreadMX(const QString &threadName, QObject *parent) : QThread(parent), m_name(threadName)
{
    setObjectName(threadName);
}

TDebugThreadMX::~TDebugThreadMX()
{
    wait();
}

void TDebugThreadMX::run()
{
    m_threadId = CurrentThreadId();
    try {
        Execute();
    } catch (...) {
        m_syncException = std::current_exception();
        auto deliver = [this] {
            const std::function<void(TDebugThreadMX &)> hook = CoreServices().threadException;
            try {
                if (hook) hook(*this);
                else std::fprintf(stderr, "Exception in thread %s: %s\n", qPrintable(m_name),
                                  qPrintable(ExceptionText(m_syncException)));
            } catch (...) {
                // The handler must not take the thread down with it.
            }
        };
        QCoreApplication *app = QCoreApplication::instance();
        // A blocking call queued to the current thread would wait for itself, so there, or without
        // an application, the report is made directly.
        if (app && app->thread() != QThread::currentThread())
            QMetaObject::invokeMethod(app, deliver, Qt::BlockingQueuedConnection);
        else
            deliver();
        m_syncException = nullptr;
    }
}

void TDebugThreadMX::WaitFor()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Only the application's thread needs the polling loop below: in a plain wait it and a worker
    // delivering an exception would block each other for good.
    if (!app || app->thread() != QThread::currentThread()) {
        wait();
        return;
    }
    while (!wait(10)) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}
