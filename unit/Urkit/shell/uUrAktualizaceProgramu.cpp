/*
 * Carries out the program update in two halves, one inside the running program and one in a shell
 * script that works after it has ended. AktualizaceProgramu wraps ProvestAktualizaci and falls
 * back to guiding the user through a manual installation when it raises. ProvestAktualizaci
 * downloads and verifies the package, closes the database, backs up the program folder and writes
 * the script. Two digests link the stages: the package's is written into the script, which
 * compares it before unpacking, and the script's is kept in memory, where
 * SpustitAktualizacniSkript compares it before starting. The virtual methods take their defaults
 * from the shared data module and do without it when there is none.
 */
#include "uUrAktualizaceProgramu.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "ScopeGuard.h"
#include "ZipUtilsMX.h"
#include "uFormInfo.h"
#include "uPravaUtils.h"
#include "uTabSpolUr.h"
#include "uTabZaklad.h"
#include "uUrModulDb.h"
#include "uUrPodpisBalicku.h"
#include "uUrServiceWrapper.h"
#include "uUrSpolUtils.h"
#include "uUrVyrobce.h"
#include "WholeFileWriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

namespace {

// Age in days, measured by the folder's last modification.
const int kStariZalohDni = 60;

// Digest of the script written in this run, as hexadecimal text. It lives only in the process
// memory, so it is empty until ZapsatAktualizacniSkript succeeds.
QString &zapsanySkriptHash()
{
    static QString hash;
    return hash;
}

// The safety copies of the program folder older than the limit go.
void smazatStareZalohy(const QString &adresar)
{
    // With today at 31 March of a common year the limit is 30 January; a folder dated on the limit
    // itself is kept.
    const QDate limit = QDate::currentDate().addDays(-kStariZalohDni);
    // Qt matches name filters without regard to case unless QDir::CaseSensitive is set, so this
    // also finds the "Zaloha_" folders that ProvestAktualizaci creates.
    const QFileInfoList slozky =
        QDir(adresar).entryInfoList({QStringLiteral("zaloha_*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &fi : slozky) {
        if (fi.lastModified().date() >= limit) continue;
        // Handled for each folder separately, so that one that cannot be deleted is reported and
        // need not stop the update. The exception thrown here is caught just below, where the
        // message gets its introductory line.
        try {
            if (!QDir(fi.absoluteFilePath()).removeRecursively())
                throw Exception(Format(QStringLiteral("Adresář \"%s\" nelze smazat."), {fi.absoluteFilePath()}));
        } catch (Exception &e) {
            e.setMessage(Format(QStringLiteral("Nastala chyba při mazání adresáře \"%s\" staré zálohy aplikace."),
                                {fi.absoluteFilePath()}) +
                         CRLF + e.message());
            HandleAppException(e, false, ProgramLog(), 0, true, false);
        }
    }
}

// The program folder zipped, without its safety copies and its "tmp".
void zalohaAplikace(const QString &adresar, const QString &archiv)
{
    // Without these exceptions each archive would also contain the earlier archives and grow with
    // every update.
    QStringList vyjimky{QStringLiteral("tmp/*.*")};
    for (const QFileInfo &fi : QDir(adresar).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (fi.fileName().startsWith(QLatin1String("zaloha"), Qt::CaseInsensitive))
            vyjimky << fi.fileName() + QStringLiteral("/*.*");
    ZipDir(archiv, adresar + QStringLiteral("*.*"), &vyjimky);
}

// A file that cannot be opened reads as empty, so a missing signature reaches the verification as
// an empty one.
QByteArray readFile(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// ---- version file -------------------------------------------------------------

QString VerzeZInfoSouboru(const QString &text)
{
    // The first "ver" key wins, in any letter case and with spaces around it. A line " Ver =
    // 3.1.0" ending in a carriage return is trimmed, split at the equals sign and gives "3.1.0"; a
    // line that begins with the equals sign is skipped.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("ver"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// ---- defaults ---------------------------------------------------------------------

QString TUrAktualizaceProgramu::GetSpousteciExe() const
{
    // Only the name without its path, because the caller puts the program folder in front of it.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString TUrAktualizaceProgramu::GetAdresarProgramu() const
{
    // Callers append file names directly, so an override has to keep the trailing delimiter.
    return AddPathDelimiter(QCoreApplication::applicationDirPath());
}

QString TUrAktualizaceProgramu::GetAdresarStazeni() const
{
    // Ends in a slash for the same reason as the program folder.
    return TTabZaklad::DirTmp() + QStringLiteral("Aktualizace/");
}

bool TUrAktualizaceProgramu::GetProxy(TProxyNas &proxy)
{
    // Without the shared module the update goes on with the proxy object as the caller passed it.
    TTabSpolUr *spol = TabSpolUr();
    return !spol || spol->GetProxyNas(true, proxy);
}

bool TUrAktualizaceProgramu::VyhradniPristup()
{
    // Without the shared module there is nothing to ask, and access counts as exclusive.
    TTabSpolUr *spol = TabSpolUr();
    return !spol || spol->CheckExclusive(false, 0, aplSpol, false, false, true);
}

void TUrAktualizaceProgramu::NastavSkript(const QString &fileName)
{
    if (TTabSpolUr *spol = TabSpolUr()) spol->SetFileNameAktualizaceBat(fileName);
}

QString TUrAktualizaceProgramu::GetUpdateInfoBlok() const
{
    // Without the shared module the block is empty and the notice is sent without user
    // information.
    const TTabSpolUr *spol = TabSpolUr();
    const TUrServiceWrapper *w = UrServiceWrapper();
    return spol ? spol->GetUserInfoSifruj(w ? w->Apl() : aplPelvar, QStringLiteral("Aktualizace aplikace")) : QString();
}

// ---- the update ---------------------------------------------------------------------

bool TUrAktualizaceProgramu::ProvestAktualizaci()
{
    // 1.
    if (TUrModulDb *modul = UrModulDb(); modul && GetPristupAutAktualizace() != -1)
        modul->Pristup(GetPristupAutAktualizace());

    // 2.
    const QString stazeni = GetAdresarStazeni();
    if (!QDir().mkpath(stazeni)) RaiseError(Format(QStringLiteral("Adresář \"%s\" nelze vytvořit."), {stazeni}));
    // Narrows the folder to its owner before the package and the signature are written into it.
    QFile::setPermissions(stazeni, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString balik = stazeni + GetSetupName();
    const QString podpis = balik + QStringLiteral(".sig");
    TProxyNas proxy;
    // Abort raises EAbort, which AktualizaceProgramu passes on, so a cancel here does not lead to
    // the manual installation.
    if (!GetProxy(proxy)) Abort();
    const QString adresar = GetAdresarProgramu();

    // 3.
    if (!(IsShiftDown() && IsAdminParam())) {
        // This request has its own handler so that its failure cannot stop the update; the request
        // for the version file below has none, and its errors do.
        try {
            THttpMX::GetText(UrVyrobce().PodporaServer + QStringLiteral("/TqrIsapi.dll/InfoUpdate?") + GetUpdateInfoBlok(),
                             proxy);
        } catch (...) {
            // The notice only informs the maker.
        }
        const QString ver = VerzeZInfoSouboru(THttpMX::GetText(GetUrlInfo(), proxy));
        // An empty version text means the service is unavailable, and raising here leads to the
        // manual instructions.
        if (ver.isEmpty())
            RaiseError(Format(QStringLiteral("Momentálně není služba aktualizace k dispozici. Pravděpodobně se připravuje "
                                             "nová verze.<br>Zkuste provést aktualizaci později. Případně nás kontaktujte "
                                             "na %s"),
                              {GetVyrobceEmailInfo()}));
        if (CompareVersions(StrToVersion(ver), GetAppLongVersion()) < 0) {
            if (MsgBox(Format(QStringLiteral("Chcete nainstalovat novější verzi číslo %s. Vaše aktuální verze je %s"),
                              {ver, GetAppVersion()}),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
                Abort();
        } else {
            MsgBox(Format(QStringLiteral("Na serveru není novější verze než aktuálně nainstalovaná %s"), {GetAppVersion()}),
                   MB_ICONERROR);
            // Holding Shift lets the update continue even though the server offers nothing newer.
            if (!IsShiftDown()) Abort();
        }
        // Both folders are checked before the download, while the database is still open and
        // nothing has been replaced.
        CheckDirWritable(adresar);
        CheckDirWritable(stazeni);
        // Old copies go first, so that the existence test after the download cannot be satisfied
        // by a package from an earlier attempt.
        for (const QString &f : {balik, podpis}) ForceDeleteFile(f);
        THttpMX::DownloadFile(GetUrlName(), balik, proxy);
        if (!QFileInfo::exists(balik))
            RaiseError(QStringLiteral("Instalační balík nebyl stažen. Zkuste Autmatickou aktualizaci spustit znovu"));
        THttpMX::DownloadFile(GetUrlPodpis(), podpis, proxy);
    }
    // Only a package the maker signed goes on, also one that was already here.
    QString duvod;
    // This check stands outside the block above, so it also covers the package used when Shift and
    // the administrator parameter skip the download.
    if (!QFileInfo::exists(balik) || !OveritPodpisSouboru(balik, readFile(podpis), GetVerejnyKlic(), &duvod)) {
        // The rejected files are removed so that a later attempt that skips the download does not
        // find them.
        for (const QString &f : {balik, podpis}) ForceDeleteFile(f);
        RaiseError(Format(QStringLiteral("Instalační balík \"%s\" nemá platný podpis výrobce, byl smazán a nebude "
                                         "nainstalován."),
                          {balik}) +
                   (duvod.isEmpty() ? QString() : QStringLiteral("<br>") + duvod));
    }
    // Passed to the script, which computes the sum again and refuses to unpack a package that
    // differs.
    const QString hash = Sha256Souboru(balik);

    // 4.
    while (!VyhradniPristup())
        if (MsgBox(QStringLiteral("Opakovat") + QStringLiteral("?"), MB_YESNO) != IDYES) Abort();

    // 5.
    PredUzavrenim();
    // From here on the database is affected, which is why exclusive access had to be gained first.
    TUrModulDb *modul = UrModulDb();
    // A failed update leaves the program as it was: its database open again.
    const auto obnovit = OnScopeFailure([this, modul] {
        // Runs only when an exception leaves the method. It is set up before the database is
        // closed, so a failure during the closing is covered as well as one in the backup or in
        // writing the script.
        if (modul) {
            // The original error is already on its way, so a failed reopening is only shown; an
            // exception escaping during unwinding would end the program.
            try {
                modul->OtevritDb();
            } catch (const Exception &e) {
                MsgBox(e.message(), MB_ICONERROR);
            }
        }
        AktualizaceChyba();
    });
    // Closed before the backup, and it stays closed on success because the program is about to
    // end.
    if (modul) modul->ZavritDb();
    // 6.
    smazatStareZalohy(adresar);
    // 7.
    const QString zaloha = adresar + QStringLiteral("Zaloha_") + GetAppVersion() + QLatin1Char('/');
    // Named after the running version, so version 3.1 is saved in "Zaloha_3.1/". Another update
    // from the same version uses the same folder.
    if (!QDir().mkpath(zaloha)) RaiseError(Format(QStringLiteral("Adresář \"%s\" nelze vytvořit."), {zaloha}));
    {
        TfFormInfo *okno = ShowFormInfo(QStringLiteral("Provádím zálohu aplikace"));
        // Removes the progress window also when the backup raises.
        const auto zavrit = qScopeGuard([okno] { delete okno; });
        // The archive of an earlier attempt is deleted so that zipping starts with a new file.
        ForceDeleteFile(zaloha + QStringLiteral("Apl.zip"));
        zalohaAplikace(adresar, zaloha + QStringLiteral("Apl.zip"));
    }
    // 8.
    MsgBox(QStringLiteral("Nyní bude provedena aktualizace. Program se ukončí."), MB_ICONINFORMATION);
    // 9.
    TUrAktualizaceSkript s;
    const TUrServiceWrapper *w = UrServiceWrapper();
    // An empty name from the service wrapper is treated like a missing wrapper, and Qt's
    // application name is used.
    s.NazevApl = w && !w->NazevApl().isEmpty() ? w->NazevApl() : QCoreApplication::applicationName();
    s.Balik = balik;
    s.BalikSha256 = hash;
    s.AdresarProgramu = adresar;
    // The script deletes this folder and creates it anew, so nothing else may be kept in it.
    s.AdresarRozbaleni = stazeni + QStringLiteral("instalace/");
    s.Exe = adresar + GetSpousteciExe();
    // Handed on so that the restarted program runs with the arguments of this one.
    s.Argumenty = ProgramArguments();
    s.LogSoubor = stazeni + QStringLiteral("Aktualizace.log");
    // The script waits for this process to end before it overwrites the program's files.
    s.Pid = QCoreApplication::applicationPid();
    const QString skript = adresar + QStringLiteral("Aktualizace.sh");
    ZapsatAktualizacniSkript(skript, s);
    // Comes last, so a script that could not be written is never handed over.
    NastavSkript(skript);
    return true;
}

bool TUrAktualizaceProgramu::AktualizaceProgramu()
{
    try {
        return ProvestAktualizaci();
    } catch (const EAbort &) {
        // A cancel goes to the caller unchanged. This handler stands before the general one, so
        // that cancelling does not open the manual instructions.
        throw;
    } catch (const Exception &e) {
        // Logged first, so the cause is recorded whatever the user does with the dialog.
        WriteLog(lsWarning, QStringLiteral("Chyba aktualizace programu: ") + e.message());
        const QString adresar = GetAdresarProgramu();
        UserDialog(QStringLiteral("Nastala chyba při provádění automatické aktualizace.<br>") + e.message() +
                       QStringLiteral("<br><br>") +
                       Format(QStringLiteral("<u>Aktualizaci proveďte ručně následovně:</u><br>1. Stažením instalačního "
                                             "balíku <link>%s</link><br>2. Ukončení programu<br>3. Spuštěním balíku "
                                             "%s<br>4. V průvodci instalace zadejte cestu cílového adresáře: <b>%s</b>"),
                              {GetUrlName(), GetSetupName(), adresar}),
                   QStringLiteral("Ruční aktualizace"), {QStringLiteral("Stažení balíčku")}, true, MB_ICONINFORMATION);
    }
    // The manual installation also replaces the program's files, so exclusive access is requested
    // here again. Each refusal asks whether to retry, and any answer but yes cancels with EAbort.
    while (!VyhradniPristup())
        if (MsgBox(QStringLiteral("Opakovat") + QStringLiteral("?"), MB_YESNO) != IDYES) Abort();
    // Red; the message's mark-up takes colours as numbers.
    MsgBox(Format(QStringLiteral("Nyní se spustí stažení instalačního balíčku.<br><br>Po stažení a spuštění instalace "
                                 "budete dotázáni na zadání cílového adresáře instalace.<br><b>Zadejte tento adresář: "
                                 "%s</b><br><br><color=%s>Upozornění: V žádném případě neinstalujte program do jiného "
                                 "adresáře.<br>Vznikla by tak duplicitní instalace programu</color>"),
                  {GetAdresarProgramu(), QStringLiteral("255")}),
           MB_ICONINFORMATION);
    // Only opens the package's address; on this path the user installs it, without the script.
    OpenSafeUrl(GetUrlName());
    MsgBox(QStringLiteral("Program se ukončí"), MB_ICONINFORMATION);
    return true;
}

// ---- the script ---------------------------------------------------------------------

QString ShellQuote(const QString &text)
{
    QString out = text;
    // Nothing can be escaped inside single quotes, so each apostrophe closes the word, adds an
    // escaped apostrophe and opens the word again: a'b becomes 'a'\''b'. An empty text gives '',
    // which still counts as an argument.
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Builds the commands in the order they run. The output is redirected first so that all later
// messages reach the log, and a failed check, unpacking or copy exits before the line that starts
// the program.
QByteArray AktualizacniSkriptText(const TUrAktualizaceSkript &s)
{
    QStringList l;
    l << QStringLiteral("#!/bin/sh")
      << QStringLiteral("# The program update, written by the program and run once after it ended.")
      << QStringLiteral("exec >>%1 2>&1").arg(ShellQuote(s.LogSoubor))
      << QStringLiteral("echo '------------------------------------'")
      << QStringLiteral("echo %1").arg(ShellQuote(QStringLiteral("Spusti se aktualizace programu ") + s.NazevApl))
      << QStringLiteral("echo '------------------------------------'");
    // Signal 0 sends nothing and only tests whether the process exists, once a second. Zero has to
    // be left out, because kill would take it as the script's own process group and the wait would
    // never end.
    if (s.Pid > 0)
        l << QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done").arg(s.Pid);
    // The paths go into variables that are then used in double quotes, so spaces in them do no
    // harm. The unpacking folder is emptied first, otherwise leftovers would be copied into the
    // program folder. The package and its signature are deleted only after the copy succeeded.
    l << QStringLiteral("balik=%1").arg(ShellQuote(s.Balik))
      << QStringLiteral("cil=%1").arg(ShellQuote(s.AdresarProgramu))
      << QStringLiteral("rozbaleni=%1").arg(ShellQuote(s.AdresarRozbaleni))
      << QStringLiteral("# The package must still be the one whose signature was verified.")
      << QStringLiteral("soucet=$(sha256sum < \"$balik\" | cut -d ' ' -f 1)")
      << QStringLiteral("if [ \"$soucet\" != %1 ]; then echo 'Instalacni balik se zmenil, aktualizace se neprovede.'; "
                        "exit 1; fi")
             .arg(ShellQuote(s.BalikSha256))
      << QStringLiteral("rm -rf -- \"$rozbaleni\"")
      << QStringLiteral("mkdir -p -- \"$rozbaleni\" || exit 1")
      << QStringLiteral("tar -xzf \"$balik\" -C \"$rozbaleni\" || { echo 'Instalacni balik nelze rozbalit.'; exit 1; }")
      << QStringLiteral("cp -R -- \"$rozbaleni\"/. \"$cil\" || { echo 'Program nelze aktualizovat.'; exit 1; }")
      << QStringLiteral("rm -rf -- \"$rozbaleni\" \"$balik\" \"$balik.sig\"")
      << QStringLiteral("echo 'Aktualizace dokoncena.'");
    QStringList start{ShellQuote(s.Exe)};
    // Each argument is quoted on its own, so one containing spaces stays one argument.
    for (const QString &a : s.Argumenty) start << ShellQuote(a);
    // The program starts in its own folder, and exec replaces the shell with it, so no script
    // process remains.
    l << QStringLiteral("cd \"$cil\" && exec ") + start.join(QLatin1Char(' '));
    return (l.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

void ZapsatAktualizacniSkript(const QString &fileName, const TUrAktualizaceSkript &s)
{
    // The text is built once and used both for the file and for the digest, so the two cannot
    // differ.
    const QByteArray text = AktualizacniSkriptText(s);
    try {
        WriteFileWhole(fileName, text);
    } catch (const EInOutError &e) {
        // Raised again through RaiseError with the same text, like the other failures of the
        // update.
        RaiseError(e.message());
    }
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Recorded only after the write succeeded. Writing another script replaces the digest, so only
    // the last one written can be started.
    zapsanySkriptHash() = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

bool SpustitAktualizacniSkript(const QString &fileName)
{
    const QString hash = Sha256Souboru(fileName);
    // A run that wrote no script has an empty digest and starts nothing, so a file left by an
    // earlier run is refused too.
    if (zapsanySkriptHash().isEmpty() || hash != zapsanySkriptHash()) {
        WriteLog(lsWarning, QStringLiteral("Aktualizační skript se změnil a nebyl spuštěn: ") + fileName);
        return false;
    }
    // Detached, because the script has to outlive this process and waits for its end. The caller
    // must therefore let the program finish after a true result.
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {fileName}, QFileInfo(fileName).absolutePath())) {
        WriteLog(lsWarning, QStringLiteral("Aktualizační skript nelze spustit: ") + fileName);
        return false;
    }
    return true;
}
