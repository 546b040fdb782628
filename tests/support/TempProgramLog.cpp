/*
 * Sets up the global program log on construction and resets it on destruction, so only one such
 * object should live at a time.
 */
#include "TempProgramLog.h"

#include "LogMX.h"
#include "Win1250.h"

#include <QFile>

// m_ownDir is declared before m_folder, so its path is ready here.
TempProgramLog::TempProgramLog(const QString &folder) : m_folder(folder.isEmpty() ? m_ownDir.path() : folder)
{
    TLogMX &log = TLogMX::create();
    log.SetLogDir(m_folder + QStringLiteral("/"));
    log.SetLogFile(QStringLiteral("PvrLog.txt"));
}

TempProgramLog::~TempProgramLog()
{
    TLogMX::reset();
}

QString TempProgramLog::text() const
{
    QFile f(m_folder + QStringLiteral("/PvrLog.txt"));
    return f.open(QIODevice::ReadOnly) ? FromWin1250(f.readAll()) : QString();
}
