#pragma once
// The owner-drawn look of the tool bar's drop-down menus: an icon strip at
// the left of every item, a framed selection, headings on separators (the
// separator's text, as QMenu::addSection sets it, in grey italic under the
// line) and, in the first level of a dropped menu, captions "left|right"
// whose right part stands where the shortcut would. Drawing errors leave an
// item partly drawn; they never reach the menu.

#include <QColor>
#include <QProxyStyle>
#include <QString>

class QMenu;
class QPainter;
class QRect;
class QStyleOptionMenuItem;

struct TXPMenuColors {
    int StripWidth = 20;     // the icon strip, in pixels
    QColor StripColor;       // the strip and separator lines; the button face
    QColor SelColor{0xC7, 0xCF, 0xDC};
    QColor BackColor{Qt::white};
    QColor NotActiveColor{0x80, 0x80, 0x80};
    QColor SelFontColor{Qt::black};
    QColor NotSelFontColor{Qt::black};
};

// The caption and the right-hand text of a first-level item: "a|b" shows
// "a" at the left and "b " at the right (its shortcut is not shown);
// otherwise the caption and its shortcut.
struct TMenuCaptionParts {
    QString Caption;
    QString Right;
};
TMenuCaptionParts SplitMenuCaption(const QString &caption, const QString &shortcut);

// The look of an item of a menu bar (the tool bar's buttons of the top-level
// menu items): selected (its menu dropped down) white and outlined, hot
// (under the mouse) in the selection colour and outlined, otherwise the
// button face.
struct TBarItemLook {
    QColor Fill;
    bool Outline = false;
    QColor Text;
};

class TXPMenuStyle : public QProxyStyle {
public:
    explicit TXPMenuStyle(const TXPMenuColors &colors = {});

    const TXPMenuColors &Colors() const { return m_colors; }
    // Disabled items are grey, selected or not.
    QColor TextColor(bool selected, bool disabled) const;

    TBarItemLook BarItemLook(bool selected, bool hot, bool disabled) const;
    // Draws a menu-bar item in r: its look, the caption 4 right and 1 down.
    void DrawBarItem(QPainter &painter, const QRect &r, const QString &caption, const QFont &font, bool selected,
                     bool hot, bool disabled) const;

    // A menu whose items are the first level of a dropped or popup menu.
    static void SetFirstLevel(QMenu *menu, bool on);
    static bool IsFirstLevel(const QWidget *menu);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

private:
    void drawMenuItem(const QStyleOptionMenuItem &item, QPainter &painter, const QWidget *widget) const;

    TXPMenuColors m_colors;
};
