/*
 * Composes and asks the question shown when the program ends, and decides whether to offer sending
 * the log. UkonceniPodminkyModulu collects the conditions from the data module,
 * SestavUkonceniDotaz turns them into text, buttons and hints without showing anything, and
 * ConfirmUkonceni shows the dialog and has the backup made. The user count, the date of the last
 * backup and the backup itself travel as functions, so they run only when the question gets that
 * far.
 */
#include "uUrUkonceni.h"

#include "AdoUtilsMXUdrzba.h"
#include "AppUtilsMX.h"
#include "Exception.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "SysUtilsMX.h"
#include "uSendLog.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"
#include "uUrBackup.h"
#include "uUrModulDb.h"
#include "uUrServiceWrapper.h"
#include "uTabZaklad.h"

#include <cmath>

const QString UrTextUkoncitProgram = QStringLiteral("Ukončit program ?");
const QString UrTextUkoncitSeZalohou = QStringLiteral("Ukončit se zálohou");
const QString UrTextUkoncitBezZalohy = QStringLiteral("Ukončit bez zálohy");

namespace {

const QString kHintNastaveni =
    QStringLiteral("Nastavení ukončení programu se zálohou provedete v menu Nastavení programu/systémové nastavení");

// Reads a yes/no system setting. It counts as off while the settings table is missing or closed,
// or when it has no such field, so the exit question still works without a database.
bool parametr(const char *name)
{
    const TTabSpolUr *spol = TabSpolUr();
    if (!spol || !spol->mdParSys_Apl || !spol->mdParSys_Apl->Active()) return false;
    const Field *f = spol->mdParSys_Apl->FindField(QString::fromLatin1(name));
    return f && f->AsBoolean();
}

// The recommendation that follows the question.
QString doporuceni(const TUrUkonceniPodminky &p)
{
    if (!p.PrepisovatPosledni) return QString();
    TDateTime d = 0;
    try {
        // With no function to ask, the date stays 0 and is treated below as no known backup.
        d = p.DatumPosledniZalohy ? p.DatumPosledniZalohy() : 0;
    } catch (const Exception &e) {
        // The failure is logged and turned into a notice, so an unreadable backup folder does not
        // stop the exit question.
        WriteLog(lsWarning, Format(QStringLiteral("Chyba (%s) při zjišťování data poslední zálohy: %s"),
                                   {e.className(), e.message()}));
        return QStringLiteral("<br>") +
               QStringLiteral("Nelze ověřit datum poslední zálohy. Pravděpodobně máte nesprávně nastavený adresář záloh.");
    }
    if (d == 0)
        return QStringLiteral("<br>") +
               QStringLiteral("<color=$800000>(Doporučujeme použít volbu Ukončit se zálohou).</color>");
    // The comparison is strict: with Dnes 100, a backup dated 93 gives no notice, while 92.5 does.
    // That one is 7.5 days old and is shown as 8; one dated 91.5 is 8.5 days old and is also shown
    // as 8.
    if (p.Dnes - 7 > d) {
        // Halves go to the even number, as the rest of the program rounds.
        const int dni = int(std::nearbyint(p.Dnes - d));
        return QStringLiteral("<br>") +
               Format(QStringLiteral("<color=255>(Doporučujeme použít volbu Ukončit se zálohou. Poslední provedená záloha "
                                     "je stará již %d dní.)</color>"),
                      {dni});
    }
    return QString();
}

} // namespace

TUrUkonceniDotaz SestavUkonceniDotaz(const TUrUkonceniPodminky &p)
{
    TUrUkonceniDotaz q;
    // Zeptat is not set here, and ConfirmUkonceni then returns false without a dialog.
    if (!p.DotazPriUkonceni || p.Admin) return q;
    q.Zeptat = true;
    // The choice of a backup at exit exists only for Jet databases; the others get the plain
    // question.
    if (p.TypDB != tdMSJet) {
        q.Text = UrTextUkoncitProgram;
        q.Tlacitka = {QStringLiteral("Ukončit")};
        return q;
    }
    q.Jet = true;
    QString hint;
    QString r;
    // The order matters: users are counted only once the backup is switched on and the connection
    // is active. With two or more users, or when CanRecommendBackup is false, the backup button
    // stays disabled and no hint or recommendation is given.
    if (!p.ZalohaPriUkonceni || !p.PripojeniAktivni)
        hint = kHintNastaveni;
    else if (p.PocetUzivatelu && p.PocetUzivatelu() >= 2) {
    } else if (!p.CanRecommendBackup) {
    } else {
        q.ZalohaPovolena = true;
        r = doporuceni(p);
    }
    q.Text = QStringLiteral("<b>") + UrTextUkoncitProgram + QStringLiteral("</b>") + r;
    q.Tlacitka = {UrTextUkoncitSeZalohou, QStringLiteral("Ukončit")};
    q.Hinty = {QString(), hint, QString()};
    return q;
}

// True means that the program ends with a backup; false means that it ends without one or that
// nothing was asked.
bool ConfirmUkonceni(const TUrUkonceniPodminky &p, const QString &caption)
{
    const TUrUkonceniDotaz q = SestavUkonceniDotaz(p);
    if (!q.Zeptat) return false;
    if (!q.Jet) {
        UserDialog(q.Text, caption, q.Tlacitka, true, MB_ICONQUESTION);
        return false;
    }
    // Each bit enables the button of the same index. 0xFFFE clears bit 0, which disables the
    // backup button and leaves the others usable.
    const quint16 enabled = q.ZalohaPovolena ? 0xFFFF : quint16(0xFFFE);
    if (UserDialog(q.Text, caption, q.Tlacitka, true, MB_ICONQUESTION, q.Hinty, true, -1, true, {}, enabled) != 0)
        return false;
    // The backup is made while the user can still go back. An empty text means success, and so
    // does a missing function.
    const QString chyba = p.ZalohovatPredUkoncenim ? p.ZalohovatPredUkoncenim() : QString();
    if (chyba.isEmpty()) return true;
    WriteLog(lsWarning, QStringLiteral("Zálohu při ukončení nelze provést") + QStringLiteral(": ") + chyba);
    // Escape and the default go back: nothing ends unbacked-up by a stray key.
    const int volba = UserDialog(QStringLiteral("<b>Zálohu nelze provést.</b><br>") +
                                     QString(chyba).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")) +
                                     QStringLiteral("<br><br>") + kHintNastaveni + QStringLiteral("."),
                                 caption, {UrTextUkoncitBezZalohy, QStringLiteral("Zpět")}, false, MB_ICONWARNING, {},
                                 true, 1, true, {}, 0xFFFF, 1);
    // Abort raises EAbort, which carries the refusal past the caller; only button 0, the exit
    // without a backup, reaches the return.
    if (volba != 0) Abort();
    return false;
}

TUrUkonceniPodminky UkonceniPodminky(TTypDB typDB, bool pripojeniAktivni, TAdoConnectionMX *connection)
{
    TUrUkonceniPodminky p;
    p.DotazPriUkonceni = NormalniUkonceni();
    p.Admin = IsAdminParam();
    p.TypDB = typDB;
    p.PripojeniAktivni = pripojeniAktivni;
    p.ZalohaPriUkonceni = parametr("ZalohaMSJet_PriUkonceni");
    p.PrepisovatPosledni = parametr("ZalohaMSJet_PrepisovatPosledni");
    // The pointer is captured as it is, so the connection must still exist when the count is asked
    // for. Without a connection the function stays empty and the user check is skipped.
    if (connection) p.PocetUzivatelu = [connection] { return GetJetUserCount(connection); };
    p.Dnes = Date();
    return p;
}

TUrUkonceniPodminky UkonceniPodminkyModulu()
{
    const TUrModulDb *modul = UrModulDb();
    // With no module the type is tdNull, so the question, if asked, is the plain one.
    if (!modul) return UkonceniPodminky(tdNull, false, nullptr);
    const TPripojeni pripojeni = modul->Pripojeni();
    TUrUkonceniPodminky p =
        UkonceniPodminky(pripojeni.TypDB, pripojeni.FActive, pripojeni.FActive ? pripojeni.dbServer : nullptr);
    const int cDB = modul->CisloDb();
    // Runs only when SestavUkonceniDotaz needs a recommendation, so the backup folder setting is
    // read at that moment. The database number is fixed beforehand.
    p.DatumPosledniZalohy = [cDB] {
        const TUrServiceWrapper *w = UrServiceWrapper();
        return TfUrBackup::GetDatumPosledniZalohy(cDB, w ? w->Apl() : aplPelvar, TTabUr::AdresarZalohyNastaveni());
    };
    p.ZalohovatPredUkoncenim = [] {
        // The module is looked up again instead of keeping the earlier pointer. If it is gone by
        // then, the returned text makes ConfirmUkonceni treat the backup as failed.
        TUrModulDb *modul = UrModulDb();
        return modul ? modul->ZalohaPredUkoncenim() : QStringLiteral("Zálohování není k dispozici.");
    };
    return p;
}

bool NabidnoutOdeslaniLogu(bool dotazPriUkonceni, bool odesilatChybyHTTP, bool chybaZalogovana)
{
    return dotazPriUkonceni && odesilatChybyHTTP && chybaZalogovana;
}

void OfferSendLog()
{
    // The log is offered only when the exit question applies, sending errors is switched on and an
    // error was logged.
    if (NabidnoutOdeslaniLogu(NormalniUkonceni(), parametr("OdesilatChybyHTTP"), ErrorLogged())) TfSendLog::Open();
}
