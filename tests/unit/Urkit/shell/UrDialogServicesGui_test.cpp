/*
 * Checks that the questions, inputs, messages and update script calls which the data layer makes
 * through its services arrive at the real dialogs. Each test opens its own service scope and lets
 * ProvideShellDialogs fill it before the first call. Scripted answers stand in for the user where
 * buttons are pressed, while the input dialog and the information window are really shown.
 */
#include "AppUtilsMX.h"
#include "EnterThroughDialog.h"
#include "ScriptedDialogService.h"
#include "UrDialogServicesGui.h"
#include "uFormInfo.h"
#include "uUrAktualizaceProgramu.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(UrDialogServicesGui, TheDataModulesQuestionsReachTheDialogs)
{
    ScopedServices<TUrServices> records;
    ProvideShellDialogs(*records);
    ScopedScriptedDialogs dialogs;

    const QStringList buttons{QStringLiteral("Zadat heslo"), QStringLiteral("Ukončit akci")};
    // Answers are queued before the question is asked, because the call returns only once it has
    // been answered.
    dialogs->push(ScriptedAnswer::Press(1));
    // The result is the zero-based index of the button: the second of the two gives 1, and Esc
    // gives -1, which matches no button.
    EXPECT_EQ(UrUserDialog(QStringLiteral("Kontrola přístupu"), MB_ICONWARNING, QStringLiteral("Chybí právo."), buttons), 1);
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_EQ(UrUserDialog(QStringLiteral("Kontrola přístupu"), MB_ICONWARNING, QStringLiteral("Chybí právo."), buttons), -1);
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Kontrola přístupu"));
    EXPECT_EQ(dialogs->requests()[0].buttons, buttons);

    // Button 0 is yes. Button 1 and Esc both count as no, so leaving the dialog never agrees to
    // the operation.
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_TRUE(UrAskYesNo(QStringLiteral("Přejete si opakovat operaci?"), MB_ICONQUESTION));
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_FALSE(UrAskYesNo(QStringLiteral("Přejete si opakovat operaci?"), MB_ICONQUESTION));
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_FALSE(UrAskYesNo(QStringLiteral("Přejete si opakovat operaci?"), MB_ICONQUESTION));
    // An answer left in the queue would mean that one of the questions never reached a dialog.
    EXPECT_TRUE(dialogs->allAnswered());
}

// Two values (a new password and its repetition) in the dialog run modally:
// Enter moves from the first to the second and confirms there, never
// stopping on a control that shows nothing.
TEST(UrDialogServicesGui, EnterInTheLastOfTwoValuesConfirms)
{
    ScopedServices<TUrServices> records;
    ProvideShellDialogs(*records);
    TUrInputValue nove{QStringLiteral("Nové heslo:"), QString(), 0, QLatin1Char('*'), false, {}, {}, {}};
    TUrInputValue znovu = nove;
    znovu.Label = QStringLiteral("Heslo znovu:");
    std::vector<TUrInputValue> values{nove, znovu};
    bool result = false;
    // The helper enters one text per stop and returns where the focus was each time. Two edit
    // fields and then "closed" prove that Enter on the second value confirmed, with no stop in
    // between.
    EXPECT_EQ(EnterThroughDialog({QStringLiteral("pvr2"), QStringLiteral("pvr2")},
                                 [&] { return UrInputValues(QStringLiteral("Manažerské heslo"), values); }, result),
              (QStringList{QStringLiteral("QLineEdit "), QStringLiteral("QLineEdit "), QStringLiteral("closed")}));
    EXPECT_TRUE(result);
    // The vector passed in is also the output: the typed texts are written back into its elements.
    EXPECT_EQ(values[0].Value, QStringLiteral("pvr2"));
    EXPECT_EQ(values[1].Value, QStringLiteral("pvr2"));
}

TEST(UrDialogServicesGui, OneInformationWindowWhoseTextIsReplaced)
{
    ScopedServices<TUrServices> records;
    ProvideShellDialogs(*records);
    UrShowInfo(QStringLiteral("Provádím zálohu"));
    TfFormInfo *window = TfFormInfo::GetForm();
    ASSERT_NE(window, nullptr);
    UrShowInfo(QStringLiteral("Vytvářím zip soubor"));
    // The same pointer means that the second message replaced the text in the existing window and
    // did not open another.
    EXPECT_EQ(TfFormInfo::GetForm(), window);
    EXPECT_EQ(window->InfoText(), QStringLiteral("Vytvářím zip soubor"));
    UrHideInfo();
    EXPECT_EQ(TfFormInfo::GetForm(), nullptr);
    // Hiding with no window open must be harmless, since callers may hide twice.
    UrHideInfo();
}

// Covers the refusal: a script which the test wrote itself, and which the program did not prepare
// in this run, must not be started.
TEST(UrDialogServicesGui, OnlyAnUnchangedScriptOfThisRunIsStarted)
{
    ScopedServices<TUrServices> records;
    ProvideShellDialogs(*records);
    QTemporaryDir dir;
    const QString skript = dir.filePath(QStringLiteral("Aktualizace.sh"));
    QFile f(skript);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script would leave a file behind, so the file's absence shows that it never ran. The
    // quotes keep a folder name with spaces in one piece.
    f.write("touch '" + dir.filePath(QStringLiteral("spusteno")).toUtf8() + "'\n");
    f.close();
    UrServices().runUpdateScript(skript);
    // A started script would run in its own process, so it gets time to leave its trace before the
    // check.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("spusteno"))));
}
