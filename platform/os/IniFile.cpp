#include "IniFile.h"

#include "DateTime.h"
#include "FloatFormat.h"
#include "ScopeGuard.h"
#include "StringFunctions.h"

#include "Exception.h"
#include "Win1250.h"
#include "SystemErrorText.h"
#include "WholeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

struct Line {
    QString raw;   // the line as it is written back
    QString key;   // trimmed, when isKey
    QString value; // trimmed, quotes kept, when isKey
    bool isKey = false;
};

struct Section {
    QString name;
    bool hasHeader = false;
    QString headerRaw;
    std::vector<Line> lines;
};

// What tells us that the file on disk is no longer the one we read.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp &o) const
    {
        if (exists != o.exists) return false;
        if (!exists) return true;
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp stampOf(const QString &fileName)
{
    FileStamp s;
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break inside a name or value would split the line on disk.
QString singleLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q) return value.mid(1, value.size() - 2);
    }
    return value;
}

// Why the bytes are no settings text (in Czech, for the message naming the
// file); empty when they are. Tabs, line and page breaks and the old end-of-file
// mark are text; other control characters are not, nor are bytes that are
// neither UTF-8 nor defined in Windows-1250.
QString notTextReason(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A)
            return QStringLiteral("obsahuje znaky, které v textovém souboru nejsou");
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder decodes only when its result is taken.
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError()) return {};
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            return QStringLiteral("není v kódování UTF-8 ani Windows-1250");
    }
    return {};
}

// Whether bytes read as Windows-1250 may as well be ISO-8859-2: they hold a
// byte the two read as different letters, and none of 0x80-0x9F (control
// characters in ISO-8859-2, "š", "ž", "ť" … in Windows-1250).
bool win1250InDoubt(const QByteArray &bytes)
{
    static const QByteArray differing("\xA1\xA5\xA6\xA9\xAB\xAC\xAE\xB1\xB5\xB6\xB7\xB9\xBB\xBC\xBE");
    bool differs = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F) return false;
        differs = differs || differing.contains(c);
    }
    return differs;
}

// Where a file read in doubt reads as ISO-8859-2 rather than Windows-1250:
// the two differ only in these bytes (0x80-0x9F aside, which a file in doubt
// has none of), and the reading that gives a letter where the other gives a
// symbol wins, a Czech letter counting over a foreign one ("©»®" between
// letters are "Šťž"). A symbol that stands alone ("© 2024") reads as it is in
// Windows-1250; a tie stays with Windows-1250.
bool readsAsIso88592(const QByteArray &bytes)
{
    static const char differing[] = "\xA1\xA5\xA6\xA9\xAB\xAC\xAE\xB1\xB5\xB6\xB7\xB9\xBB\xBC\xBE";
    static const char16_t iso[] = u"\u0104\u013D\u015A\u0160\u0164\u0179\u017D\u0105\u013E\u015B\u02C7\u0161\u0165\u017A\u017E";
    static const QString czech = QStringLiteral("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
    const auto letter = [](QChar c) { return c.isLetter() && c != QChar(0x00B5); };
    const QString w1250 = FromWin1250(bytes);
    int forIso = 0, forWin1250 = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char *at = std::strchr(differing, bytes[i]);
        if (bytes[i] == 0 || !at) continue;
        const QChar w = w1250[i], o = QChar(iso[at - differing]);
        const bool besideLetter = (i > 0 && letter(w1250[i - 1])) || (i + 1 < w1250.size() && letter(w1250[i + 1])) ||
                                  (i > 0 && std::strchr(differing, bytes[i - 1]) && bytes[i - 1] != 0) ||
                                  (i + 1 < bytes.size() && std::strchr(differing, bytes[i + 1]) && bytes[i + 1] != 0);
        if (letter(o) && !letter(w)) {
            ++(besideLetter ? forIso : forWin1250);
        } else if (letter(w) && !letter(o)) {
            ++forWin1250;
        } else if (letter(o) && letter(w)) {
            if (czech.contains(o) && !czech.contains(w)) ++forIso;
            else if (czech.contains(w) && !czech.contains(o)) ++forWin1250;
        }
    }
    return forIso > forWin1250;
}

// The text of bytes in ISO-8859-2 whose 0x80-0x9F are none: Windows-1250's
// reading with the differing bytes read otherwise.
QString fromIso88592(const QByteArray &bytes)
{
    static const char differing[] = "\xA1\xA5\xA6\xA9\xAB\xAC\xAE\xB1\xB5\xB6\xB7\xB9\xBB\xBC\xBE";
    static const char16_t iso[] = u"\u0104\u013D\u015A\u0160\u0164\u0179\u017D\u0105\u013E\u015B\u02C7\u0161\u0165\u017A\u017E";
    QString text = FromWin1250(bytes);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (const char *at = bytes[i] ? std::strchr(differing, bytes[i]) : nullptr) text[i] = QChar(iso[at - differing]);
    return text;
}

// "<fileName>.<kind>-yyyy-MM-dd-HHmm", or with "-2", "-3" … the first free one.
QString freeKeptName(const QString &fileName, const QString &kind)
{
    const QString base = fileName + u'.' + kind + u'-' +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    QString kept = base;
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n) kept = base + u'-' + QString::number(n);
    return kept;
}

// A "<fileName>.<kind>-…" that is a file of its own holding `bytes` (kept
// by an earlier write that did not go on to replace the file); empty when
// none. Names are compared as they are: "[" or "*" in them are letters.
QString keptCopyOf(const QString &fileName, const QString &kind, const QByteArray &bytes)
{
    const QFileInfo info(fileName);
    const QString prefix = info.fileName() + u'.' + kind + u'-';
    for (const QString &name : info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix)) continue;
        const QString path = info.dir().filePath(name);
        struct stat other {};
        if (::lstat(QFile::encodeName(path).constData(), &other) != 0 || !S_ISREG(other.st_mode) ||
            other.st_size != bytes.size())
            continue;
        QFile kept(path);
        if (kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes) return path;
    }
    return {};
}

// The files kept in memory instead of on disk, by their absolute names.
struct MemoryFile {
    QByteArray bytes;
    quint64 generation = 0;
};
std::mutex g_memoryMutex;
std::map<QString, MemoryFile> g_memoryFiles;

QString memoryKey(const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(QString(fileName).replace(u'\\', u'/')).absoluteFilePath());
}

std::optional<MemoryFile> memoryFile(const QString &fileName)
{
    const std::lock_guard<std::mutex> lock(g_memoryMutex);
    if (g_memoryFiles.empty()) return std::nullopt;
    const auto it = g_memoryFiles.find(memoryKey(fileName));
    if (it == g_memoryFiles.end()) return std::nullopt;
    return it->second;
}

} // namespace

void UseIniFileInMemory(const QString &fileName, const QByteArray &bytes)
{
    const std::lock_guard<std::mutex> lock(g_memoryMutex);
    MemoryFile &f = g_memoryFiles[memoryKey(fileName)];
    f.bytes = bytes;
    ++f.generation;
}

bool IniFileInMemory(const QString &fileName) { return memoryFile(fileName).has_value(); }

void ForgetIniFilesInMemory()
{
    const std::lock_guard<std::mutex> lock(g_memoryMutex);
    g_memoryFiles.clear();
}

struct IniFile::Data {
    QString fileName;
    std::vector<Section> sections;
    bool bom = false;
    QString eol = QStringLiteral("\n");
    FileStamp stamp;
    QString readError; // set when the file exists but could not be read
    bool inDoubt = false;
    bool readAsIso = false; // read in doubt, as ISO-8859-2
    QByteArray original;    // the bytes of a file read in doubt, as read
    QString keptOriginal;
    // Read from memory, never from or to the disk; the copy's generation read.
    bool inMemory = false;
    quint64 generation = 0;

    void load();
    void read(QByteArray bytes);
    void parse(const QString &text);
    void refresh()
    {
        if (const auto memory = memoryFile(fileName)) {
            if (!inMemory || memory->generation != generation) load();
        } else if (inMemory || !(stampOf(fileName) == stamp)) {
            load();
        }
    }
    void refreshForWrite();
    void save();
    void commit();

    Section *findSection(const QString &name)
    {
        for (auto &s : sections)
            if (sameName(s.name, name)) return &s;
        return nullptr;
    }
    static Line *findKey(Section &section, const QString &key)
    {
        for (auto &l : section.lines)
            if (l.isKey && sameName(l.key, key)) return &l;
        return nullptr;
    }
    const Line *findKey(const QString &section, const QString &key)
    {
        Section *s = findSection(section);
        return s ? findKey(*s, key) : nullptr;
    }
};

void IniFile::Data::load()
{
    sections.clear();
    bom = false;
    eol = QStringLiteral("\n");
    readError.clear();
    inDoubt = false;
    readAsIso = false;
    original.clear();
    if (const auto memory = memoryFile(fileName)) {
        inMemory = true;
        generation = memory->generation;
        read(memory->bytes);
        // What cannot be read in memory reads as nothing: the defaults.
        if (!readError.isEmpty()) {
            sections.clear();
            readError.clear();
        }
        return;
    }
    inMemory = false;
    // Stamp before reading: a change that races the read is seen next time.
    stamp = stampOf(fileName);
    if (!stamp.exists) return;

    // Only a regular file is opened: a pipe at the name would block the read for good.
    if (const QFileInfo info(fileName); !info.isFile() && !info.isDir()) {
        readError = QStringLiteral("na jeho místě není obyčejný soubor");
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        const QFileInfo info(fileName);
        readError = info.isDir()         ? QStringLiteral("na jeho místě je složka")
                    : !info.isReadable() ? QStringLiteral("program nemá právo ho číst")
                                         : SystemErrorText(error);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        readError = SystemErrorText(errno);
        return;
    }
    read(bytes);
}

void IniFile::Data::read(QByteArray bytes)
{
    const QByteArray raw = bytes;
    if (bytes.startsWith(kUtf8Bom)) {
        bom = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    readError = notTextReason(bytes);
    if (!readError.isEmpty()) return;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        inDoubt = win1250InDoubt(bytes);
        readAsIso = inDoubt && readsAsIso88592(bytes);
        text = readAsIso ? fromIso88592(bytes) : FromWin1250(bytes);
        if (inDoubt) original = raw;
    }
    parse(text);
}

void IniFile::Data::parse(const QString &text)
{
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak > 0 && text[firstBreak - 1] == QLatin1Char('\r')) eol = QStringLiteral("\r\n");

    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (QString &raw : lines) {
        if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            Section s;
            const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
            s.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
            s.hasHeader = true;
            s.headerRaw = raw;
            sections.push_back(std::move(s));
            continue;
        }
        if (sections.empty()) sections.push_back(Section{});
        Line line;
        line.raw = raw;
        const qsizetype eq = t.startsWith(QLatin1Char(';')) ? -1 : t.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            line.isKey = true;
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
        sections.back().lines.push_back(std::move(line));
    }
}

void IniFile::Data::refreshForWrite()
{
    refresh();
    // Writing now would replace a file whose content we never saw.
    if (!readError.isEmpty())
        throw EIniFileError(QStringLiteral("Soubor nastavení \"%1\" nelze přečíst, proto do něj nelze ani "
                                           "zapisovat.\r\n\r\n%2")
                                .arg(fileName, readError));
}

void IniFile::Data::save()
{
    QString text;
    for (const Section &s : sections) {
        if (s.hasHeader) text += s.headerRaw + eol;
        for (const Line &l : s.lines) text += l.raw + eol;
    }
    QByteArray bytes = text.toUtf8();
    if (bom) bytes.prepend(kUtf8Bom);

    if (inMemory) {
        UseIniFileInMemory(fileName, bytes);
        if (const auto memory = memoryFile(fileName)) generation = memory->generation;
        return;
    }
    // Written whole beside the target and renamed over it: a full disk or a
    // failed write leaves the earlier file as it was. A file that may not be
    // written is refused before anything else happens.
    const auto failed = [this](const Exception &e) {
        return EIniFileError(QStringLiteral("Do souboru nastavení \"%1\" nelze zapisovat.\r\n\r\n%2").arg(fileName, e.message()));
    };
    try {
        WholeFileWriter file(fileName);
        file.reserve(bytes.size());
        file.write(bytes);
        file.finish();
        // Read in doubt: its letters may have been read wrong, so the original is
        // kept as it is before anything replaces it: a copy of the bytes read
        // (of the file a link leads to, beside the name the program uses),
        // written whole, once, whatever happens to this write (a copy kept by
        // an earlier write that did not end is reused).
        QString keptNow;
        if (inDoubt) {
            QString kept = keptCopyOf(fileName, QStringLiteral("puvodni"), original);
            if (kept.isEmpty()) {
                kept = freeKeptName(fileName, QStringLiteral("puvodni"));
                try {
                    WriteFileWhole(kept, original);
                } catch (const EWholeFileError &e) {
                    const QString why = e.error() != 0 ? SystemErrorText(e.error()) : e.message();
                    throw EIniFileError(QStringLiteral("Soubor nastavení \"%1\" není v kódování UTF-8 a jeho kódování "
                                                       "není jisté; jeho původní podobu nelze uložit stranou, proto do něj "
                                                       "program nezapisuje.\r\n\r\n%2")
                                            .arg(fileName, why));
                }
                // As private as the original.
                struct stat st {};
                if (::stat(QFile::encodeName(file.target()).constData(), &st) == 0)
                    ::chmod(QFile::encodeName(kept).constData(), st.st_mode & 0777);
                keptNow = kept;
            }
            keptOriginal = kept;
        }
        try {
            file.replace();
        } catch (const EWholeFileError &) {
            // The file stays as it was: the copy made for it now goes again.
            if (!keptNow.isEmpty()) QFile::remove(keptNow);
            keptOriginal.clear();
            throw;
        }
    } catch (const EWholeFileError &e) {
        throw failed(e);
    }
    inDoubt = false;
    readAsIso = false;
    stamp = stampOf(fileName);
}

void IniFile::Data::commit()
{
    const auto reload = OnScopeFailure([this] { load(); }); // back to what the disk holds
    save();
}

IniFile::IniFile(const QString &fileName)
    : d(std::make_unique<Data>())
{
    d->fileName = fileName;
    d->fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    d->load();
}

IniFile::~IniFile() = default;

const QString &IniFile::fileName() const
{
    return d->fileName;
}

QString IniFile::readError() const
{
    d->refresh();
    return d->readError;
}

bool IniFile::encodingInDoubt() const
{
    d->refresh();
    return d->inDoubt;
}

bool IniFile::readAsIso88592() const
{
    d->refresh();
    return d->readAsIso;
}

QString IniFile::keptOriginal() const
{
    return d->keptOriginal;
}

void IniFile::rewriteInUtf8()
{
    d->refreshForWrite();
    if (d->inDoubt && !d->inMemory) d->commit();
}

IniFileSetAside SetAsideUnreadableIniFile(const QString &fileName, const QString &defaultsFile)
{
    IniFileSetAside result;
    const QFileInfo info(fileName);
    if (!info.exists() && !info.isSymLink()) return result;
    if (IniFileInMemory(fileName)) return result;
    IniFile ini(fileName);
    result.reason = ini.readError();
    if (result.reason.isEmpty()) {
        if (!ini.encodingInDoubt()) return result;
        result.inDoubt = true;
        result.readAsIso88592 = ini.readAsIso88592();
        try {
            ini.rewriteInUtf8();
            result.keptAs = ini.keptOriginal();
        } catch (const EIniFileError &e) {
            result.inMemory = e.message().section(QStringLiteral("\r\n\r\n"), -1);
            QFile file(fileName);
            UseIniFileInMemory(fileName, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return result;
    }
    const QString kept = freeKeptName(fileName, QStringLiteral("poskozeny"));
    // rename(2) itself: a folder or a link goes as it is, and nothing is ever copied.
    if (::rename(QFile::encodeName(fileName).constData(), QFile::encodeName(kept).constData()) == 0) {
        result.keptAs = kept;
        return result;
    }
    // It stays as it is, unread and unwritten; defaults stand in for it in memory.
    result.inMemory = SystemErrorText(errno);
    QFile defaults(defaultsFile);
    UseIniFileInMemory(fileName, !defaultsFile.isEmpty() && defaults.open(QIODevice::ReadOnly) ? defaults.readAll()
                                                                                            : QByteArray());
    return result;
}

QString IniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    d->refresh();
    const Line *line = d->findKey(section.trimmed(), ident.trimmed());
    return line ? unquoted(line->value) : defaultValue;
}

void IniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    d->refreshForWrite();
    const QString sectionName = singleLine(section);
    const QString key = singleLine(ident);
    const QString text = singleLine(value);

    Section *s = d->findSection(sectionName);
    if (s) {
        if (Line *line = Data::findKey(*s, key)) {
            if (line->value == text) return;
            line->value = text;
            line->raw = line->key + QLatin1Char('=') + text;
            d->commit();
            return;
        }
    } else if (sectionName.isEmpty()) {
        // Keys without a section live above the first header.
        d->sections.insert(d->sections.begin(), Section{});
        s = &d->sections.front();
    } else {
        if (!d->sections.empty()) {
            Section &last = d->sections.back();
            const QString lastLine = last.lines.empty() ? last.headerRaw : last.lines.back().raw;
            if (!lastLine.trimmed().isEmpty()) last.lines.push_back(Line{});
        }
        Section added;
        added.name = sectionName;
        added.hasHeader = true;
        added.headerRaw = QLatin1Char('[') + sectionName + QLatin1Char(']');
        d->sections.push_back(std::move(added));
        s = &d->sections.back();
    }

    // New keys go after the section's last non-blank line.
    auto at = s->lines.end();
    while (at != s->lines.begin() && std::prev(at)->raw.trimmed().isEmpty()) --at;
    Line line;
    line.isKey = true;
    line.key = key;
    line.value = text;
    line.raw = key + QLatin1Char('=') + text;
    s->lines.insert(at, std::move(line));
    d->commit();
}

int IniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    return StrToIntDef(ReadString(section, ident, QString()), defaultValue);
}

void IniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool IniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::ReadSection(const QString &section) const
{
    d->refresh();
    QStringList keys;
    if (Section *s = d->findSection(section.trimmed()))
        for (const Line &l : s->lines)
            if (l.isKey && !keys.contains(l.key, Qt::CaseInsensitive)) keys.append(l.key);
    return keys;
}

QStringList IniFile::ReadSections() const
{
    d->refresh();
    QStringList names;
    for (const Section &s : d->sections) {
        if (!s.hasHeader && std::none_of(s.lines.begin(), s.lines.end(), [](const Line &l) { return l.isKey; })) continue;
        if (!names.contains(s.name, Qt::CaseInsensitive)) names.append(s.name);
    }
    return names;
}

QStringList IniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    for (const QString &key : ReadSection(section))
        lines.append(key + QLatin1Char('=') + ReadString(section, key, QString()));
    return lines;
}

bool IniFile::SectionExists(const QString &section) const
{
    return !ReadSection(section).isEmpty();
}

bool IniFile::ValueExists(const QString &section, const QString &ident) const
{
    d->refresh();
    return d->findKey(section.trimmed(), ident.trimmed()) != nullptr;
}

void IniFile::EraseSection(const QString &section)
{
    d->refreshForWrite();
    const QString name = singleLine(section);
    const auto before = d->sections.size();
    std::erase_if(d->sections, [&](const Section &s) { return sameName(s.name, name); });
    if (d->sections.size() != before) d->commit();
}

void IniFile::DeleteKey(const QString &section, const QString &ident)
{
    d->refreshForWrite();
    const QString key = singleLine(ident);
    Section *s = d->findSection(singleLine(section));
    if (!s) return;
    const auto erased = std::erase_if(s->lines, [&](const Line &l) { return l.isKey && sameName(l.key, key); });
    if (erased > 0) d->commit();
}

double IniFile::ReadFloat(const QString &section, const QString &ident, double defaultValue) const
{
    return StrToFloatDef(ReadString(section, ident, QString()), defaultValue);
}

void IniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

TDateTime IniFile::ReadDateTime(const QString &section, const QString &ident, TDateTime defaultValue) const
{
    TDateTime result = 0;
    return TryStrToDateTime(ReadString(section, ident, QString()), result) ? result : defaultValue;
}

void IniFile::WriteDateTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, DateTimeToStr(value));
}
