/*
 * Turns an exception into a modal window and a text report. The handlers pass through handleOnce
 * to ShowException, which creates the dialog, sets its message and first detail lines, runs it and
 * hands the report text back. Showing the window posts an event to itself; handling that event
 * gathers the diagnostic lines into FReport and then allows sending. Function-local statics hold
 * the state the calls share: the open dialog, the mail address, the termination flag and the busy
 * flag.
 */
#include "uExceptDlgMX.h"

#include "DebugInfoMX.h"

#include "AppUtilsMX.h"
#include "DialogService.h"
#include "Format.h"
#include "SignalGuard.h"
#include "StdIcons.h"
#include "UndeliveredEmail.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// QEvent::User is 1000, so this is type 2280, inside the range Qt leaves to applications. Another
// event posted to this dialog needs a different number.
const QEvent::Type kBuildDetails = static_cast<QEvent::Type>(QEvent::User + 1280);

// A QPointer turns null by itself when the dialog is destroyed, so a stale address is never
// returned.
QPointer<TfExceptDlgMX> &currentDialog()
{
    static QPointer<TfExceptDlgMX> dlg;
    return dlg;
}

QString &reportAddress()
{
    static QString address;
    return address;
}

// Read by ShowException just before the modal run: when set, the report is still composed but no
// window is run.
bool &terminating()
{
    static bool t = false;
    return t;
}

// Unlike currentDialog(), which makes a nested ShowException return silently, this flag makes a
// nested handler call show a message box.
bool &handlerBusy()
{
    static bool busy = false;
    return busy;
}
} // namespace

TfExceptDlgMX::TfExceptDlgMX(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fExceptDlgMX"));
    SendBtn = new QPushButton(QStringLiteral("&Poslat..."), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->setToolTip(QStringLiteral("Poslat chybovou zprávu prostřednictvím e-mailového klienta"));
    TextLabel = new QPlainTextEdit(this);
    TextLabel->setObjectName(QStringLiteral("TextLabel"));
    TextLabel->setReadOnly(true);
    TextLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The fixed height keeps the collapsed window independent of the message length. That height
    // is measured in this constructor, before any message is set; a long text scrolls.
    TextLabel->setFixedHeight(ScaleByDPI(72));
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    DetailsBtn = new QPushButton(QStringLiteral("&Detaily..."), this);
    DetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
    DetailsBtn->setToolTip(QStringLiteral("Ukázat nebo shovat další informace"));
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    DetailsMemo = new QPlainTextEdit(this);
    DetailsMemo->setObjectName(QStringLiteral("DetailsMemo"));
    DetailsMemo->setReadOnly(true);
    DetailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LCaption = new QLabel(this);
    LCaption->setObjectName(QStringLiteral("LCaption"));
    LCaption->setWordWrap(true);
    ErrorIcon = new QLabel(this);
    ErrorIcon->setObjectName(QStringLiteral("ErrorIcon"));
    ErrorIcon->setPixmap(LoadStdIcon(StdIconKind::Error).pixmap(ScaleByDPI(32), ScaleByDPI(32)));
    ErrorIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *grid = new QGridLayout;
    grid->addWidget(ErrorIcon, 0, 0, 2, 1);
    grid->addWidget(LCaption, 0, 1);
    grid->addWidget(TextLabel, 1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OkBtn);
    buttons->addWidget(DetailsBtn);
    buttons->addWidget(SendBtn);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(Bevel1);
    main->addWidget(DetailsMemo, 1);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(DetailsBtn, &QPushButton::clicked, this, Guarded([this] { SetDetailsVisible(!FDetailsVisible); }));
    // A report no mail client takes is offered for copying or saving; the dialog stays.
    connect(SendBtn, &QPushButton::clicked, this, Guarded([this] {
        // Everything is read at the click, so the mail carries the report as built by then. The
        // debug section is added here and not in ReportAsText, so the clipboard copy and
        // logMessage come without it.
        SendEmailOrKeep({ReportAddress(), QStringLiteral("Hlášení chyby"), ReportAsText() + GetDebugInfoText(), QString()},
                        this);
    }));
    OkBtn->setDefault(true);

    // What the form does when it is created.
    setWindowTitle(Format(QStringLiteral("%s - chyba v aplikaci"), {ApplicationTitle()}));
    LCaption->setText(QStringLiteral("V aplikaci došlo k neočekávané výjimce. Pomocí funkce Poslat... můžete zaslat "
                                     "chybové hlášení výrobci."));
    resize(ScaleByDPI(520), ScaleByDPI(400));
    // Must be taken before the details are hidden, because hiding them fixes the window at the
    // collapsed height. The expanded window later returns to this value.
    FFullHeight = height();
    SetDetailsVisible(false);
}

TfExceptDlgMX::~TfExceptDlgMX() = default;

TfExceptDlgMX *TfExceptDlgMX::Current()
{
    return currentDialog();
}

void TfExceptDlgMX::SetApplicationTerminating(bool t)
{
    terminating() = t;
}

void TfExceptDlgMX::SetReportAddress(const QString &address)
{
    reportAddress() = address;
}

QString TfExceptDlgMX::ReportAddress()
{
    return reportAddress();
}

void TfExceptDlgMX::AddDebugInfo(const QString &info)
{
    ::AddDebugInfo(info);
}

QStringList TfExceptDlgMX::DebugInfo()
{
    return DebugInfoLines();
}

// The leading line break leaves an empty line between the report and this section; without any
// debug lines the result is empty and adds nothing to the mail.
QString TfExceptDlgMX::GetDebugInfoText()
{
    const QStringList lines = DebugInfoLines();
    if (lines.isEmpty()) return QString();
    QString t = QStringLiteral("\r\nDebug info:\r\n");
    for (const QString &line : lines) t += line + QStringLiteral("\r\n");
    return t;
}

void TfExceptDlgMX::setText(const QString &text)
{
    QString t = text;
    // CR LF goes first; were lone CRs replaced before it, each CR LF would give two breaks.
    // "a\r\nb\rc" is shown as "a\nb\nc" and kept in m_text as "a\r\nb\r\nc".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TextLabel->setPlainText(t);
    m_text = t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// Message, an empty line, then the lines of FReport, each closed by CR LF. Until the details are
// built FReport is empty and the text is the message alone.
QString TfExceptDlgMX::ReportAsText() const
{
    QString t = m_text;
    if (!t.endsWith(QLatin1String("\r\n"))) t += QStringLiteral("\r\n");
    t += QStringLiteral("\r\n");
    for (const QString &line : FReport) t += line + QStringLiteral("\r\n");
    return t;
}

void TfExceptDlgMX::CopyReportToClipboard()
{
    QApplication::clipboard()->setText(ReportAsText());
}

// Switches between a fixed collapsed height and a freely resizable window. The arrows are stripped
// from the caption before new ones are added, so "<< &Detaily..." becomes "&Detaily... >>" and
// repeated calls do not pile them up.
void TfExceptDlgMX::SetDetailsVisible(bool value)
{
    const QString text = DetailsBtn->text().remove(QLatin1Char('<')).remove(QLatin1Char('>')).trimmed();
    DetailsBtn->setText(value ? QStringLiteral("<< ") + text : text + QStringLiteral(" >>"));
    if (value) {
        DetailsMemo->show();
        Bevel1->show();
        // The collapsed state set minimum and maximum to the same height; both must be loosened
        // before the resize, or it would be clamped to the old height.
        setMinimumHeight(FNonDetailsHeight + ScaleByDPI(100));
        setMaximumHeight(screen() ? screen()->availableGeometry().height() : QWIDGETSIZE_MAX);
        resize(width(), std::max(FFullHeight, minimumHeight()));
    } else {
        // Remembers a height the user has chosen. The call from the constructor comes before the
        // window is visible, so it leaves the initial full height alone.
        if (FDetailsVisible && isVisible()) FFullHeight = height();
        DetailsMemo->hide();
        // Zero means not measured yet. The memo is hidden first and the layout activated, so that
        // the size hint does not count the memo.
        if (FNonDetailsHeight == 0) {
            layout()->activate();
            FNonDetailsHeight = layout()->sizeHint().height();
        }
        setFixedHeight(FNonDetailsHeight);
    }
    DetailsMemo->setEnabled(value);
    FDetailsVisible = value;
}

void TfExceptDlgMX::EnableSend()
{
    SendBtn->setEnabled(true);
}

void TfExceptDlgMX::DisableSend()
{
    SendBtn->setEnabled(false);
}

void TfExceptDlgMX::FillReport()
{
    // The control is null here if the widget was destroyed since ShowException noted it.
    GetSystemReport(ReportParts(), FThreadID, &FReport, FLastActiveControl.data());
}

void TfExceptDlgMX::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    // Sending waits for buildDetails; a mail sent earlier would lack the diagnostic lines.
    DisableSend();
    QApplication::beep();
    // Built once the window is painted, so the error shows at once.
    QCoreApplication::postEvent(this, new QEvent(kBuildDetails));
}

void TfExceptDlgMX::customEvent(QEvent *e)
{
    if (e->type() == kBuildDetails) buildDetails();
    else TFormMX::customEvent(e);
}

void TfExceptDlgMX::buildDetails()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on an exception as well. Qt stacks override cursors, so the wait cursor set above needs
    // exactly one restore, or it would stay.
    struct Finally {
        TfExceptDlgMX *d;
        ~Finally()
        {
            d->OkBtn->setEnabled(true);
            d->DetailsBtn->setEnabled(true);
            d->OkBtn->setFocus();
            QApplication::restoreOverrideCursor();
        }
    } finally{this};
    FillReport();
    for (const QString &line : FReport) DetailsMemo->appendPlainText(line);
    DetailsMemo->moveCursor(QTextCursor::Start);
    DetailsMemo->ensureCursorVisible();
    EnableSend();
}

void TfExceptDlgMX::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Copy)) {
        CopyReportToClipboard();
        QApplication::beep();
        return;
    }
    TFormMX::keyPressEvent(e);
}

// Accepting and rejecting both end here, so this error's context does not travel with the next
// report. Merely hiding the dialog does not pass here, and the context survives until a repeated
// run is closed.
void TfExceptDlgMX::done(int r)
{
    ClearDebugInfo();
    TFormMX::done(r);
}

void TfExceptDlgMX::ShowException(Exception &e, uint64_t threadId, QString *logMessage, const Factory &factory)
{
    if (logMessage) logMessage->clear();
    if (currentDialog()) return;
    std::unique_ptr<TfExceptDlgMX> dlg(factory ? factory() : new TfExceptDlgMX(nullptr));
    currentDialog() = dlg.get();
    // Declared after dlg, so it is destroyed first: the shared pointer is cleared before the
    // dialog is deleted, also when an exception leaves the function.
    struct Clear {
        ~Clear() { currentDialog() = nullptr; }
    } clear;

    // This changes the caller's exception too: "abc\r\n" becomes "abc" in it. The full stop added
    // below goes to the dialog's copy alone.
    if (e.message().endsWith(QLatin1String("\r\n"))) e.setMessage(e.message().chopped(2));
    dlg->FThreadID = threadId ? threadId : CurrentThreadId();
    // Taken before the dialog is shown, since showing it moves the focus into the dialog.
    dlg->FLastActiveControl = QApplication::focusWidget();
    QString text = e.message();
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    dlg->setText(text);

    // These opening lines go to the memo and not to FReport, so ReportAsText does not contain
    // them.
    dlg->DetailsMemo->appendPlainText(Format(QStringLiteral("Třída chyby: %s"), {e.className()}));
    if (threadId) {
        dlg->DetailsMemo->appendPlainText(
            Format(QStringLiteral("Vlákno: %s"), {QStringLiteral("ID %1").arg(threadId)}));
    } else {
        const void *address = e.stackAddresses().empty() ? nullptr : e.stackAddresses().front();
        dlg->DetailsMemo->appendPlainText(Format(QStringLiteral("Adresa: %p"), {address}));
    }
    dlg->DetailsMemo->appendPlainText(QString(dlg->ReportSeparatorWidth(), dlg->ReportSeparatorChar()));

    if (!terminating() && !QCoreApplication::closingDown()) {
        const DialogRequest request{QStringLiteral("ExceptDlg"), dlg->windowTitle(), dlg->m_text,
                                    {dlg->OkBtn->text(), dlg->DetailsBtn->text(), dlg->SendBtn->text()},
                                    MB_ICONERROR};
        // A handler that hid the dialog ended its run; it comes back in a run
        // of its own, so the dialog is never left shown after its run ended.
        do {
            // Cleared before each run, so another round needs a request made during the run just
            // ended.
            dlg->FShowAgain = false;
            Dialogs().exec(*dlg, request);
        } while (dlg->FShowAgain);
    }
    if (logMessage) *logMessage = dlg->ReportAsText();
}

namespace {
void handleOnce(Exception &e, uint64_t threadId)
{
    if (handlerBusy()) {
        MsgBox(e.message(), MB_ICONERROR, QString());
        return;
    }
    handlerBusy() = true;
    // Created after the early return above, so a nested call leaves the outer call's flag set.
    struct Clear {
        ~Clear() { handlerBusy() = false; }
    } clear;
    TfExceptDlgMX::ShowException(e, threadId);
}
} // namespace

void TfExceptDlgMX::ExceptionHandler(Exception &e)
{
    handleOnce(e, 0);
}

void TfExceptDlgMX::ExceptionThreadHandler(std::exception_ptr error, uint64_t threadId)
{
    if (!error) return;
    // An exception_ptr cannot be inspected directly; rethrowing it lets the catch clauses sort it
    // by type.
    try {
        std::rethrow_exception(error);
    } catch (Exception &e) {
        handleOnce(e, threadId);
    } catch (...) {
        // Not one of ours: the thread's owner reports it its own way.
    }
}
