#include "WholeFileWriter.h"

#include "SystemErrorText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <climits>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// New files are "<target>.neuplny-XXXXXX": never one of the names the
// program reads (a backup list looks for "*.mdb.zip"), and recognisable as
// left by a writer that was stopped.
const QString kNewInfix = QStringLiteral(".neuplny-");
// A name longer than this (bytes) gets a short hidden new name instead.
constexpr qsizetype kLongestBaseName = 200;
// A leftover of a stopped writer is removed once it is this old and no
// writer holds it.
constexpr time_t kLeftoverAgeSeconds = 3600;

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i) s += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return s;
}

QString folderOf(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("./") : file.left(slash + 1);
}

// The file a target names, found as the kernel finds it: a link at the name
// is followed, its text read from the folder the link lies in (a ".." in it
// from there, after the links of that folder), and so on along a chain,
// until a name that is no link: the file to replace, or where a missing one
// is made. Its folder is given canonical. Links in a loop (or more of them
// than the kernel follows) give ELOOP; a folder on the way that is missing,
// its error, with `path` the name it was looked for under.
struct ResolvedTarget {
    QString path;
    int error = 0;
};

ResolvedTarget resolvedTarget(const QString &target)
{
    // Not cleaned: a ".." after a linked folder is the kernel's to walk.
    QByteArray path = QFile::encodeName(QDir::isAbsolutePath(target) ? target : QDir::currentPath() + u'/' + target);
    constexpr int kMostLinks = 40; // the kernel's own limit
    for (int links = 0;; ++links) {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
        const QByteArray name = path.mid(slash + 1);
        char canonical[PATH_MAX];
        if (!::realpath(folder.constData(), canonical)) return {QFile::decodeName(path), errno};
        QByteArray resolved(canonical);
        if (!resolved.endsWith('/')) resolved += '/';
        resolved += name;
        struct stat st {};
        if (name.isEmpty() || ::lstat(resolved.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {QFile::decodeName(resolved), 0};
        if (links >= kMostLinks) return {QFile::decodeName(resolved), ELOOP};
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(resolved.constData(), text.data(), size_t(text.size()));
        if (n < 0) return {QFile::decodeName(resolved), errno};
        text.truncate(n);
        path = text.startsWith('/') ? text : resolved.left(resolved.size() - name.size()) + text;
    }
}

bool lockForWriting(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Leftovers of writers of the same target that were stopped (a killed
// program, a power cut): old, and held by no writer. The names are compared
// byte for byte: "[", "*" or "?" in a name are letters, not a pattern.
void removeLeftovers(const QString &folder, const QString &prefix)
{
    const QByteArray dirName = QFile::encodeName(folder);
    const QByteArray start = QFile::encodeName(prefix);
    DIR *dir = ::opendir(dirName.constData());
    if (!dir) return;
    const time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, start.constData(), size_t(start.size())) != 0) continue;
        const QByteArray path = dirName + entry->d_name;
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kLeftoverAgeSeconds &&
            lockForWriting(fd))
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

QString reasonText(int error, const QString &folder, qint64 needed, qint64 available)
{
    const QString free = available >= 0 ? FileSizeText(available) : QString();
    switch (error) {
    case ENOSPC:
    case EDQUOT: {
        QString text = QStringLiteral("v adresáři \"%1\" není dost místa").arg(folder);
        if (needed > 0 && available >= 0)
            text += QStringLiteral(": soubor potřebuje %1, volných je %2").arg(FileSizeText(needed), free);
        else if (available >= 0)
            text += QStringLiteral(", volných je %1").arg(free);
        return text;
    }
    case EFBIG:
        return needed > 0 ? QStringLiteral("soubor o velikosti %1 by byl větší, než disk nebo systém dovolí")
                                .arg(FileSizeText(needed))
                          : QStringLiteral("soubor by byl větší, než disk nebo systém dovolí");
    case EACCES:
    case EPERM:
        return QStringLiteral("do adresáře \"%1\" nemáte právo zapisovat").arg(folder);
    case EROFS:
        return QStringLiteral("disk adresáře \"%1\" je jen pro čtení").arg(folder);
    case ENOENT:
        if (QFileInfo(folder).isDir()) return QStringLiteral("soubor v adresáři \"%1\" nelze založit").arg(folder);
        return QStringLiteral("adresář \"%1\" neexistuje").arg(folder);
    case ENOTDIR:
        return QStringLiteral("část cesty \"%1\" není adresář").arg(folder);
    case EISDIR:
        return QStringLiteral("na jeho místě je adresář");
    case EIO:
        return QStringLiteral("disk ohlásil chybu zápisu");
    case ELOOP:
        return QStringLiteral("odkazy na cestě k němu vedou v kruhu");
    default:
        return SystemErrorText(error);
    }
}

// What the system keeps of a synced file is dropped: the next read of it
// comes from the disk.
void dropCachedPages(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Reads the file from the disk, not from what the system keeps of it, and
// compares its digest. False when it differs or cannot be read.
bool readsBackAs(const QString &file, const QByteArray &digest)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The pages were synced: dropped now, they are read again from the disk.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    ::close(fd);
    return ok && hash.result() == digest;
}

} // namespace

// ---- the error -----------------------------------------------------------------

EWholeFileError::EWholeFileError(const QString &message, const QString &target, int error, qint64 needed,
                                 qint64 available)
    : EInOutError(message), m_target(target), m_error(error), m_needed(needed), m_available(available)
{
}

QString EWholeFileError::folder() const
{
    return folderOf(m_target);
}

bool EWholeFileError::noSpace() const
{
    return m_error == ENOSPC || m_error == EDQUOT || m_error == EFBIG;
}

QString FileSizeText(qint64 bytes)
{
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    if (bytes < 1024 * 1024) return czech.toString(bytes) + QStringLiteral(" B");
    return czech.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// ---- the device ------------------------------------------------------------------

// Streams into the writer; a failed write is kept for finish() to raise.
class WholeFileWriter::Device : public QIODevice {
public:
    explicit Device(WholeFileWriter &writer) : m_writer(writer) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    std::exception_ptr error;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (error) return -1;
        try {
            // Written in order only: the digest follows the bytes as they come.
            if (pos() != m_writer.m_written)
                throw EWholeFileError(QStringLiteral("Soubor \"%1\" nelze zapsat: zápis mimo pořadí.").arg(m_writer.m_target),
                                      m_writer.m_target, EINVAL, -1, -1);
            m_writer.write(data, len);
            return len;
        } catch (const Exception &e) {
            error = std::current_exception();
            setErrorString(e.message());
            return -1;
        } catch (...) {
            error = std::current_exception();
            setErrorString(QStringLiteral("Zápis se nezdařil."));
            return -1;
        }
    }

private:
    WholeFileWriter &m_writer;
};

// ---- the writer ------------------------------------------------------------------

WholeFileWriter::WholeFileWriter(const QString &target, Link link)
{
    if (link == Link::Follow) {
        const ResolvedTarget resolved = resolvedTarget(target);
        m_target = resolved.path;
        if (resolved.error != 0) fail(resolved.error);
    } else {
        m_target = QFileInfo(target).absoluteFilePath();
    }
    const QString folder = folderOf(m_target);
    const QString baseName = m_target.mid(folder.size());
    struct stat earlier {};
    const QByteArray targetName = QFile::encodeName(m_target);
    // Followed, the name is no link by now; replaced, a link is the earlier file.
    m_hadEarlier = ::lstat(targetName.constData(), &earlier) == 0;
    if (m_hadEarlier && S_ISDIR(earlier.st_mode)) fail(EISDIR);
    // A file its owner made read-only is not replaced behind his back.
    if (m_hadEarlier && S_ISREG(earlier.st_mode) && ::access(targetName.constData(), W_OK) != 0 && errno == EACCES)
        fail(EACCES, QStringLiteral("soubor je jen pro čtení"));

    const QString prefix = (QFile::encodeName(baseName).size() > kLongestBaseName ? QString() : baseName) + kNewInfix;
    removeLeftovers(folder, prefix);
    for (int attempt = 0; attempt < 32 && m_fd < 0; ++attempt) {
        m_newFile = folder + prefix + randomSuffix();
        m_fd = ::open(QFile::encodeName(m_newFile).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            const int error = errno;
            m_newFile.clear();
            fail(error);
        }
    }
    if (m_fd < 0) {
        m_newFile.clear();
        fail(EEXIST);
    }
    // Held while it is written: a leftover sweep of another writer leaves it alone.
    lockForWriting(m_fd);
    if (m_hadEarlier && S_ISREG(earlier.st_mode)) ::fchmod(m_fd, earlier.st_mode & 07777);
    m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1);
}

WholeFileWriter::~WholeFileWriter()
{
    if (!m_replaced) {
        closeFile();
        removeNewFile();
    }
}

void WholeFileWriter::closeFile()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void WholeFileWriter::removeNewFile()
{
    if (!m_newFile.isEmpty()) ::unlink(QFile::encodeName(m_newFile).constData());
}

qint64 WholeFileWriter::availableBytes(const QString &path)
{
    struct statvfs vfs {};
    QString folder = QFileInfo(path).isDir() ? path : folderOf(path);
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0) return -1;
    return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
}

void WholeFileWriter::fail(int error, const QString &why, qint64 needed)
{
    closeFile();
    removeNewFile();
    m_newFile.clear();
    const QString folder = folderOf(m_target);
    if (needed < 0 && m_reserved > 0) needed = m_reserved;
    const qint64 available = availableBytes(folder);
    QString message = QStringLiteral("Soubor \"%1\" nelze zapsat: %2.")
                          .arg(m_target, why.isEmpty() ? reasonText(error, folder, needed, available) : why);
    if (m_hadEarlier) message += QStringLiteral(" Dosavadní soubor zůstal beze změny.");
    throw EWholeFileError(message, m_target, error, needed, available);
}

void WholeFileWriter::reserve(qint64 size)
{
    if (m_fd < 0 || m_byName || size <= 0) return;
    m_reserved = size;
    // Keeps the size: what write() wrote is what the size check expects.
    // File systems without it say so, and the writes find out instead.
    if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        const int error = errno;
        if (error == ENOSPC || error == EDQUOT || error == EFBIG) fail(error, {}, size);
    }
}

void WholeFileWriter::write(const char *data, qint64 size)
{
    MX_ASSERT_MSG(m_fd >= 0 && !m_byName && !m_finished, QStringLiteral("WholeFileWriter::write after the end"));
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Without a size set aside, what the file needs in all is not known.
            const int error = n < 0 ? errno : ENOSPC;
            fail(error, {}, m_reserved > 0 ? m_reserved : -1);
        }
        done += n;
    }
    if (m_readBack == ReadBack::Compare) m_hash->addData(QByteArrayView(data, size));
    m_written += size;
}

QIODevice &WholeFileWriter::device()
{
    if (!m_device) m_device = std::make_unique<Device>(*this);
    return *m_device;
}

QString WholeFileWriter::newFileForWriterByName()
{
    MX_ASSERT_MSG(m_written == 0 && !m_finished, QStringLiteral("WholeFileWriter: a writer by name comes first"));
    m_byName = true;
    return m_newFile;
}

void WholeFileWriter::setReadBack(ReadBack readBack)
{
    MX_ASSERT_MSG(m_written == 0 && !m_byName, QStringLiteral("WholeFileWriter: the read-back is chosen first"));
    m_readBack = readBack;
}

void WholeFileWriter::finish(const Check &check)
{
    MX_ASSERT_MSG(m_readBack == ReadBack::Compare || check,
                  QStringLiteral("WholeFileWriter: a read-back by a check needs one"));
    if (m_device && m_device->error) {
        const std::exception_ptr error = m_device->error;
        m_device->error = nullptr;
        std::rethrow_exception(error);
    }
    MX_ASSERT_MSG(!m_newFile.isEmpty() && !m_finished, QStringLiteral("WholeFileWriter::finish twice"));
    if (m_byName) {
        // The writer may have put a file of its own at the name.
        closeFile();
        m_fd = ::open(QFile::encodeName(m_newFile).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) fail(errno);
    }
    // Room set aside beyond what was written goes back to the disk.
    if (!m_byName && m_reserved > m_written)
        ::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, m_written, m_reserved - m_written);
    // A file system may find the disk full only now; the size is known by then.
    const qint64 whole = m_byName ? -1 : m_written;
    if (::fsync(m_fd) != 0) fail(errno, {}, whole);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) fail(errno);
    m_size = st.st_size;
    if (!m_byName && m_size != m_written) {
        // Told whole and kept short: where the whole file does not fit, a
        // full disk that did not say so.
        closeFile();
        removeNewFile();
        const qint64 available = availableBytes(m_target);
        if (available >= 0 && available < m_written) fail(ENOSPC, {}, m_written);
        fail(EIO, QStringLiteral("zapsaný soubor má %1 místo %2").arg(FileSizeText(m_size), FileSizeText(m_written)));
    }
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) fail(errno, {}, whole);
    if (m_readBack == ReadBack::ByCheck) {
        dropCachedPages(m_newFile);
    } else if (!m_byName && !readsBackAs(m_newFile, m_hash->result())) {
        fail(EIO, QStringLiteral("soubor přečtený z disku neobsahuje, co do něj program zapsal"));
    }
    if (check) {
        try {
            check(m_newFile);
        } catch (const EWholeFileError &) {
            throw;
        } catch (const Exception &e) {
            fail(0, QStringLiteral("zapsaný soubor neprošel kontrolou: %1").arg(e.message()));
        }
    }
    m_finished = true;
}

void WholeFileWriter::replace()
{
    MX_ASSERT_MSG(m_finished && !m_replaced, QStringLiteral("WholeFileWriter::replace before finish"));
    if (::rename(QFile::encodeName(m_newFile).constData(), QFile::encodeName(m_target).constData()) != 0) fail(errno);
    m_replaced = true;
    // The rename itself reaches the disk before the writer says it is done.
    const int dir = ::open(QFile::encodeName(folderOf(m_target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// ---- one-call forms ----------------------------------------------------------------

void WriteFileWhole(const QString &target, const QByteArray &data, const WholeFileWriter::Check &check)
{
    WholeFileWriter writer(target);
    writer.reserve(data.size());
    writer.write(data);
    writer.commit(check);
}

void WholeFileWriter::writeFrom(const QString &source)
{
    const auto unreadable = [&source](int error) {
        QString why;
        switch (error) {
        case ENOENT: why = QStringLiteral("soubor neexistuje"); break;
        case EACCES:
        case EPERM: why = QStringLiteral("chybí oprávnění ke čtení"); break;
        case EISDIR: why = QStringLiteral("je to adresář"); break;
        case EIO: why = QStringLiteral("disk ohlásil chybu čtení"); break;
        default: why = SystemErrorText(error);
        }
        return EInOutError(QStringLiteral("Soubor \"%1\" nelze číst: %2.").arg(source, why));
    };
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw unreadable(errno);
    const auto closeIn = qScopeGuard([in] { ::close(in); });
    struct stat st {};
    if (::fstat(in, &st) != 0) throw unreadable(errno);
    if (S_ISDIR(st.st_mode)) throw unreadable(EISDIR);
    reserve(m_written + st.st_size);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw unreadable(errno);
        if (n == 0) break;
        write(buffer.constData(), n);
    }
}

void CopyFileWhole(const QString &source, const QString &target, const WholeFileWriter::Check &check)
{
    WholeFileWriter writer(target);
    writer.writeFrom(source);
    writer.commit(check);
}
