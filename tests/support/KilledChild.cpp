#include "KilledChild.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

bool KillChildAt(const std::function<void()> &work, const QString &folder,
                 const std::function<bool(const QString &name)> &at, qint64 delayNs)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return false;
    inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    int status = 0;
    while (!killed && waitpid(child, &status, WNOHANG) != child) {
        if (!at) {
            if (clock.nsecsElapsed() >= delayNs) killed = kill(child, SIGKILL) == 0;
            continue;
        }
        pollfd p{watch, POLLIN, 0};
        if (poll(&p, 1, 1) <= 0) continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n && !killed;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + i);
            if (e->len > 0 && at(QFile::decodeName(e->name))) killed = kill(child, SIGKILL) == 0;
            i += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    close(watch);
    if (killed) waitpid(child, &status, 0);
    return killed && WIFSIGNALED(status);
}
