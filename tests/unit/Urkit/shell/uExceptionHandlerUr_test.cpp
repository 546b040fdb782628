/*
 * Drives exceptions and crashes through the error boundary and checks which dialog opens, what
 * reaches the log and whether the program is ended. A test queues its scripted answers first,
 * because the dialog runs and is answered inside the call that raises; it then compares the
 * recorded requests, the log entries and a journal of clean-up and terminate calls. The flag
 * behind ErrorLogged, the dialog's globals and the crash handler outlive a single test, so the
 * tests put them back. The crash cases run in child processes and are judged by the ending signal
 * and by the file they leave.
 */
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "CrashHandler.h"
#include "DebugThreadMX.h"
#include "ScriptedDialogService.h"
#include "ShellServices.h"
#include "ShellTestLog.h"
#include "SysUtilsMX.h"
#include "UrErrorReporterGui.h"
#include "uExceptDlgUr.h"
#include "uExceptionHandlerUr.h"
#include "uUrShellServices.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"

#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {
// Members are destroyed in reverse order, so the shell scope, whose hook appends to journal, is
// gone before journal itself. Keep that order when adding members.
struct Boundary : ::testing::Test {
    ShellTestLog log;
    ScopedScriptedDialogs dialogs;
    QStringList journal;
    ScopedServices<TCoreServices> core;
    ScopedServices<TUrServices> records;
    ScopedServices<TControlsServices> controls;
    ScopedServices<TShellServices> shell;

    Boundary()
    {
        ProvideErrorReporter(*core, *records, *controls);
        // Set after ProvideErrorReporter, so this rule stands whatever that call installed. An
        // exception counts as a lost connection by its text alone, which needs no database.
        records->isConnectionLost = [](const Exception &e) {
            return e.message().contains(QStringLiteral("spojení přerušeno"));
        };
        // Ending the program is only noted, so the test process survives and the order against
        // other journal steps can be checked.
        shell->terminateApplication = [this] { journal << QStringLiteral("terminate"); };
        // The flag is shared by the whole process; a test that ran earlier may have left it set.
        ResetErrorLogged();
    }
    ~Boundary() override
    {
        ResetErrorLogged();
    }
};

// A write through a null pointer, as a fault of the program makes one: a
// sanitizer build must let it reach the signal handler, not report it first.
[[gnu::noinline, gnu::no_sanitize("null")]] void writeThroughNull()
{
    // The pointer itself is volatile, so the compiler has to read it back and cannot use the known
    // null to drop or replace the write.
    volatile int *volatile p = nullptr;
    *p = 1;
}

// Throws at once, so the exception leaves Execute and the thread's base class has to deal with it.
struct ThrowingThread : TDebugThreadMX {
    ThrowingThread() : TDebugThreadMX(QStringLiteral("ExceptionThread")) {}
    void Execute() override { throw Exception(QStringLiteral("Test")); }
};
} // namespace

// Goes through six kinds with one handler. Abort is silent, a user error is shown but not logged,
// and the others are both shown and logged. The last two rows show how texts are reworked: a
// std::runtime_error is logged under the name Exception and gets a closing full stop in the
// dialog, while a message with C0000006 is replaced by one about the server connection.
TEST_F(Boundary, EachKindOfExceptionIsShownAndLoggedByItsKind)
{
    // logStarts must match the entries in number as well as in their beginnings, so an empty list
    // demands an empty log. With an empty dialogKind the icon and shownStart are not looked at.
    struct Case {
        const char *name;
        std::function<void()> raise;
        QString dialogKind; // empty: nothing shown
        int icon;
        QString shownStart;
        QStringList logStarts;
    } cases[] = {
        {"abort", [] { Abort(); }, QString(), 0, QString(), {}},
        {"user error", [] { RaiseError(QStringLiteral("Číslo dokladu už existuje.")); }, QStringLiteral("UserDlg"),
         MB_ICONWARNING, QStringLiteral("Číslo dokladu už existuje."), {}},
        {"lost connection", [] { throw Exception(QStringLiteral("spojení přerušeno")); }, QStringLiteral("UserDlg"),
         MB_ICONERROR, QStringLiteral("<b>Došlo k přerušení spojení"),
         {QStringLiteral("INFO:Došlo k přerušení spojení")}},
        {"deadlock", [] { throw Exception(QStringLiteral("Transaction ") + UrDeadlockMarker); },
         QStringLiteral("UserDlg"), MB_ICONWARNING, QStringLiteral("Operace selhala, protože"),
         {QStringLiteral("WARNING:Výjimka Exception: Transaction")}},
        {"other", [] { throw std::runtime_error("vector::at"); }, QStringLiteral("ExceptDlg"), MB_ICONERROR,
         QStringLiteral("vector::at."),
         {QStringLiteral("ERROR:Výjimka Exception: vector::at"), QStringLiteral("ERROR:vector::at.")}},
        {"page-in failure", [] { throw Exception(QStringLiteral("Chyba C0000006 při čtení")); },
         QStringLiteral("ExceptDlg"), MB_ICONERROR, QStringLiteral("Nastala chyba připojení k serveru."),
         {QStringLiteral("ERROR:Výjimka Exception: Nastala chyba připojení"), QStringLiteral("ERROR:Nastala")}},
    };
    TExceptionHandlerUr handler(false, &log.log);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no log file, so the entries counted below are its own.
        QFile::remove(log.path());
        // requests() keeps growing through the loop, so a case is judged by the increase: the user
        // error goes from 0 to 1, the lost connection from 1 to 2.
        const qsizetype shown = dialogs->requests().size();
        // Queued before the raise, since RunGuarded returns only after the dialog is answered. A
        // silent case gets no answer, because one left over would fail the allAnswered check at
        // the end.
        if (!c.dialogKind.isEmpty()) dialogs->push(ScriptedAnswer::Press(0));
        RunGuarded(c.raise);
        if (c.dialogKind.isEmpty()) {
            EXPECT_EQ(dialogs->requests().size(), shown);
        } else {
            // ASSERT, not EXPECT: without a new request last() would read the previous case's
            // dialog or an empty list.
            ASSERT_EQ(dialogs->requests().size(), shown + 1);
            const DialogRequest &r = dialogs->requests().last();
            EXPECT_EQ(r.kind, c.dialogKind);
            EXPECT_EQ(r.icon, c.icon);
            EXPECT_TRUE(r.text.startsWith(c.shownStart)) << r.text.toStdString();
        }
        const QStringList entries = log.entries();
        // Equal sizes are required before the loop, which indexes logStarts by the position in
        // entries.
        ASSERT_EQ(entries.size(), c.logStarts.size()) << log.text().toStdString();
        for (qsizetype i = 0; i < entries.size(); ++i)
            EXPECT_TRUE(entries[i].startsWith(c.logStarts[i])) << entries[i].toStdString();
    }
    // The handler was made with false, so none of the cases may end the program.
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(Boundary, DuringTheStartAnErrorIsFatalRunsTheCleanUpAndEndsTheProgram)
{
    // With true an error ends the program, and its log level changes too: a plain exception gives
    // ERROR in the test above and FATAL here.
    TExceptionHandlerUr handler(true, &log.log);
    // Clean-up and termination write to one journal, so the comparison below also proves that the
    // clean-up comes first.
    handler.CleanUpProc = [this] { journal << QStringLiteral("clean-up"); };
    dialogs->push(ScriptedAnswer::Press(0));
    RunGuarded([] { throw Exception(QStringLiteral("Databáze nejde otevřít")); });
    EXPECT_EQ(journal, (QStringList{QStringLiteral("clean-up"), QStringLiteral("terminate")}));
    ASSERT_FALSE(log.entries().isEmpty());
    EXPECT_EQ(log.entries().first(), QStringLiteral("FATAL:Výjimka Exception: Databáze nejde otevřít"));

    // A user error during the start is shown as a message and still ends it.
    journal.clear();
    dialogs->push(ScriptedAnswer::Press(0));
    RunGuarded([] { RaiseError(QStringLiteral("Uživatel nesmí aplikaci používat.")); });
    // The journal was emptied in between, so the clean-up has run a second time: it is not a
    // once-only step of the handler.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("clean-up"), QStringLiteral("terminate")}));

    // Once the start-up is complete the program goes on.
    journal.clear();
    // The same handler is switched over with CleanUpProc still set. The empty journal shows that
    // the clean-up is skipped along with the termination.
    handler.SetTerminateOnError(false);
    dialogs->push(ScriptedAnswer::Press(0));
    RunGuarded([] { throw Exception(QStringLiteral("Chyba po startu")); });
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(Boundary, AThreadsExceptionIsReportedOnTheMainThreadWhileTheThreadWaits)
{
    TExceptionHandlerUr handler(false, &log.log);
    ThrowingThread thread;
    QString details;
    // The details must be read while the dialog is open, hence a scripted action that ends by
    // pressing OK itself.
    dialogs->push(ScriptedAnswer::Do([&details](QDialog &d) {
        details = static_cast<TfExceptDlgMX &>(d).DetailsMemo->toPlainText();
        static_cast<TfExceptDlgMX &>(d).OkBtn->click();
    }));
    thread.start();
    // When WaitFor returns, the dialog has been answered and the report logged, so the checks
    // below need no further waiting.
    thread.WaitFor();
    EXPECT_TRUE(thread.isFinished());
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].kind, QStringLiteral("ExceptDlg"));
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Test."));
    ASSERT_FALSE(log.entries().isEmpty());
    EXPECT_EQ(log.entries().first(), QStringLiteral("ERROR:Výjimka Exception: Test"));
    // The report names the thread, not the main thread.
    EXPECT_TRUE(details.contains(QStringLiteral("Vlákno: ID %1").arg(thread.ThreadId()))) << details.toStdString();
}

TEST_F(Boundary, FreeingTheHandlerGivesTheBoundaryBack)
{
    {
        // The block limits the handler's life: its constructor installs the crash handler and its
        // destructor has to remove it.
        TExceptionHandlerUr handler(false, &log.log);
        EXPECT_TRUE(CrashHandlerInstalled());
    }
    EXPECT_FALSE(CrashHandlerInstalled());
    dialogs->push(ScriptedAnswer::Press(0));
    RunGuarded([] { throw Exception(QStringLiteral("Po uvolnění")); });
    // The default handlers still report, a thread's exception too, but
    // nothing reaches this log any more.
    dialogs->push(ScriptedAnswer::Press(0));
    ThrowingThread thread;
    thread.start();
    thread.WaitFor();
    // One request comes from RunGuarded and one from the thread, each having used up its own
    // queued answer.
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Test."));
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST(ExceptDlgUr, SendingTheReportClearsTheErrorFlagOnlyWhenNoErrorWasLoggedBefore)
{
    // Opening the dialog sets the error flag, and sending may undo only that. Row one: no earlier
    // error, sent, so the flag is clear again. Row two: an earlier error was logged, so the flag
    // stays set although the report was sent. Row three: nothing was sent, so the flag stays set
    // and the dialog is shown once more.
    struct Case {
        bool errorBefore;
        bool sent;
        bool errorAfter;
        bool shownAgain;
    } cases[] = {{false, true, false, false}, {true, true, true, false}, {false, false, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.errorBefore << c.sent);
        ResetErrorLogged();
        if (c.errorBefore) SetErrorLogged();
        SetExceptDlgJmenoUziv(QStringLiteral("Jana Nováková"));
        TExceptDlgUrReport got;
        bool hiddenMeanwhile = false;
        ScopedServices<TShellServices> shell;
        // A fresh scope for each row, so requests() counts from zero.
        ScopedScriptedDialogs dialogs;
        shell->ChybovyFormular = [&](const TExceptDlgUrReport &r) {
            got = r;
            // The report form has the screen to itself.
            hiddenMeanwhile = !TfExceptDlgMX::Current()->isVisible();
            return c.sent;
        };
        shell->NazevApl = [] { return QStringLiteral("Pelvar"); };
        bool errorWhileShown = false;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &dlg = dynamic_cast<TfExceptDlgUr &>(d);
            errorWhileShown = ErrorLogged(); // the dialog itself counts as an error
            // ErrorLogged is already true here because of the dialog, so the dialog has to
            // remember the state from before it opened. In row one the two differ: true against
            // false.
            EXPECT_EQ(dlg.BylaVzniklaException(), c.errorBefore);
            EXPECT_FALSE(dlg.gbDoporuceni->isVisibleTo(&dlg));
            dlg.SendBtn->click();
        }));
        if (c.shownAgain) dialogs->push(ScriptedAnswer::Press(0));
        Exception e(QStringLiteral("Chyba"));
        TfExceptDlgUr::ShowExceptionUr(e, 0, nullptr);
        EXPECT_TRUE(errorWhileShown);
        EXPECT_TRUE(hiddenMeanwhile);
        EXPECT_EQ(ErrorLogged(), c.errorAfter);
        // Not sent, the dialog comes back in a modal run of its own.
        EXPECT_EQ(dialogs->requests().size(), c.shownAgain ? 2 : 1);
        EXPECT_TRUE(dialogs->allAnswered());
        EXPECT_EQ(got.JmenoUziv, QStringLiteral("Jana Nováková"));
        EXPECT_EQ(got.NazevApl, QStringLiteral("Pelvar"));
    }
    ResetErrorLogged();
}

TEST(ExceptDlgUr, AnOldReleaseRecommendsTheUpdate)
{
    struct Case {
        double ageDays;
        bool shown;
    } cases[] = {{0, false}, {10, false}, {31, true}};
    for (const Case &c : cases) {
        // An age of 0 stands for a release date that is not set. Taken as a real date it would lie
        // far in the past, yet it must not bring up the recommendation. The other rows put the
        // limit between 10 and 31 days.
        ExceptDlgUrGlobals().DatumVydani = c.ageDays > 0 ? Date() - c.ageDays : 0;
        TfExceptDlgUr dlg;
        // The dialog is never shown, so isVisible would be false for its children in any case;
        // isVisibleTo tells whether the box would appear along with the dialog.
        EXPECT_EQ(dlg.gbDoporuceni->isVisibleTo(&dlg), c.shown) << c.ageDays;
    }
    // The globals last for the whole process, so the last row's old release date would otherwise
    // follow into later tests.
    ExceptDlgUrGlobals() = TExceptDlgUrGlobals();
    ResetErrorLogged();
}

// The crash tests run in a child process (a death test) that ends by the signal.
TEST(CrashHandlerDeathTest, AFatalSignalOrAnUncaughtExceptionLeavesItsReportInTheLog)
{
    // In this style the child starts the test program anew and runs this test from its top to the
    // matching EXPECT_EXIT, instead of continuing from a fork of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char *name;
        int signal;
        std::function<void(const QString &logDir)> crash;
        QStringList expected;
    } cases[] = {
        {"segmentation fault", SIGSEGV,
         [](const QString &) { writeThroughNull(); },
         {QStringLiteral("FATAL:Program byl ukončen signálem SIGSEGV (neplatný přístup do paměti). Adresa: 0x0 "
                         "Zásobník:")}},
        {"exception leaving a thread", SIGABRT,
         [](const QString &logDir) {
             // The program's log is pointed at the same file as the crash handler, so both lines
             // expected for this case land in one place and in order.
             TLogMX::create().SetLogDir(logDir);
             TLogMX::instance().SetLogFile(QStringLiteral("PvrLog.txt"));
             // A plain std::thread has nothing to catch the exception, so std::terminate runs and
             // the process aborts; join does not return. That gives two entries, the uncaught
             // exception and then SIGABRT.
             std::thread([] { throw Exception(QStringLiteral("Chyba ve vlákně")); }).join();
         },
         {QStringLiteral("FATAL:Neošetřená výjimka ukončuje program: Exception: Chyba ve vlákně"),
          QStringLiteral("FATAL:Program byl ukončen signálem SIGABRT (program byl přerušen). Zásobník:")}},
    };
    // The child runs this test again and writes to the folder the parent made.
    std::unique_ptr<QTemporaryDir> own;
    // The child inherits the variable, so it skips this branch, makes no folder of its own and
    // deletes none.
    if (!qEnvironmentVariableIsSet("PELVAR_CRASH_LOG_DIR")) {
        own = std::make_unique<QTemporaryDir>();
        qputenv("PELVAR_CRASH_LOG_DIR", own->path().toUtf8());
    }
    const QString base = qEnvironmentVariable("PELVAR_CRASH_LOG_DIR");
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Parent and child count in the same way and so agree on the folder: the first case uses
        // 1, the second 2.
        const QString logDir = base + QStringLiteral("/%1/").arg(++index);
        QDir().mkpath(logDir);
        EXPECT_EXIT(
            {
                InstallCrashHandler(logDir + QStringLiteral("PvrLog.txt"), QStringLiteral("Jana Nováková"));
                c.crash(logDir);
            },
            testing::KilledBySignal(c.signal), "");
        // Read after the child has died, so the text proves that the report was written before the
        // process ended.
        const QString text = ReadLogText(logDir + QStringLiteral("PvrLog.txt"));
        EXPECT_EQ(LogEntries(text), c.expected) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\tJana Nováková\t")));
        // The stack follows the report line and names this test's own functions.
        EXPECT_TRUE(text.contains(
            QStringLiteral("CrashHandlerDeathTest_AFatalSignalOrAnUncaughtExceptionLeavesItsReportInTheLog_Test::TestBody()")))
            << text.toStdString();
    }
    // The folder is deleted on return. A repeated run in this process must not find the variable
    // and use a folder that is gone.
    qunsetenv("PELVAR_CRASH_LOG_DIR");
}
