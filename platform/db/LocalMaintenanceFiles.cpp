#include "LocalMaintenanceFiles.h"

#include "Connection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kJournals[] = {"-journal", "-wal", "-shm"};

[[noreturn]] void failStep(const QString &what, int error = errno)
{
    throw EDbError(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)), SQLITE_IOERR);
}

QByteArray nativeName(const QString &file) { return QFile::encodeName(file); }

bool present(const QString &file) { return QFileInfo::exists(file) || QFileInfo(file).isSymLink(); }

// A file of no bytes holds nothing: what opening a missing database leaves.
bool emptyFile(const QString &file)
{
    const QFileInfo info(file);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
}

bool hasJournal(const QString &file)
{
    for (const char *suffix : kJournals)
        if (present(file + QLatin1String(suffix))) return true;
    return false;
}

void syncFolderOf(const QString &file)
{
    const int fd = ::open(nativeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) failStep(QStringLiteral("The folder of \"%1\" cannot be opened").arg(file));
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; their renames are as safe as they get.
    if (rc != 0 && error != EINVAL && error != EROFS) failStep(QStringLiteral("The folder of \"%1\" cannot be synced").arg(file), error);
}

// rename(2) that never replaces what is at `to`.
void renameNew(const QString &from, const QString &to)
{
    const QByteArray f = nativeName(from), t = nativeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS) failStep(QStringLiteral("\"%1\" cannot be renamed to \"%2\"").arg(from, to));
    // A file system without the flag: the check and the rename are two steps.
    if (present(to)) failStep(QStringLiteral("\"%1\" cannot be renamed to \"%2\"").arg(from, to), EEXIST);
    if (::rename(f.constData(), t.constData()) != 0) failStep(QStringLiteral("\"%1\" cannot be renamed to \"%2\"").arg(from, to));
}

void removeFile(const QString &file)
{
    if (::unlink(nativeName(file).constData()) != 0 && errno != ENOENT)
        failStep(QStringLiteral("\"%1\" cannot be removed").arg(file));
}

void removeWithJournals(const QString &file)
{
    removeFile(file);
    for (const char *suffix : kJournals) removeFile(file + QLatin1String(suffix));
}

// A database file with its journals, the journals first: a journal must never
// be found beside a file it does not belong to.
void moveDatabase(const QString &from, const QString &to)
{
    if (present(to)) failStep(QStringLiteral("\"%1\" cannot be renamed to \"%2\"").arg(from, to), EEXIST);
    for (const char *suffix : kJournals) {
        const QString journal = from + QLatin1String(suffix), target = to + QLatin1String(suffix);
        removeFile(target);
        if (present(journal)) renameNew(journal, target);
    }
    renameNew(from, to);
    syncFolderOf(to);
}

} // namespace

QString LocalIncompleteCopyName(const QString &file) { return file + QStringLiteral(".kopie-neuplna"); }
QString LocalCompleteCopyName(const QString &file) { return file + QStringLiteral(".kopie-hotova"); }
QString LocalOlderTemporaryName(const QString &file) { return file + QStringLiteral(".tmp"); }

QString LocalDatedName(const QString &file, const QString &kind)
{
    const QString base = file + u'.' + kind + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    QString name = base;
    for (int n = 2; present(name); ++n) name = base + u'-' + QString::number(n);
    return name;
}

bool LocalMaintenanceInterrupted(const QString &file)
{
    return present(LocalIncompleteCopyName(file)) || present(LocalCompleteCopyName(file)) ||
           present(LocalOlderTemporaryName(file));
}

LocalMaintenanceRecovery RecoverLocalMaintenance(const QString &file)
{
    LocalMaintenanceRecovery r;
    const QString incomplete = LocalIncompleteCopyName(file);
    const QString complete = LocalCompleteCopyName(file);
    const QString older = LocalOlderTemporaryName(file);
    if (!present(incomplete) && !present(complete) && !present(older)) return r;

    const auto clearEmptyPlace = [&file] {
        if (emptyFile(file) && !hasJournal(file)) removeFile(file);
    };
    // Never used as it is: its original is in place, or under one of the other names.
    if (present(incomplete) && (present(file) || present(complete) || present(older))) {
        removeWithJournals(incomplete);
        r.removed << incomplete;
    }
    if (present(complete)) {
        clearEmptyPlace();
        if (present(file)) {
            // The original never left: the copy is one more copy of it.
            removeWithJournals(complete);
            r.removed << complete;
        } else {
            // The original was kept already; the copy was complete and synced.
            moveDatabase(complete, file);
            r.finished = true;
        }
    }
    if (present(older)) {
        clearEmptyPlace();
        if (present(file)) {
            // An older run was writing its copy here: kept, as someone may have worked in it since.
            r.setAside = LocalDatedName(file, QStringLiteral("prerusena"));
            moveDatabase(file, r.setAside);
        }
        moveDatabase(older, file);
        r.restored = true;
    }
    syncFolderOf(file);
    return r;
}

void CompleteLocalCopy(const QString &original, const QString &incomplete, const QString &complete)
{
    struct stat source {};
    if (::stat(nativeName(original).constData(), &source) != 0)
        failStep(QStringLiteral("\"%1\" cannot be examined").arg(original));
    const int fd = ::open(nativeName(incomplete).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failStep(QStringLiteral("\"%1\" cannot be opened").arg(incomplete));
    const auto close = [fd] { ::close(fd); };
    struct stat copy {};
    // The group first: changing it may clear the mode's set-group bit.
    if (::fstat(fd, &copy) == 0 && copy.st_gid != source.st_gid && ::fchown(fd, uid_t(-1), source.st_gid) != 0 &&
        errno != EPERM) {
        const int error = errno;
        close();
        failStep(QStringLiteral("The group of \"%1\" cannot be set").arg(incomplete), error);
    }
    if (::fchmod(fd, source.st_mode & 07777) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        close();
        failStep(QStringLiteral("\"%1\" cannot be finished").arg(incomplete), error);
    }
    close();
    renameNew(incomplete, complete);
    syncFolderOf(complete);
}

void PutLocalCopyInPlace(const QString &complete, const QString &file, const QString &keepOriginalAs)
{
    if (!keepOriginalAs.isEmpty()) {
        moveDatabase(file, keepOriginalAs);
        try {
            moveDatabase(complete, file);
        } catch (...) {
            if (!present(file)) moveDatabase(keepOriginalAs, file);
            throw;
        }
        return;
    }
    // A journal beside the original is another connection's transaction: it would be rolled back into the copy.
    if (hasJournal(file)) failStep(QStringLiteral("\"%1\" is being written").arg(file), EBUSY);
    if (::rename(nativeName(complete).constData(), nativeName(file).constData()) != 0)
        failStep(QStringLiteral("\"%1\" cannot be renamed to \"%2\"").arg(complete, file));
    syncFolderOf(file);
}
