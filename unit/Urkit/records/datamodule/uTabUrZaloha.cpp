// The exit backup of the product data module and the report of its failure
// at the next start.

#include "uTabUr.h"

#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "IniFile.h"
#include "LogMX.h"
#include "MemTable.h"
#include "SysUtilsMX.h"
#include "uTabSpolUr.h"
#include "uUrDialogServices.h"
#include "uUrShellServices.h"
#include "uUrSpolUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

const QString SekceUkonceni = QStringLiteral("Ukonceni");
const QString KlicChyba = QStringLiteral("ChybaUkonceniSeZalohou");

QString iniAppLoc()
{
    return TabSpolUr() ? TabSpolUr()->IniAppLoc() : QString();
}

void zapisChybu(const QString &text)
{
    const QString ini = iniAppLoc();
    if (!ini.isEmpty()) IniFile(ini).WriteString(SekceUkonceni, KlicChyba, text);
}

// Why a folder could not be made, in the user's words where the cause is a common one.
QString duvodChyby(const std::error_code &ec)
{
    switch (ec.value()) {
    case EACCES:
    case EPERM:
        return QStringLiteral("nemáte oprávnění k zápisu");
    case EROFS:
        return QStringLiteral("disk je jen pro čtení");
    case ENOSPC:
        return QStringLiteral("na disku není místo");
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral("část cesty není adresář");
    case ENOENT:
        return QStringLiteral("cesta neexistuje");
    default:
        return QString::fromLocal8Bit(ec.message().c_str());
    }
}

} // namespace

QString TTabUr::AdresarZalohyNastaveni()
{
    const TTabSpolUr *spol = TabSpolUr();
    if (!spol || !spol->mdParSys_Apl || !spol->mdParSys_Apl->Active()) return QString();
    const Field *f = spol->mdParSys_Apl->FindField(QStringLiteral("ZalohaMSJet_Dir"));
    return f ? f->AsString().trimmed() : QString();
}

QString TTabUr::PripravitAdresarZalohy(const QString &dir)
{
    if (dir.trimmed().isEmpty())
        return QStringLiteral("Adresář zálohy není nastaven.");
    const QString cil = AddPathDelimiter(ToInternalPath(dir.trimmed()));
    if (!QFileInfo(cil).isDir()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(cil).toStdString()), ec);
        if (ec || !QFileInfo(cil).isDir())
            return Format(QStringLiteral("Adresář zálohy \"%s\" nelze vytvořit: %s."),
                          {cil, ec ? duvodChyby(ec) : QStringLiteral("část cesty není adresář")});
        WriteLog(lsInfo, QStringLiteral("Vytvořen adresář zálohy") + QStringLiteral(": ") + cil);
    }
    try {
        CheckDirWritable(cil, true);
    } catch (const Exception &) {
        return Format(QStringLiteral("Do adresáře zálohy \"%s\" nelze zapisovat."), {cil});
    }
    return QString();
}

void TTabUr::ShowLastBackupFailure()
{
    try {
        const QString ini = iniAppLoc();
        if (ini.isEmpty()) return;
        const QString chyba = IniFile(ini).ReadString(SekceUkonceni, KlicChyba, QString());
        if (chyba.isEmpty()) return;
        UrMsgBox(QStringLiteral("Při posledním ukončení programu se zálohou nastala následující chyba vytvoření zálohy") +
                     QStringLiteral(":") + QStringLiteral("<br><color=$00A03D0>") + chyba + QStringLiteral("</color>"),
                 MB_ICONWARNING);
        zapisChybu(QString());
    } catch (Exception &e) {
        HandleAppException(e, true, ProgramLog(), 0, true, false);
    }
}

// The exit backup logs and keeps its own errors: the failure is remembered
// for the next start, and nothing leaves the end of the module's life. An
// error the backup reports to the user (EErrorMX, such as a missing target
// folder) is remembered too: the user asked for a backup and did not get one.
void TTabUr::ZalohaPriUkonceni()
{
    try {
        UrShowInfo(QStringLiteral("Provádím zálohu"));
        auto hide = qScopeGuard([] { UrHideInfo(); });
        TUrShellServices *shell = UrShellServices();
        if (!shell) throw Exception(QStringLiteral("Zálohování není k dispozici."));
        MX_ASSERT_MSG(TabSpolUr() != nullptr, QStringLiteral("The shared data module must exist"));
        const MemTable &apl = *TabSpolUr()->mdParSys_Apl;
        const QString dir = AdresarZalohyNastaveni();
        const bool prepsat = apl.FieldByName(QStringLiteral("ZalohaMSJet_PrepisovatPosledni"))->AsBoolean();
        // A new installation's folder, or one set but not made yet, is made
        // now; one that cannot be made was told at the exit question.
        const QString chyba = PripravitAdresarZalohy(dir);
        if (!chyba.isEmpty()) throw Exception(chyba);
        const QString soubor = ZalohujDoAdresare(*shell, dir, prepsat);
        WriteLog(lsInfo, QStringLiteral("Ukončení se zálohou") + QStringLiteral(": ") + soubor);
        zapisChybu(QString());
    } catch (EAbort &) {
    } catch (Exception &e) {
        try {
            zapisChybu(QString(e.message()).replace(QStringLiteral("\r\n"), QStringLiteral(", ")));
            LogException(e.message(), ProgramLog(), QStringLiteral("Ukončení se zálohou vrátilo chybu"),
                             lsError);
        } catch (...) {
        }
    } catch (...) {
        try {
            zapisChybu(QStringLiteral("Neznámá chyba"));
        } catch (...) {
        }
    }
}

QString TTabUr::ZalohujDoAdresare(TUrShellServices &shell, const QString &dir, bool prepsat)
{
    const QString cil = AddPathDelimiter(ToInternalPath(dir.trimmed()));
    if (!prepsat || dir.trimmed().isEmpty() || !QFileInfo(cil).isDir())
        return shell.Backup(FCisloDb, GetApl(), NazevDatabase(), dir, prepsat, GetCisloVerDB(), true);

    // The last backup is replaced only by a complete new one: the backup is
    // made in a folder of its own beside it, then its files are renamed over
    // their namesakes (a rename within one folder tree replaces atomically).
    QTemporaryDir staging(cil + QStringLiteral(".zaloha-XXXXXX"));
    if (!staging.isValid())
        return shell.Backup(FCisloDb, GetApl(), NazevDatabase(), dir, prepsat, GetCisloVerDB(), true);
    const QString vysledek =
        shell.Backup(FCisloDb, GetApl(), NazevDatabase(), staging.path() + QLatin1Char('/'), true, GetCisloVerDB(), true);
    QStringList soubory = QDir(staging.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The archives before their side files: a side file never describes an archive not yet in place.
    std::stable_sort(soubory.begin(), soubory.end(), [](const QString &a, const QString &b) {
        return !a.endsWith(QStringLiteral(".info"), Qt::CaseInsensitive) &&
               b.endsWith(QStringLiteral(".info"), Qt::CaseInsensitive);
    });
    for (const QString &name : soubory) {
        const QByteArray from = QFile::encodeName(staging.filePath(name));
        const QByteArray to = QFile::encodeName(cil + name);
        if (std::rename(from.constData(), to.constData()) != 0)
            RaiseError(QStringLiteral("Soubor nelze přesunout") + QStringLiteral("\r\n") + cil + name +
                           QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)),
                       MB_ICONWARNING);
    }
    return cil + QFileInfo(vysledek).fileName();
}
