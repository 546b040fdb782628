/*
 * Drives the printer chooser and the directory prompt through scripted answers and checks what
 * they hand back to the caller. The printer test expects the chosen index, or -1 for each way of
 * cancelling. The directory tests type paths into the prompt, answer the messages that refuse bad
 * ones, and check that the caller's variable changes when a path is accepted and stays as it was
 * otherwise.
 */
#include "AppUtilsMX.h"
#include "PathEdit.h"
#include "ReportPrinting.h"
#include "ScriptedDialogService.h"
#include "uInputDir.h"
#include "uInputPrinter.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Types a path and confirms it. The path is captured by value, because the answer runs later,
// inside the dialog, when the caller's temporary string is gone.
ScriptedAnswer typeDir(const QString &dir)
{
    return ScriptedAnswer::Do([dir](QDialog &dialog) {
        auto &f = dynamic_cast<TfInputDir &>(dialog);
        f.de1->SetValue(Variant(dir));
        f.BitBtn2->click();
    });
}
} // namespace

TEST(InputPrinterTest, ChosenIndexOrMinusOne)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        auto &f = dynamic_cast<TfInputPrinter &>(dialog);
        EXPECT_EQ(f.Label1->text(), QStringLiteral("Zvolte tiskárnu"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Pelvar"));
        // Whatever is installed here, two more to choose from.
        f.ComboBox1->addItems({QStringLiteral("A"), QStringLiteral("B")});
        // The last item has index count + 1, where count is the number of installed printers. With
        // three printers the list holds 0 to 4 and B is 4; with none, B is 1.
        f.ComboBox1->setCurrentIndex(f.ComboBox1->count() - 1);
        f.BitBtn2->click();
    }));
    const int count = int(ReportPrinterNames().size());
    EXPECT_EQ(InputPrinter(QStringLiteral("Zvolte tiskárnu"), QStringLiteral("Pelvar")), count + 1);
    for (const ScriptedAnswer &cancel : {ScriptedAnswer::Press(1), ScriptedAnswer::Esc(), ScriptedAnswer::CloseBox()}) {
        dialogs->push(cancel);
        EXPECT_EQ(InputPrinter(QStringLiteral("Tiskárna"), QString()), -1);
    }
    EXPECT_EQ(dialogs->requests().first().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Zrušit")}));
}

TEST(InputDirTest, OnlyAnExistingDirectoryIsReturned)
{
    QTemporaryDir root;
    const QString existing = root.path() + QStringLiteral("/zalohy");
    ASSERT_TRUE(QDir().mkpath(existing));
    ASSERT_TRUE(QFile::link(existing, root.path() + QStringLiteral("/odkaz")));

    ScopedScriptedDialogs dialogs;
    // This answer and the four after it belong to a single InputDir call. A refused path opens a
    // message, the next answer dismisses it, and the one after that types into the prompt that is
    // still open.
    dialogs->push(typeDir(QString()));
    dialogs->push(ScriptedAnswer::Press(0)); // "Zadaný adresář neexistuje"
    dialogs->push(typeDir(root.path() + QStringLiteral("/neni")));
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(typeDir(root.path() + QStringLiteral("/odkaz"))); // a link to a directory is one
    QString dir = QStringLiteral("/puvodni");
    ASSERT_TRUE(InputDir(dir, QStringLiteral("Adresář záloh"), QStringLiteral("Záloha")));
    // The path comes back as it was typed, with a slash added; the link is not replaced by its
    // target.
    EXPECT_EQ(dir, root.path() + QStringLiteral("/odkaz/"));
    // One request is the prompt itself and two are the messages, for the empty path and for the
    // missing one. The prompt stays open throughout, so index 1 is already the first message.
    ASSERT_EQ(dialogs->requests().size(), 3);
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Zadaný adresář neexistuje"));
    EXPECT_EQ(dialogs->requests()[1].icon, 16);

    // A file is no directory; Cancel, Esc and Ctrl+Enter return nothing.
    QFile file(root.path() + QStringLiteral("/soubor"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    dialogs->push(typeDir(file.fileName()));
    dialogs->push(ScriptedAnswer::Press(0));
    // The prompt is still open after the message about the file, so this press cancels it.
    dialogs->push(ScriptedAnswer::Press(1));
    // A known starting value for the three calls that follow, none of which may change it; the
    // check after the last one relies on that.
    dir = existing;
    EXPECT_FALSE(InputDir(dir, QString(), QString()));
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_FALSE(InputDir(dir, QString(), QString()));
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        auto &f = dynamic_cast<TfInputDir &>(dialog);
        f.de1->SetValue(Variant(QDir::tempPath()));
        f.de1->setFocus();
        // Ctrl is reported by the replaced query as well as by the key event, so both sources
        // agree. The query is reset right after the key press, or later code in this process would
        // still see Ctrl held.
        SetModifierKeyQuery([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
        QTest::keyClick(f.de1, Qt::Key_Return, Qt::ControlModifier);
        SetModifierKeyQuery({});
        EXPECT_FALSE(f.FResult);
        // Shown without a modal loop here, the confirmed form only records its result.
        if (f.isVisible()) f.close();
    }));
    EXPECT_FALSE(InputDir(dir, QString(), QString()));
    EXPECT_EQ(dir, existing);
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST(InputDirTest, DirectoryCheck)
{
    // An empty or blank path is no directory, and a trailing slash makes no difference to one that
    // exists.
    EXPECT_FALSE(DirectoryExistsForInput(QString()));
    EXPECT_FALSE(DirectoryExistsForInput(QStringLiteral("   ")));
    EXPECT_TRUE(DirectoryExistsForInput(QDir::tempPath()));
    EXPECT_TRUE(DirectoryExistsForInput(QDir::tempPath() + QStringLiteral("/")));
}
