/*
 * Forks a child and sends it SIGKILL when inotify reports a chosen name in a folder or a delay
 * runs out. One entry point calls a function in the forked copy, the other execs a program. Both
 * then pass the child and the watch to one loop, which closes the watch and reaps the child.
 */
#include "KilledChild.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// Waits for `child` and kills it at the moment `at` accepts a name the watch
// reports, or `delayNs` after the start; whether it was killed.
bool killWhen(pid_t child, int watch, const std::function<bool(const QString &name)> &at, qint64 delayNs)
{
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    int status = 0;
    // With WNOHANG waitpid gives 0 while the child runs; once it gives the child's pid, the child
    // has ended by itself and is already reaped.
    while (!killed && waitpid(child, &status, WNOHANG) != child) {
        if (!at) {
            if (clock.nsecsElapsed() >= delayNs) killed = kill(child, SIGKILL) == 0;
            continue;
        }
        pollfd p{watch, POLLIN, 0};
        // The 1 ms limit brings the loop back to waitpid even when no file appears.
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
    // A kill also succeeds on a child that has exited but is not yet reaped, so the status
    // decides.
    return killed && WIFSIGNALED(status);
}

int watchFolder(const QString &folder)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0) inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    return watch;
}

} // namespace

bool KillChildAt(const std::function<void()> &work, const QString &folder,
                 const std::function<bool(const QString &name)> &at, qint64 delayNs)
{
    // Watching starts before the fork, so the child's first file is not missed.
    const int watch = watchFolder(folder);
    if (watch < 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            _exit(2);
        }
        // _exit keeps the child from running exit handlers and flushing stdio buffers copied from
        // the parent.
        _exit(0);
    }
    return killWhen(child, watch, at, delayNs);
}

bool KillProgramAt(const QString &program, const QStringList &arguments, const QStringList &environment,
                   const QString &folder, const std::function<bool(const QString &name)> &at)
{
    // Everything the child needs is made before the fork: it only execs.
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString &a : arguments) args.push_back(a.toLocal8Bit());
    std::vector<QByteArray> env;
    for (const QString &e : environment) env.push_back(e.toLocal8Bit());
    for (char **e = environ; *e; ++e) {
        const QByteArray own(*e);
        // The name keeps its '=', so "PATH=" does not match "PATHS=x". Inherited variables that
        // the caller also gives are left out, and the caller's value holds.
        const QByteArray name = own.left(own.indexOf('=') + 1);
        if (std::none_of(env.begin(), env.begin() + environment.size(), [&name](const QByteArray &a) { return a.startsWith(name); }))
            env.push_back(own);
    }
    std::vector<char *> argv, envp;
    for (QByteArray &a : args) argv.push_back(a.data());
    for (QByteArray &e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const int watch = watchFolder(folder);
    if (watch < 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return killWhen(child, watch, at, -1);
}
