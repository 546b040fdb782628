#pragma once
// The keys that reopen the main menu on a menu item, as a keyboard user
// would walk there: from the first top-level menu, Right to each following
// visible one, Down to open it and through its items, Right into a
// sub-menu. The main window replays them after Esc to return to the menu
// item chosen last.

#include <QList>
#include <QString>

class QAction;

// The path to the leaf named itemName (its objectName) among the top-level
// menus; empty when no menu holds it.
QList<int> MenuPathToItem(const QList<QAction *> &topLevel, const QString &itemName);
