/*
 * Drives the exception dialog and the application's exception boundary without a user, by queueing
 * scripted answers before the call that opens a dialog. An answer made with Do runs code against
 * the open dialog, one made with Press names a button by number, and they are used up in the order
 * they were pushed. What was shown is afterwards read from requests(), and what was logged from
 * LogCapture. Debug info, the report address and the terminating flag are set through static calls
 * on TfExceptDlgMX, so they outlast a single dialog and a test has to mind what it leaves there.
 */
#include "ControlsServices.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "CapturedLog.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "UndeliveredEmail.h"
#include "uExceptDlgMX.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// The reference is bound to the list inside captured, so captured has to stay declared first:
// members are initialised in declaration order.
struct LogCapture {
    ScopedCapturedLog captured;
    QStringList &lines = captured.lines();
};
} // namespace

TEST(ExceptDlg, TextsDetailsAndReport)
{
    ScopedScriptedDialogs dialogs;
    QString title, text, memo, caption, detailsCaption;
    bool sendEnabled = false;
    // This runs while the dialog is open inside ShowException. The texts are copied to locals
    // because most of them are compared only after that call has returned.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &dlg = static_cast<TfExceptDlgMX &>(d);
        title = dlg.windowTitle();
        text = dlg.TextLabel->toPlainText();
        memo = dlg.DetailsMemo->toPlainText();
        detailsCaption = dlg.DetailsBtn->text();
        sendEnabled = dlg.SendBtn->isEnabled();
        EXPECT_FALSE(dlg.DetailsVisible());
        // Equal limits mean the collapsed dialog has a fixed height. After the click the maximum
        // exceeds the minimum, so the user can stretch the details.
        EXPECT_EQ(dlg.minimumHeight(), dlg.maximumHeight());
        dlg.DetailsBtn->click();
        EXPECT_TRUE(dlg.DetailsVisible());
        EXPECT_GT(dlg.maximumHeight(), dlg.minimumHeight());
        caption = dlg.DetailsBtn->text();
        SaveScreenshot(dlg, "exceptdlg");
        dlg.OkBtn->click();
    }));
    // The same text is added twice on purpose: duplicates are kept, each on its own line ended by
    // CR LF under a single heading.
    TfExceptDlgMX::AddDebugInfo(QStringLiteral("SELECT 1"));
    TfExceptDlgMX::AddDebugInfo(QStringLiteral("SELECT 1"));
    EXPECT_EQ(TfExceptDlgMX::GetDebugInfoText(), QStringLiteral("\r\nDebug info:\r\nSELECT 1\r\nSELECT 1\r\n"));
    // The message ends in a line break to show the clean-up: message() comes back without it,
    // while the dialog text and the report get a full stop after "nulou".
    Exception e(QStringLiteral("Dělení nulou\r\n"));
    QString report;
    TfExceptDlgMX::ShowException(e, 0, &report);

    EXPECT_EQ(e.message(), QStringLiteral("Dělení nulou"));
    EXPECT_EQ(title, QStringLiteral("Pelvar - chyba v aplikaci"));
    EXPECT_EQ(text, QStringLiteral("Dělení nulou."));
    // The memo is compared with plain \n because QPlainTextEdit returns its text that way. The
    // report string below keeps \r\n.
    EXPECT_TRUE(memo.startsWith(QStringLiteral("Třída chyby: Exception\nAdresa: "))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QString(78, QLatin1Char('-')) + QStringLiteral("\nZásobník, generovaný")));
    EXPECT_TRUE(memo.contains(QStringLiteral("Systém  : ")));
    EXPECT_TRUE(sendEnabled);
    EXPECT_EQ(detailsCaption, QStringLiteral("&Detaily... >>"));
    EXPECT_EQ(caption, QStringLiteral("<< &Detaily..."));
    EXPECT_TRUE(report.startsWith(QStringLiteral("Dělení nulou.\r\n\r\nZásobník, generovaný"))) << report.toStdString();
    // Closing the dialog empties the debug info.
    EXPECT_TRUE(TfExceptDlgMX::DebugInfo().isEmpty());
}

TEST(ExceptDlg, SendMailsTheReportWithDebugInfo)
{
    ScopedScriptedDialogs dialogs;
    ScopedServices<TControlsServices> desktop;
    QStringList args;
    // Returning true tells the caller that a mail client took the report. The arguments are kept
    // for the checks below.
    desktop->runMailClient = [&](const QStringList &a) {
        args = a;
        return true;
    };
    TfExceptDlgMX::SetReportAddress(QStringLiteral("chyby@example.cz"));
    TfExceptDlgMX::AddDebugInfo(QStringLiteral("UPDATE X"));
    dialogs->push(ScriptedAnswer::Press(2)); // "&Poslat..."
    dialogs->push(ScriptedAnswer::Press(0));
    // This message already has its full stop, and the body below starts with "Chyba." and not
    // "Chyba..", so the stop is added only where it is lacking.
    Exception e(QStringLiteral("Chyba."));
    TfExceptDlgMX::ShowException(e);
    // Must be an ASSERT: with an empty list, last() and the indexing below would read outside it.
    ASSERT_FALSE(args.isEmpty());
    EXPECT_EQ(args.last(), QStringLiteral("chyby@example.cz"));
    // The value stands right behind its switch. If the switch were absent, indexOf would give -1
    // and the lookup would land on args[0], which exists.
    EXPECT_EQ(args[args.indexOf(QStringLiteral("--subject")) + 1], QStringLiteral("Hlášení chyby"));
    const QString body = args[args.indexOf(QStringLiteral("--body")) + 1];
    EXPECT_TRUE(body.startsWith(QStringLiteral("Chyba.\r\n\r\n")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("Debug info:\r\nUPDATE X\r\n")));
}

// No mail client takes the report: the window that says so shows it with
// the address, and the exception dialog stays for another try.
TEST(ExceptDlg, AReportNoMailClientTakesIsShownAndTheDialogStays)
{
    ScopedScriptedDialogs dialogs;
    ScopedServices<TControlsServices> desktop; // no launcher
    LogCapture log;
    TfExceptDlgMX::SetReportAddress(QStringLiteral("chyby@example.cz"));
    QString adresa, text;
    dialogs->push(ScriptedAnswer::Press(2)); // "&Poslat..."
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        // A cast to a reference throws std::bad_cast if some other dialog comes up here, so a
        // wrong order of dialogs can't pass unnoticed.
        auto &okno = dynamic_cast<TfUndeliveredEmail &>(d);
        adresa = okno.editKomu->text();
        text = okno.memoText->toPlainText();
        d.reject();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // the exception dialog's "OK"
    Exception e(QStringLiteral("Chyba."));
    TfExceptDlgMX::ShowException(e);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(adresa, QStringLiteral("chyby@example.cz"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Chyba.\n\n"))) << text.toStdString();
    // Three answers but two requests: the exception dialog takes the first and the third answer
    // within one showing, and the window with the report takes the second.
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].kind, QStringLiteral("UndeliveredEmail"));
    EXPECT_EQ(log.lines.size(), 1);
}

TEST(ExceptDlg, NothingShownWhileTerminatingOrWhileAnotherIsOpen)
{
    ScopedScriptedDialogs dialogs;
    TfExceptDlgMX::SetApplicationTerminating(true);
    Exception e(QStringLiteral("Konec"));
    // The preset "x" proves that the report is overwritten even though no dialog opens. It then
    // holds the message with its full stop and an empty line, with no stack.
    QString report = QStringLiteral("x");
    TfExceptDlgMX::ShowException(e, 0, &report);
    // The flag is static, so it has to be cleared here, or the second half of this test would show
    // nothing.
    TfExceptDlgMX::SetApplicationTerminating(false);
    EXPECT_EQ(report, QStringLiteral("Konec.\r\n\r\n"));
    EXPECT_TRUE(dialogs->requests().isEmpty());

    QString nested = QStringLiteral("x");
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        Exception second(QStringLiteral("Druhá"));
        // Called from inside the first dialog's answer, so that dialog is still open. The nested
        // call opens nothing and empties its report, which the preset "x" makes visible.
        TfExceptDlgMX::ShowException(second, 0, &nested);
        static_cast<TfExceptDlgMX &>(d).OkBtn->click();
    }));
    TfExceptDlgMX::ShowException(e);
    EXPECT_TRUE(nested.isEmpty());
    EXPECT_EQ(dialogs->requests().size(), 1);
}

// A worker thread's exception: only the program's own are shown, and a second
// one while the dialog is open becomes a plain error box.
TEST(ExceptDlg, ThreadHandlerShowsOnlyTheProgramsExceptionsOneAtATime)
{
    ScopedScriptedDialogs dialogs;
    // The handler is called again while its own dialog is open. That inner call takes the next
    // answer, Press(0), for the plain error box before OK closes the outer dialog.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        TfExceptDlgMX::ExceptionThreadHandler(std::make_exception_ptr(Exception(QStringLiteral("Druhá"))), 7);
        static_cast<TfExceptDlgMX &>(d).OkBtn->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    TfExceptDlgMX::ExceptionThreadHandler(std::make_exception_ptr(Exception(QStringLiteral("Ve vlákně"))), 42);
    // Neither a foreign std::runtime_error nor a null exception pointer may open anything. No
    // answers are queued for them and the request count below stays at 2.
    TfExceptDlgMX::ExceptionThreadHandler(std::make_exception_ptr(std::runtime_error("cizí")), 42);
    TfExceptDlgMX::ExceptionThreadHandler(nullptr, 42);

    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].kind, QStringLiteral("ExceptDlg"));
    EXPECT_TRUE(dialogs->requests()[1].text.contains(QStringLiteral("Druhá"))) << dialogs->requests()[1].text.toStdString();
    EXPECT_EQ(dialogs->requests()[1].icon, MB_ICONERROR);
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST(ExceptionBoundary, SortsWhatEscapesAnEventHandler)
{
    ScopedScriptedDialogs dialogs;
    LogCapture log;
    // Whatever event it is sent, it runs the function in what, so what must be set before
    // sendEvent. The exception leaves event() just as it would leave a real handler.
    struct Thrower : QObject {
        std::function<void()> what;
        bool event(QEvent *) override
        {
            what();
            return true;
        }
    } thrower;
    QEvent ev(QEvent::User);

    // Abort ends the action silently: no dialog opens, so no answer is queued for it.
    thrower.what = [] { Abort(); };
    QApplication::sendEvent(&thrower, &ev);
    EXPECT_TRUE(dialogs->requests().isEmpty());

    thrower.what = [] { RaiseError(QStringLiteral("Zadejte název."), MB_ICONINFORMATION); };
    dialogs->push(ScriptedAnswer::Press(0));
    QApplication::sendEvent(&thrower, &ev);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].kind, QStringLiteral("UserDlg"));
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Zadejte název."));
    EXPECT_EQ(dialogs->requests()[0].icon, MB_ICONINFORMATION);
    // Covers both cases so far: neither Abort nor a message meant for the user is logged.
    EXPECT_TRUE(log.lines.isEmpty());

    thrower.what = [] { throw std::runtime_error("vector::at"); };
    dialogs->push(ScriptedAnswer::Press(0));
    QApplication::sendEvent(&thrower, &ev);
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].kind, QStringLiteral("ExceptDlg"));
    // One exception makes two log lines: the summary, which names the class Exception although a
    // std::runtime_error was thrown, and a "2+" line that carries the report.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[0], QStringLiteral("2:Výjimka Exception: vector::at"));
    EXPECT_TRUE(log.lines[1].startsWith(QStringLiteral("2+:vector::at.\r\n")));
}
