/*
 * Swaps the button's caption as its panel is resized, by an event filter on the panel, which also
 * owns this object. The width is taken from the text just set, so the caption must come first.
 */
#include "SeznCloseButton.h"

#include "AppUtilsMX.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>

TSeznCloseButton::TSeznCloseButton(QWidget *panel, QPushButton *button)
    : QObject(panel), FPanel(panel), FButton(button), FBtnZavritCaption(button->text())
{
    panel->installEventFilter(this);
}

void TSeznCloseButton::SetBtnZavritCaption(const QString &value)
{
    FBtnZavritCaption = value;
    Panel2Resize();
}

void TSeznCloseButton::Panel2Resize()
{
    const QString caption =
        FPanel->width() < ScaleByDPI(700) ? QStringLiteral("Zavřít evidenci ") : FBtnZavritCaption;
    // Text and width are set only when they differ, so a resize that changes nothing starts no new
    // layout pass.
    if (FButton->text() != caption) FButton->setText(caption);
    SetBtnZavritPosition();
}

void TSeznCloseButton::SetBtnZavritPosition()
{
    const int width = QFontMetrics(FButton->font()).horizontalAdvance(FButton->text()) + 30;
    if (FButton->minimumWidth() != width) FButton->setMinimumWidth(width);
}

bool TSeznCloseButton::eventFilter(QObject *watched, QEvent *event)
{
    // Only observes: the event still goes on to the panel.
    if (watched == FPanel && event->type() == QEvent::Resize) Panel2Resize();
    return QObject::eventFilter(watched, event);
}
