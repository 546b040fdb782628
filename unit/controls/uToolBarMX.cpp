/*
 * Lays out tool buttons in one row or several wrapped ones and runs drop-down menus from them, so
 * the bar can also stand in for a menu bar. Buttons report changes of text, size or visibility to
 * the bar, which places them again and announces a changed height. A press or shortcut on a button
 * that drops down enters the bar's menu loop, which shows popups while an application-wide event
 * filter watches keys and mouse moves. The filter only notes the next button and closes the popup;
 * the loop then opens the next menu. Bar and buttons point at each other, so whichever goes first
 * must unhook itself.
 */
#include "uToolBarMX.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "IniFile.h"
#include "LogMX.h"
#include "SignalGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QTimer>

// Becomes null by itself when the bar is destroyed. Only choices made on this bar are remembered
// in LastMenuName.
QPointer<TToolBarMX> MainToolBar;
QString LastMenuName;

namespace {
const QString LastMenuNameKey = QStringLiteral("FLastMenuName");
constexpr int SeparatorWidth = 8;
// Room for the two one-pixel lines, dark and light, that paintEvent draws along an edge.
constexpr int EdgeWidth = 2;
} // namespace

void LoadLastMenuName(const QString &iniFileName, const QString &section)
{
    // The current name goes in as the default, so a missing entry leaves it as it was.
    LastMenuName = IniFile(iniFileName).ReadString(section, LastMenuNameKey, LastMenuName);
}

void SaveLastMenuName(const QString &iniFileName, const QString &section)
{
    IniFile(iniFileName).WriteString(section, LastMenuNameKey, LastMenuName);
}

// ---------------------------------------------------------------- Button

TToolButtonMX::TToolButtonMX(TToolBarMX *toolBar) : QToolButton(toolBar), FToolBar(toolBar)
{
    setAutoRaise(toolBar->Flat());
    // A click leaves the keyboard focus where it was, so a command still acts on the focused
    // control.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Repainted when the mouse comes and goes: a menu-bar item is hot under it.
    setAttribute(Qt::WA_Hover);
}

void TToolButtonMX::paintEvent(QPaintEvent *e)
{
    // Only a button that stands for a menu item on an owner-drawn bar takes the menu's look; the
    // others are painted by Qt.
    if (!FToolBar || !FToolBar->m_menuOwnerDraw || !FMenuItem) {
        QToolButton::paintEvent(e);
        return;
    }
    QPainter p(this);
    FToolBar->MenuStyle().DrawBarItem(p, rect(), text(), font(), Down(), underMouse() && isEnabled(), !isEnabled());
}

// When the bar dies first, its destructor has already cleared the back pointer, so a button
// deleted as its child does not reach into a half-destroyed bar.
TToolButtonMX::~TToolButtonMX()
{
    if (FToolBar && FToolBar->HasButtonList()) FToolBar->forgetButton(this);
}

int TToolButtonMX::Index() const
{
    MX_ASSERT_MSG(FToolBar && FToolBar->HasButtonList(), QStringLiteral("uToolBarMX"));
    return FToolBar->IndexOf(this);
}

void TToolButtonMX::SetStyle(TToolButtonStyle style)
{
    FStyle = style;
    setCheckable(style == tbsCheck);
    setEnabled(style != tbsSeparator && style != tbsDivider);
    // The split arrow of a drop-down button; the bar itself drops the menu.
    setPopupMode(style == tbsDropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    // The menu is kept in FDropdownMenu whatever the style, so it can be set before or after the
    // style; Qt gets it only for a drop-down button.
    setMenu(style == tbsDropDown ? FDropdownMenu.data() : nullptr);
    if (FToolBar) FToolBar->buttonChanged();
}

void TToolButtonMX::SetMenuItem(QAction *item)
{
    // Without this the button would go on following the earlier item as well.
    if (FMenuItem) disconnect(FMenuItem, nullptr, this, nullptr);
    FMenuItem = item;
    if (item) connect(item, &QAction::changed, this, Guarded([this] { itemChanged(); }));
    // The signal reports later changes only, so the present state is copied at once.
    itemChanged();
}

void TToolButtonMX::itemChanged()
{
    if (!FMenuItem) return;
    setText(FMenuItem->text());
    setEnabled(FMenuItem->isEnabled());
    setVisible(FMenuItem->isVisible());
    if (FToolBar) FToolBar->buttonChanged();
}

void TToolButtonMX::SetDropdownMenu(QMenu *menu)
{
    FDropdownMenu = menu;
    if (FStyle == tbsDropDown) setMenu(menu);
    if (FToolBar) FToolBar->buttonChanged();
}

void TToolButtonMX::SetCaption(const QString &caption)
{
    setText(caption);
    if (FToolBar) FToolBar->buttonChanged();
}

void TToolButtonMX::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    if (FToolBar) FToolBar->buttonChanged();
}

void TToolButtonMX::SetWrap(bool wrap)
{
    FWrap = wrap;
    if (FToolBar) FToolBar->buttonChanged();
}

// The index is stored even when no image has it, because SetImages and SetShowCaptions call this
// again with the stored value. Index 5 with three images shows text only; once the list holds six,
// the icon appears.
void TToolButtonMX::SetImageIndex(int index)
{
    FImageIndex = index;
    const bool has = FToolBar && index >= 0 && index < FToolBar->Images().size();
    setIcon(has ? FToolBar->Images().at(index) : QIcon());
    if (FToolBar) {
        setToolButtonStyle(!has                        ? Qt::ToolButtonTextOnly
                           : FToolBar->ShowCaptions() ? Qt::ToolButtonTextBesideIcon
                                                      : Qt::ToolButtonIconOnly);
        FToolBar->buttonChanged();
    }
}

// A checkable button changes its lasting state; another is merely shown pressed, which is how the
// menu loop marks the button whose menu is open.
void TToolButtonMX::SetDown(bool down)
{
    if (isCheckable()) setChecked(down);
    else setDown(down);
}

int TToolButtonMX::ButtonWidth() const
{
    return FWidth;
}

void TToolButtonMX::SetButtonWidth(int width)
{
    FWidth = width;
    if (FToolBar) FToolBar->buttonChanged();
}

// An own width wins, then the separator's, then the bar's. An auto-sized button takes the larger
// of the bar's width and its natural width plus 4: with a bar width of 23, a natural 50 gives 54,
// while 15 gives 23.
QSize TToolButtonMX::sizeHint() const
{
    const int height = FToolBar ? FToolBar->ButtonHeight() : QToolButton::sizeHint().height();
    if (FWidth > 0) return {FWidth, height};
    if (FStyle == tbsSeparator || FStyle == tbsDivider) return {SeparatorWidth, height};
    const int barWidth = FToolBar ? FToolBar->ButtonWidth() : 0;
    if (!FAutoSize) return {barWidth, height};
    return {std::max(barWidth, QToolButton::sizeHint().width() + 4), height};
}

bool TToolButtonMX::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Shortcut:
        // Alt and the caption's underlined letter drop the menu down, its first item highlighted.
        if (dropsDown() && FToolBar) {
            FToolBar->trackMenu(this, true);
            return true;
        }
        break;
    // These events arrive when the button's own visibility changes, even while the bar is hidden;
    // layoutFor reads the same state through isVisibleTo.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (FToolBar) FToolBar->buttonChanged();
        break;
    default: break;
    }
    return QToolButton::event(e);
}

void TToolButtonMX::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && dropsDown() && FToolBar) {
        // A drop-down button is split: a press on its arrow opens the menu, a press elsewhere is
        // an ordinary click. Other buttons that drop down open at any point.
        if (FStyle == tbsDropDown) {
            QStyleOptionToolButton option;
            initStyleOption(&option);
            const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
            if (!arrow.contains(e->position().toPoint())) {
                QToolButton::mousePressEvent(e);
                return;
            }
        }
        FToolBar->TrackMenu(this);
        // The menu has already closed by now and a chosen item may have destroyed this button, so
        // nothing of it is used after the call.
        return;
    }
    QToolButton::mousePressEvent(e);
}

void TToolButtonMX::nextCheckState()
{
    if (FStyle != tbsCheck || !FGrouped) {
        QToolButton::nextCheckState();
        return;
    }
    // Clicking the button that is already down changes nothing unless the whole group may be up.
    if (isChecked()) {
        if (FAllowAllUp) setChecked(false);
        return;
    }
    setChecked(true);
    // The other grouped check buttons next to this one go up.
    if (!FToolBar) return;
    const int index = FToolBar->IndexOf(this);
    // Goes left, then right, until a button outside the group or the end of the bar, where
    // Button() gives null. With a group at 2 to 4 and a click on 3, it raises 2 and stops at 1,
    // then raises 4 and stops at 5.
    for (int step : {-1, 1})
        for (int i = index + step;; i += step) {
            TToolButtonMX *b = FToolBar->Button(i);
            if (!b || b->FStyle != tbsCheck || !b->FGrouped) break;
            b->setChecked(false);
        }
}

void TToolButtonMX::changeEvent(QEvent *e)
{
    QToolButton::changeEvent(e);
    if (e->type() == QEvent::FontChange && FToolBar) FToolBar->buttonChanged();
}

// ---------------------------------------------------------------- Bar

TToolBarMX::TToolBarMX(QWidget *parent)
    : QWidget(parent), m_menuStyle(std::make_unique<TXPMenuStyle>()), FActualHeight(0)
{
    // A narrower bar may wrap into more rows, so a parent layout has to ask heightForWidth for the
    // height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    resize(150, m_designHeight);
    FActualHeight = height();
}

TToolBarMX::~TToolBarMX()
{
    // Ends the popup's own event loop. The calls waiting on it then find their guarded pointer to
    // the bar null and leave its members alone.
    if (m_trackedMenu) m_trackedMenu->close();
    // Menus that outlive the bar go back to the application's look.
    for (const QPointer<QMenu> &menu : m_styledMenus)
        if (menu) menu->setStyle(nullptr);
    releaseTempMenu();
    // The buttons are children, deleted by the base class after this body ends, so the flag and
    // their back pointers must be cleared here.
    m_hasButtonList = false;
    for (TToolButtonMX *b : m_buttons) b->FToolBar = nullptr;
    m_buttons.clear();
}

TToolButtonMX *TToolBarMX::Button(int index) const
{
    return index >= 0 && index < ButtonCount() ? m_buttons[static_cast<size_t>(index)] : nullptr;
}

TToolButtonMX *TToolBarMX::AddButton(const QString &caption)
{
    auto *b = new TToolButtonMX(this);
    b->setText(caption);
    m_buttons.push_back(b);
    // Qt keeps a child hidden when it is created after its parent was shown.
    if (isVisible()) b->show();
    repositionButtons(ButtonCount() - 1);
    return b;
}

// The button is not deleted: it is left without a parent and the caller has to dispose of it. A
// button of another bar is ignored.
void TToolBarMX::RemoveButton(TToolButtonMX *button)
{
    if (IndexOf(button) < 0) return;
    forgetButton(button);
    button->FToolBar = nullptr;
    button->setParent(nullptr);
}

// Also runs from the button's destructor, so it only compares the pointer and never calls the
// button. The erasing comes before the layout, which calls each button still listed; those before
// the index keep their places.
void TToolBarMX::forgetButton(TToolButtonMX *button)
{
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (it == m_buttons.end()) return;
    const int index = static_cast<int>(it - m_buttons.begin());
    m_buttons.erase(it);
    std::erase(m_menuButtons, button);
    if (m_menuButton == button) m_menuButton = nullptr;
    repositionButtons(index);
}

int TToolBarMX::IndexOf(const TToolButtonMX *button) const
{
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    return it == m_buttons.end() ? -1 : static_cast<int>(it - m_buttons.begin());
}

void TToolBarMX::SetButtonWidth(int width)
{
    m_buttonWidth = width;
    repositionButtons();
}

void TToolBarMX::SetButtonHeight(int height)
{
    m_buttonHeight = height;
    repositionButtons();
}

void TToolBarMX::SetWrapable(bool on)
{
    m_wrapable = on;
    repositionButtons();
}

void TToolBarMX::SetShowCaptions(bool on)
{
    m_showCaptions = on;
    // Setting the same index again makes each button choose anew between icon only and icon with
    // text.
    for (TToolButtonMX *b : m_buttons) b->SetImageIndex(b->ImageIndex());
    repositionButtons();
}

void TToolBarMX::SetEdgeBorders(int borders)
{
    m_edgeBorders = borders;
    repositionButtons();
    update();
}

void TToolBarMX::SetFlat(bool flat)
{
    m_flat = flat;
    for (TToolButtonMX *b : m_buttons) b->setAutoRaise(flat);
}

void TToolBarMX::SetImages(const QList<QIcon> &images)
{
    m_images = images;
    for (TToolButtonMX *b : m_buttons) b->SetImageIndex(b->ImageIndex());
}

void TToolBarMX::SetDesignHeight(int height)
{
    m_designHeight = height;
    resize(width(), height);
    updateGeometry();
}

void TToolBarMX::BeginUpdate()
{
    ++m_updateLock;
}

void TToolBarMX::EndUpdate()
{
    // Calls nest, and only the outermost one lays out: two BeginUpdate and two EndUpdate give a
    // single layout. A surplus EndUpdate is ignored.
    if (m_updateLock > 0 && --m_updateLock == 0) repositionButtons();
}

void TToolBarMX::buttonChanged()
{
    repositionButtons();
}

// ---------------------------------------------------------------- Layout

QRect TToolBarMX::contentRect(int width) const
{
    const int left = m_edgeBorders & ebLeft ? EdgeWidth : 0;
    const int top = m_edgeBorders & ebTop ? EdgeWidth : 0;
    const int right = m_edgeBorders & ebRight ? EdgeWidth : 0;
    // The height is that of one row; layoutFor puts further rows below it. A width of 0, as
    // sizeHint passes, gives an empty width rather than a negative one.
    return QRect(left, top, std::max(0, width - left - right), m_buttonHeight);
}

// Only computes, moving nothing, so heightForWidth can try out widths the bar does not have.
TToolBarMX::Placement TToolBarMX::layoutFor(int width) const
{
    Placement result;
    const QRect area = contentRect(width);
    int x = area.left();
    int y = area.top();
    int top = -1;
    int lastHeight = -1;
    for (const TToolButtonMX *b : m_buttons) {
        if (!b->isVisibleTo(this)) {
            // A null rectangle keeps the list in step with m_buttons, index for index.
            result.rects.emplace_back();
            continue;
        }
        const QSize size = b->sizeHint();
        // With 100 pixels and buttons of 40, the third would end at 120 and starts a new row. The
        // first of a row stays even if it is wider than the bar, otherwise it would leave an empty
        // row.
        if (m_wrapable && x > area.left() && x + size.width() > area.left() + area.width()) {
            x = area.left();
            y += m_buttonHeight;
        }
        result.rects.emplace_back(x, y, size.width(), size.height());
        top = std::max(top, y);
        lastHeight = size.height();
        x += size.width();
        if (b->Wrap() && m_wrapable) {
            x = area.left();
            y += m_buttonHeight;
        }
    }
    // The lowest row's top plus the last visible button's height: two rows of 22 under a top edge
    // of 2 give 24 + 22 = 46. Without visible buttons the present height stands.
    result.actualHeight = lastHeight < 0 ? height() : lastHeight + top;
    return result;
}

void TToolBarMX::repositionButtons(int from)
{
    // Skipped during a bulk change, which lays out at its end, and while the bar is being
    // destroyed.
    if (m_updateLock > 0 || !m_hasButtonList) return;
    const Placement placement = layoutFor(width());
    for (size_t i = static_cast<size_t>(std::max(0, from)); i < m_buttons.size(); ++i)
        if (!placement.rects[i].isNull()) m_buttons[i]->setGeometry(placement.rects[i]);
    if (placement.actualHeight == FActualHeight) return;
    // Stored before the notice, so a handler that resizes the bar and leads back here with the
    // same rows finds no change and the calls end.
    FActualHeight = placement.actualHeight;
    updateGeometry();
    if (OnActualHeightChange) OnActualHeightChange(FActualHeight);
}

int TToolBarMX::heightForWidth(int width) const
{
    // One row keeps the design height; more rows add theirs.
    const int oneRow = contentRect(width).top() + m_buttonHeight;
    // With a design height of 29 and rows of 22 without a top edge, 7 pixels are spare: one row
    // gives 22 + 7 = 29, two give 44 + 7 = 51.
    return std::max(m_designHeight, layoutFor(width).actualHeight + std::max(0, m_designHeight - oneRow));
}

QSize TToolBarMX::sizeHint() const
{
    int width = contentRect(0).left() + (m_edgeBorders & ebRight ? EdgeWidth : 0);
    for (const TToolButtonMX *b : m_buttons)
        if (b->isVisibleTo(this)) width += b->sizeHint().width();
    // The width is that of all visible buttons in one row, but the height belongs to the bar's
    // current width.
    return {std::max(width, 23), heightForWidth(this->width())};
}

QSize TToolBarMX::minimumSizeHint() const
{
    int widest = 0;
    for (const TToolButtonMX *b : m_buttons)
        if (b->isVisibleTo(this)) widest = std::max(widest, b->sizeHint().width());
    return {widest, m_designHeight};
}

void TToolBarMX::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    repositionButtons();
}

void TToolBarMX::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor dark = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    const QRect r = rect();
    if (m_edgeBorders & ebTop) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), dark);
        p.fillRect(QRect(r.left(), r.top() + 1, r.width(), 1), light);
    }
    if (m_edgeBorders & ebBottom) {
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), dark);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), light);
    }
    if (m_edgeBorders & ebLeft) {
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), dark);
        p.fillRect(QRect(r.left() + 1, r.top(), 1, r.height()), light);
    }
    if (m_edgeBorders & ebRight) {
        p.fillRect(QRect(r.right() - 1, r.top(), 1, r.height()), dark);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), light);
    }
}

void TToolBarMX::AdjustDPI()
{
    BeginUpdate();
    // The scaled width becomes the button's own, which sizeHint prefers to the natural one, so a
    // later caption no longer widens the button.
    for (TToolButtonMX *b : m_buttons) b->FWidth = ScaleByDPI(b->sizeHint().width());
    SetDesignHeight(ScaleByDPI(height()));
    EndUpdate();
}

// ---------------------------------------------------------------- Menu

void TToolBarMX::clearMenuButtons()
{
    // Deleting a button makes forgetButton erase it from m_menuButtons, so the loop must run over
    // a copy.
    const std::vector<TToolButtonMX *> buttons = m_menuButtons;
    m_menuButtons.clear();
    BeginUpdate();
    for (TToolButtonMX *b : buttons) delete b;
    EndUpdate();
}

void TToolBarMX::SetMenu(QMenuBar *menu)
{
    if (menu == m_menu) return;
    clearMenuButtons();
    m_menu = menu;
    m_menuOwnerDraw = false;
    if (!menu) return;
    BeginUpdate();
    m_showCaptions = true;
    // Takes the top-level items as they are now; an item added to the menu later gets no button
    // until a menu is set anew.
    for (QAction *item : menu->actions()) {
        TToolButtonMX *b = AddButton();
        // Grouping is what lets the arrow keys and the mouse move from one open menu to the next.
        b->SetGrouped(true);
        b->SetAutoSize(true);
        b->SetMenuItem(item);
        m_menuButtons.push_back(b);
    }
    EndUpdate();
    if (FXPMenu) {
        m_menuOwnerDraw = true;
        for (QAction *item : menu->actions())
            if (item->menu()) styleMenuTree(item->menu());
    }
}

void TToolBarMX::styleMenuTree(QMenu *menu)
{
    // A widget does not own its style and this one dies with the bar, so each menu is recorded for
    // the destructor to reset.
    menu->setStyle(m_menuStyle.get());
    m_styledMenus.emplace_back(menu);
    for (QAction *item : menu->actions())
        if (item->menu()) styleMenuTree(item->menu());
}

void TToolBarMX::releaseTempMenu()
{
    // The items are shared with their menu item: deleting the popup leaves them there.
    delete m_tempMenu.data();
    m_tempMenu = nullptr;
}

TToolButtonMX *TToolBarMX::neighbour(TToolButtonMX *button, int step) const
{
    const int count = ButtonCount();
    const int start = IndexOf(button);
    if (start < 0) return nullptr;
    for (int i = 1; i < count; ++i) {
        // The remainder is negative for a negative number, hence the added count: from button 0 of
        // 5, a step of -1 gives (-1 + 5) % 5 = 4. The loop ends before it comes back to the start.
        TToolButtonMX *b = m_buttons[static_cast<size_t>(((start + step * i) % count + count) % count)];
        if (b->Grouped() && b->dropsDown() && b->isVisibleTo(this) && b->isEnabled()) return b;
    }
    return nullptr;
}

TToolButtonMX *TToolBarMX::groupedButtonAt(const QPoint &globalPos) const
{
    for (TToolButtonMX *b : m_buttons)
        if (b->Grouped() && b->dropsDown() && b->isVisible() && b->isEnabled() &&
            b->rect().contains(b->mapFromGlobal(globalPos)))
            return b;
    return nullptr;
}

// Shows one popup per pass and goes on while the event filter has named a next button. True when
// at least one was shown; a call made while the loop runs is refused.
bool TToolBarMX::trackMenu(TToolButtonMX *button, bool byKey)
{
    if (m_inMenuLoop || !button || !button->dropsDown()) return false;
    m_inMenuLoop = true;
    m_cancelLoop = false;
    const QPointer<TToolBarMX> alive(this);
    auto end = qScopeGuard([this, alive] {
        if (!alive) return;
        m_inMenuLoop = false;
        m_nextButton = nullptr;
    });
    bool dropped = false;
    for (QPointer<TToolButtonMX> b = button; b && !m_cancelLoop;) {
        m_nextButton = nullptr;
        m_nextByKey = false;
        const QPointer<TToolButtonMX> current = b;
        current->SetDown(true);
        // Runs at the end of each pass, so one button is released before the next is pressed.
        auto up = qScopeGuard([current] {
            if (current) current->SetDown(false);
        });
        const bool shown = dropDown(current, byKey);
        // The chosen item may have destroyed the bar, so its members are off limits until this is
        // checked.
        if (!alive) return shown;
        if (!shown) break;
        dropped = true;
        b = m_nextButton;
        byKey = m_nextByKey;
    }
    return dropped;
}

void TToolBarMX::CancelMenu()
{
    m_cancelLoop = true;
    m_nextButton = nullptr;
    if (m_trackedMenu) m_trackedMenu->close();
}

// Opens a single popup outside the loop; the button is released later by the posted
// DropdownClosedEvent.
bool TToolBarMX::CheckMenuDropdown(TToolButtonMX *button)
{
    return dropDown(button, false);
}

// True means a popup was shown, even if nothing was chosen. The lock refuses a second popup while
// one is open.
bool TToolBarMX::dropDown(TToolButtonMX *button, bool byKey)
{
    if (FLockCheckMenuDropdown || !button) return false;
    FLockCheckMenuDropdown = true;
    bool hooked = false;
    // A chosen item may close the window and the bar with it.
    const QPointer<TToolBarMX> alive(this);
    // Also after an error of the item's click or of OnPopupMenu: the bar stays usable.
    auto done = qScopeGuard([this, &hooked, alive] {
        if (!alive) return;
        if (hooked) qApp->removeEventFilter(this);
        m_trackedMenu = nullptr;
        // Posted rather than handled here, so it arrives after the code that opened the popup has
        // had its turn; event() ignores it if the menu loop is still running.
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(DropdownClosedEvent)));
        FLockCheckMenuDropdown = false;
    });

    QMenu *menu = button->DropdownMenu();
    QAction *item = button->MenuItem();
    if (!menu) {
        if (!item) return false;
        // Triggered before the popup is filled, so a handler can still change the item's sub-menu,
        // whose actions are copied below.
        item->trigger();
        releaseTempMenu();
        m_tempMenu = new QMenu(this);
        m_tempMenu->setObjectName(QStringLiteral("TempMenu"));
        if (OnPopupMenu) OnPopupMenu(this);
        if (m_menu && m_menu->actions().contains(item)) {
            m_tempMenu->setLayoutDirection(m_menu->layoutDirection());
            if (m_menuOwnerDraw) m_tempMenu->setStyle(m_menuStyle.get());
            m_tempMenu->setProperty("HelpContext", item->property("HelpContext"));
        }
        if (item->menu()) m_tempMenu->addActions(item->menu()->actions());
        menu = m_tempMenu;
    }
    TXPMenuStyle::SetFirstLevel(menu, true);
    // A click that closes the menu is not passed on: on its own button it would drop the menu again.
    menu->setAttribute(Qt::WA_NoMouseReplay);

    if (button->Grouped() || item) {
        qApp->installEventFilter(this);
        hooked = true;
    }
    QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    // The menu is not shown yet, so its height must come from the hint. On a screen ending at
    // 1079, a menu of 200 placed at 1050 would reach 1250, so it goes above the button instead.
    const int menuHeight = menu->sizeHint().height();
    if (const QScreen *screen = button->screen(); screen && screen->geometry().bottom() < at.y() + menuHeight)
        at.setY(button->mapToGlobal(QPoint(0, 0)).y() - menuHeight);
    m_trackedMenu = menu;
    m_menuButton = button;
    // The timer fires only once exec runs its event loop, when the popup can take the key. The
    // Down key then highlights the first item.
    if (byKey)
        QTimer::singleShot(0, menu, [menu] {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &down);
        });
    QAction *chosen = menu->exec(at);
    if (!alive) return true;
    // Moving on to a neighbour is not a choice, nor is an entry that merely opens a sub-menu.
    if (!m_nextButton && chosen && !chosen->menu() && this == MainToolBar) LastMenuName = chosen->objectName();
    return true;
}

bool TToolBarMX::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_trackedMenu || !qobject_cast<QMenu *>(watched)) return false;
    // An exception must not pass through Qt's event dispatch. It is logged, and the event goes on
    // as if it had not been filtered.
    try {
        return menuLoopEvent(watched, event);
    } catch (Exception &e) {
        e.setMessage(e.message() + QStringLiteral("\nToolMenuGetMsgHook"));
        WriteLog(lsError, e.message());
    } catch (const std::exception &e) {
        WriteLog(lsError, QString::fromUtf8(e.what()) + QStringLiteral("\nToolMenuGetMsgHook"));
    }
    return false;
}

bool TToolBarMX::menuLoopEvent(QObject *watched, QEvent *event)
{
    auto *menu = static_cast<QMenu *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        int key = static_cast<QKeyEvent *>(event)->key();
        // In a right-to-left menu the arrows swap roles, so the code below can treat Left as back
        // and Right as forward.
        if (menu->layoutDirection() == Qt::RightToLeft) {
            if (key == Qt::Key_Left) key = Qt::Key_Right;
            else if (key == Qt::Key_Right) key = Qt::Key_Left;
        }
        TToolButtonMX *next = nullptr;
        // Left inside a sub-menu is passed on, so Qt closes just that sub-menu; only in the
        // first-level popup does it move to the neighbour.
        if (key == Qt::Key_Left && menu == m_trackedMenu) {
            next = neighbour(m_menuButton, -1);
        } else if (key == Qt::Key_Right) {
            // Right opens a sub-menu where there is one; elsewhere it moves on.
            const QAction *active = menu->activeAction();
            if (active && active->menu() && active->isEnabled()) return false;
            next = neighbour(m_menuButton, 1);
        } else if (key == Qt::Key_Alt) {
            CancelMenu();
            return true;
        } else {
            return false;
        }
        if (!next || next == m_menuButton) return false;
        m_nextButton = next;
        m_nextByKey = true;
        // Closing makes exec return, and trackMenu then opens the noted button's menu.
        m_trackedMenu->close();
        return true;
    }
    case QEvent::MouseMove: {
        // An open popup receives the mouse moves even over the bar, so the button is looked up by
        // its screen position.
        TToolButtonMX *over = groupedButtonAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        if (!over || over == m_menuButton) return false;
        m_nextButton = over;
        m_nextByKey = false;
        m_trackedMenu->close();
        return true;
    }
    default: return false;
    }
}

bool TToolBarMX::event(QEvent *e)
{
    if (e->type() == QEvent::Type(DropdownClosedEvent)) {
        // Releases the button after a popup opened outside the loop; inside it each pass does so
        // itself. The pointer is null if the button was removed meanwhile.
        if (!m_inMenuLoop && m_menuButton) m_menuButton->SetDown(false);
        return true;
    }
    return QWidget::event(e);
}
