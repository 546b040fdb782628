#pragma once
// Work run in a child process and killed with SIGKILL at a chosen moment, as
// a power cut or a user ending the program would stop it.

#include <QString>
#include <QStringList>

#include <functional>

// Runs `work` in a child process (forked: it sees this process as it is) and
// kills it at the moment `at` accepts the name of a file created in `folder`
// or renamed into it, or, when `at` is empty, `delayNs` after its start.
// True when the child was killed before it ended by itself.
bool KillChildAt(const std::function<void()> &work, const QString &folder,
                 const std::function<bool(const QString &name)> &at, qint64 delayNs = -1);

// The same for a program run afresh (a process of its own, no state of this
// one's), with `environment` ("NAME=value") added to this process's own.
bool KillProgramAt(const QString &program, const QStringList &arguments, const QStringList &environment,
                   const QString &folder, const std::function<bool(const QString &name)> &at);
