/*
 * Uploads the program's recent log and shows the progress while it does so. btnSendClick obtains
 * the proxy settings and calls SendLog, which runs the transfer synchronously and reports back
 * through sockStatus. That callback updates the label and processes pending events, which is how a
 * click on btnZavrit gets through during the transfer. The click sets FPreruseno, and the next
 * callback turns it into an abort. SendLog itself is static and uses nothing of the form, so it
 * can also be called without one.
 */
#include "uSendLog.h"

#include "AppUtilsMX.h"
#include "DialogService.h"
#include "Exception.h"
#include "FloatFormat.h"
#include "Format.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "StdIcons.h"
#include "SysUtilsMX.h"
#include "uTabSpolUr.h"
#include "uUrServiceWrapper.h"
#include "uUrVyrobce.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
const QString kChybaOdeslani = QStringLiteral("Chyba odeslání log souboru");

QString typDBText(TTypDB typDB)
{
    switch (typDB) {
    case tdMSSQL: return QStringLiteral("MSSQL");
    case tdMSJet: return QStringLiteral("MSJet");
    // Any other database type is sent as an empty text.
    default: return QString();
    }
}
} // namespace

TfSendLog::TfSendLog(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fSendLog"));
    setWindowTitle(QStringLiteral("Oznámení výrobci o vzniku nestandardní situace"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(LoadStdIconSize(48, StdIconKind::Application).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop);
    top->addWidget(Image1);
    auto *texts = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("Program během provozu zaznamenal nestandardní situaci. Prosíme Vás o anonymní "
                                       "odeslání informací o této skutečnosti. "),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Vaše osobní údaje nejsou odesílány. "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    labStatus = new QLabel(this);
    labStatus->setObjectName(QStringLiteral("labStatus"));
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    texts->addWidget(labStatus);
    texts->addStretch(1);
    top->addLayout(texts, 1);
    main->addLayout(top);
    auto *buttons = new QHBoxLayout;
    btnSend = new QPushButton(QStringLiteral("Informovat výrobce a ukončit aplikaci"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setDefault(true);
    btnZavrit = new QPushButton(QStringLiteral("Zavřít bez informování"), this);
    btnZavrit->setObjectName(QStringLiteral("btnZavrit"));
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnZavrit);
    main->addLayout(buttons);
    setMinimumWidth(460);

    connect(btnSend, &QPushButton::clicked, this, Guarded([this] { btnSendClick(); }));
    connect(btnZavrit, &QPushButton::clicked, this, Guarded([this] { btnZavritClick(); }));
}

void TfSendLog::Open()
{
    TfSendLog form(QApplication::activeWindow());
    DialogRequest request;
    request.kind = QStringLiteral("Form");
    request.title = form.windowTitle();
    request.text = form.Label1->text();
    request.buttons = {form.btnSend->text(), form.btnZavrit->text()};
    Dialogs().exec(form, request);
}

QString TfSendLog::SendLog(const TProxyNas &ProxyNas, const TSockStatusEvent &OnSockStatus)
{
    try {
        // Checked before instance() is used on the next line.
        MX_ASSERT_MSG(TLogMX::exists(), QStringLiteral("The log upload needs the program's log"));
        const TLogMX &log = TLogMX::instance();
        const TUrServiceWrapper *w = UrServiceWrapper();
        // The form promises that no personal data leave: the user goes as the
        // code every log line carries anyway, never as the person's name.
        const QString uzivatel = w ? w->KodUziv() : QString();
        // The application name known to Qt stands in when there is no service wrapper or its name
        // is empty.
        const QString aplikace = w && !w->NazevApl().isEmpty() ? w->NazevApl() : QApplication::applicationName();
        // Date() - 1 is the start of the period sent, which is yesterday.
        THttpMX::SendLog(Date() - 1, log.LogDir() + log.LogFile(), UrVyrobce().PodporaServer + QStringLiteral("/TqrIsapi.dll"),
                         ProxyNas, OnSockStatus, aplikace, uzivatel, typDBText(UrTypDBChyby()));
        return QString();
    } catch (const Exception &e) {
        // The same text goes to the log and to the caller, so a caller tests for failure by
        // whether the result is empty.
        const QString text = kChybaOdeslani + QLatin1Char(' ') + e.message();
        WriteLog(lsWarning, text);
        return text;
    }
}

void TfSendLog::sockStatus(TTransferState &transfer, TSockReason reason, int64_t value)
{
    // Tested before the reason, so that any kind of socket event can stop the transfer, not just a
    // write.
    if (FPreruseno) {
        transfer.Aborted = true;
        return;
    }
    if (reason != TSockReason::WriteCount) return;
    // Each value is added as the size of one write, and a Kbyte is counted as 1000 bytes: writes
    // of 1500 and 2500 bytes bring the total to 1.5 and then 4.0.
    FTotlaKbDownload += Currency::fromDouble(double(value) / 1000.0);
    labStatus->setText(Format(QStringLiteral("Počet Kbyte odesláno: %s"),
                              {FormatFloat(QStringLiteral(",0.00"), FTotlaKbDownload.toDouble())}));
    // The transfer runs in the same thread as the window; without this call the label would not
    // repaint and a click on btnZavrit would wait until the end.
    QApplication::processEvents();
}

void TfSendLog::btnSendClick()
{
    // Both are reset for each attempt: a flag left from a stopped transfer would abort the new one
    // at its first callback, and the total would continue from the old sum.
    FPreruseno = false;
    FTotlaKbDownload = Currency();
    TProxyNas proxy;
    // Abort leaves by an exception when the proxy settings are not obtained. It comes before the
    // label, button and cursor change, so the form stays ready for another try. Without the shared
    // tables the default proxy object is used.
    if (TTabSpolUr *spol = TabSpolUr(); spol && !spol->GetProxyNas(true, proxy)) Abort();
    Label1->setText(QStringLiteral("Za okamžik bude aplikace ukončena..."));
    // sockStatus processes events during the transfer, so an enabled button could start a second
    // upload inside the first. btnZavrit stays enabled to allow stopping.
    btnSend->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString chyba;
    {
        // The guard also restores the button and cursor when an exception passes through. Its
        // block ends before the message box below, so the message does not appear under a wait
        // cursor.
        const auto restore = qScopeGuard([this] {
            btnSend->setEnabled(true);
            QApplication::restoreOverrideCursor();
        });
        chyba = SendLog(proxy, [this](TTransferState &t, TSockReason r, int64_t v) { sockStatus(t, r, v); });
    }
    // The user learns that the maker did not get the log; stopped by the
    // user, it needs no word.
    if (!chyba.isEmpty() && !FPreruseno) MsgBox(chyba, MB_ICONWARNING);
    accept();
}

void TfSendLog::btnZavritClick()
{
    // During a transfer this runs nested inside btnSendClick, which continues after reject; the
    // flag makes the transfer stop and suppresses the failure message there.
    FPreruseno = true;
    reject();
}
