/*
 * Turns an exception that reached the application into log entries and message boxes, and adds
 * small helpers for warnings, relative dates and the KopirovatSablonu table. HandleAppException
 * settles aborts and settings-file errors itself, then lets ClassifyException choose how the rest
 * is reported. Boxes, the exception dialog and the lost-connection test are callables taken from
 * the framework's services, and each is skipped when it is not set. The log may be null as well.
 */
#include "uUrSpolUtils.h"

#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "AdoUtilsMXUdrzba.h"
#include "Format.h"
#include "IniFile.h"
#include "LogMX.h"
#include "SysUtilsMX.h"
#include "uUrServices.h"

namespace {
const QString kC0000006Text = QStringLiteral(
    "Nastala chyba připojení k serveru. Program je nutné restartovat. Pokud se budou potíže opakovat kontaktujte "
    "vašeho správce sítě.");
const QString kConnectionLostDetail = QStringLiteral(
    "Nejčastější příčinou je výpadek sítě. Může se však také jednat o poruchu disku či síťového hardware.");
const QString kDeadlockText = QStringLiteral(
    "Operace selhala, protože jste se pokusil/a přistoupit k datům,\r\nkteré jiný uživatel zamkl.\r\n\r\nOpakujte "
    "poslední akci.");

// The reporter writes to the log it is given, which may be none.
void logTo(TLogMX *log, TLogSeverity severity, const QString &text, bool keepLineBreaks = false)
{
    if (log) log->Write(severity, text, false, !keepLineBreaks);
}

int showBox(const QString &text, int flags)
{
    const auto &box = UrServices().msgBox;
    // 0 stands for no answer when no message box is installed.
    return box ? box(text, flags) : 0;
}
} // namespace

const QString UrConnectionLostText = QStringLiteral("Došlo k přerušení spojení mezi aplikací a databází.");
const QString UrDeadlockMarker = QStringLiteral(
    "was deadlocked on lock resources with another process and has been chosen as the deadlock victim");

const std::array<QString, 7> UrStavPripojeniTexty = {
    QString(), QStringLiteral("nic"), QStringLiteral("OK"), QStringLiteral("chyba připojení"),
    QStringLiteral("chyba integrity"), QStringLiteral("výjimka"), QStringLiteral("chyba nastavení")};

// The order of the tests decides the result. The connection test comes before the EErrorMX test,
// so a framework error caused by a lost connection is still reported as a lost connection. A
// deadlock is recognised by its message text alone, and only for exceptions that are not EErrorMX.
int ClassifyException(const Exception &e)
{
    // It says itself what is wrong with the database, whatever error its connection last saw.
    if (dynamic_cast<const EDatabazeNelzeOtevrit *>(&e)) return uekErrorMX;
    const auto &lost = UrServices().isConnectionLost;
    if (lost && lost(e)) return uekConnectionLost;
    if (dynamic_cast<const EErrorMX *>(&e)) return uekErrorMX;
    if (e.message().contains(UrDeadlockMarker)) return uekDeadlock;
    return uekOther;
}

// Nothing thrown while reporting leaves this function. showDialog governs the boxes for settings
// and framework errors and the exception dialog; a lost connection and a deadlock show their box
// regardless of it.
void HandleAppException(Exception &e, bool fatal, TLogMX *log, uint64_t threadId, bool showDialog,
                        bool showAppOnExceptionError)
{
    // An abort is a silent cancel, so it is neither logged nor shown.
    if (dynamic_cast<EAbort *>(&e)) return;
    try {
        // Changes the caller's exception, so the log text built next and any dialog carry the
        // explanation; the original message stays at the end.
        if (e.message().contains(QLatin1String("C0000006")))
            e.setMessage(kC0000006Text + QStringLiteral("\r\n\r\n") + e.message());
        const QString logText = QStringLiteral("Výjimka ") + e.className() + QStringLiteral(": ") + e.message();
        // A settings file that cannot be read or written is the user's to fix, not a fault of the program.
        if (dynamic_cast<const EIniFileError *>(&e)) {
            logTo(log, lsWarning, e.message());
            if (showDialog) showBox(e.message(), MB_ICONERROR);
            return;
        }
        switch (ClassifyException(e)) {
        case uekConnectionLost:
            logTo(log, lsInfo, UrConnectionLostText);
            showBox(Format(QStringLiteral("<b>%s</b>\r\n%s"), {UrConnectionLostText, kConnectionLostDetail}),
                    MB_ICONERROR);
            break;
        case uekErrorMX: {
            // The cast is unchecked and relies on ClassifyException returning uekErrorMX only for
            // classes derived from EErrorMX. A new class given that result must derive from it
            // too. The exception itself decides whether it is logged and which icon it gets.
            const auto &err = static_cast<const EErrorMX &>(e);
            if (err.ZapsatWarning()) logTo(log, lsWarning, err.message());
            if (showDialog) showBox(err.message(), err.Ikona());
            break;
        }
        case uekDeadlock:
            logTo(log, lsWarning, logText);
            showBox(kDeadlockText, MB_ICONWARNING);
            break;
        default: {
            logTo(log, fatal ? lsFatal : lsError, logText);
            QString detail;
            if (showDialog) {
                const auto &dialog = UrServices().showExceptionDialog;
                // The dialog returns its report text, which goes to the log below, so the log
                // holds what the dialog produced.
                if (dialog) detail = dialog(e, threadId);
            } else {
                // Without a dialog the system report is collected here, so the log still gets the
                // details.
                QStringList report;
                GetSystemReport(DefaultSystemReportParts, CurrentThreadId(), &report);
                for (const QString &line : report) detail += line + QStringLiteral("\r\n");
            }
            // Line breaks are kept because the report has many lines.
            logTo(log, lsError, detail, true);
            break;
        }
        }
    } catch (Exception &inner) {
        // Reporting itself failed. Unless the caller wants to see that, the second error is
        // dropped; otherwise it is shown, and a further failure while showing it is swallowed.
        if (!showAppOnExceptionError) return;
        try {
            const auto &dialog = UrServices().showExceptionDialog;
            if (dialog) dialog(inner, 0);
            showBox(QStringLiteral("Nastala chyba AppOnException.\r\n") + inner.message(), 0);
        } catch (...) {
        }
    } catch (...) {
    }
}

void ShowPozorAndLog(const QString &text, TLogMX *log)
{
    showBox(QStringLiteral("Pozor: ") + text, MB_ICONWARNING);
    // The log gets the text without the "Pozor: " prefix, since the severity already marks it as a
    // warning.
    logTo(log, lsWarning, text);
}

QString DateToRelativeText(TDateTime date)
{
    // Read once, so all three comparisons use the same day even around midnight. A TDateTime
    // counts days, hence the 1 for yesterday and tomorrow; the date passed in needs a zero time
    // part to match.
    const TDateTime today = Date();
    if (date == today) return QStringLiteral("Dnes");
    if (date == today - 1) return QStringLiteral("Včera");
    if (date == today + 1) return QStringLiteral("Zítra");
    return DateToStr(date);
}

bool ExistujeKopirovatSablonu(TAdoConnectionMX *connection, TTypDB typDB)
{
    // The table serves as a flag by its mere existence; its content is not read here.
    return TableExists(QStringLiteral("KopirovatSablonu"), connection, typDB);
}

void DropKopirovatSablonu(TAdoConnectionMX *connection)
{
    // Removes that flag. DROP TABLE fails on a missing table, so test with
    // ExistujeKopirovatSablonu first.
    ExecSQL(QStringLiteral("DROP TABLE KopirovatSablonu"), connection);
}
