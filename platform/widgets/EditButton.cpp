/*
 * Puts a clickable picture at the trailing end of a line edit, using one QAction, or two for
 * up-down. SetVisible, SetEnabled and SetAllowed store a flag and leave it to apply to bring the
 * actions into line. A triggered action goes through Click, which checks the state before it calls
 * OnClick.
 */
#include "EditButton.h"

#include "SignalGuard.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

QIcon EditButtonIcon(EditButtonStyle style, bool up)
{
    const int s = 12;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QApplication::palette().color(QPalette::Text);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(ink);
    switch (style) {
    case EditButtonStyle::Ellipsis:
        // The dots are centred at x = 2, 6 and 10, y = 9 in the 12-pixel square.
        for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(2.0 + i * 4.0, s - 3.0), 1.0, 1.0);
        break;
    case EditButtonStyle::DropDown:
    case EditButtonStyle::UpDown: {
        QPainterPath tri;
        if (style == EditButtonStyle::DropDown || !up) {
            tri.moveTo(2, 4);
            tri.lineTo(10, 4);
            tri.lineTo(6, 9);
        } else {
            tri.moveTo(2, 8);
            tri.lineTo(10, 8);
            tri.lineTo(6, 3);
        }
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.drawPath(tri);
        break;
    }
    case EditButtonStyle::Plus:
        p.drawLine(QPointF(6, 2), QPointF(6, 10));
        [[fallthrough]];
    case EditButtonStyle::Minus:
        p.drawLine(QPointF(2, 6), QPointF(10, 6));
        break;
    case EditButtonStyle::Glyph: break;
    }
    return QIcon(pm);
}

EditButton::EditButton(QLineEdit &edit, EditButtonStyle style) : m_edit(edit), m_style(style)
{
    m_up = new QAction(EditButtonIcon(style, true), QString(), &edit);
    QObject::connect(m_up, &QAction::triggered, &edit, Guarded([this] { Click(true); }));
    if (style == EditButtonStyle::UpDown) {
        m_down = new QAction(EditButtonIcon(style, false), QString(), &edit);
        QObject::connect(m_down, &QAction::triggered, &edit, Guarded([this] { Click(false); }));
    }
    apply();
}

EditButton::~EditButton()
{
    // The edit is also the QObject parent of the actions, so the button must be destroyed before
    // the edit deletes its children. Deleting them here also ends the connections that capture
    // this.
    delete m_down;
    delete m_up;
}

void EditButton::SetVisible(bool visible)
{
    m_visible = visible;
    apply();
}

void EditButton::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    apply();
}

void EditButton::SetAllowed(bool allowed)
{
    if (m_allowed == allowed) return;
    m_allowed = allowed;
    apply();
}

void EditButton::SetHint(const QString &hint)
{
    m_up->setToolTip(hint);
    if (m_down) m_down->setToolTip(hint);
}

void EditButton::SetGlyph(const QIcon &glyph)
{
    m_up->setIcon(glyph);
}

void EditButton::Click(bool up)
{
    // Without a lower half, Click(false) still reports true.
    if (m_visible && Enabled() && OnClick) OnClick(up || !m_down);
}

void EditButton::apply()
{
    for (QAction *a : {m_up, m_down}) {
        if (!a) continue;
        a->setEnabled(Enabled());
        // The edit's own action list tells whether the button is shown, so repeated calls neither
        // add an action twice nor change its place.
        const bool shown = m_edit.actions().contains(a);
        if (m_visible && !shown) m_edit.addAction(a, QLineEdit::TrailingPosition);
        else if (!m_visible && shown) m_edit.removeAction(a);
    }
}
