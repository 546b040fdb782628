#pragma once
// The program's log in a temporary folder for as long as the object lives.

#include <QString>
#include <QTemporaryDir>

class TempProgramLog {
public:
    // The log writes "PvrLog.txt" in folder, or in a folder of its own when empty.
    explicit TempProgramLog(const QString &folder = QString());
    ~TempProgramLog();
    TempProgramLog(const TempProgramLog &) = delete;
    TempProgramLog &operator=(const TempProgramLog &) = delete;

    // What the log holds, decoded from Windows-1250.
    QString text() const;

private:
    QTemporaryDir m_ownDir;
    QString m_folder;
};
