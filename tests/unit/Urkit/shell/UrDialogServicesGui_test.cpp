#include "AppUtilsMX.h"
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
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_EQ(UrUserDialog(QStringLiteral("Kontrola přístupu"), MB_ICONWARNING, QStringLiteral("Chybí právo."), buttons), 1);
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_EQ(UrUserDialog(QStringLiteral("Kontrola přístupu"), MB_ICONWARNING, QStringLiteral("Chybí právo."), buttons), -1);
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Kontrola přístupu"));
    EXPECT_EQ(dialogs->requests()[0].buttons, buttons);

    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_TRUE(UrAskYesNo(QStringLiteral("Přejete si opakovat operaci?"), MB_ICONQUESTION));
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_FALSE(UrAskYesNo(QStringLiteral("Přejete si opakovat operaci?"), MB_ICONQUESTION));
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_FALSE(UrAskYesNo(QStringLiteral("Přejete si opakovat operaci?"), MB_ICONQUESTION));
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST(UrDialogServicesGui, OneInformationWindowWhoseTextIsReplaced)
{
    ScopedServices<TUrServices> records;
    ProvideShellDialogs(*records);
    UrShowInfo(QStringLiteral("Provádím zálohu"));
    TfFormInfo *window = TfFormInfo::GetForm();
    ASSERT_NE(window, nullptr);
    UrShowInfo(QStringLiteral("Vytvářím zip soubor"));
    EXPECT_EQ(TfFormInfo::GetForm(), window);
    EXPECT_EQ(window->InfoText(), QStringLiteral("Vytvářím zip soubor"));
    UrHideInfo();
    EXPECT_EQ(TfFormInfo::GetForm(), nullptr);
    UrHideInfo();
}

TEST(UrDialogServicesGui, OnlyAnUnchangedScriptOfThisRunIsStarted)
{
    ScopedServices<TUrServices> records;
    ProvideShellDialogs(*records);
    QTemporaryDir dir;
    const QString skript = dir.filePath(QStringLiteral("Aktualizace.sh"));
    QFile f(skript);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("touch '" + dir.filePath(QStringLiteral("spusteno")).toUtf8() + "'\n");
    f.close();
    UrServices().runUpdateScript(skript);
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("spusteno"))));
}
