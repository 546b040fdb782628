/*
 * Points a real logger at a file in a temporary folder, then reads that file back, decodes it and
 * reduces each line to the two columns the tests compare.
 */
#pragma once
// A program log in a temporary folder whose lines a test reads back.

#include "LogMX.h"
#include "Win1250.h"

#include <QFile>
#include <QTemporaryDir>

// A file that cannot be opened gives an empty string, the same as an empty log.
inline QString ReadLogText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? FromWin1250(f.readAll()) : QString();
}

// The lines' severity and text columns, "SEVERITY:text".
inline QStringList LogEntries(const QString &text)
{
    QStringList result;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        // Shorter lines are left out.
        if (cols.size() >= 5) result << cols[2] + QLatin1Char(':') + cols[4];
    }
    return result;
}

// The folder is declared before the log, so it is destroyed after it.
struct ShellTestLog {
    QTemporaryDir dir;
    TLogMX log;

    ShellTestLog()
    {
        // The slash is needed because path() simply joins folder and file name.
        log.SetLogDir(dir.path() + QLatin1Char('/'));
        log.SetLogFile(QStringLiteral("PvrLog.txt"));
        log.SetJmenoUziv(QStringLiteral("adm"));
    }
    QString path() const { return log.LogDir() + log.LogFile(); }
    QString text() const { return ReadLogText(path()); }
    QStringList entries() const { return LogEntries(text()); }
};
