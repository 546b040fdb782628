#pragma once
// The tool bar of the main window and of the edit forms. Its buttons wrap
// into as many rows as the width needs (no overflow button), and every
// change of the height the rows take is reported once. Given a main menu,
// it shows one drop-down button per top-level item: the item's sub-items
// drop down under the button, optionally in the owner-drawn look of
// TXPMenuStyle, and Left and Right move to the neighbouring drop-down. The
// main tool bar remembers the name of the last menu item chosen from it.

#include "XPMenuStyle.h"

#include <QPointer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class TToolBarMX;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
enum TEdgeBorder { ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8 };

class TToolButtonMX : public QToolButton {
public:
    explicit TToolButtonMX(TToolBarMX *toolBar);
    ~TToolButtonMX() override;

    TToolBarMX *ToolBar() const { return FToolBar; }
    // The position among the bar's buttons; the bar must keep a button list.
    int Index() const;

    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle style);
    // The menu item whose sub-items this button drops down.
    QAction *MenuItem() const { return FMenuItem; }
    void SetMenuItem(QAction *item);
    // A popup menu dropped down instead of a menu item's sub-items.
    QMenu *DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(QMenu *menu);
    // Grouped buttons are the neighbours a dropped menu moves between; of
    // neighbouring grouped tbsCheck buttons one at most is down.
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool grouped) { FGrouped = grouped; }
    // With it a grouped tbsCheck button that is down may be clicked up again.
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool allow) { FAllowAllUp = allow; }
    // The width follows the caption.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    // Sets the caption and places the bar's buttons anew.
    void SetCaption(const QString &caption);
    // The next button starts a new row.
    bool Wrap() const { return FWrap; }
    void SetWrap(bool wrap);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    bool Indeterminate() const { return FIndeterminate; }
    void SetIndeterminate(bool on) { FIndeterminate = on; }
    bool Marked() const { return FMarked; }
    void SetMarked(bool on) { FMarked = on; }
    // Pressed: a checked tbsCheck button or a button whose menu is dropped down.
    bool Down() const { return isDown() || isChecked(); }
    void SetDown(bool down);

    // The button's width; 0 for the bar's button width or, with AutoSize, the caption's.
    int ButtonWidth() const;
    void SetButtonWidth(int width);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    // A menu item's button of a bar that draws its menus itself looks like
    // a menu-bar item (TXPMenuStyle::DrawBarItem); any other as a tool button.
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void nextCheckState() override;

private:
    friend class TToolBarMX;
    bool dropsDown() const { return FMenuItem || FDropdownMenu; }
    void itemChanged();

    TToolBarMX *FToolBar;
    TToolButtonStyle FStyle = tbsButton;
    QPointer<QAction> FMenuItem;
    QPointer<QMenu> FDropdownMenu;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FAutoSize = false;
    bool FWrap = false;
    int FImageIndex = -1;
    bool FIndeterminate = false;
    bool FMarked = false;
    int FWidth = 0;
};

using TNotifyEventActualHeight = std::function<void(int value)>;

class TToolBarMX : public QWidget {
public:
    explicit TToolBarMX(QWidget *parent = nullptr);
    ~TToolBarMX() override;

    // --- Buttons ---
    int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
    TToolButtonMX *Button(int index) const;
    // A new button at the end.
    TToolButtonMX *AddButton(const QString &caption = QString());
    // The button leaves the bar (the caller owns it then).
    void RemoveButton(TToolButtonMX *button);
    int IndexOf(const TToolButtonMX *button) const;
    // Whether the bar keeps a button list (it does while it exists).
    bool HasButtonList() const { return m_hasButtonList; }

    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int height);
    bool Wrapable() const { return m_wrapable; }
    void SetWrapable(bool on);
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool on);
    int EdgeBorders() const { return m_edgeBorders; }
    void SetEdgeBorders(int borders);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    // The images buttons show by ImageIndex.
    const QList<QIcon> &Images() const { return m_images; }
    void SetImages(const QList<QIcon> &images);
    // The height the bar asks for with one row: the bar's design height.
    int DesignHeight() const { return m_designHeight; }
    void SetDesignHeight(int height);

    // Nestable; the buttons are placed once when the last one ends.
    void BeginUpdate();
    void EndUpdate();

    // --- Menu ---
    // One grouped, auto-sized button per top-level item of the menu; with
    // XPMenu set, every menu under it takes the owner-drawn look.
    QMenuBar *Menu() const { return m_menu; }
    void SetMenu(QMenuBar *menu);
    // Takes effect when a menu is assigned; a menu already assigned keeps its look.
    bool XPMenu() const { return FXPMenu; }
    void SetXPMenu(bool on) { FXPMenu = on; }
    TXPMenuStyle &MenuStyle() const { return *m_menuStyle; }

    // The popup menu of the button whose menu is dropped down, or null.
    QMenu *TempMenu() const { return m_tempMenu; }
    // The bar's menu loop is running.
    bool InMenuLoop() const { return m_inMenuLoop; }
    // The button whose menu is dropped down (or was last), or null.
    TToolButtonMX *MenuButton() const { return m_menuButton; }

    // Drops down the button's menu and tracks it, moving on to a neighbour
    // on Left, Right or a mouse move over it; False when no menu dropped.
    bool TrackMenu(TToolButtonMX *button) { return trackMenu(button, false); }
    void CancelMenu();
    // Prepares and shows one button's menu until it closes. Refused (False)
    // while another drop-down is being prepared or without a menu. An error
    // of the item's click or of OnPopupMenu propagates, leaving the bar usable.
    bool CheckMenuDropdown(TToolButtonMX *button);

    // Scales the height and every button's width by DPIFactor.
    void AdjustDPI();

    // The height the buttons occupy: the lowest row's top plus a button's height.
    int ActualHeight() const { return FActualHeight; }

    // Raised while a button's menu is prepared; the sender is the bar.
    std::function<void(QObject *sender)> OnPopupMenu;
    TNotifyEventActualHeight OnActualHeightChange;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Posted to the bar when a drop-down ends.
    static constexpr int DropdownClosedEvent = 0x0400 + 4096; // QEvent::User range

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TToolButtonMX;
    struct Placement {
        std::vector<QRect> rects; // per button, empty for hidden ones
        int actualHeight = 0;
    };
    Placement layoutFor(int width) const;
    // Places the buttons from `from` on and reports a changed actual height.
    void repositionButtons(int from = 0);
    QRect contentRect(int width) const;
    void buttonChanged();
    // Drops a button being destroyed from the lists.
    void forgetButton(TToolButtonMX *button);
    TToolButtonMX *neighbour(TToolButtonMX *button, int step) const;
    TToolButtonMX *groupedButtonAt(const QPoint &globalPos) const;
    bool trackMenu(TToolButtonMX *button, bool byKey);
    bool dropDown(TToolButtonMX *button, bool byKey);
    void releaseTempMenu();
    void styleMenuTree(QMenu *menu);
    bool menuLoopEvent(QObject *watched, QEvent *event);
    void clearMenuButtons();

    std::vector<TToolButtonMX *> m_buttons;
    bool m_hasButtonList = true;
    int m_buttonWidth = 23;
    int m_buttonHeight = 22;
    bool m_wrapable = true;
    bool m_showCaptions = false;
    int m_edgeBorders = ebTop;
    bool m_flat = true;
    QList<QIcon> m_images;
    int m_designHeight = 29;
    int m_updateLock = 0;

    QPointer<QMenuBar> m_menu;
    std::vector<TToolButtonMX *> m_menuButtons;
    std::vector<QPointer<QMenu>> m_styledMenus;
    std::unique_ptr<TXPMenuStyle> m_menuStyle;
    QPointer<QMenu> m_tempMenu;
    QPointer<QMenu> m_trackedMenu;
    QPointer<TToolButtonMX> m_menuButton;
    QPointer<TToolButtonMX> m_nextButton;
    bool m_nextByKey = false;
    bool m_cancelLoop = false;
    bool m_inMenuLoop = false;
    bool m_menuOwnerDraw = false;

    int FActualHeight;
    bool FXPMenu = false;
    bool FLockCheckMenuDropdown = false;
};

// The application's main tool bar; the main window sets it.
extern QPointer<TToolBarMX> MainToolBar;
// The name of the menu item last chosen from the main tool bar's menus.
extern QString LastMenuName;
// The user's INI keeps it under "FLastMenuName" in the main window's section.
void LoadLastMenuName(const QString &iniFileName, const QString &section);
void SaveLastMenuName(const QString &iniFileName, const QString &section);
