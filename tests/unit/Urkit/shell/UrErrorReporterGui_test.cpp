/*
 * Sends three kinds of exception through RunGuarded and checks what the user and the log receive,
 * then checks the line added to the splash window. The reporter has to be provided to all three
 * service sets before anything is thrown.
 */
#include "ApplicationMX.h"
#include "CapturedLog.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "UrErrorReporterGui.h"
#include "uUrServices.h"
#include "uUvod.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(UrErrorReporterGui, TheBoundaryReportsThroughTheFrameworkReporter)
{
    ScopedServices<TCoreServices> core;
    ScopedServices<TUrServices> records;
    ScopedServices<TControlsServices> controls;
    ProvideErrorReporter(*core, *records, *controls);
    ScopedCapturedLog captured;
    const QStringList &log = captured.lines();
    ScopedScriptedDialogs dialogs;
    // Two answers for three exceptions: Abort is silent and must not ask for one.
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Press(0));
    // An error raised for the user becomes a plain warning with its own text and leaves nothing in
    // the log.
    RunGuarded([] { RaiseError(QStringLiteral("Číslo dokladu už existuje.")); });
    RunGuarded([] { throw Exception(QStringLiteral("Neplatný ukazatel")); });
    RunGuarded([] { Abort(); });

    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].kind, QStringLiteral("UserDlg"));
    EXPECT_EQ(dialogs->requests()[0].icon, MB_ICONWARNING);
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Číslo dokladu už existuje."));
    EXPECT_EQ(dialogs->requests()[1].kind, QStringLiteral("ExceptDlg"));
    // Both lines come from the second exception: a short one with its class, then a longer one
    // that is compared only by its beginning.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("2:Výjimka Exception: Neplatný ukazatel"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("2+:Neplatný ukazatel.\r\n")));
}

TEST(UrErrorReporterGui, AddUvodTextAppendsALineToTheOpenSplashWindow)
{
    // Without a splash window the text is dropped and the result is false, not an error.
    EXPECT_FALSE(AddUvodText(QStringLiteral("Bez okna")));
    {
        TfUvod splash;
        EXPECT_TRUE(AddUvodText(QStringLiteral("Kontrola databáze")));
        // The line break is put before the new text, even when the label was empty.
        EXPECT_EQ(splash.label1->text(), QStringLiteral("\nKontrola databáze"));
    }
    // The window closed with its scope, so the function must notice that it is gone.
    EXPECT_FALSE(AddUvodText(QStringLiteral("Okno je pryč")));
}
