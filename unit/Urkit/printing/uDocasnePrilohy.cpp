/*
 * Manages the private folder for exported attachments and the record of which files the program
 * wrote there. A file is deleted when its path was recorded, it is a regular file, and its folder
 * is the private one; a file failing one of these tests is skipped.
 */
#include "uDocasnePrilohy.h"

#include "FileUtilsMX.h"
#include "SysUtilsMX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <set>

QString PrivatniTmpDir()
{
    // Created 0700 by QTemporaryDir, so nobody else reads what goes to e-mail.
    static std::unique_ptr<QTemporaryDir> dir;
    // The folder may have been removed while the program runs, for instance by a cleanup of the
    // temporary directory; a new one under another name then replaces it.
    if (!dir || !dir->isValid() || !QFileInfo(dir->path()).isDir()) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Pelvar-XXXXXX"));
        if (!dir->isValid())
            RaiseError(QStringLiteral("Nepodařilo se založit dočasný adresář: %1").arg(dir->errorString()),
                       MB_ICONWARNING);
    }
    return AddPathDelimiter(dir->path());
}

namespace {

std::set<QString> &evidovane()
{
    static std::set<QString> files;
    return files;
}

QString kanonicka(const QString &fileName)
{
    // canonicalFilePath resolves links but returns an empty string for a path that does not exist,
    // hence the fallback to the cleaned absolute path.
    const QString c = QFileInfo(fileName).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()) : c;
}

} // namespace

void EvidovatDocasnouPrilohu(const QString &fileName)
{
    // Links are deliberately not resolved in this key. SmazatDocasnePrilohy must build its key the
    // same way, or the lookup misses.
    evidovane().insert(QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()));
}

QStringList SmazatDocasnePrilohy(const QStringList &prilohy)
{
    QStringList smazane;
    const QString tmp = kanonicka(PrivatniTmpDir());
    for (const QString &f : prilohy) {
        const QString cesta = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
        const auto it = evidovane().find(cesta);
        if (it == evidovane().end()) continue;
        const QFileInfo fi(cesta);
        // Only a regular file right in the folder: no link, no folder, nothing beneath.
        if (fi.isSymLink() || !fi.isFile() || kanonicka(fi.absolutePath()) != tmp) continue;
        if (QFile::remove(cesta)) {
            smazane << cesta;
            // The record goes only after a successful removal, so a file that could not be deleted
            // can be tried again later.
            evidovane().erase(it);
        }
    }
    return smazane;
}
