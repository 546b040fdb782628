/*
 * Paints drop-down menu items and bar items in place of the base style and makes room for them.
 * drawControl sorts the calls: bar items go to DrawBarItem, menu items to drawMenuItem and other
 * elements to QProxyStyle. sizeFromContents must reserve what drawMenuItem uses, so the strip
 * width, the heading offsets and the minimum height have to change in both together. The colours
 * come from m_colors, set at construction, and partly from the application or item palette.
 * SetFirstLevel leaves a mark on the menu that drawMenuItem reads to decide whether "|" splits a
 * caption.
 */
#include "XPMenuStyle.h"

#include "AppUtilsMX.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {
const char *const FirstLevelProperty = "XPMenuFirstLevel";
// In pixels, not scaled. The minimum item height of IconSize + 4 leaves 2 pixels above and below
// the icon.
constexpr int IconSize = 16;
} // namespace

// Splits at the first bar only: "Bold|Ctrl+B" gives "Bold" and "Ctrl+B ", "a|b|c" gives "a" and
// "b|c ". The added space keeps the right part off the menu's edge.
TMenuCaptionParts SplitMenuCaption(const QString &caption, const QString &shortcut)
{
    const qsizetype bar = caption.indexOf(u'|');
    if (bar < 0) return {caption, shortcut};
    return {caption.left(bar), caption.mid(bar + 1) + u' '};
}

TXPMenuStyle::TXPMenuStyle(const TXPMenuColors &colors) : m_colors(colors)
{
    // An unset StripColor is taken from the palette once, here; a later palette change does not
    // reach it, while BarItemLook asks the palette at every call.
    if (!m_colors.StripColor.isValid()) m_colors.StripColor = QGuiApplication::palette().color(QPalette::Button);
}

QColor TXPMenuStyle::TextColor(bool selected, bool disabled) const
{
    if (disabled) return m_colors.NotActiveColor;
    return selected ? m_colors.SelFontColor : m_colors.NotSelFontColor;
}

TBarItemLook TXPMenuStyle::BarItemLook(bool selected, bool hot, bool disabled) const
{
    TBarItemLook look;
    look.Text = TextColor(selected, disabled);
    // Selected is tested before hot, so an item that is both gets the look of a dropped menu.
    if (selected) {
        look.Fill = m_colors.BackColor;
        look.Outline = true;
    } else if (hot) {
        look.Fill = m_colors.SelColor;
        look.Outline = true;
    } else {
        look.Fill = QGuiApplication::palette().color(QPalette::Button);
    }
    return look;
}

void TXPMenuStyle::DrawBarItem(QPainter &p, const QRect &r, const QString &caption, const QFont &font, bool selected,
                               bool hot, bool disabled) const
{
    const TBarItemLook look = BarItemLook(selected, hot, disabled);
    p.save();
    try {
        p.fillRect(r, look.Fill);
        if (look.Outline) {
            p.setPen(QGuiApplication::palette().color(QPalette::WindowText));
            // drawRect with a one-pixel pen covers one pixel more than its width and height, so
            // the rectangle is shrunk: a 50 x 20 item is framed by drawRect of 49 x 19.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.setFont(font);
        p.setPen(look.Text);
        p.drawText(r.adjusted(4, 1, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::TextDontClip,
                   caption);
    } catch (...) {
        // The item stays partly drawn; the bar goes on.
    }
    // Stands after the handler so that save and restore stay paired when drawing throws.
    p.restore();
}

// The mark is a dynamic property of the menu itself, so the style keeps no list of menus and the
// mark goes when the menu does.
void TXPMenuStyle::SetFirstLevel(QMenu *menu, bool on)
{
    menu->setProperty(FirstLevelProperty, on);
}

bool TXPMenuStyle::IsFirstLevel(const QWidget *menu)
{
    // A null widget or a menu without the property counts as not first level.
    return menu && menu->property(FirstLevelProperty).toBool();
}

void TXPMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element == CE_MenuBarItem && item) {
        // Sunken means the menu is dropped down; Selected without Sunken is only the mouse or
        // keyboard highlight, passed on as hot.
        DrawBarItem(*painter, item->rect, item->text, item->font, item->state & State_Sunken,
                    (item->state & State_Selected) && !(item->state & State_Sunken), !(item->state & State_Enabled));
        return;
    }
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    try {
        drawMenuItem(*item, *painter, widget);
    } catch (...) {
        // The item stays partly drawn; the menu goes on.
    }
    painter->restore();
}

// Paints from back to front: backgrounds, then icon or check mark, then the texts and the submenu
// arrow. Painter settings are changed freely because drawControl saves and restores them.
void TXPMenuStyle::drawMenuItem(const QStyleOptionMenuItem &item, QPainter &p, const QWidget *widget) const
{
    const QRect r = item.rect;
    const QRect strip(r.left(), r.top(), m_colors.StripWidth, r.height());
    QRect textBox(r.left() + m_colors.StripWidth, r.top(), r.width() - m_colors.StripWidth, r.height());
    const bool selected = item.state & State_Selected;
    const bool disabled = !(item.state & State_Enabled);

    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        p.fillRect(strip, m_colors.StripColor);
        p.fillRect(textBox, m_colors.BackColor);
        const int lineLeft = textBox.left() + ScaleByDPI(12);
        // QRect::right() is the last pixel inside, hence the + 1. With an item over pixels 0 to
        // 199, a strip of 20 and an offset of 12, the line starts at 32 and is 168 wide.
        p.fillRect(QRect(lineLeft, r.top() + 1, textBox.right() - lineLeft + 1, 1), m_colors.StripColor);
        if (!item.text.isEmpty()) {
            QFont font = item.font;
            font.setItalic(true);
            p.setFont(font);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawText(QRect(lineLeft, r.top() + 1, textBox.right() - lineLeft, r.height() - 1),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.text);
        }
        return;
    }

    const QColor textColor = TextColor(selected, disabled);
    // Centred in height and 2 pixels from the left, which centres it in the default strip of 20 as
    // well.
    const QRect iconBox(r.left() + 2, r.top() + (r.height() - IconSize) / 2, IconSize, IconSize);
    if (selected) {
        p.fillRect(r, m_colors.SelColor);
        p.setPen(item.palette.color(QPalette::WindowText));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // The selection colour has just covered the strip, so the strip colour is put back behind
        // the icon.
        if (!item.icon.isNull()) p.fillRect(iconBox, m_colors.StripColor);
    } else {
        p.fillRect(strip, m_colors.StripColor);
        p.fillRect(textBox, m_colors.BackColor);
    }
    if (!item.icon.isNull()) {
        item.icon.paint(&p, iconBox, Qt::AlignCenter, disabled ? QIcon::Disabled : QIcon::Normal);
    } else if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked) {
        // A checked item without an icon shows its check in the strip.
        QStyleOptionMenuItem check = item;
        check.rect = iconBox;
        // Only the enabled state is carried over, so the mark is drawn as checked but not as
        // selected.
        check.state = (item.state & State_Enabled) | State_On;
        proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &check, &p, widget);
    }

    // QMenu joins caption and shortcut with a tab: "Open\tCtrl+O" is taken apart into "Open" and
    // "Ctrl+O".
    const int lines = item.text.indexOf(u'\t');
    const QString caption = lines < 0 ? item.text : item.text.left(lines);
    const QString shortcut = lines < 0 ? QString() : item.text.mid(lines + 1);
    const TMenuCaptionParts parts =
        IsFirstLevel(widget) ? SplitMenuCaption(caption, shortcut) : TMenuCaptionParts{caption, shortcut};
    textBox.adjust(4, 1, 0, 0);
    p.setFont(item.font);
    p.setPen(textColor);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs |
                      Qt::TextSingleLine | Qt::TextDontClip;
    p.drawText(textBox, flags, parts.Caption);
    if (!parts.Right.isEmpty()) {
        // The right part is placed by its measured width: 40 pixels of text in a box ending at 199
        // start at 158.
        const int width = QFontMetrics(item.font).horizontalAdvance(parts.Right);
        p.drawText(QRect(textBox.right() - width - 1, textBox.top(), width + 1, textBox.height()), flags, parts.Right);
    }
    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOptionMenuItem arrow = item;
        // The arrow's square is half the item's height: 12 pixels in an item of 24, with 6 above
        // and below.
        const int size = r.height() / 2;
        arrow.rect = QRect(r.right() - size - 2, r.top() + (r.height() - size) / 2, size, size);
        // Both roles are set so that the arrow has the text colour whichever of the two the base
        // style draws it with.
        arrow.palette.setColor(QPalette::ButtonText, textColor);
        arrow.palette.setColor(QPalette::WindowText, textColor);
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, &p, widget);
    }
}

QSize TXPMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type != CT_MenuItem || !item) return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // A heading adds to the height of a plain separator (a Windows one at least), whatever the
        // platform makes of separator texts; a large font still fits under the line.
        QStyleOptionMenuItem plain = *item;
        // The base style measures a separator without text, so the heading's share is added below
        // only once.
        plain.text.clear();
        QSize s = QProxyStyle::sizeFromContents(type, &plain, size, widget);
        s.rwidth() += m_colors.StripWidth;
        s.setHeight(std::max(s.height(), ScaleByDPI(9)));
        if (!item->text.isEmpty()) {
            const QFontMetrics fm(item->font);
            // Room for the text under the line: a plain height of 9 and a font of 24 give max(19,
            // 26) = 26 where scaling leaves the 10 unchanged.
            s.setHeight(std::max(s.height() + ScaleByDPI(10), fm.height() + 2));
            s.setWidth(std::max(s.width(), m_colors.StripWidth + ScaleByDPI(12) + fm.horizontalAdvance(item->text) + 4));
        }
        return s;
    }
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    s.rwidth() += m_colors.StripWidth;
    // With the default strip and no scaling, this takes back the 20 pixels just added, so an item
    // with a shortcut keeps the base width.
    if (item->text.contains(u'\t')) s.rwidth() -= ScaleByDPI(20);
    s.setHeight(std::max(s.height(), IconSize + 4));
    return s;
}
