// Menus of the application utilities: items as QActions with their tags and clicks.

#include "AppUtilsMX.h"

#include "Exception.h"
#include "SignalGuard.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {
// Names of the dynamic properties that hold an item's tag and click handler. CloneMenuItem copies
// both to the clone, as QAction itself knows nothing of them.
const char *const kTagProperty = "mxTag";
const char *const kClickProperty = "mxOnClick";
} // namespace

// Lets a QVariant, and so a property, hold the std::function.
Q_DECLARE_METATYPE(MenuClick)

// --- Menus -------------------------------------------------------------------

void SetMenuItemTag(QAction *item, int tag)
{
    item->setProperty(kTagProperty, tag);
}

// An item that was never given a tag reads as 0, so a search for tag 0 also finds untagged items.
int MenuItemTag(const QAction *item)
{
    return item->property(kTagProperty).toInt();
}

// The triggered signal is connected only once per item, on the first call. A valid click property
// is the sign that this has happened; later calls just replace the stored handler. An empty
// handler keeps the property valid, so setting a real one afterwards does not connect again and
// one click does not run it twice.
void SetMenuItemOnClick(QAction *item, MenuClick onClick)
{
    const bool connected = item->property(kClickProperty).isValid();
    item->setProperty(kClickProperty, QVariant::fromValue(std::move(onClick)));
    if (!connected)
        QObject::connect(item, &QAction::triggered, item, Guarded([item] {
            // The handler is looked up at the time of the click and held as a local copy, so it
            // may assign another handler to its own item while it runs.
            const MenuClick click = MenuItemOnClick(item);
            if (click) click(item);
        }));
}

MenuClick MenuItemOnClick(const QAction *item)
{
    return item->property(kClickProperty).value<MenuClick>();
}

// An item without a menu and one with an empty menu both give an empty list, so the functions
// below treat both as leaves.
QList<QAction *> MenuSubItems(const QAction *item)
{
    const QMenu *menu = item->menu();
    return menu ? menu->actions() : QList<QAction *>();
}

namespace {
// QMenu::addAction does not take ownership of an existing action, so the owner passed in decides
// how long the clones live.
void copyItemsInto(const QList<QAction *> &items, QMenu *dest, QObject *owner)
{
    for (const QAction *a : items) {
        QAction *clone = CloneMenuItem(owner, a);
        dest->addAction(clone);
    }
}

// Returns the item's menu and creates it when there is none. The new menu's parent is the item's
// parent if that is a widget, else it has none.
QMenu *subMenuOf(QAction *item)
{
    QMenu *menu = item->menu();
    if (!menu) {
        menu = new QMenu(qobject_cast<QWidget *>(item->parent()));
        item->setMenu(menu);
        // QAction::setMenu does not take ownership, so the menu is tied to the life of its item
        // here.
        QObject::connect(item, &QObject::destroyed, menu, &QObject::deleteLater);
    }
    return menu;
}

void clearMenu(QMenu *menu)
{
    const QList<QAction *> old = menu->actions();
    menu->clear();
    for (QAction *a : old)
        if (a->parent() == menu) delete a;
}
} // namespace

// Makes a deep copy: copyItemsInto calls back here for each sub-item, down through all levels.
// Sub-items belong to the clone of their parent item, so deleting the top clone deletes them too.
QAction *CloneMenuItem(QObject *owner, const QAction *item)
{
    auto *clone = new QAction(owner);
    clone->setText(item->text());
    clone->setSeparator(item->isSeparator());
    SetMenuItemTag(clone, MenuItemTag(item));
    // An item that never had a handler is left without the property, and so without a connection.
    if (item->property(kClickProperty).isValid()) SetMenuItemOnClick(clone, MenuItemOnClick(item));
    clone->setEnabled(item->isEnabled());
    clone->setVisible(item->isVisible());
    clone->setCheckable(item->isCheckable());
    clone->setChecked(item->isChecked());
    clone->setShortcut(item->shortcut());
    clone->setIcon(item->icon());
    const QList<QAction *> subs = MenuSubItems(item);
    if (!subs.isEmpty()) copyItemsInto(subs, subMenuOf(clone), clone);
    return clone;
}

QMenu *CloneMenu(const QMenu *menu, QWidget *owner)
{
    auto *clone = new QMenu(owner);
    clone->setTitle(menu->title());
    CopyMenuItems(menu, clone);
    return clone;
}

// Replaces the content of dest instead of adding to it; the clones belong to dest.
void CopyMenuItems(const QMenu *source, QMenu *dest)
{
    MX_ASSERT_MSG(source, QStringLiteral("Assertion failure (unit\\AppUtilsMX, line 393)"));
    MX_ASSERT_MSG(dest, QStringLiteral("Assertion failure (unit\\AppUtilsMX, line 394)"));
    clearMenu(dest);
    copyItemsInto(source->actions(), dest, dest);
}

// Gives the handler to the leaves below the item, or to the item itself when it has no sub-items.
// Separators and checkable leaves keep what they had.
void AssignMenuItemLeafOnClick(QAction *item, const MenuClick &onClick)
{
    const QList<QAction *> subs = MenuSubItems(item);
    if (subs.isEmpty()) {
        if (!item->isCheckable() && !item->isSeparator()) SetMenuItemOnClick(item, onClick);
        return;
    }
    // An item that opens a submenu must not act on a click itself, so a handler set earlier is
    // emptied.
    if (item->property(kClickProperty).isValid()) SetMenuItemOnClick(item, MenuClick());
    for (QAction *sub : subs) AssignMenuItemLeafOnClick(sub, onClick);
}

void AssignPopupLeafOnClick(QMenu *popup, const MenuClick &onClick)
{
    for (QAction *a : popup->actions()) AssignMenuItemLeafOnClick(a, onClick);
}

// With clearFirst False the clones are added after the items already there. They belong to the
// item, not to its menu.
void CopyPopupToMenuItem(const QMenu *popup, QAction *item, bool clearFirst)
{
    QMenu *dest = subMenuOf(item);
    if (clearFirst) clearMenu(dest);
    copyItemsInto(popup->actions(), dest, item);
}

// A source without sub-items leaves dest with an empty menu.
void CopySubmenuItems(const QAction *source, QAction *dest)
{
    QMenu *menu = subMenuOf(dest);
    clearMenu(menu);
    copyItemsInto(MenuSubItems(source), menu, dest);
}

namespace {
// Searches depth first in menu order and returns the first match. With a parent and its child both
// tagged 5, the parent is found when includeParents is True, otherwise the child.
QAction *findByTag(const QList<QAction *> &items, int tag, bool includeParents)
{
    for (QAction *a : items) {
        if (a->isSeparator()) continue;
        const QList<QAction *> subs = MenuSubItems(a);
        if (subs.isEmpty()) {
            if (MenuItemTag(a) == tag) return a;
            continue;
        }
        if (includeParents && MenuItemTag(a) == tag) return a;
        if (QAction *found = findByTag(subs, tag, includeParents)) return found;
    }
    return nullptr;
}
} // namespace

// The item itself is not tested, only what lies below it.
QAction *FindMenuItemByTag(const QAction *item, int tag, bool includeParents)
{
    return findByTag(MenuSubItems(item), tag, includeParents);
}

QAction *FindPopupItemByTag(const QMenu *popup, int tag, bool includeParents)
{
    return findByTag(popup->actions(), tag, includeParents);
}
