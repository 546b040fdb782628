/*
 * Handles path text and single files on Linux: it splits and rebuilds names, and appends, lists,
 * copies and deletes. The functions that reach the file system first put the name into "/" form
 * with ToInternalPath. ForceDeleteFile reports through its result and errno, while
 * AppendToTextFile turns errno into an exception with Czech text. CheckDirWritable joins the two:
 * it appends to a probe, deletes it, and turns a failure of either step into one message. The
 * probe counter there is the one thing remembered between calls.
 */
#include "FileUtilsMX.h"

#include "Exception.h"
#include "FileLock.h"
#include "IniFile.h"
#include "Format.h"
#include "ProgramFolder.h"
#include "ScopeGuard.h"
#include "SysUtilsMX.h"
#include "SystemErrorText.h"
#include "Win1250.h"
#include "WholeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Gives -1 when the path has neither separator, so a caller's "sep + 1" becomes 0 and the whole
// text counts as the name. In a mixed path such as "a\b/c" the later separator wins: index 3.
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// The reason of the last failed call, in Czech: the user reads it.
QString systemError()
{
    // errno holds the reason only until another library call overwrites it, so this must run
    // directly after the failed call.
    return SystemErrorText(errno);
}

// The two strings are parallel tables: the letter at an index here is replaced by the one at the
// same index in czechPlain. Both must keep the same length and order.
const QString czechAccented = QStringLiteral("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
const QString czechPlain = QStringLiteral("acdeeinorstuuyzACDEEINORSTUUYZ");
} // namespace

// On Linux a backslash is an ordinary character in a name, so a file whose name really contains
// one cannot be reached through the functions that convert first.
QString ToInternalPath(const QString &path)
{
    QString p = path;
    return p.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString GetAppDir()
{
    if (ProgramFolder::exists()) return ProgramFolder::instance().root();
    // The kernel's link to the running program works even before a QCoreApplication exists, which
    // QCoreApplication::applicationDirPath would need.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).absolutePath() + QLatin1Char('/');
}

QString GetTempDir()
{
    return AddPathDelimiter(QDir::tempPath());
}

void AppendToTextFile(const QString &fileName, const QString &text, bool deleteFirst)
{
    const QString path = ToInternalPath(fileName);
    if (deleteFirst && QFileInfo::exists(path)) ForceDeleteFile(path);
    const QByteArray native = QFile::encodeName(path);
    // O_APPEND puts each write at the current end of the file, even when another process has added
    // to it meanwhile. The umask narrows the 0666 of a new file.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) throw EInOutError(QStringLiteral("Do souboru \"%1\" nelze zapisovat: %2").arg(path, systemError()));
    const QByteArray bytes = ToWin1250(text);
    qsizetype done = 0;
    // write may take fewer bytes than asked, so the loop goes on from what is done. Empty text
    // skips the loop, yet the file has been created by then.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            // The text is taken before close, which may set errno anew.
            const QString why = systemError();
            ::close(fd);
            throw EInOutError(QStringLiteral("Do souboru \"%1\" nelze zapisovat: %2").arg(path, why));
        }
        done += n;
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    if (::close(fd) != 0) throw EInOutError(QStringLiteral("Soubor \"%1\" nelze dokončit: %2").arg(path, systemError()));
}

void FindFilesToList(const QString &mask, QStringList &list, int attr)
{
    // The default includes faHidden but not faDirectory. Of the bits in attr, only these two
    // change the filter below.
    if (attr == 0) attr = faReadOnly | faHidden | faSysFile | faArchive;
    const QString m = ToInternalPath(mask);
    const qsizetype sep = m.lastIndexOf(QLatin1Char('/'));
    QDir dir(sep < 0 ? QStringLiteral(".") : m.left(sep + 1));
    QString pattern = m.mid(sep + 1);
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*"); // also names without a dot
    QDir::Filters filters = QDir::Files | QDir::System;
    if (attr & faDirectory) filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    if (attr & faHidden) filters |= QDir::Hidden;
    dir.setFilter(filters);
    dir.setNameFilters({pattern});
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // Names are added behind what the list already holds; the sorting covers just this call's
    // entries.
    list << dir.entryList();
}

QString ExtractFileNameOnly(const QString &fileName)
{
    const QString name = fileName.mid(lastSeparator(fileName) + 1);
    // The folder was cut off first, so a dot in it does not count. "a/b.tar.gz" gives "b.tar", and
    // ".profile" gives an empty text because its dot is at index 0.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString ReplaceFileExt(const QString &fileName, const QString &ext)
{
    // A dot counts as the start of an extension only behind the last separator: "report.txt" with
    // "bak" gives "report.bak", but "a.b/c" gives "a.b/c.bak". The new extension is passed without
    // its dot.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > lastSeparator(fileName)) return fileName.left(dot + 1) + ext;
    return fileName + QLatin1Char('.') + ext;
}

QString AddPathDelimiter(const QString &path, bool urlMode)
{
    // With a "/" added, an empty path would turn into the root folder.
    if (path.isEmpty()) return path;
    if (urlMode) return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) return path;
    return path + QLatin1Char('/');
}

QString MakeValidFileName(const QString &fileName, bool keepDiacritics, bool noUnderscore)
{
    const qsizetype sep = lastSeparator(fileName);
    const QString folder = fileName.left(sep + 1);
    QString name = fileName.mid(sep + 1);
    if (!keepDiacritics) {
        for (QChar &c : name) {
            const qsizetype i = czechAccented.indexOf(c);
            if (i >= 0) c = czechPlain[i];
        }
    }
    // Characters outside the set are dropped, not replaced: by default "Příloha č. 1.txt" becomes
    // "Prilohac.1.txt". If nothing in the name is allowed, the result is the folder part alone.
    QString out;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = u == '.' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                        || (u == '_' && !noUnderscore) || (keepDiacritics && czechAccented.contains(c));
        if (ok) out += c;
    }
    return folder + out;
}

bool IsFileInUse(const QString &fileName)
{
    const QString path = ToInternalPath(fileName);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return true;
    return FileLock::isLockedByOther(path, FileLock::Mode::Exclusive);
}

void CheckDirWritable(const QString &dir, bool plainException, const QString &actionName)
{
    const QString folder = AddPathDelimiter(ToInternalPath(dir));
    try {
        // An empty dir is still empty after AddPathDelimiter and is no folder for QFileInfo, so it
        // ends here too.
        if (!QFileInfo(folder).isDir()) throw Exception(QStringLiteral("Cílový adresář neexistuje"));
        // A name of its own per call: instances starting together must not
        // delete each other's probe and fail.
        static std::atomic<int> serial{0};
        const QString testFile = folder + QStringLiteral("_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        {
            // A write that failed (a full disk) may have created the file empty: it goes too.
            const auto removeProbe = OnScopeFailure([&testFile] { ForceDeleteFile(testFile); });
            AppendToTextFile(testFile, QStringLiteral("test zapisu"));
        }
        if (!ForceDeleteFile(testFile))
            throw EInOutError(QStringLiteral("Soubor \"%1\" nelze smazat: %2").arg(testFile, systemError()));
    } catch (const Exception &e) {
        QString msg;
        // Format sees just this sentence. The folder and the inner message are joined on
        // afterwards, so a "%" in them is not taken for a placeholder.
        if (!actionName.isEmpty()) msg = Format(QStringLiteral("Akci %s nelze dokončit."), {actionName}) + QLatin1Char(' ');
        msg += QStringLiteral("Do cílového adresáře nelze zapisovat nebo z něj nelze číst.\r\n"
                              "Zkontrolujte dostupnost uvedeného adresáře a uživatelská přístupová práva.");
        msg += QStringLiteral("\r\n\r\n") + dir + QStringLiteral("\r\n") + e.message();
        if (plainException) throw Exception(msg);
        RaiseError(msg, 48);
    }
}

bool CopyFileShell(const QString &source, const QString &dest, bool reraise)
{
    try {
        const QString src = ToInternalPath(source);
        QString target = ToInternalPath(dest);
        // With "tmp" an existing folder, copying "ini/a.ini" to "tmp" gives the target
        // "tmp/a.ini".
        if (QFileInfo(target).isDir()) target = AddPathDelimiter(target) + QFileInfo(src).fileName();
        // A target without a separator leaves the folder empty; the check is skipped and the name
        // is relative to the current folder.
        const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            RaiseError(QStringLiteral("Cílový adresář neexistuje. \"%1\"").arg(folder), 48);
        // Written whole beside an earlier file and only then put in its place.
        try {
            CopyFileWhole(src, target);
        } catch (const EInOutError &e) {
            RaiseError(QStringLiteral("Chyba kopírování souboru. ") + source + QStringLiteral(" -> ") + dest +
                           QStringLiteral("\r\n") + e.message(),
                       48);
        }
    } catch (const Exception &e) {
        // A bare throw keeps the exception's own type; without reraise its text is raised anew
        // with icon 48.
        if (reraise) throw;
        RaiseError(e.message(), 48);
    }
    return true;
}

int GetPathKind(const QString &path)
{
    return path.contains(QLatin1String("http")) || path.contains(QLatin1String("www")) ? 2 : 1;
}

bool ForceDeleteFile(const QString &fileName)
{
    const QByteArray native = QFile::encodeName(ToInternalPath(fileName));
    struct stat st {};
    // lstat looks at a link itself instead of what it points to.
    if (::lstat(native.constData(), &st) != 0) return false;
    // Links are finished before the chmod below, which would follow the link and change the
    // permissions of its target.
    if (S_ISLNK(st.st_mode)) return ::unlink(native.constData()) == 0;
    if (!S_ISREG(st.st_mode)) {
        // No system call has failed here, so errno is set by hand for callers that build their
        // message from it.
        errno = EISDIR;
        return false;
    }
    // A failed chmod is not reported by itself; the unlink after it decides the result and errno.
    if (!(st.st_mode & S_IWUSR)) ::chmod(native.constData(), st.st_mode | S_IWUSR);
    return ::unlink(native.constData()) == 0;
}

QString SetAsideUnreadableSettings(const QString &fileName, const QString &defaultsFile)
{
    const QString file = ToInternalPath(fileName);
    // This call does the work on disk; the rest picks the message for its outcome. The doubtful
    // cases are tested first, because the later messages speak of a file that could not be read.
    const IniFileSetAside aside = SetAsideUnreadableIniFile(file, defaultsFile);
    // The "%s" in this part takes the file name and the one in the appended sentence takes the
    // second argument, so the argument lists start with file.
    const QString doubt = QStringLiteral("Soubor nastavení \"%s\" není v kódování UTF-8 a program nepozná s jistotou, "
                                         "v jakém kódování je; čte ho jako ") +
                          (aside.readAsIso88592 ? QStringLiteral("ISO-8859-2") : QStringLiteral("Windows-1250")) +
                          QStringLiteral(", takže písmena s diakritikou v něm mohou být chybně.");
    if (aside.inDoubt && aside.inMemory.isEmpty())
        return Format(doubt + QStringLiteral(" Program původní soubor beze změny odložil jako \"%s\" a soubor "
                                             "nastavení zapsal v kódování UTF-8."),
                      {file, aside.keptAs});
    if (aside.inDoubt)
        return Format(doubt + QStringLiteral(" Soubor nelze zapsat znovu v kódování UTF-8 ani jeho původní podobu "
                                             "odložit stranou (%s), proto ho program nechává beze změny a nic do něj "
                                             "nezapíše."),
                      {file, aside.inMemory});
    if (!aside.inMemory.isEmpty())
        return Format(QStringLiteral("Soubor nastavení \"%s\" nelze přečíst: %s. Nelze ho ani odložit stranou (%s), "
                                     "proto ho program nechává beze změny, pokračuje s výchozím nastavením a nic do "
                                     "souboru nezapíše."),
                      {file, aside.reason, aside.inMemory});
    if (aside.keptAs.isEmpty()) return {};
    return Format(QStringLiteral("Soubor nastavení \"%s\" nelze přečíst: %s. Program ho beze změny odložil jako \"%s\" "
                                 "a pokračuje s výchozím nastavením."),
                  {file, aside.reason, aside.keptAs});
}
