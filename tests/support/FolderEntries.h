#pragma once
// Every entry below a folder as a test compares it: a file by its bytes, a
// symbolic link by the text it holds (never followed), a folder by a mark.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <map>
#include <unistd.h>

inline std::map<QString, QByteArray> FolderEntries(const QString &folder)
{
    std::map<QString, QByteArray> entries;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = base.relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            QByteArray text(4096, Qt::Uninitialized);
            const ssize_t n = ::readlink(QFile::encodeName(info.filePath()).constData(), text.data(), size_t(text.size()));
            text.truncate(n < 0 ? 0 : n);
            entries[name] = "link -> " + text;
        } else if (info.isDir()) {
            entries[name] = "folder";
        } else {
            QFile f(info.filePath());
            entries[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        }
    }
    return entries;
}
