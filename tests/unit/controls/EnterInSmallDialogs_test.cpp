// Enter in the small input dialogs, run modally as the program runs them:
// it moves from field to field, never onto a control that shows nothing, and
// confirms the dialog in its last field.

#include "EnterThroughDialog.h"
#include "ProxyNasDlg.h"
#include "SynaUtilsMX.h"
#include "uInputDir.h"
#include "uInputValueMX.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

// Runs each dialog with one text per field, pressing Enter after it, and compares the stops of the
// focus with the expected list.
TEST(EnterInSmallDialogs, EnterWalksTheFieldsAndConfirmsInTheLastOne)
{
    QTemporaryDir dir;
    // The dialogs write their results into these variables through the lambdas, so they are
    // declared before the table and read after the loop.
    double od = 0, doo = 0;
    TProxyNas proxy;
    QString slozka;
    QString heslo;
    // A stop is written as class name, space and object name. An edit without a name therefore
    // ends in a space, and "closed" stands for the dialog having gone after the last Enter. So
    // there is one stop more than there are texts.
    const struct {
        const char *name;
        QStringList texts;
        std::function<bool()> run;
        QStringList focused;
    } cases[] = {
        {"two values", {QStringLiteral("1,5"), QStringLiteral("2,5")},
         [&] { return InputTwoFloats(od, doo, QStringLiteral("Od:"), QStringLiteral("Do:"), QStringLiteral("Rozsah")); },
         {QStringLiteral("QLineEdit "), QStringLiteral("QLineEdit "), QStringLiteral("closed")}},
        {"one password", {QStringLiteral("tajne")},
         [&] { return InputString(heslo, QStringLiteral("Heslo:"), QStringLiteral("Heslo"), QLatin1Char('*')); },
         {QStringLiteral("QLineEdit "), QStringLiteral("closed")}},
        {"the proxy", {QStringLiteral("proxy.cz"), QStringLiteral("3128"), QStringLiteral("jan"), QStringLiteral("x")},
         [&] { return ShowProxyNasDialog(proxy); },
         {QStringLiteral("QLineEdit edProxyHost"), QStringLiteral("QLineEdit edProxyPort"),
          QStringLiteral("QLineEdit edProxyUser"), QStringLiteral("QLineEdit edProxyPass"), QStringLiteral("closed")}},
        {"a folder", {dir.path()}, [&] { return InputDir(slozka, QStringLiteral("Adresář:"), QStringLiteral("Záloha")); },
         {QStringLiteral("QLineEdit de1"), QStringLiteral("closed")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool result = false;
        EXPECT_EQ(EnterThroughDialog(c.texts, c.run, result), c.focused);
        // True means that the dialog was confirmed, not just closed.
        EXPECT_TRUE(result);
    }
    // The typed decimal commas must arrive as real numbers.
    EXPECT_EQ(od, 1.5);
    EXPECT_EQ(doo, 2.5);
    EXPECT_EQ(heslo, QStringLiteral("tajne"));
    EXPECT_EQ(proxy, (TProxyNas{QStringLiteral("proxy.cz"), QStringLiteral("3128"), QStringLiteral("jan"), QStringLiteral("x")}));
    // Both paths are cleaned, so a trailing slash added by the dialog makes no difference.
    EXPECT_EQ(QDir::cleanPath(slozka), QDir::cleanPath(dir.path()));
}

// The value dialog's frameless box of values is no stop of Tab either.
TEST(EnterInSmallDialogs, TheBoxOfValuesTakesNoFocus)
{
    TfInputValueMX dialog;
    dialog.Add(QStringLiteral("Nové heslo:"), Variant(QString()), varUString, QLatin1Char('*'));
    dialog.Add(QStringLiteral("Heslo znovu:"), Variant(QString()), varUString, QLatin1Char('*'));
    dialog.InitForm(-1);
    dialog.show();
    // Qt's focus chain is a ring that also holds widgets refusing focus, so walking it until the
    // dialog comes round again meets the box as well.
    for (QWidget *w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain()) {
        auto *box = qobject_cast<QAbstractScrollArea *>(w);
        // Scroll areas with a frame are passed over, as they may be real stops for the user.
        if (box && box->frameShape() == QFrame::NoFrame) {
            EXPECT_EQ(box->focusPolicy(), Qt::NoFocus) << box->objectName().toStdString();
        }
    }
}
