/*
 * Manages the form and description files of detail cards and a process-wide list of the
 * descriptions. A new card starts as a copy of the template under the next free number; its
 * description is written separately. Creating, writing and deleting leave the cached list as it
 * was, so the caller has to load it again to see the change. Card paths for creating and deleting
 * pass through one name check.
 */
#include "DetailCardFiles.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "SysUtilsMX.h"
#include "uTabZaklad.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
const QString Section = QStringLiteral("set");

std::vector<TDFMInfo> &cache()
{
    static std::vector<TDFMInfo> items;
    return items;
}

// Returns the value from the first section that has the key. The found flag lets the caller tell a
// missing key from an empty value, which matters where the default is true.
QString iniValue(const IniFile &ini, const QStringList &sections, const QString &key, bool &found)
{
    for (const QString &section : sections)
        if (ini.ValueExists(section, key)) {
            found = true;
            return ini.ReadString(section, key, QString());
        }
    found = false;
    return {};
}

// Accepts "1" and "true" in any case with surrounding blanks; other text, such as "yes", counts as
// false.
bool iniBool(const QString &text) { return text.trimmed() == QStringLiteral("1") || text.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0; }

// A file that is already gone counts as removed. Write permission is added first because some
// systems, such as Windows, refuse to delete a read-only file.
void removeForced(const QString &fileName)
{
    if (!QFile::exists(fileName)) return;
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFile::WriteOwner | QFile::WriteUser);
    if (!QFile::remove(fileName))
        RaiseError(QStringLiteral("Soubor \"%1\" nelze smazat.").arg(fileName), MB_ICONWARNING);
}
} // namespace

QString TDFMInfo::CardName() const
{
    // Cuts off just the last extension: "Faktura.Detail_2.ini" gives "Faktura.Detail_2".
    return QFileInfo(FileNameIni).completeBaseName();
}

TDFMInfo ReadDFMInfo(const QString &fileName)
{
    TDFMInfo info;
    info.FileNameIni = fileName;
    const IniFile ini(fileName);
    // Sections do not matter: keys written by hand before any section count too.
    QStringList sections = ini.ReadSections();
    // The empty section name stands for keys outside any section; being first, it wins over a
    // named section with the same key.
    sections.prepend(QString());
    bool found = false;
    info.FormName = iniValue(ini, sections, QStringLiteral("FormName"), found);
    info.UserName = iniValue(ini, sections, QStringLiteral("UserName"), found);
    const QString readOnly = iniValue(ini, sections, QStringLiteral("ReadOnly"), found);
    info.ReadOnly = found && iniBool(readOnly);
    const QString visible = iniValue(ini, sections, QStringLiteral("Visible"), found);
    // A missing key means visible, while a missing ReadOnly means false, so a sparse description
    // still shows its card.
    info.Visible = !found || iniBool(visible);
    // A missing or non-numeric order becomes 0 and sorts ahead of positive ones.
    info.Poradi = iniValue(ini, sections, QStringLiteral("Poradi"), found).trimmed().toInt();
    info.FileNameDfm = iniValue(ini, sections, QStringLiteral("FileNameDfm"), found);
    info.DetailFormClassName = iniValue(ini, sections, QStringLiteral("DetailFormClassName"), found);
    return info;
}

void WriteDFMInfo(const QString &fileName, const TDFMInfo &info)
{
    IniFile ini(fileName);
    ini.WriteString(Section, QStringLiteral("FormName"), info.FormName);
    ini.WriteString(Section, QStringLiteral("UserName"), info.UserName);
    ini.WriteBool(Section, QStringLiteral("ReadOnly"), info.ReadOnly);
    ini.WriteBool(Section, QStringLiteral("Visible"), info.Visible);
    ini.WriteInteger(Section, QStringLiteral("Poradi"), info.Poradi);
}

void LoadDFMInfoCache()
{
    std::vector<TDFMInfo> &items = cache();
    // Cleared first so that loading again doesn't double the entries.
    items.clear();
    const QDir dir(TTabZaklad::DirDfm());
    for (const QString &name : dir.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        items.push_back(ReadDFMInfo(dir.filePath(name)));
    // The sort must be stable to keep the file name order among equal numbers: a, b, c with orders
    // 2, 1, 2 come out as b, a, c.
    std::stable_sort(items.begin(), items.end(),
                     [](const TDFMInfo &a, const TDFMInfo &b) { return a.Poradi < b.Poradi; });
}

void ClearDFMInfoCache()
{
    cache().clear();
}

// Returns the shared list itself, so references to its items become invalid when the cache is
// loaded or cleared again.
const std::vector<TDFMInfo> &DFMInfoCache()
{
    return cache();
}

bool IsDetailCardName(const QString &name)
{
    // Any ".." is refused, even inside a name such as "a..b".
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

QString DetailCardPath(const QString &name, const QString &extension)
{
    if (!IsDetailCardName(name))
        RaiseError(QStringLiteral("Neplatný název karty detailu: \"%1\"").arg(name), MB_ICONWARNING);
    // The name is appended directly, so DirDfm has to end with a separator.
    return TTabZaklad::DirDfm() + name + extension;
}

// Numbers left free below the highest are not reused: with "XDetail_1.dfm" and "XDetail_3.dfm"
// present, class X gets "XDetail_4".
QString NextDetailCardName(const QString &className)
{
    const QString prefix = className + QStringLiteral("Detail_");
    int highest = 0;
    const QDir dir(TTabZaklad::DirDfm());
    for (const QString &file : dir.entryList({prefix + QStringLiteral("*.dfm")}, QDir::Files)) {
        if (!file.startsWith(prefix, Qt::CaseInsensitive)) continue;
        // At most ten characters of the number are read.
        const QString rest = file.mid(prefix.size(), file.size() - prefix.size() - 4).left(10);
        bool ok = false;
        const int n = rest.toInt(&ok);
        // A suffix that is not a number, or one too large for an int, is skipped.
        if (ok && n > highest) highest = n;
    }
    return prefix + QString::number(highest + 1);
}

// Looks at the cache and not at the folder, so the cache must be loaded first; an empty one gives
// 1.
int NextDetailCardPoradi()
{
    int highest = 0;
    for (const TDFMInfo &info : DFMInfoCache()) highest = std::max(highest, info.Poradi);
    return highest + 1;
}

QString CreateDetailCardFromTemplate(const QString &className)
{
    QDir().mkpath(TTabZaklad::DirDfm());
    const QString templateFile = TTabZaklad::DirDfm() + QString::fromLatin1(DetailCardTemplateName());
    // The template ships with the program; a copy missing from the folder is restored.
    if (!QFile::exists(templateFile) && ProgramFolder::exists() && !ProgramFolder::instance().resourceDir().isEmpty()) {
        QFile::copy(ProgramFolder::instance().resourceDir() + QStringLiteral("/dfm/") +
                        QString::fromLatin1(DetailCardTemplateName()),
                    templateFile);
        // The copy takes over the permissions of its source, which may be read-only.
        QFile::setPermissions(templateFile, QFile::permissions(templateFile) | QFile::WriteOwner);
    }
    if (!QFile::exists(templateFile))
        RaiseError(QStringLiteral("Šablona karty detailu \"%1\" nebyla nalezena.").arg(templateFile), MB_ICONWARNING);
    const QString name = NextDetailCardName(className);
    const QString target = DetailCardPath(name, QStringLiteral(".dfm"));
    // QFile::copy doesn't overwrite, so an existing card file leads to the error instead of being
    // lost.
    if (!QFile::copy(templateFile, target))
        RaiseError(QStringLiteral("Šablonu karty \"%1\" nelze zkopírovat do \"%2\".").arg(templateFile, target),
                   MB_ICONWARNING);
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::WriteUser);
    return name;
}

// The form goes first: if it can't be deleted, the error leaves the description in place and the
// card stays listed.
void DeleteDetailCardFiles(const QString &name)
{
    removeForced(DetailCardPath(name, QStringLiteral(".dfm")));
    removeForced(DetailCardPath(name, QStringLiteral(".ini")));
}
