/*
 * Builds small groups of widgets that forms share and hands back plain pointers to them. The
 * widgets belong to their Qt parents, so the caller deletes nothing; the layouts passed in only
 * place them. AddOkZrusitRow makes both its buttons through AddRowButton, while AddMemoWithButtons
 * returns its button row empty for the caller to fill.
 */
#include "FormPieces.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

QWidget *MakeColorStrip(QWidget *parent, const QString &objectName, const QColor &color, int height)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(objectName);
    if (height > 0) strip->setFixedHeight(height);
    // A plain child widget does not fill its own background by default, so without this the Window
    // colour set below would not show.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, color);
    strip->setPalette(palette);
    return strip;
}

QPushButton *AddRowButton(QBoxLayout *row, QWidget *parent, const QString &caption, const QString &objectName)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    row->addWidget(button);
    return button;
}

TOkZrusitButtons AddOkZrusitRow(QBoxLayout *row, QWidget *parent, const QString &okName, const QString &zrusitName,
                                const QString &zrusitCaption)
{
    row->addStretch();
    // Braced initialisers run left to right, so OK is created and placed first; both the row and
    // the default tab order rest on that.
    TOkZrusitButtons buttons{AddRowButton(row, parent, QStringLiteral("OK"), okName),
                             AddRowButton(row, parent, zrusitCaption, zrusitName)};
    buttons.Ok->setDefault(true);
    return buttons;
}

TMemoWithButtons AddMemoWithButtons(QBoxLayout *top, QWidget *parent, const QString &boxName, const QString &memoName,
                                    const QString &panelName)
{
    TMemoWithButtons memo{};
    memo.Box = new QGroupBox(parent);
    memo.Box->setObjectName(boxName);
    auto *box = new QVBoxLayout(memo.Box);
    memo.Memo = new QPlainTextEdit(memo.Box);
    memo.Memo->setObjectName(memoName);
    box->addWidget(memo.Memo);
    top->addWidget(memo.Box, 1);

    memo.Panel = new QWidget(parent);
    memo.Panel->setObjectName(panelName);
    memo.Buttons = new QHBoxLayout(memo.Panel);
    memo.Buttons->setContentsMargins(0, 0, 0, 0);
    top->addWidget(memo.Panel);
    return memo;
}
