#include "LocalMaintenanceFiles.h"

#include "Connection.h"
#include "LocalDatabaseRows.h"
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
#include <cstdlib>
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
    const QString shown = LocalRepairAccountName(kept);
    // An account shown before for the same kept original (which came back to
    // be repaired again and was kept under its own name) gives way to the new one.
    struct stat st {};
    if (::lstat(nativeName(shown).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (::rename(nativeName(LocalUnshownRepairAccountName(kept)).constData(), nativeName(shown).constData()) != 0)
            failStep(QStringLiteral("\"%1\" cannot be renamed").arg(LocalUnshownRepairAccountName(kept)));
    } else {
        renameNew(LocalUnshownRepairAccountName(kept), shown);
    }
    syncFolderOf(kept);
}

bool LocalKeptNameFreeAgain(const QString &kept)
{
    if (present(kept) || present(LocalUnshownRepairAccountName(kept)) || hasJournal(kept)) return false;
    // Only its own account, shown, may lie at a name derived from it.
    const QFileInfo info(kept);
    const QString base = info.fileName();
    const QStringList taken =
        info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::all_of(taken.begin(), taken.end(), [&](const QString &n) {
        struct stat st {};
        return !n.startsWith(base) ||
               (n == base + kShownAccount && ::lstat(nativeName(info.dir().filePath(n)).constData(), &st) == 0 &&
                S_ISREG(st.st_mode));
    });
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

// When the file's content last changed; null when it cannot be told.
QDateTime writtenAt(const QString &file)
{
    struct stat st {};
    if (::lstat(nativeName(file).constData(), &st) != 0) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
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

// A folder, a device or a socket: nothing the start reads, removes or puts at the database's name.
std::optional<LocalTraceFault> noFileFault(const QString &file)
{
    struct stat st {};
    if (::lstat(nativeName(file).constData(), &st) != 0) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return LocalTraceFault::Folder;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)) return LocalTraceFault::Device;
    return std::nullopt;
}

bool journalName(const QString &name)
{
    return std::any_of(std::begin(kJournals), std::end(kJournals),
                       [&name](const char *suffix) { return name.endsWith(QLatin1String(suffix)); });
}

// The date a dated name gives ("<file>.<kind>-yyyy-MM-dd-HHmm", with "-2" …
// after it); null for any other name.
QDateTime nameDate(const QString &file, const QString &path)
{
    const QString base = QFileInfo(file).fileName() + u'.';
    const QString name = QFileInfo(path).fileName();
    if (!name.startsWith(base)) return {};
    const qsizetype dash = name.indexOf(u'-', base.size());
    if (dash < 0) return {};
    return QDateTime::fromString(name.mid(dash + 1, 15), QStringLiteral("yyyy-MM-dd-HHmm"));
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

// Whether a name is one of the database's own journals.
bool ownJournal(const QString &file, const QString &name)
{
    const QString base = QFileInfo(file).fileName();
    return std::any_of(std::begin(kJournals), std::end(kJournals),
                       [&](const char *suffix) { return name == base + QLatin1String(suffix); });
}

// The original the run that finished `complete` kept: that run moved the
// original away right after the copy was complete, so the kept original's
// name bears the minute the copy was last written (or the next). A name's
// date, unlike a file's change time, no change of mode, copy or link moves.
QString keptBySameRun(const QString &file, const QString &complete)
{
    const QDateTime copyWritten = writtenAt(complete);
    if (!copyWritten.isValid()) return {};
    const QDateTime minute = copyWritten.addSecs(-copyWritten.time().second()).addMSecs(-copyWritten.time().msec());
    for (const QString &kept : keptOriginals(file)) {
        const QDateTime at = nameDate(file, kept);
        if (at.isValid() && at >= minute && at <= minute.addSecs(120)) return kept;
    }
    return {};
}

// When the data a file holds was last written: its content's change, never
// later than the date the program gave its name (a copy made later, or a
// touch, moves the one and not the other).
QDateTime dataDate(const QString &file, const QString &path)
{
    const QDateTime written = writtenAt(path), named = nameDate(file, path);
    if (!named.isValid()) return written;
    // The name's minute holds the whole minute.
    const QDateTime namedEnd = named.addSecs(60);
    return written.isValid() && written < namedEnd ? written : named;
}

// How far apart two dates must lie to tell which was written first: a
// name's date holds its whole minute, and a run writes its files within the next.
constexpr qint64 kSameMinutesSecs = 120;

// The change counter of a database file's header, which SQLite raises with
// every write and a copy this program writes carries on from its original
// (CompleteLocalCopy): of two files of one database, the one written later
// holds the higher. A clock or a copy of the file changes its dates, never
// this. None where the header does not read as a database's.
std::optional<quint32> headerChangeCounter(const QString &path)
{
    if (!regularFile(path)) return std::nullopt;
    const int fd = ::open(nativeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    unsigned char head[28];
    ssize_t n;
    do n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n != ssize_t(sizeof head) || std::memcmp(head, "SQLite format 3", 16) != 0) return std::nullopt;
    return quint32(head[24]) << 24 | quint32(head[25]) << 16 | quint32(head[26]) << 8 | quint32(head[27]);
}

// Whether a date of the file (its content's, or the one its name gives)
// lies ahead of the clock: the clock was set back since, and no order told
// by the dates can be believed.
bool datedAhead(const QString &file, const QString &path)
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(kSameMinutesSecs);
    const QDateTime written = writtenAt(path), named = nameDate(file, path);
    return (written.isValid() && written > limit) || (named.isValid() && named > limit);
}

// The data of a file, or of a run's copy with the original the run kept, as
// the evidence of when they were written tells it.
struct WrittenData {
    QDateTime date;                 // by the dates of its files and names
    std::optional<quint32> counter; // the highest change counter of its files
    bool ahead = false;             // a date of its files lies ahead of the clock
};

WrittenData writtenData(const QString &file, const QStringList &paths, const QDateTime &date)
{
    WrittenData d;
    d.date = date;
    for (const QString &path : paths) {
        if (path.isEmpty()) continue;
        d.ahead = d.ahead || datedAhead(file, path);
        if (const auto counter = headerChangeCounter(path)) d.counter = std::max(d.counter.value_or(0), *counter);
    }
    return d;
}

// Whether every evidence says that `later` was written after `earlier`:
// their dates, minutes apart, none of them ahead of the clock, and their
// change counters. Where one is missing or says otherwise the order rests
// on dates alone.
bool laterByEveryEvidence(const WrittenData &later, const WrittenData &earlier)
{
    return !later.ahead && !earlier.ahead && later.date.isValid() && earlier.date.isValid() &&
           earlier.date.secsTo(later.date) >= kSameMinutesSecs && later.counter && earlier.counter &&
           *later.counter > *earlier.counter;
}

// Why `trace` may be set aside without the user's word although the order
// of writing cannot be told: `kept` holds every row of it as it is. None
// where it holds a row `kept` lacks or holds otherwise, or either cannot be read whole.
std::optional<LocalTraceFault> rowsKeptBy(const QString &trace, const QString &kept)
{
    switch (CompareLocalDatabaseRows(trace, kept)) {
    case LocalRowsCompared::Same: return LocalTraceFault::Same;
    case LocalRowsCompared::FirstWithinSecond: return LocalTraceFault::RowsWithin;
    default: return std::nullopt;
    }
}

} // namespace

LocalMaintenanceRecovery RecoverLocalMaintenance(const QString &file, const LocalDataFileChooser &choose)
{
    LocalMaintenanceRecovery r;
    const QString incomplete = LocalIncompleteCopyName(file);
    const QString complete = LocalCompleteCopyName(file);
    const QString older = LocalOlderTemporaryName(file);

    // What the start never reads, removes or moves to the database's name:
    // a link at one of its names (it may lead anywhere), a folder or device
    // there, or at the database's journals. It goes aside, itself renamed;
    // where even that fails, it is named and left alone, and the rest of the
    // start does without it.
    QStringList leftAlone;
    const QFileInfo info(file);
    for (const QString &name : info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
        const QString path = info.dir().filePath(name);
        if (!startsOwnName(file, name) && !ownJournal(file, name)) continue;
        LocalTraceSetAside aside{path, QString(), LocalTraceFault::Link, QString()};
        QString kind;
        if (symbolicLink(path)) {
            aside.linkTarget = QFile::symLinkTarget(path);
            kind = QStringLiteral("odkaz");
        } else if (const auto fault = noFileFault(path)) {
            aside.fault = *fault;
            kind = *fault == LocalTraceFault::Folder ? QStringLiteral("slozka") : QStringLiteral("zarizeni");
        } else {
            continue;
        }
        const QString keptAs = LocalDatedName(file, kind);
        const QByteArray f = nativeName(path), t = nativeName(keptAs);
        if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) {
            aside.keptAs = keptAs;
            syncFolderOf(file);
        } else {
            leftAlone << path;
        }
        r.notDatabases << aside;
    }
    // Present, and not left alone.
    const auto here = [&leftAlone](const QString &name) { return present(name) && !leftAlone.contains(name); };

    const auto noDatabase = [&file] { return !present(file) || (emptyFile(file) && !hasJournal(file)); };
    if (!here(incomplete) && !here(complete) && !here(older) &&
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
    // The file at the name and a trace, as the user is asked about them.
    const auto described = [&file](const QString &path, bool atName, LocalTraceKind kind) {
        LocalDataFile d;
        d.name = path;
        d.atName = atName;
        d.kind = kind;
        d.changed = dataDate(file, path);
        d.rows = LocalRowsReadable(path);
        d.sound = !traceFault(path) && LocalDatabaseSoundAsItStands(path);
        d.datedAhead = datedAhead(file, path);
        return d;
    };
    // Whether the user takes the trace over the file at the name; without
    // anyone to ask, the file at the name stays.
    const auto userTakesTrace = [&](const QString &trace, LocalTraceKind kind) {
        if (!choose) return false;
        const QList<LocalDataFile> files{described(file, true, kind), described(trace, false, kind)};
        r.asked = files;
        r.chosen = choose(files) == 1 ? 1 : 0;
        return r.chosen == 1;
    };
    // Why a trace the user was asked about, or would have been, stays aside.
    const auto notTaken = [&choose] { return choose ? LocalTraceFault::NotChosen : LocalTraceFault::Undecided; };
    // A file at the name that holds rows, whatever its first bytes say: no
    // trace takes its place without the user's word, unless it is shown to
    // be the trace's copy.
    const auto holdsRows = [&file] { return regularFile(file) && LocalRowsReadable(file) > 0; };

    // The files that may hold the data where no database stands at the name.
    struct Candidate {
        QString path;
        LocalTraceKind kind;
        // None: a copy passes the full check, an older run's original shows a database.
        std::optional<LocalTraceFault> fault;
        QString sameData;                     // the kept original a copy was made from
    };
    QList<Candidate> candidates;

    if (here(complete)) {
        clearEmptyPlace();
        const auto fault = unfit(complete);
        const QString runKept = keptBySameRun(file, complete);
        const auto copyChanged = changedAt(complete);
        const auto placeChanged = changedAt(file);
        if (!present(file)) {
            // The run had kept its original already: the copy finishes it,
            // unless a later file holds newer data; else the original or the
            // copy comes back below to be repaired again.
            if (!fault || mayHoldData(complete, *fault)) candidates.append({complete, LocalTraceKind::CompleteCopy, fault, runKept});
            else keepAside(complete, QStringLiteral("kopie-hotova"), *fault);
        } else if (!runKept.isEmpty()) {
            // What stands at the name came after the run had kept its original.
            if (!holdsRows()) {
                setAsideAtName();
                if (!fault || mayHoldData(complete, *fault)) candidates.append({complete, LocalTraceKind::CompleteCopy, fault, runKept});
                else keepAside(complete, QStringLiteral("kopie-hotova"), *fault);
            } else if (fault) {
                // Never a damaged copy over a file with rows.
                keepAside(complete, QStringLiteral("kopie-hotova"), *fault);
            } else {
                // Someone put it there after the run: written since, it holds
                // the latest data, where its dates and its change counter
                // beside the run's original's both say so. A backup put back
                // by hand may bear any date (a plain copy today's), but never
                // a counter above the original's. Where they do not agree,
                // the copy goes aside without the user's word only when the
                // file at the name holds each of its rows.
                const WrittenData place = writtenData(file, {file}, writtenAt(file));
                const WrittenData run = writtenData(file, {complete, runKept}, writtenAt(complete));
                std::optional<LocalTraceFault> why;
                if (laterByEveryEvidence(place, run)) why = LocalTraceFault::Older;
                else why = rowsKeptBy(complete, file);
                if (!why && userTakesTrace(complete, LocalTraceKind::CompleteCopy)) {
                    setAsideAtName();
                    moveDatabase(complete, file);
                    r.finished = true;
                    r.finishedKept = runKept;
                } else {
                    keepAside(complete, QStringLiteral("kopie-hotova"), why ? *why : notTaken());
                }
            }
        } else if (copyChanged && placeChanged && notLater(*placeChanged, *copyChanged) && regularFile(complete)) {
            // The original never left, and has not changed since its copy was
            // finished: the copy is one more copy of it. So is an account
            // written for it after the copy, whose original was never kept:
            // removed first, while the copy still tells which it is.
            for (const QString &kept : LocalUnshownRepairAccounts(file)) {
                const QString account = LocalUnshownRepairAccountName(kept);
                const auto written = changedAt(account);
                if (!present(kept) && written && notLater(*copyChanged, *written) && regularFile(account))
                    removeFile(account);
            }
            syncFolderOf(file);
            removeWithJournals(complete);
            r.removed << complete;
        } else {
            // The file at the name changed after the copy was finished: it
            // stays in use, and the copy, which it may no longer match, is kept.
            keepAside(complete, QStringLiteral("kopie-hotova"), fault ? *fault : LocalTraceFault::Outdated);
        }
    }
    if (here(older)) {
        clearEmptyPlace();
        const auto fault = traceFault(older);
        if (!present(file)) {
            // With no database at the name it is one of the files that may hold the data.
            // One that shows a database comes back as the original it is (and is checked then).
            if (!fault || mayHoldData(older, *fault)) candidates.append({older, LocalTraceKind::OlderTemporary, fault, {}});
            else keepAside(older, QStringLiteral("tmp"), *fault);
        } else if (fault) {
            keepAside(older, QStringLiteral("tmp"), *fault);
        } else {
            // An older run kept its original here while it wrote the copy
            // under the database's name. A sound database there is that copy
            // finished, or was written since: it stays, unless it is shown to
            // hold nothing but rows of the original (then an unfinished
            // copy), or the user says so. One that fails the check gives way
            // to the original unless it holds rows, which only the user can weigh.
            const bool placeSound = LocalDatabaseSoundAsItStands(file);
            const bool traceSound = LocalDatabaseSoundAsItStands(older);
            bool back = false;
            LocalTraceFault why = LocalTraceFault::Damaged;
            if (placeSound && traceSound) {
                std::optional<LocalTraceFault> settled;
                switch (CompareLocalDatabaseRows(file, older)) {
                case LocalRowsCompared::Same: settled = LocalTraceFault::Same; break;
                case LocalRowsCompared::FirstHasOthers:
                    // Written since, where its dates and change counter
                    // agree: a backup put back at the name holds rows the
                    // original lacks too, under any date a copy gave it. Where
                    // they do not, only a .tmp whose every row it holds goes
                    // aside without the user's word.
                    if (laterByEveryEvidence(writtenData(file, {file}, writtenAt(file)),
                                             writtenData(file, {older}, writtenAt(older))))
                        settled = LocalTraceFault::Older;
                    else
                        settled = rowsKeptBy(older, file);
                    break;
                case LocalRowsCompared::FirstWithinSecond:
                case LocalRowsCompared::Unknown: break;
                }
                if (settled) {
                    why = *settled;
                } else {
                    back = userTakesTrace(older, LocalTraceKind::OlderTemporary);
                    why = notTaken();
                }
            } else if (!placeSound) {
                // Without anyone to ask, the original comes back, the other kept.
                back = !holdsRows() || !choose || userTakesTrace(older, LocalTraceKind::OlderTemporary);
                why = LocalTraceFault::NotChosen;
            }
            if (back) {
                setAsideAtName();
                moveDatabase(older, file);
                r.restored = true;
            } else {
                keepAside(older, QStringLiteral("tmp"), why);
            }
        }
    }
    // No database: of the files that may hold its data, the one written last
    // comes back (a run's complete copy finishes the run), rather than a new
    // and empty database. A copy and the original its run kept hold the same
    // data: the copy goes first when it is sound, else the one more rows
    // read from. A run's complete copy is the last run's, whatever a clock
    // said: every start settles that name before a run writes it again. The
    // others follow by their dates (on a tie an older run's original, the
    // kept originals whose account the user has not seen, the others, the
    // files set aside). Where that order rests on dates the files' own
    // evidence does not bear out (two written within the same minutes, one
    // dated after the copy or ahead of the clock, a change counter above the
    // first's), the user is asked, the files in that order, unless the first
    // holds each row of the others; without anyone to ask, the first comes.
    // Traces of a run not taken go aside, named by why.
    QMap<QString, LocalTraceFault> notLatest;
    QString latest;
    if (noDatabase()) {
        const QStringList unshown = LocalUnshownRepairAccounts(file);
        QStringList kept = keptOriginals(file);
        std::stable_partition(kept.begin(), kept.end(), [&unshown](const QString &k) { return unshown.contains(k); });
        for (const QString &k : kept) candidates.append({k, LocalTraceKind::KeptOriginal, std::nullopt, {}});
        // What was set aside from the name just now came after the run that kept its original.
        for (const QString &f : datedFiles(file, QStringLiteral("prerusena")))
            if (r.setAside.isEmpty() || QFileInfo(f).absoluteFilePath() != QFileInfo(r.setAside).absoluteFilePath())
                candidates.append({f, LocalTraceKind::SetAside, std::nullopt, {}});
        struct Offer {
            qsizetype candidate;
            QDateTime date;
            qint64 rows;
            WrittenData data;
        };
        QList<Offer> offers;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const Candidate &c = candidates[i];
            const qint64 rows = LocalRowsReadable(c.path);
            if (rows <= 0) continue;
            const QDateTime date = dataDate(file, c.sameData.isEmpty() ? c.path : c.sameData);
            offers.append({i, date, rows, writtenData(file, {c.path, c.sameData}, date)});
        }
        // The same data: a copy and its run's kept original count as one file, the better of them.
        for (qsizetype i = 0; i < offers.size(); ++i) {
            const Candidate &copy = candidates[offers[i].candidate];
            if (copy.sameData.isEmpty()) continue;
            for (qsizetype j = 0; j < offers.size(); ++j) {
                if (candidates[offers[j].candidate].path != copy.sameData) continue;
                const bool copyBetter = !copy.fault || offers[i].rows >= offers[j].rows;
                offers.removeAt(copyBetter ? j : i);
                i = -1;
                break;
            }
        }
        std::stable_sort(offers.begin(), offers.end(), [&candidates](const Offer &a, const Offer &b) {
            const bool copyA = candidates[a.candidate].kind == LocalTraceKind::CompleteCopy;
            const bool copyB = candidates[b.candidate].kind == LocalTraceKind::CompleteCopy;
            return copyA != copyB ? copyA : a.date > b.date;
        });
        if (offers.isEmpty()) {
            for (const Candidate &c : candidates) r.withoutRows << c.path;
        } else {
            const Offer &first = offers[0];
            const auto bearsOut = [&first](const Offer &o) {
                return !first.data.ahead && !o.data.ahead && first.date.isValid() && o.date.isValid() &&
                       o.date.secsTo(first.date) >= kSameMinutesSecs &&
                       !(first.data.counter && o.data.counter && *o.data.counter > *first.data.counter);
            };
            const auto otherOffers = offers.mid(1);
            const bool inDoubt = !std::all_of(otherOffers.begin(), otherOffers.end(), bearsOut);
            // Each row of the others in the first: nothing is set aside that the database lacks.
            QMap<QString, LocalTraceFault> within;
            if (inDoubt)
                for (const Offer &o : otherOffers)
                    if (const auto why = rowsKeptBy(candidates[o.candidate].path, candidates[first.candidate].path))
                        within.insert(candidates[o.candidate].path, *why);
            const bool ask = inDoubt && within.size() < otherOffers.size();
            qsizetype best = 0;
            LocalTraceFault why = LocalTraceFault::WrittenBefore;
            if (ask && choose) {
                QList<LocalDataFile> files;
                for (const Offer &o : offers) files << described(candidates[o.candidate].path, false, candidates[o.candidate].kind);
                r.asked = files;
                const int answer = choose(files);
                best = answer >= 0 && answer < offers.size() ? answer : 0;
                r.chosen = int(best);
                why = LocalTraceFault::NotChosen;
            } else if (ask) {
                why = LocalTraceFault::Undecided;
            } else if (inDoubt) {
                why = LocalTraceFault::RowsWithin;
            }
            r.othersLeftWhy = why;
            clearEmptyPlace();
            const Candidate &chosen = candidates[offers[best].candidate];
            latest = chosen.path;
            for (const Offer &o : offers) {
                const QString &path = candidates[o.candidate].path;
                if (path != chosen.path) notLatest.insert(path, why == LocalTraceFault::RowsWithin ? within.value(path, why) : why);
            }
            if (chosen.kind == LocalTraceKind::CompleteCopy && !chosen.fault) {
                moveDatabase(chosen.path, file);
                r.finished = true;
                r.finishedKept = chosen.sameData;
            } else if (chosen.kind == LocalTraceKind::OlderTemporary && !chosen.fault) {
                moveDatabase(chosen.path, file);
                r.restored = true;
            } else {
                // Its repair runs again and writes its own account. Removed
                // first: an account must never outlive its original's move to
                // the name, where it would claim the original lost; the
                // original without it is still found here.
                if (chosen.kind == LocalTraceKind::KeptOriginal && regularFile(LocalUnshownRepairAccountName(chosen.path))) {
                    removeFile(LocalUnshownRepairAccountName(chosen.path));
                    syncFolderOf(file);
                }
                moveDatabase(chosen.path, file);
                r.broughtBack = chosen.path;
                r.broughtBackKind = chosen.kind;
            }
            for (const Candidate &c : candidates)
                if (c.path != chosen.path && (c.kind == LocalTraceKind::KeptOriginal || c.kind == LocalTraceKind::SetAside))
                    r.othersLeft << c.path;
        }
    }
    // A run's trace that did not come back never stays under the run's name.
    for (const Candidate &c : candidates) {
        if ((c.kind != LocalTraceKind::CompleteCopy && c.kind != LocalTraceKind::OlderTemporary) || !present(c.path) ||
            r.withoutRows.contains(c.path))
            continue;
        // One without a row never was the latest data's.
        const LocalTraceFault why = c.fault ? *c.fault : notLatest.value(c.path, LocalTraceFault::Empty);
        keepAside(c.path, c.kind == LocalTraceKind::CompleteCopy ? QStringLiteral("kopie-hotova") : QStringLiteral("tmp"), why);
        if (why == LocalTraceFault::WrittenBefore || why == LocalTraceFault::RowsWithin || why == LocalTraceFault::Same ||
            why == LocalTraceFault::Undecided)
            r.notDatabases.last().comparedWith = latest;
    }
    // Never used as it is: its original is in place, or under one of the other names.
    if (here(incomplete) && (present(file) || present(complete) || present(older))) {
        if (regularFile(incomplete)) {
            removeWithJournals(incomplete);
            r.removed << incomplete;
        } else {
            keepAside(incomplete, QStringLiteral("kopie-neuplna"), LocalTraceFault::Unreadable);
        }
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
    // The kernel takes a link's target from the folder the link lies in as
    // that folder really is: the links on the way to it followed first, and
    // only then ".." (never by the text of the path).
    const auto inRealFolder = [&file](const QString &path) {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
        char *real = ::realpath(nativeName(folder).constData(), nullptr);
        if (!real) {
            if (errno == ELOOP) failStep(QStringLiteral("The links at \"%1\" lead round in a loop").arg(file), ELOOP);
            // A folder that does not exist: nothing on the way can be followed.
            return path;
        }
        QString resolved = QFile::decodeName(real);
        std::free(real);
        if (!resolved.endsWith(u'/')) resolved += u'/';
        return resolved + path.mid(slash + 1);
    };
    QString at = file;
    for (int i = 0; i < kMostLinks; ++i) {
        if (!symbolicLink(at)) return at;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(nativeName(at).constData(), target.data(), size_t(target.size()));
        if (n <= 0) failStep(QStringLiteral("The link \"%1\" cannot be read").arg(at));
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        at = inRealFolder(QDir::isAbsolutePath(next) ? next : inRealFolder(at).section(u'/', 0, -2) + u'/' + next);
    }
    failStep(QStringLiteral("The links at \"%1\" lead round in a loop").arg(file), ELOOP);
}

namespace {

// Writes the original's change counter, one up, into the header of the copy
// open at `fd`, where the original's header reads as a database's and the
// copy's counter and its "valid for" number agree (the page count beside
// them is believed only while they do, so both are written). False when the
// copy cannot be written.
bool carryChangeCounter(const QString &original, int fd)
{
    const auto counter = headerChangeCounter(original);
    unsigned char head[96];
    ssize_t n;
    do n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (!counter || n != ssize_t(sizeof head) || std::memcmp(head, "SQLite format 3", 16) != 0 ||
        std::memcmp(head + 24, head + 92, 4) != 0)
        return true;
    const quint32 next = *counter + 1;
    const unsigned char bytes[4] = {uchar(next >> 24), uchar(next >> 16), uchar(next >> 8), uchar(next)};
    for (const off_t at : {off_t(24), off_t(92)}) {
        ssize_t w;
        do w = ::pwrite(fd, bytes, sizeof bytes, at);
        while (w < 0 && errno == EINTR);
        if (w != ssize_t(sizeof bytes)) {
            if (w >= 0) errno = EIO;
            return false;
        }
    }
    return true;
}

} // namespace

void CompleteLocalCopy(const QString &original, const QString &incomplete, const QString &complete)
{
    struct stat source {};
    if (::stat(nativeName(original).constData(), &source) != 0)
        failStep(QStringLiteral("\"%1\" cannot be examined").arg(original));
    const int fd = ::open(nativeName(incomplete).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) failStep(QStringLiteral("\"%1\" cannot be opened").arg(incomplete));
    const auto close = [fd] { ::close(fd); };
    // The copy carries on its original's change counter, so that a file
    // written after either holds a higher one and one written before a
    // lower (a new file's count starts again at one).
    if (!carryChangeCounter(original, fd)) {
        const int error = errno;
        close();
        failStep(QStringLiteral("\"%1\" cannot be finished").arg(incomplete), error);
    }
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
