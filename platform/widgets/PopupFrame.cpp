/*
 * Wraps one widget in a bordered pop-up window. SetContent comes before ShowAt, which sizes the
 * frame from that content, places it by the anchor and hands the content the focus. Closing goes
 * through hideEvent, which reactivates the owner's window before calling OnHidden.
 */
#include "PopupFrame.h"

#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

PopupFrame::PopupFrame(QWidget *owner) : QFrame(owner, Qt::Popup)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
}

void PopupFrame::SetContent(QWidget *content)
{
    m_content = content;
    layout()->addWidget(content);
}

void PopupFrame::ShowAt(QWidget *anchor, int minWidth, int height)
{
    adjustSize();
    QSize size = sizeHint().expandedTo(QSize(minWidth, 0));
    if (height > 0) size.setHeight(height);
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Flips above only when the whole height fits there, else stays below: with an area from 0
        // to 1079, a 20-high anchor ending at 1020 and a height of 200, 1220 overflows, so y
        // becomes 800.
        if (pos.y() + size.height() > area.bottom() && pos.y() - anchor->height() - size.height() >= area.top())
            pos.ry() -= anchor->height() + size.height();
        // The left edge wins when the pop-up is wider than the screen.
        pos.setX(std::max(area.left(), std::min(pos.x(), area.right() - size.width())));
    }
    resize(size);
    move(pos);
    show();
    if (m_content) m_content->setFocus(Qt::PopupFocusReason);
}

void PopupFrame::hideEvent(QHideEvent *e)
{
    QFrame::hideEvent(e);
    // The owner's window is active again (not every platform does it by itself).
    if (QWidget *owner = parentWidget(); owner && owner->window()->isVisible()) owner->window()->activateWindow();
    if (OnHidden) OnHidden();
}

void PopupFrame::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        hide();
        return;
    }
    QFrame::keyPressEvent(e);
}
