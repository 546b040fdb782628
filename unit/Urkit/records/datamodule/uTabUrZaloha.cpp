// The exit backup of the product data module and the report of its failure
// at the next start.

#include "uTabUr.h"

#include "AdoUtilsMX.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "IniFile.h"
#include "LogMX.h"
#include "MemTable.h"
#include "SysUtilsMX.h"
#include "SystemErrorText.h"
#include "uTabSpolUr.h"
#include "uUrDialogServices.h"
#include "uUrShellServices.h"
#include "uUrSpolUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <sys/stat.h>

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
        return SystemErrorText(ec.value());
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
    // Only the program's own folder, the default of a new installation, is
    // made: any other that is missing (a drive not mounted, a typo) is an
    // error the backup reports, never a new folder wherever the path leads.
    const QString cil = AddPathDelimiter(ToInternalPath(dir.trimmed()));
    const QString vychozi = GetAppDir() + QStringLiteral("Zaloha/");
    if (dir.trimmed().isEmpty() || QFileInfo(cil).isDir() || QDir::cleanPath(cil) != QDir::cleanPath(vychozi))
        return QString();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(cil).toStdString()), ec);
    if (ec || !QFileInfo(cil).isDir())
        return Format(QStringLiteral("Adresář zálohy \"%s\" nelze vytvořit: %s."),
                      {cil, ec ? duvodChyby(ec) : QStringLiteral("část cesty není adresář")});
    WriteLog(lsInfo, QStringLiteral("Vytvořen adresář zálohy") + QStringLiteral(": ") + cil);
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

namespace {

// The local database file a connection string names.
QString souborDatabaze(const QString &connectionString)
{
    QString file = ToInternalPath(GetConnStrValue(connectionString, QStringLiteral("Data source")).trimmed());
    if (file.startsWith(QLatin1Char('"'))) file.remove(0, 1);
    if (file.endsWith(QLatin1Char('"'))) file.chop(1);
    return file;
}

} // namespace

QString TTabUr::StavZalohovanychSouboru() const
{
    QStringList files{souborDatabaze(dbServer.ConnectionString())};
    if (const TTabSpolUr *spol = TabSpolUr()) files << souborDatabaze(spol->dbServer.ConnectionString());
    // Every committed write changes a file's time, and a replaced file its inode.
    QStringList stav;
    for (const QString &file : files) {
        struct stat st {};
        if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &st) != 0) {
            stav << QStringLiteral("-");
            continue;
        }
        stav << QStringLiteral("%1:%2.%3:%4")
                    .arg(st.st_size)
                    .arg(st.st_mtim.tv_sec)
                    .arg(st.st_mtim.tv_nsec)
                    .arg(st.st_ino);
    }
    return stav.join(QLatin1Char('|'));
}

QString TTabUr::ZalohaPredUkoncenim()
{
    FStavPriZalozePredUkoncenim.clear();
    try {
        UrShowInfo(QStringLiteral("Provádím zálohu"));
        auto hide = qScopeGuard([] { UrHideInfo(); });
        const QString soubor = ZalohaDoNastavenehoAdresare();
        FStavPriZalozePredUkoncenim = StavZalohovanychSouboru();
        WriteLog(lsInfo, QStringLiteral("Ukončení se zálohou") + QStringLiteral(": ") + soubor);
        zapisChybu(QString());
        return QString();
    } catch (EAbort &) {
        throw;
    } catch (Exception &e) {
        return e.message();
    }
}

QString TTabUr::ZalohaDoNastavenehoAdresare()
{
    TUrShellServices *shell = UrShellServices();
    if (!shell) throw Exception(QStringLiteral("Zálohování není k dispozici."));
    MX_ASSERT_MSG(TabSpolUr() != nullptr, QStringLiteral("The shared data module must exist"));
    const MemTable &apl = *TabSpolUr()->mdParSys_Apl;
    const QString dir = AdresarZalohyNastaveni();
    const bool prepsat = apl.FieldByName(QStringLiteral("ZalohaMSJet_PrepisovatPosledni"))->AsBoolean();
    // A new installation's own folder is made now; any other must exist.
    const QString chyba = PripravitAdresarZalohy(dir);
    if (!chyba.isEmpty()) throw Exception(chyba);
    // The backup replaces the last one only by a whole one (the backup form's Backup).
    return shell->Backup(FCisloDb, GetApl(), NazevDatabase(), dir, prepsat, GetCisloVerDB(), true);
}

// The exit backup logs and keeps its own errors: the failure is remembered
// for the next start, and nothing leaves the end of the module's life. An
// error the backup reports to the user (EErrorMX, such as a missing target
// folder) is remembered too: the user asked for a backup and did not get one.
// A backup made at the exit question is not made again unless the database
// changed since.
void TTabUr::ZalohaPriUkonceni()
{
    try {
        if (!FStavPriZalozePredUkoncenim.isEmpty()) {
            if (StavZalohovanychSouboru() == FStavPriZalozePredUkoncenim) return;
            WriteLog(lsInfo, QStringLiteral("Databáze se od zálohy při ukončení změnila, záloha se provede znovu."));
        }
        UrShowInfo(QStringLiteral("Provádím zálohu"));
        auto hide = qScopeGuard([] { UrHideInfo(); });
        const QString soubor = ZalohaDoNastavenehoAdresare();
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
