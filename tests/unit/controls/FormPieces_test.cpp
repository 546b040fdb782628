/*
 * Checks the helpers that build recurring parts of a form: coloured strips, button rows with OK
 * and a cancel button, and a memo with a button panel below it. Each test builds the piece in a
 * bare QWidget and reads back the names, parents, stretches and order from the resulting layout.
 */
#include "FormPieces.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// What a row holds, in order: a button's object name, "~" for a stretch.
QStringList rowItems(const QBoxLayout &row)
{
    QStringList items;
    for (int i = 0; i < row.count(); ++i) {
        QLayoutItem *item = row.itemAt(i);
        // An item that is not a widget counts as a stretch, so a nested layout would also appear
        // as "~".
        items << (item->widget() ? item->widget()->objectName() : QStringLiteral("~"));
    }
    return items;
}
} // namespace

TEST(FormPieces, ColorStripFillsItsBackgroundAndKeepsItsHeight)
{
    QWidget form;
    const QColor yellow(254, 235, 175);
    QWidget *line = MakeColorStrip(&form, QStringLiteral("panelCaraTop"), yellow, 4);
    // The height argument is left out here, unlike the 4 above, which fixes the minimum and the
    // maximum to the same value.
    QWidget *panel = MakeColorStrip(&form, QStringLiteral("Panel2"), yellow);

    EXPECT_EQ(line->parent(), &form);
    EXPECT_EQ(line->objectName(), QStringLiteral("panelCaraTop"));
    EXPECT_TRUE(line->autoFillBackground());
    EXPECT_EQ(line->palette().color(QPalette::Window), yellow);
    EXPECT_EQ(line->minimumHeight(), 4);
    EXPECT_EQ(line->maximumHeight(), 4);
    // Without a height the strip grows with its contents.
    EXPECT_EQ(panel->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(panel->palette().color(QPalette::Window), yellow);
}

TEST(FormPieces, OkZrusitRowEndsTheRowWithTheDefaultOk)
{
    QWidget form;
    auto *row = new QHBoxLayout(&form);
    AddRowButton(row, &form, QStringLiteral("Ukázka"), QStringLiteral("btnUkazka"));
    // The names go in the order OK, then cancel, so here BitBtn2 is the OK button and BitBtn1 the
    // cancel button. The numbers in the names say nothing about their place.
    const TOkZrusitButtons buttons = AddOkZrusitRow(row, &form, QStringLiteral("BitBtn2"), QStringLiteral("BitBtn1"));

    EXPECT_EQ(rowItems(*row), QStringList({"btnUkazka", "~", "BitBtn2", "BitBtn1"}));
    EXPECT_EQ(buttons.Ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(buttons.Zrusit->text(), QStringLiteral("Zrušit"));
    EXPECT_TRUE(buttons.Ok->isDefault());
    EXPECT_FALSE(buttons.Zrusit->isDefault());
    EXPECT_EQ(buttons.Zrusit->parent(), &form);
    // The focus passes the buttons in the order of the row.
    EXPECT_EQ(form.findChildren<QPushButton *>().last(), buttons.Zrusit);
}

TEST(FormPieces, OkZrusitRowTakesTheFormsOwnSecondCaption)
{
    QWidget form;
    auto *row = new QHBoxLayout(&form);
    const TOkZrusitButtons buttons =
        AddOkZrusitRow(row, &form, QStringLiteral("btnOK"), QStringLiteral("btnStorno"), QStringLiteral("Storno"));

    EXPECT_EQ(rowItems(*row), QStringList({"~", "btnOK", "btnStorno"}));
    EXPECT_EQ(buttons.Ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(buttons.Zrusit->text(), QStringLiteral("Storno"));
    EXPECT_TRUE(buttons.Ok->isDefault());
    EXPECT_FALSE(buttons.Zrusit->isDefault());
}

TEST(FormPieces, MemoTakesTheHeightAndTheButtonPanelSitsUnderIt)
{
    QWidget form;
    auto *top = new QVBoxLayout(&form);
    const TMemoWithButtons memo =
        AddMemoWithButtons(top, &form, QStringLiteral("GroupBox1"), QStringLiteral("Memo1"), QStringLiteral("Panel1"));
    // The button goes into the layout returned in Buttons, with Panel as its parent, and that is
    // why findChild on the panel finds it below.
    AddRowButton(memo.Buttons, memo.Panel, QStringLiteral("OK"), QStringLiteral("btnOK"));

    EXPECT_EQ(rowItems(*top), QStringList({"GroupBox1", "Panel1"}));
    // Stretch 1 against 0 gives all spare height to the box with the memo, while the panel keeps
    // the height its buttons need.
    EXPECT_EQ(top->stretch(0), 1);
    EXPECT_EQ(top->stretch(1), 0);
    EXPECT_EQ(memo.Memo->objectName(), QStringLiteral("Memo1"));
    EXPECT_EQ(memo.Memo->parent(), memo.Box);
    EXPECT_EQ(memo.Buttons->parentWidget(), memo.Panel);
    EXPECT_EQ(memo.Buttons->contentsMargins(), QMargins());
    EXPECT_EQ(memo.Panel->findChild<QPushButton *>(QStringLiteral("btnOK"))->text(), QStringLiteral("OK"));
}
