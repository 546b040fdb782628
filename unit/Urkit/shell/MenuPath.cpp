/*
 * Searches the menus depth first and turns the way to the named leaf into key presses; each level
 * collects its keys in its own list, so a branch without the item leaves behind only the one key
 * that steps past it.
 */
#include "MenuPath.h"

#include <QAction>
#include <QMenu>

namespace {
bool isSeparator(const QAction *a)
{
    return a->isSeparator() || a->text() == QLatin1String("-");
}

// top: the menu drops down from the bar, so the first Down only opens it.
bool searchMenu(const QMenu *menu, bool top, const QString &itemName, QList<int> &path)
{
    path.clear();
    if (!menu) return false;
    const QList<QAction *> items = menu->actions();
    if (!items.isEmpty() && items[0]->isVisible() && isSeparator(items[0])) path << Qt::Key_Down;
    for (const QAction *item : items) {
        if (!item->isVisible() || isSeparator(item)) continue;
        if (item->menu()) {
            QList<int> sub;
            if (searchMenu(item->menu(), false, itemName, sub)) {
                if (top) path << Qt::Key_Down;
                path << Qt::Key_Right << sub;
                return true;
            }
        } else if (item->objectName() == itemName) {
            // With visible items A and B in a top-level menu, B gives two Downs: one for passing
            // A, one for opening the menu.
            if (top) path << Qt::Key_Down;
            return true;
        }
        // Also reached after a fruitless sub-menu search, whose keys are dropped with sub.
        path << Qt::Key_Down;
    }
    return false;
}
} // namespace

QList<int> MenuPathToItem(const QList<QAction *> &topLevel, const QString &itemName)
{
    QList<int> path;
    if (itemName.isEmpty()) return path;
    for (qsizetype i = 0; i < topLevel.size(); ++i) {
        if (i > 0 && !topLevel[i]->isVisible()) continue;
        QList<int> sub;
        if (searchMenu(topLevel[i]->menu(), true, itemName, sub)) return path << sub;
        path << Qt::Key_Right;
    }
    return {};
}
