/*
 * Holds program-wide helpers: raising errors, reading command-line parameters, handling version
 * numbers, building a text report about the machine and process, looking up printers and making
 * identifiers. The report is assembled by GetSystemReport from section builders that append lines
 * to one shared list, fed by /proc, the dynamic loader and a recorded exception stack. Whatever
 * depends on a user interface goes through the optional hooks of CoreServices, so each hook is
 * tested before the call and has a fallback or is skipped. Arguments and the version text live in
 * function-local statics; SetProgramArguments and SetAppVersion replace what the readers return
 * from then on.
 */
#include "SysUtilsMX.h"

#include "CoreServices.h"
#include "DateTime.h"
#include "Format.h"
#include "StringFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QTextStream>

#include <link.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {
const QString kSeparator(78, QLatin1Char('-'));

// Guards explicitArgs and argsSet together; both accessors hand out bare references, so a caller
// must hold this lock while using them.
std::mutex &argsMutex()
{
    static std::mutex m;
    return m;
}

QStringList &explicitArgs()
{
    static QStringList args;
    return args;
}

// Separate from the list itself so that an explicitly set empty list still overrides the arguments
// of the Qt application.
bool &argsSet()
{
    static bool set = false;
    return set;
}

QString &appVersion()
{
    static QString v = QStringLiteral("1.0.0.0");
    return v;
}

// "key : value" lines of a /proc file, first occurrence of each key.
std::map<QString, QString> procFields(const QString &path)
{
    // A file that cannot be opened yields an empty map, which callers see as missing fields, not
    // as an error.
    std::map<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&f);
    QString line;
    while (in.readLineInto(&line)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            // Blank lines ahead of the first field do not stop the reading; only one after a
            // stored field does.
            if (line.trimmed().isEmpty() && !out.empty()) break; // first processor only
            continue;
        }
        // Splits at the first colon, so a value may contain colons itself; "cpu MHz : 2799.998"
        // gives the key "cpu MHz" and the value "2799.998".
        const QString key = line.left(colon).trimmed();
        if (!out.count(key)) out[key] = line.mid(colon + 1).trimmed();
    }
    return out;
}

QString osPrettyName()
{
    QFile f(QStringLiteral("/etc/os-release"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        QString line;
        while (in.readLineInto(&line))
            if (line.startsWith(QLatin1String("PRETTY_NAME="))) {
                // 12 is the length of "PRETTY_NAME="; the surrounding quotes are then dropped only
                // when both are present.
                QString v = line.mid(12);
                if (v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
                return v;
            }
    }
    return QStringLiteral("Linux");
}

void systemSection(QStringList &s)
{
    // Zeroed first, so the fields are empty strings if uname fails.
    utsname u{};
    uname(&u);
    const QStringList rel = QString::fromLocal8Bit(u.release).split(QLatin1Char('.'));
    // Keeps the leading digits of one release part: "6.8.0-45-generic" splits into "6", "8" and
    // "0-45-generic", giving 6, 8 and 0. A missing or non-numeric part counts as 0.
    auto part = [&](int i) { return i < rel.size() ? QString(rel[i]).remove(QRegularExpression(QStringLiteral("[^0-9].*$"))).toInt() : 0; };
    s << Format(QStringLiteral("Systém  : %s %s, Verze: %d.%d, Sestavení: %x, \"%s\""),
                {osPrettyName(), QString::fromLocal8Bit(u.machine), part(0), part(1), part(2),
                 QString::fromLocal8Bit(u.version)});

    const auto cpu = procFields(QStringLiteral("/proc/cpuinfo"));
    auto field = [&](const char *k) {
        const auto it = cpu.find(QString::fromLatin1(k));
        return it == cpu.end() ? QString() : it->second;
    };
    const QStringList flags = field("flags").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Compares whole flags, not substrings, so "sse2" alone does not also report SSE.
    auto has = [&](const char *f) { return flags.contains(QString::fromLatin1(f)); };
    QString line = Format(QStringLiteral("Procesor      : %s, %s, %d MHz"),
                          {field("vendor_id"), field("model name"),
                           static_cast<int>(std::lround(field("cpu MHz").toDouble()))});
    if (field("fdiv_bug") == QLatin1String("yes")) line += QStringLiteral(" [FDIV Bug]");
    if (has("mmxext")) line += QStringLiteral(" MMXex");
    else if (has("mmx")) line += QStringLiteral(" MMX");
    if (has("sse")) line += QStringLiteral(" SSE");
    if (has("sse2")) line += QStringLiteral(" SSE2");
    // The Linux kernel lists SSE3 under the flag name "pni".
    if (has("pni")) line += QStringLiteral(" SSE3");
    if (has("ssse3")) line += QStringLiteral(" SSSE3");
    if (has("sse4a")) line += QStringLiteral(" SSE4A");
    if (has("3dnowext")) line += QStringLiteral(" 3DNow!ex");
    else if (has("3dnow")) line += QStringLiteral(" 3DNow!");
    if (has("lm")) line += QStringLiteral(" 64 bits");
    if (has("nx")) line += QStringLiteral(" DEP");
    s << line;

    const auto mem = procFields(QStringLiteral("/proc/meminfo"));
    // Values look like "16384000 kB"; the number before the space is taken and the caller divides
    // by 1024, here giving 16000 MB. A missing field counts as 0.
    auto kb = [&](const char *k) {
        const auto it = mem.find(QString::fromLatin1(k));
        return it == mem.end() ? 0LL : it->second.split(QLatin1Char(' ')).value(0).toLongLong();
    };
    s << Format(QStringLiteral("Paměť         : %d; volná %d"), {kb("MemTotal") / 1024, kb("MemAvailable") / 1024});

    // These values are what the report shows when no display hook is installed: 0x0 pixels, 96 and
    // 1.00.
    int width = 0, height = 0, ppi = 96;
    double dpi = 1.0;
    if (const auto &display = CoreServices().display) display(width, height, ppi, dpi);
    s << Format(QStringLiteral("Displej       : %dx%d pixelů, %d bpp"), {width, height, ScreenColorDepth()});
    s << Format(QStringLiteral("PixelsPerInch : %d, DPIKoef: %.2f"), {ppi, dpi});
}

struct ModuleInfo {
    uintptr_t load = 0;
    uintptr_t preferred = 0;
    QString path;
};

// Callback of dl_iterate_phdr, run once per loaded object; data is the vector owned by
// modulesSection. The first PT_LOAD segment supplies the preferred address, and adding the load
// bias dlpi_addr gives the actual one.
int collectModule(dl_phdr_info *info, size_t, void *data)
{
    auto *list = static_cast<std::vector<ModuleInfo> *>(data);
    uintptr_t firstVaddr = 0;
    bool found = false;
    for (int i = 0; i < info->dlpi_phnum && !found; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            firstVaddr = info->dlpi_phdr[i].p_vaddr;
            found = true;
        }
    QString path = QString::fromLocal8Bit(info->dlpi_name);
    // The loader reports the main program with an empty name, so its path comes from Qt, or from
    // /proc when no application object exists.
    if (path.isEmpty()) path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                            : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // Position-independent objects name no preferred base (their first segment sits at 0).
    list->push_back({info->dlpi_addr + firstVaddr, firstVaddr, path});
    // Zero tells dl_iterate_phdr to go on; any other value would end the list early.
    return 0;
}

void modulesSection(QStringList &s)
{
    std::vector<ModuleInfo> modules;
    dl_iterate_phdr(collectModule, &modules);
    if (modules.empty()) return;
    std::sort(modules.begin(), modules.end(), [](const ModuleInfo &a, const ModuleInfo &b) { return a.load < b.load; });
    s << QStringLiteral("Seznam nahraných modulů:");
    for (const ModuleInfo &m : modules) {
        s << Format(QStringLiteral("[%.8x] %s"), {static_cast<unsigned long long>(m.load), m.path});
        // The preferred base appears only if the module was moved away from it. An executable
        // linked at 0x400000 and loaded there gets 11 spaces instead, the width of "<00400000> ",
        // which keeps the text aligned.
        const QString prefix = (m.preferred != 0 && m.preferred != m.load)
                                   ? Format(QStringLiteral("<%.8x> "), {static_cast<unsigned long long>(m.preferred)})
                                   : QString(11, QLatin1Char(' '));
        // Shared objects carry no version resource.
        s << prefix + QStringLiteral("(informace o verzi není k dispozici)");
    }
}

void controlsSection(QStringList &s, const QObject *control)
{
    s << QStringLiteral("Hierachie aktivních ovládacích prvků:");
    const auto &isForm = CoreServices().isForm;
    // Walks from the control up through its parents and stops after listing the first form.
    // Without an isForm hook it continues to the topmost object.
    for (const QObject *o = control; o; o = o->parent()) {
        s << Format(QStringLiteral("%s \"%s\""), {QString::fromLatin1(o->metaObject()->className()), o->objectName()});
        if (isForm ? isForm(o) : false) break;
    }
}
} // namespace

const QString UnexpectedExceptionText =
    QStringLiteral("Došlo k neočekávané výjimce. Využijte prosím funkci odeslání chybové zprávy.");

void PrepareRaiseError()
{
    const TCoreServices &h = CoreServices();
    if (h.hideAutocompletePopups) h.hideAutocompletePopups();
    if (h.flushKeyboardMessages) h.flushKeyboardMessages();
}

void RaiseError(const QString &msg, int icon)
{
    RaiseErrorClass<EErrorMX>(msg, icon);
}

void RaiseErrorFmt(const QString &fmt, const QStringList &args, int icon)
{
    // Every argument is handed to Format as text, even one that holds a number.
    std::vector<FormatArg> list;
    for (const QString &a : args) list.emplace_back(a);
    RaiseErrorClass<EErrorMX>(Format(fmt, list), icon);
}

void RaiseUnexpected(const QString &detail)
{
    throw Exception(UnexpectedExceptionText + QStringLiteral("\r\n") + detail);
}

void SetProgramArguments(const QStringList &args)
{
    std::lock_guard<std::mutex> lock(argsMutex());
    explicitArgs() = args;
    argsSet() = true;
}

QStringList ProgramArguments()
{
    {
        std::lock_guard<std::mutex> lock(argsMutex());
        // Returns a copy made while the lock is held, so a later SetProgramArguments cannot
        // disturb a caller's loop.
        if (argsSet()) return explicitArgs();
    }
    // Drops the program name, which Qt puts first; an explicitly set list is returned unchanged
    // and so must not contain it.
    if (QCoreApplication::instance()) return QCoreApplication::arguments().mid(1);
    return {};
}

// Matches a whole argument without regard to case: "ADMIN" satisfies "admin", but "admin=1" and
// "-admin" do not.
bool ParamExists(const QString &name)
{
    const QString wanted = UpperCase(name);
    for (const QString &a : ProgramArguments())
        if (UpperCase(a) == wanted) return true;
    return false;
}

bool IsAdminParam()
{
    return ParamExists(QStringLiteral("admin"));
}

// The first argument of the form name=value wins, the name compared without regard to case:
// "LANG=cs" gives "cs" for "lang". A missing parameter and an empty value both come back as empty
// text.
QString GetParamValue(const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &a : ProgramArguments())
        if (a.size() >= prefix.size() && AnsiSameText(a.left(prefix.size()), prefix)) return a.mid(prefix.size());
    return QString();
}

TLongVersion TLongVersion::make(uint16_t major, uint16_t minor, uint16_t release, uint16_t build)
{
    TLongVersion v;
    v.MS = (static_cast<uint32_t>(major) << 16) | minor;
    v.LS = (static_cast<uint32_t>(release) << 16) | build;
    return v;
}

void SetAppVersion(const QString &fileVersion)
{
    appVersion() = fileVersion;
}

QString GetAppVersion()
{
    // The text is returned exactly as it was set, without normalising; only an empty one is
    // replaced by the formatted numbers.
    if (!appVersion().isEmpty()) return appVersion();
    const TLongVersion v = GetAppLongVersion();
    return Format(QStringLiteral("%d.%d.%d.%d"), {v.major(), v.minor(), v.release(), v.build()});
}

TLongVersion GetAppLongVersion()
{
    try {
        return StrToVersion(appVersion());
    } catch (const EConvertError &) {
        return TLongVersion();
    }
}

TLongVersion StrToVersion(const QString &text)
{
    uint16_t parts[4] = {0, 0, 0, 0};
    QString rest = text;
    for (int i = 0; i < 4 && !rest.isEmpty(); ++i) {
        qsizetype cut = rest.indexOf(QLatin1Char('.'));
        // A comma separates only once no dot remains in the rest, so "1,2,3,4" works but "1,2.3"
        // hands "1,2" to StrToInt as one part.
        if (cut < 0) cut = rest.indexOf(QLatin1Char(','));
        QString part;
        if (cut < 0) {
            part = rest;
            rest.clear();
        } else {
            part = rest.left(cut);
            rest = rest.mid(cut + 1);
        }
        if (!part.isEmpty()) parts[i] = static_cast<uint16_t>(StrToInt(part));
    }
    return TLongVersion::make(parts[0], parts[1], parts[2], parts[3]);
}

int CompareVersions(const TLongVersion &a, const TLongVersion &b)
{
    const uint16_t pa[4] = {a.major(), a.minor(), a.release(), a.build()};
    const uint16_t pb[4] = {b.major(), b.minor(), b.release(), b.build()};
    for (int i = 0; i < 4; ++i) {
        if (pa[i] > pb[i]) return -1;
        if (pa[i] < pb[i]) return 1;
    }
    return 0;
}

void GetSystemReport(TSystemReportParts parts, uint64_t threadId, QStringList *strings, const QObject *activeControl)
{
    MX_ASSERT_MSG(strings, QStringLiteral("Assertion failure (unit\\SysUtilsMX, line 440)"));
    QStringList &s = *strings;
    // Earlier content of the caller's list is discarded, even if no section is then written.
    s.clear();
    if (parts & srStack) {
        RecordedStack stack;
        // The section is left out, separator included, when no stack is recorded for this thread.
        if (LastExceptionStack(threadId, stack)) {
            s << Format(QStringLiteral("Zásobník, generovaný %s"), {DateTimeToStr(stack.raisedAt)});
            s << SymbolizeStack(stack.addresses);
            s << kSeparator;
        }
    }
    if (parts & srSystem) {
        systemSection(s);
        s << kSeparator;
    }
    if (parts & srModules) {
        // modulesSection may add nothing, so the size is compared to avoid a separator with no
        // section above it.
        const qsizetype before = s.size();
        modulesSection(s);
        if (s.size() > before) s << kSeparator;
    }
    if ((parts & srControls) && activeControl) {
        controlsSection(s, activeControl);
        s << kSeparator;
    }
}

// Returns -1 only when no printers are known; an empty or unmatched name falls back to the current
// printer, or to index 0 without that hook.
int GetPrinterIndexByName(const QString &name)
{
    const TCoreServices &h = CoreServices();
    const QStringList printers = h.printerNames ? h.printerNames() : QStringList();
    if (printers.isEmpty()) return -1;
    if (!name.isEmpty())
        for (int i = 0; i < printers.size(); ++i)
            if (AnsiSameText(printers[i], name)) return i;
    return h.currentPrinterIndex ? h.currentPrinterIndex() : 0;
}

int ScreenColorDepth()
{
    const TCoreServices &h = CoreServices();
    return h.screenColorDepth ? h.screenColorDepth() : 0;
}

// Replaces each character outside ASCII letters, digits and the underscore, keeping the length:
// "a-b" becomes "a_b". Different texts can therefore give the same identifier, and empty text
// stays empty.
QString MakeIdent(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        // A digit is not accepted in first place, so "2 kusy" becomes "__kusy".
        const bool digit = i > 0 && c >= u'0' && c <= u'9';
        if (!letter && !digit) out[i] = QLatin1Char('_');
    }
    return out;
}
