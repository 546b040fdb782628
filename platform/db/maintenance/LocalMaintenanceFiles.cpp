#include "LocalMaintenanceFiles.h"

#include "Connection.h"
#include "LocalMaintenance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <optional>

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
// be found beside a file it does not belong to. At the database's own name a
// journal without its file is removed (it would be rolled back into the file
// moved there); a kept name is chosen free, and nothing there is ever removed.
enum class JournalsAtTarget { Remove, Refuse };
void moveDatabase(const QString &from, const QString &to, JournalsAtTarget atTarget = JournalsAtTarget::Remove)
{
    if (present(to)) failStep(QStringLiteral("\"%1\" cannot be renamed to \"%2\"").arg(from, to), EEXIST);
    for (const char *suffix : kJournals) {
        const QString journal = from + QLatin1String(suffix), target = to + QLatin1String(suffix);
        if (atTarget == JournalsAtTarget::Remove) removeFile(target);
        if (present(journal)) renameNew(journal, target);
    }
    renameNew(from, to);
    syncFolderOf(to);
}

// Why a trace of an interrupted run is no database; none when it is one. A
// damaged magic string alone does not make it none: the page size and the
// first page's b-tree header still show a database.
std::optional<LocalTraceFault> traceFault(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile()) return LocalTraceFault::Unreadable;
    if (info.size() == 0) return LocalTraceFault::Empty;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return LocalTraceFault::Unreadable;
    const QByteArray head = f.read(101);
    if (f.error() != QFileDevice::NoError) return LocalTraceFault::Unreadable;
    if (head.startsWith(QByteArray("SQLite format 3", 16))) return std::nullopt;
    if (head.size() > 100) {
        const unsigned pageSize = unsigned(uchar(head[16])) << 8 | uchar(head[17]);
        const bool sizeValid = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
        const auto type = uchar(head[100]);
        if (sizeValid && (type == 0x05 || type == 0x0D)) return std::nullopt;
    }
    return LocalTraceFault::NotDatabase;
}

// Whether `name` and every name derived from it are free in its folder.
bool nameFree(const QString &name)
{
    const QFileInfo info(name);
    const QString base = info.fileName();
    const QStringList taken =
        info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::none_of(taken.begin(), taken.end(), [&base](const QString &n) { return n.startsWith(base); });
}

const QLatin1String kUnshownAccount(".zprava-neukazana");
const QLatin1String kShownAccount(".zprava");

} // namespace

QString LocalIncompleteCopyName(const QString &file) { return file + QStringLiteral(".kopie-neuplna"); }
QString LocalCompleteCopyName(const QString &file) { return file + QStringLiteral(".kopie-hotova"); }
QString LocalOlderTemporaryName(const QString &file) { return file + QStringLiteral(".tmp"); }

QString LocalDatedName(const QString &file, const QString &kind)
{
    const QString base = file + u'.' + kind + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    QString name = base;
    for (int n = 2; !nameFree(name); ++n) name = base + u'-' + QString::number(n);
    return name;
}

QString LocalUnshownRepairAccountName(const QString &kept) { return kept + kUnshownAccount; }
QString LocalRepairAccountName(const QString &kept) { return kept + kShownAccount; }

void WriteLocalRepairAccount(const QString &kept, const QByteArray &content)
{
    const QString name = LocalUnshownRepairAccountName(kept);
    const int fd = ::open(nativeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) failStep(QStringLiteral("\"%1\" cannot be created").arg(name));
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += n;
    }
    const int error = errno;
    const bool complete = written == content.size() && ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!complete) {
        ::unlink(nativeName(name).constData());
        failStep(QStringLiteral("\"%1\" cannot be written").arg(name), written == content.size() ? syncError : error);
    }
    syncFolderOf(name);
}

QStringList LocalUnshownRepairAccounts(const QString &file)
{
    const QFileInfo info(file);
    QList<QFileInfo> accounts = info.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    accounts.removeIf([&info](const QFileInfo &a) {
        return !a.fileName().startsWith(info.fileName() + QStringLiteral(".poskozena-")) ||
               !a.fileName().endsWith(kUnshownAccount);
    });
    std::sort(accounts.begin(), accounts.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    QStringList kept;
    for (const QFileInfo &a : accounts) kept << a.filePath().chopped(kUnshownAccount.size());
    return kept;
}

QByteArray ReadLocalRepairAccount(const QString &kept, bool *ok)
{
    const QByteArray name = nativeName(LocalUnshownRepairAccountName(kept));
    if (ok) *ok = false;
    // Never blocks: a pipe or device at the name is not opened for reading, a link is not followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray content;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        constexpr qint64 kLimit = 1 << 20;
        content.resize(qsizetype(std::min<qint64>(st.st_size, kLimit)));
        qsizetype read = 0;
        while (read < content.size()) {
            const ssize_t n = ::read(fd, content.data() + read, size_t(content.size() - read));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            read += n;
        }
        content.truncate(read);
        if (ok) *ok = true;
    }
    ::close(fd);
    return content;
}

void MarkLocalRepairAccountShown(const QString &kept)
{
    renameNew(LocalUnshownRepairAccountName(kept), LocalRepairAccountName(kept));
    syncFolderOf(kept);
}

bool LocalMaintenanceInterrupted(const QString &file)
{
    return present(LocalIncompleteCopyName(file)) || present(LocalCompleteCopyName(file)) ||
           present(LocalOlderTemporaryName(file));
}

namespace {

// When the file's inode last changed: a write, a change of mode, or a rename
// to or from its name.
std::optional<timespec> changedAt(const QString &file)
{
    struct stat st {};
    if (::lstat(nativeName(file).constData(), &st) != 0) return std::nullopt;
    return st.st_ctim;
}

bool notLater(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

// Whether `file` is a regular file of its own name (never a link, a pipe or a device).
bool regularFile(const QString &file)
{
    struct stat st {};
    return ::lstat(nativeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool symbolicLink(const QString &file)
{
    struct stat st {};
    return ::lstat(nativeName(file).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool journalName(const QString &name)
{
    return std::any_of(std::begin(kJournals), std::end(kJournals),
                       [&name](const char *suffix) { return name.endsWith(QLatin1String(suffix)); });
}

// The files beside `file` of a dated kind ("poskozena", "prerusena"), their
// accounts and journals left out, regular files only, the latest first.
QStringList datedFiles(const QString &file, const QString &kind)
{
    const QFileInfo info(file);
    const QString prefix = info.fileName() + u'.' + kind + u'-';
    QList<std::pair<timespec, QString>> found;
    for (const QString &name : info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString rest = name.mid(prefix.size());
        if (!name.startsWith(prefix) || rest.contains(u'.') || journalName(rest)) continue;
        const QString path = info.dir().filePath(name);
        if (!regularFile(path)) continue;
        if (const auto at = changedAt(path)) found.append({*at, path});
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return !notLater(a.first, b.first); });
    QStringList names;
    for (const auto &f : found) names << f.second;
    return names;
}

// The damaged originals kept beside `file`, the latest kept first.
QStringList keptOriginals(const QString &file) { return datedFiles(file, QStringLiteral("poskozena")); }

// Whether a name in the folder of `file` is one the start reads or moves:
// an interrupted run's copies, an older run's .tmp, a kept original with its
// account, a file set aside, and the journals of each.
bool startsOwnName(const QString &file, QString name)
{
    const QString base = QFileInfo(file).fileName() + u'.';
    if (!name.startsWith(base)) return false;
    name = name.mid(base.size());
    for (const char *suffix : kJournals)
        if (name.endsWith(QLatin1String(suffix))) name.chop(qsizetype(std::strlen(suffix)));
    if (name == u"kopie-neuplna" || name == u"kopie-hotova" || name == u"tmp") return true;
    if (name.startsWith(QLatin1String("poskozena-")) && name.endsWith(kUnshownAccount)) name.chop(kUnshownAccount.size());
    return (name.startsWith(QLatin1String("poskozena-")) || name.startsWith(QLatin1String("prerusena-"))) &&
           !name.contains(u'.');
}

// The original a repair kept after `complete` was finished: that run moved the
// original away, so whatever stands at the database's name came later.
QString keptAfter(const QString &file, const QString &complete)
{
    const auto copyAt = changedAt(complete);
    if (!copyAt) return {};
    for (const QString &kept : keptOriginals(file))
        if (const auto at = changedAt(kept); at && notLater(*copyAt, *at)) return kept;
    return {};
}

} // namespace

LocalMaintenanceRecovery RecoverLocalMaintenance(const QString &file)
{
    LocalMaintenanceRecovery r;
    const QString incomplete = LocalIncompleteCopyName(file);
    const QString complete = LocalCompleteCopyName(file);
    const QString older = LocalOlderTemporaryName(file);

    // A link at one of the start's names is never read nor moved to the
    // database's name: it may lead anywhere. It goes aside, itself renamed.
    const QFileInfo info(file);
    for (const QString &name : info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
        const QString path = info.dir().filePath(name);
        if (!startsOwnName(file, name) || !symbolicLink(path)) continue;
        const QString target = QFile::symLinkTarget(path);
        const QString keptAs = LocalDatedName(file, QStringLiteral("odkaz"));
        renameNew(path, keptAs);
        syncFolderOf(file);
        r.notDatabases << LocalTraceSetAside{path, keptAs, LocalTraceFault::Link, target};
    }

    const auto noDatabase = [&file] { return !present(file) || (emptyFile(file) && !hasJournal(file)); };
    if (!present(incomplete) && !present(complete) && !present(older) &&
        (!noDatabase() || (keptOriginals(file).isEmpty() && datedFiles(file, QStringLiteral("prerusena")).isEmpty())))
        return r;

    const auto clearEmptyPlace = [&file] {
        if (emptyFile(file) && !hasJournal(file)) removeFile(file);
    };
    // A trace that does not take the database's place is kept under a name of its own, never used.
    const auto keepAside = [&r, &file](const QString &trace, const QString &kind, LocalTraceFault fault) {
        const QString keptAs = LocalDatedName(file, kind);
        moveDatabase(trace, keptAs, JournalsAtTarget::Refuse);
        r.notDatabases << LocalTraceSetAside{trace, keptAs, fault};
    };
    // What stands at the database's name while the database belongs elsewhere: kept, as it may hold data.
    const auto setAsideAtName = [&r, &file] {
        r.setAsideIsDatabase = !traceFault(file);
        r.setAside = LocalDatedName(file, QStringLiteral("prerusena"));
        moveDatabase(file, r.setAside, JournalsAtTarget::Refuse);
    };
    // Why a trace may not take the database's place as it is; none when it passes the full check.
    const auto unfit = [](const QString &trace) -> std::optional<LocalTraceFault> {
        if (const auto fault = traceFault(trace)) return fault;
        if (!LocalDatabaseSoundAsItStands(trace)) return LocalTraceFault::Damaged;
        return std::nullopt;
    };
    // A trace no database may stand beside unless it is one: it may still
    // hold the data where none stands at the name, whatever its first bytes say.
    const auto mayHoldData = [](const QString &trace, LocalTraceFault fault) {
        return (fault == LocalTraceFault::NotDatabase || fault == LocalTraceFault::Damaged) && regularFile(trace);
    };
    // The traces of a run's names left for the choice below, with their faults.
    QList<std::pair<QString, LocalTraceFault>> unfitTraces;

    if (present(complete)) {
        clearEmptyPlace();
        const auto fault = unfit(complete);
        const QString runKept = present(file) ? keptAfter(file, complete) : QString();
        const auto copyChanged = changedAt(complete);
        const auto placeChanged = changedAt(file);
        if (!present(file) || !runKept.isEmpty()) {
            // The run had kept its original already: the copy finishes it, or
            // the original or the copy comes back below to be repaired again.
            // What stands at the name came after the run, and is kept aside.
            if (fault) {
                if (!runKept.isEmpty()) setAsideAtName();
                if (mayHoldData(complete, *fault)) unfitTraces.append({complete, *fault});
                else keepAside(complete, QStringLiteral("kopie-hotova"), *fault);
            } else {
                if (present(file)) setAsideAtName();
                moveDatabase(complete, file);
                r.finished = true;
            }
        } else if (copyChanged && placeChanged && notLater(*placeChanged, *copyChanged)) {
            // The original never left, and has not changed since its copy was
            // finished: the copy is one more copy of it. So is an account
            // written for it after the copy, whose original was never kept:
            // removed first, while the copy still tells which it is.
            for (const QString &kept : LocalUnshownRepairAccounts(file)) {
                const QString account = LocalUnshownRepairAccountName(kept);
                const auto written = changedAt(account);
                if (!present(kept) && written && notLater(*copyChanged, *written)) removeFile(account);
            }
            syncFolderOf(file);
            removeWithJournals(complete);
            r.removed << complete;
        } else {
            // The file at the name changed after the copy was finished: it
            // stays in use, and the copy, which it may no longer match, is kept.
            keepAside(complete, QStringLiteral("kopie-hotova"), LocalTraceFault::Outdated);
        }
    }
    if (present(older)) {
        clearEmptyPlace();
        const auto fault = traceFault(older);
        const bool sound = !fault && LocalDatabaseSoundAsItStands(older);
        // An older run kept its original here while it wrote the copy under
        // the database's name. It comes back when it passes the full check, or
        // when it is a database and nothing sound stands at the name (then the
        // start repairs it, keeping it as it is): never a cut or foreign file
        // over a sound database.
        if (!fault && (sound || !present(file) || !LocalDatabaseSoundAsItStands(file))) {
            if (present(file)) setAsideAtName();
            moveDatabase(older, file);
            r.restored = true;
        } else if (!present(file) && fault && mayHoldData(older, *fault)) {
            unfitTraces.append({older, *fault});
        } else {
            keepAside(older, QStringLiteral("tmp"), fault ? *fault : LocalTraceFault::Damaged);
        }
    }
    // No database: of the files that may hold its data, the one the most
    // rows read from comes back to be repaired, rather than a new and empty
    // database. On a tie a run's copy goes first, then an older run's
    // original, the kept originals (whose account the user has not seen
    // first, else the latest) and the files set aside (the latest first).
    if (noDatabase()) {
        QList<std::pair<QString, LocalTraceKind>> candidates;
        for (const auto &[trace, fault] : unfitTraces)
            candidates.append({trace, trace == complete ? LocalTraceKind::CompleteCopy : LocalTraceKind::OlderTemporary});
        QStringList kept = keptOriginals(file);
        const QStringList unshown = LocalUnshownRepairAccounts(file);
        std::stable_partition(kept.begin(), kept.end(), [&unshown](const QString &k) { return unshown.contains(k); });
        for (const QString &k : kept) candidates.append({k, LocalTraceKind::KeptOriginal});
        // What was set aside from the name just now came after the run that kept its original.
        for (const QString &f : datedFiles(file, QStringLiteral("prerusena")))
            if (r.setAside.isEmpty() || QFileInfo(f).absoluteFilePath() != QFileInfo(r.setAside).absoluteFilePath())
                candidates.append({f, LocalTraceKind::SetAside});
        qsizetype best = -1;
        qint64 bestRows = 0;
        for (qsizetype i = 0; i < candidates.size(); ++i)
            if (const qint64 rows = LocalRowsReadable(candidates[i].first); rows > bestRows) best = i, bestRows = rows;
        if (best < 0) {
            for (const auto &c : candidates) r.withoutRows << c.first;
        } else {
            clearEmptyPlace();
            const auto &[chosen, kind] = candidates[best];
            // Its repair runs again and writes its own account. Removed first:
            // an account must never outlive its original's move to the name,
            // where it would claim the original lost; the original without it
            // is still found here.
            if (kind == LocalTraceKind::KeptOriginal) {
                removeFile(LocalUnshownRepairAccountName(chosen));
                syncFolderOf(file);
            }
            moveDatabase(chosen, file);
            r.broughtBack = chosen;
            r.broughtBackKind = kind;
            for (qsizetype i = 0; i < candidates.size(); ++i)
                if (i != best && (candidates[i].second == LocalTraceKind::KeptOriginal ||
                                  candidates[i].second == LocalTraceKind::SetAside))
                    r.othersLeft << candidates[i].first;
        }
    }
    // A run's trace that did not come back never stays under the run's name.
    for (const auto &[trace, fault] : unfitTraces)
        if (trace != r.broughtBack && !r.withoutRows.contains(trace))
            keepAside(trace, trace == complete ? QStringLiteral("kopie-hotova") : QStringLiteral("tmp"), fault);
    // Never used as it is: its original is in place, or under one of the other names.
    if (present(incomplete) && (present(file) || present(complete) || present(older))) {
        removeWithJournals(incomplete);
        r.removed << incomplete;
    }
    syncFolderOf(file);
    return r;
}

QList<LocalTraceSetAside> SetAsideLocalTracesWithoutRows(const QString &file, const QStringList &withoutRows)
{
    QList<LocalTraceSetAside> moved;
    for (const QString &trace : withoutRows) {
        QString kind;
        if (trace == LocalCompleteCopyName(file)) kind = QStringLiteral("kopie-hotova");
        else if (trace == LocalOlderTemporaryName(file)) kind = QStringLiteral("tmp");
        if (kind.isEmpty() || !present(trace)) continue;
        const QString keptAs = LocalDatedName(file, kind);
        moveDatabase(trace, keptAs, JournalsAtTarget::Refuse);
        moved << LocalTraceSetAside{trace, keptAs, LocalTraceFault::NotDatabase};
    }
    return moved;
}

QString LocalDatabaseBehindLinks(const QString &file)
{
    // As the kernel does: a chain of more links than this is a loop.
    constexpr int kMostLinks = 40;
    QString at = file;
    for (int i = 0; i < kMostLinks; ++i) {
        if (!symbolicLink(at)) return at;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(nativeName(at).constData(), target.data(), size_t(target.size()));
        if (n <= 0) failStep(QStringLiteral("The link \"%1\" cannot be read").arg(at));
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        at = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : QFileInfo(at).absolutePath() + u'/' + next);
    }
    failStep(QStringLiteral("The links at \"%1\" lead round in a loop").arg(file), ELOOP);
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
        moveDatabase(file, keepOriginalAs, JournalsAtTarget::Refuse);
        try {
            moveDatabase(complete, file);
        } catch (...) {
            // Something stands at the name now: it is not the original, which
            // stays kept, and the copy stays complete for the next start.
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
