/*
 * Packs files into zip archives, unpacks and tests them and reads single entries through libzip.
 * ZipFiles and ZipDir collect pairs of file path and entry name for writeArchive, which builds the
 * archive beside the target and puts it in place after testArchive has passed;
 * ZipFilesToNewArchive writes directly and refuses an existing archive. Packing reports failure by
 * throwing EZipError, while the reading functions return false and fill an optional error text.
 * Archives are opened through openArchive, whose handle discards unsaved changes, so a writer must
 * call zip_close and then release the handle.
 */
#include "ZipUtilsMX.h"

#include "LogMX.h"
#include "SystemErrorText.h"
#include "WholeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace {

QString slashes(QString path)
{
    return path.replace('\\', '/');
}

// libzip's error in Czech; its own (English) text goes to the log.
QString zipErrorText(zip_error_t *error)
{
    // Indexed by libzip's error code, so the order must stay that of its ZIP_ER constants: code
    // 19, ZIP_ER_NOZIP, gives "soubor není archiv zip". A code past the end falls back to the
    // English text.
    static const char *const texts[] = {
        "bez chyby",
        "archivy rozdělené na více částí nejsou podporovány",
        "dočasný soubor nelze přejmenovat",
        "soubor nelze zavřít",
        "chyba posunu v souboru",
        "chyba čtení",
        "chyba zápisu",
        "kontrolní součet CRC nesouhlasí",
        "archiv byl zavřen",
        "soubor neexistuje",
        "soubor již existuje",
        "soubor nelze otevřít",
        "dočasný soubor nelze vytvořit",
        "chyba komprese",
        "nedostatek paměti",
        "položka byla změněna",
        "metoda komprese není podporována",
        "soubor předčasně končí",
        "neplatný argument",
        "soubor není archiv zip",
        "vnitřní chyba",
        "archiv zip je poškozený",
        "soubor nelze smazat",
        "položka byla smazána",
        "metoda šifrování není podporována",
        "archiv je jen pro čtení",
        "chybí heslo",
        "chybné heslo",
        "operace není podporována",
        "zdroj se právě používá",
        "chyba zjištění pozice v souboru",
        "komprimovaná data jsou poškozená",
        "operace byla zrušena",
    };
    const int code = zip_error_code_zip(error);
    const QString english = QString::fromUtf8(zip_error_strerror(error));
    WriteLog(lsWarning, QStringLiteral("libzip: ") + english);
    QString text = code >= 0 && code < int(std::size(texts)) ? QString::fromUtf8(texts[code]) : english;
    // The system code is an errno only for errors of type ZIP_ET_SYS; for compression errors the
    // same field holds a zlib code, which must not be looked up as an errno.
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0) {
        const int sys = zip_error_code_system(error);
        if (sys == ENOSPC || sys == EDQUOT)
            text += QStringLiteral(" (na disku není dost místa)");
        else if (sys == EACCES || sys == EPERM)
            text += QStringLiteral(" (chybí oprávnění)");
        else if (sys == ENOENT)
            text += QStringLiteral(" (soubor nebo adresář neexistuje)");
        else
            text += QStringLiteral(" (") + SystemErrorText(sys) + QLatin1Char(')');
    }
    return text;
}

// A file pattern split into its folder and its name pattern.
struct FileSpec {
    QString folder; // absolute, no trailing "/"; empty when the spec had none
    QRegularExpression pattern;

    // Splits at the last slash. With the base "/data", "sub\*.tmp" gives the folder "/data/sub"
    // and the pattern "*.tmp"; "*.tmp" alone leaves the folder empty, which covers() takes as no
    // restriction on the folder.
    FileSpec(const QString &spec, const QString &baseFolder = {})
    {
        const QString s = slashes(spec.trimmed());
        const qsizetype slash = s.lastIndexOf('/');
        QString name = s.mid(slash + 1);
        // As a plain wildcard "*.*" would demand a dot and miss a file such as "README"; here it
        // means every name.
        if (name == QLatin1String("*.*")) name = QStringLiteral("*");
        // fromWildcard anchors the expression, so the whole name has to match: "*.txt" does not
        // take "a.txt.bak".
        pattern = QRegularExpression::fromWildcard(name, Qt::CaseInsensitive);
        if (slash >= 0) {
            const QString dir = s.left(slash);
            folder = QDir::cleanPath(QDir::isAbsolutePath(dir) || baseFolder.isEmpty() ? (dir.isEmpty() ? QStringLiteral("/") : dir)
                                                                                       : baseFolder + '/' + dir);
        }
    }

    bool matchesName(const QString &fileName) const { return pattern.match(fileName).hasMatch(); }

    // The file's name matches and it lies in the folder or below it.
    bool covers(const QFileInfo &file) const
    {
        if (!matchesName(file.fileName())) return false;
        if (folder.isEmpty()) return true;
        const QString path = QDir::cleanPath(file.absoluteFilePath());
        // The added "/" keeps the folder "/data/tmp" from covering "/data/tmp2/a.txt". The root
        // already ends with one, and a second would match nothing.
        return path.startsWith(folder == QLatin1String("/") ? folder : folder + '/');
    }
};

bool hasWildcard(const QString &s)
{
    return s.contains('*') || s.contains('?');
}

bool isFolderName(const QString &name)
{
    return name.endsWith('/') || name.endsWith('\\');
}

struct ZipCloser {
    // zip_discard frees the handle without writing, so an exception on the way drops pending
    // additions. Handles opened for reading lose nothing by it.
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// Returns an empty handle and fills *error on failure; on success *error stays as it was.
ZipHandle openArchive(const QString &zipFileName, int flags, QString *error)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(slashes(zipFileName)).constData(), flags, &code);
    if (!z) {
        zip_error_t e;
        // For system errors this call takes the current errno, so nothing that could change errno
        // belongs between it and zip_open.
        zip_error_init_with_code(&e, code);
        *error = QStringLiteral("Archiv \"%1\" nelze otevřít: %2").arg(zipFileName, zipErrorText(&e));
        zip_error_fini(&e);
    }
    return ZipHandle(z);
}

// Every entry read whole: the zip's directory, and each entry's content
// against its CRC. The error text names the entry; empty when whole.
QString testArchive(const QString &zipFileName)
{
    QString error;
    ZipHandle zip = openArchive(zipFileName, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) return error;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString::number(i + 1);
        // Folder entries carry no content to check.
        if (isFolderName(name)) continue;
        zip_file_t *entry = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
        if (!entry)
            return QStringLiteral("Položku \"%1\" archivu \"%2\" nelze číst: %3")
                .arg(name, zipFileName, zipErrorText(zip_get_error(zip.get())));
        zip_int64_t n = 0;
        // The data is thrown away; reading to the end is what makes libzip compare the CRC, and a
        // mismatch comes back as a negative count.
        while ((n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        }
        if (n < 0) error = QStringLiteral("Položka \"%1\" archivu \"%2\" je poškozená: %3")
                                .arg(name, zipFileName, zipErrorText(zip_file_get_error(entry)));
        zip_fclose(entry);
        // Stops at the first damaged entry. The error text was made before zip_fclose, since the
        // error belongs to the open entry.
        if (!error.isEmpty()) return error;
    }
    return {};
}

// Files with their entry names, added in one go. The archive is written
// whole beside the earlier one, tested entry by entry, and only then put in
// its place: a failure leaves the earlier archive untouched.
void writeArchive(const QString &zipFileName, const QList<std::pair<QString, QString>> &files)
{
    if (files.isEmpty()) return; // libzip writes no archive without entries
    try {
        WholeFileWriter out(slashes(zipFileName));
        const QString path = out.newFileForWriterByName();
        // Entries are added to an earlier archive: the new one starts as its copy.
        const bool earlier = QFileInfo(out.target()).isFile();
        // QFile::copy refuses to overwrite, so the file at path has to be removed before the
        // earlier archive is copied there.
        if (earlier && (!QFile::remove(path) || !QFile::copy(out.target(), path)))
            throw EZipError(QStringLiteral("Archiv \"%1\" nelze zapsat.").arg(zipFileName));
        QString error;
        // ZIP_TRUNCATE disregards what the new file holds. It is left out when the file is a copy
        // of the earlier archive, whose entries have to survive.
        ZipHandle zip = openArchive(path, ZIP_CREATE | (earlier ? 0 : ZIP_TRUNCATE), &error);
        if (!zip) throw EZipError(error);
        for (const auto &[file, entryName] : files) {
            // The source reads its file during zip_close, not here, so the files must stay in
            // place until then and a read error can surface as late as that call.
            zip_source_t *src = zip_source_file(zip.get(), QFile::encodeName(file).constData(), 0, -1); // -1: to the end
            if (!src) throw EZipError(QStringLiteral("Soubor \"%1\" nelze přidat: %2").arg(file, zipErrorText(zip_get_error(zip.get()))));
            // ZIP_FL_OVERWRITE replaces an entry of the same name, whether it came from the
            // earlier archive or from this list; of two files with equal entry names the later one
            // stays.
            if (zip_file_add(zip.get(), entryName.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
                // libzip takes over the source only when the add succeeds; after a failure it is
                // still ours to free.
                zip_source_free(src);
                throw EZipError(QStringLiteral("Soubor \"%1\" nelze přidat: %2").arg(file, zipErrorText(zip_get_error(zip.get()))));
            }
        }
        if (zip_close(zip.get()) < 0)
            throw EZipError(QStringLiteral("Archiv \"%1\" nelze zapsat: %2").arg(zipFileName, zipErrorText(zip_get_error(zip.get()))));
        // A successful zip_close has freed the archive, so the handle must let go of it or its
        // deleter would free it again.
        zip.release(); // closed
        // The check reopens the file from disk, so it has to come after zip_close, which is what
        // writes the entries.
        out.commit([](const QString &newFile) {
            const QString problem = testArchive(newFile);
            if (!problem.isEmpty()) throw EZipError(problem);
        });
    } catch (const EWholeFileError &e) {
        // Callers get one exception type, whether libzip or the file writing failed.
        throw EZipError(e.message());
    }
}

// Gives one spelling per file for comparing a found file with the archive, links resolved.
// canonicalFilePath is empty for a file that does not exist, as an archive not yet created, hence
// the fallback.
QString canonicalOrAbsolute(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The target of an entry inside destDir, or an empty text when the entry
// would land outside it.
QString targetOf(const QString &destDir, const QString &entryName)
{
    const QString name = slashes(entryName);
    // Refuses absolute names and drive letters: "C:\x" has become "C:/x" and is caught by its
    // second character.
    if (name.startsWith('/') || (name.size() >= 2 && name[1] == ':')) return {};
    // Cleaned before the test, so that ".." in the middle counts as well: "a/../../x" becomes
    // "../x" and is refused, while "a/../b" becomes "b" and is accepted.
    const QString clean = QDir::cleanPath(name);
    if (clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"))) return {};
    return destDir + '/' + clean;
}

QStringList entryNames(zip_t *zip)
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // An entry without a readable name still gets a place in the list, because callers use the
        // position as libzip's entry index.
        names << (raw ? QString::fromUtf8(raw) : QString());
    }
    return names;
}

bool isFolderEntry(const QString &name)
{
    return isFolderName(name);
}

// Writes one entry's content as the file `target` (a plain file whatever the
// entry claims to be); the error text, empty on success.
QString extractEntry(zip_t *zip, zip_uint64_t index, const QString &name, const QString &target,
                     const TZipPasswordErrorEvent &OnPasswordError)
{
    zip_file_t *entry = zip_fopen_index(zip, index, 0);
    // Asks for a password again and again until the entry opens, the handler declines or another
    // kind of error comes up. Without a handler the first failure is final.
    while (!entry) {
        const int code = zip_error_code_zip(zip_get_error(zip));
        QString another;
        if ((code != ZIP_ER_WRONGPASSWD && code != ZIP_ER_NOPASSWD) || !OnPasswordError || !OnPasswordError(name, another))
            break;
        // The password given here serves this entry alone; the archive's default password stays
        // unchanged.
        entry = zip_fopen_index_encrypted(zip, index, 0, another.toUtf8().constData());
    }
    if (!entry) return QStringLiteral("Položku \"%1\" nelze rozbalit: %2").arg(name, zipErrorText(zip_get_error(zip)));
    // Written whole over an earlier file of the name; a link there is
    // replaced, never followed out of the folder.
    zip_int64_t n = 0;
    try {
        WholeFileWriter out(target, WholeFileWriter::Link::Replace);
        char buffer[65536];
        while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0) out.write(buffer, n);
        if (n < 0) {
            // The text is taken before zip_fclose, which frees the error along with the entry.
            // Returning here skips commit, so the incomplete content is not put in place.
            const QString readError = zipErrorText(zip_file_get_error(entry));
            zip_fclose(entry);
            return QStringLiteral("Položku \"%1\" nelze rozbalit: %2").arg(name, readError);
        }
        zip_fclose(entry);
        // Cleared so that the handler below does not close the entry a second time when commit
        // throws.
        entry = nullptr;
        out.commit();
    } catch (const EWholeFileError &e) {
        if (entry) zip_fclose(entry);
        return QStringLiteral("Položku \"%1\" nelze rozbalit: %2").arg(name, e.message());
    }
    zip_stat_t st;
    // The valid mask tells which fields libzip filled in. The time is set after commit, as writing
    // would change it again; failing to set it does not count as a failed extraction.
    if (zip_stat_index(zip, index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
        QFile f(target);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::fromSecsSinceEpoch(st.mtime), QFileDevice::FileModificationTime);
    }
    return {};
}

} // namespace

void ZipFiles(const QString &ZipFileName, const QString &FileName, const QStringList *List)
{
    // A given List replaces FileName altogether, even when the list is empty.
    const QStringList specs = List ? *List : QStringList{FileName};
    const QString archive = canonicalOrAbsolute(slashes(ZipFileName));
    QList<std::pair<QString, QString>> files;
    for (const QString &line : specs) {
        const QString spec = slashes(line.trimmed());
        if (spec.isEmpty()) continue;
        const QFileInfo info(spec);
        if (!hasWildcard(info.fileName())) {
            // A file named outright must exist, whereas a wildcard that finds nothing adds
            // nothing. If no file is left at the end, writeArchive returns without touching the
            // archive.
            if (!info.isFile()) throw EZipError(QStringLiteral("Soubor \"%1\" neexistuje.").arg(line.trimmed()));
            // The entry name is the bare file name, so files of one name from different folders
            // end up as a single entry, the last one added.
            files.append({info.absoluteFilePath(), info.fileName()});
            continue;
        }
        const FileSpec fs(spec);
        QDir dir(info.path());
        // Looks into this one folder and not below it. The archive may lie there too and match the
        // pattern, so it is skipped rather than packed into itself.
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            if (fs.matchesName(f.fileName()) && canonicalOrAbsolute(f.absoluteFilePath()) != archive)
                files.append({f.absoluteFilePath(), f.fileName()});
    }
    writeArchive(ZipFileName, files);
}

void ZipFilesToNewArchive(const QString &ZipFileName, const QStringList &Files)
{
    QString error;
    // ZIP_EXCL makes the opening fail when the archive already exists, so nothing is ever added to
    // or replaced in an earlier one.
    ZipHandle zip = openArchive(ZipFileName, ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip) throw EZipError(error);
    for (const QString &file : Files) {
        const QFileInfo info(slashes(file));
        if (!info.isFile()) throw EZipError(QStringLiteral("Soubor \"%1\" neexistuje.").arg(file));
        zip_source_t *src = zip_source_file(zip.get(), QFile::encodeName(info.absoluteFilePath()).constData(), 0, -1);
        // Without ZIP_FL_OVERWRITE a second file of the same name is an error here, unlike in
        // writeArchive. Throwing leaves no partial archive, since libzip writes at zip_close.
        if (!src || zip_file_add(zip.get(), info.fileName().toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            throw EZipError(QStringLiteral("Soubor \"%1\" nelze přidat: %2").arg(file, zipErrorText(zip_get_error(zip.get()))));
        }
    }
    if (zip_close(zip.get()) < 0) {
        // The error lives in the archive handle, so its text must be made before the discard. A
        // failed zip_close does not free the handle.
        const QString why = zipErrorText(zip_get_error(zip.get()));
        zip_discard(zip.release());
        throw EZipError(QStringLiteral("Archiv \"%1\" nelze zapsat: %2").arg(ZipFileName, why));
    }
    zip.release(); // closed
}

void ZipDir(const QString &ZipFileName, const QString &Spec, const QStringList *ExclList)
{
    const QString spec = slashes(Spec.trimmed());
    const QFileInfo specInfo(spec);
    const QString base = QDir::cleanPath(specInfo.absolutePath());
    if (!QFileInfo(base).isDir()) throw EZipError(QStringLiteral("Složka \"%1\" neexistuje.").arg(base));
    // Used for its name pattern alone; the "/" in front only gives the constructor a folder to
    // split off.
    const FileSpec include(QStringLiteral("/") + specInfo.fileName());
    std::vector<FileSpec> excludes;
    if (ExclList)
        for (const QString &line : *ExclList)
            if (!line.trimmed().isEmpty()) excludes.emplace_back(line, base);
    const QString archive = canonicalOrAbsolute(slashes(ZipFileName));

    QList<std::pair<QString, QString>> files;
    const QDir baseDir(base);
    // Links to folders are not followed, so a link leading back up cannot make the walk endless.
    QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo f = it.fileInfo();
        if (!include.matchesName(f.fileName())) continue;
        if (canonicalOrAbsolute(f.absoluteFilePath()) == archive) continue;
        if (std::any_of(excludes.begin(), excludes.end(), [&](const FileSpec &e) { return e.covers(f); })) continue;
        // Entry names keep the path below the base: "/data/sub/a.txt" is stored as "sub/a.txt".
        files.append({f.absoluteFilePath(), baseDir.relativeFilePath(f.absoluteFilePath())});
    }
    // The iterator promises no order, so sorting gives the new entries a repeatable one.
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    writeArchive(ZipFileName, files);
}

bool UnZipFiles(const QString &ZipFileName, const QString &DestDir, QStringList &FileList, const QString &Password,
                const TZipMessageEvent &OnMessage, const TZipPasswordErrorEvent &OnPasswordError, QString *ErrorMessage)
{
    bool ok = true;
    auto failure = [&](const QString &text) {
        if (OnMessage) OnMessage(text);
        // Only the first failure reaches ErrorMessage, because ok is still true then; it must be
        // cleared after this test. OnMessage hears of each one.
        if (ErrorMessage && ok) *ErrorMessage = text;
        ok = false;
    };

    QString error;
    ZipHandle zip = openArchive(ZipFileName, ZIP_RDONLY, &error);
    if (!zip) {
        failure(error);
        return false;
    }
    const QString dest = QDir::cleanPath(QDir(slashes(DestDir)).absolutePath());
    const QStringList names = entryNames(zip.get());
    const qsizetype count = names.size();

    // Names and targets first: an entry that would leave the folder stops
    // everything before a single file is written.
    QStringList targets;
    for (const QString &name : names) targets << targetOf(dest, name);
    // Appended to what the caller's list holds, folder entries included, and done even when the
    // archive is refused just below.
    FileList << names;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (targets[i].isEmpty()) {
            failure(QStringLiteral("Položka \"%1\" archivu \"%2\" míří mimo cílovou složku; archiv nebyl rozbalen.")
                        .arg(names[i], ZipFileName));
            return false;
        }

    // Tried first for every encrypted entry; OnPasswordError comes in when it is missing or wrong.
    if (!Password.isEmpty()) zip_set_default_password(zip.get(), Password.toUtf8().constData());
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString &name = names[i];
        const QString &target = targets[i];
        if (isFolderEntry(name)) {
            if (!QDir().mkpath(target)) failure(QStringLiteral("Složku \"%1\" nelze vytvořit.").arg(target));
            continue;
        }
        if (OnMessage) OnMessage(QStringLiteral("Rozbaluji %1").arg(name));
        // An archive need not list its folders, so the parent is created for each file. A failure
        // here or in extractEntry is reported and the remaining entries are still unpacked.
        if (!QDir().mkpath(QFileInfo(target).path())) {
            failure(QStringLiteral("Složku \"%1\" nelze vytvořit.").arg(QFileInfo(target).path()));
            continue;
        }
        const QString error = extractEntry(zip.get(), static_cast<zip_uint64_t>(i), name, target, OnPasswordError);
        if (!error.isEmpty()) failure(error);
    }
    return ok;
}

bool ZipTestArchive(const QString &ZipFileName, QString *ErrorMessage)
{
    const QString error = testArchive(ZipFileName);
    // On success ErrorMessage is left as it was.
    if (!error.isEmpty() && ErrorMessage) *ErrorMessage = error;
    return error.isEmpty();
}

bool ZipEntryBytes(const QString &ZipFileName, const QString &EntryName, QByteArray &Bytes, qint64 MaxSize,
                   QString *ErrorMessage)
{
    QString error;
    ZipHandle zip = openArchive(ZipFileName, ZIP_RDONLY, &error);
    if (zip) {
        // Flags of 0 ask for an exact match with upper and lower case told apart, the folder path
        // included.
        const zip_int64_t index = zip_name_locate(zip.get(), EntryName.toUtf8().constData(), 0);
        zip_stat_t st;
        zip_file_t *entry = nullptr;
        // Each step needs the one before it. The stated size is checked before memory is reserved:
        // with a MaxSize of 1000 an entry of 1001 bytes is refused, as is one whose size is
        // unknown.
        if (index < 0)
            error = QStringLiteral("Archiv \"%1\" nemá položku \"%2\".").arg(ZipFileName, EntryName);
        else if (zip_stat_index(zip.get(), zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
                 st.size > zip_uint64_t(MaxSize))
            error = QStringLiteral("Položka \"%1\" archivu \"%2\" je větší, než smí být.").arg(EntryName, ZipFileName);
        else if (!(entry = zip_fopen_index(zip.get(), zip_uint64_t(index), 0)))
            error = QStringLiteral("Položku \"%1\" archivu \"%2\" nelze číst: %3")
                        .arg(EntryName, ZipFileName, zipErrorText(zip_get_error(zip.get())));
        if (entry) {
            Bytes = QByteArray(qsizetype(st.size), Qt::Uninitialized);
            zip_int64_t done = 0, n = 0;
            // One zip_fread may deliver less than asked for, so reading goes on behind the bytes
            // already there.
            while (done < zip_int64_t(st.size) &&
                   (n = zip_fread(entry, Bytes.data() + done, zip_uint64_t(zip_int64_t(st.size) - done))) > 0)
                done += n;
            // Read to its end, so that the CRC is checked.
            char rest = 0;
            if (n >= 0) n = zip_fread(entry, &rest, 1);
            // The extra read must return 0: a 1 means more data than the stated size, a negative
            // count a read or CRC error. An entry that ended early shows in done.
            if (n != 0 || done != zip_int64_t(st.size))
                error = QStringLiteral("Položka \"%1\" archivu \"%2\" je poškozená: %3")
                            .arg(EntryName, ZipFileName, zipErrorText(zip_file_get_error(entry)));
            zip_fclose(entry);
        }
    }
    if (!error.isEmpty()) {
        // No partial content is handed out; whatever Bytes held before the call is lost too.
        Bytes.clear();
        if (ErrorMessage) *ErrorMessage = error;
    }
    return error.isEmpty();
}

bool ZipEntryNames(const QString &ZipFileName, QStringList &Names, QString *ErrorMessage)
{
    QString error;
    ZipHandle zip = openArchive(ZipFileName, ZIP_RDONLY, &error);
    if (!zip) {
        if (ErrorMessage) *ErrorMessage = error;
        return false;
    }
    // Replaces the caller's list, and only on success. A name's position is the Index that
    // UnZipEntry expects.
    Names = entryNames(zip.get());
    return true;
}

bool UnZipEntry(const QString &ZipFileName, qsizetype Index, const QString &Target, QString *ErrorMessage)
{
    QString error;
    ZipHandle zip = openArchive(ZipFileName, ZIP_RDONLY, &error);
    if (zip) {
        const QStringList names = entryNames(zip.get());
        // Index counts from 0, the message from 1. A folder entry is refused because it has no
        // content to write.
        if (Index < 0 || Index >= names.size() || isFolderEntry(names[Index]))
            error = QStringLiteral("Archiv \"%1\" nemá položku číslo %2.").arg(ZipFileName).arg(Index + 1);
        else
            error = extractEntry(zip.get(), static_cast<zip_uint64_t>(Index), names[Index], slashes(Target), {});
    }
    if (!error.isEmpty() && ErrorMessage) *ErrorMessage = error;
    return error.isEmpty();
}
