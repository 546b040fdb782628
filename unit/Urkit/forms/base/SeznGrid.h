#pragma once
// The grid of a list window: the library's grid whose keys, mouse presses
// and title clicks go to the list first, which may set multiple selection
// (marks) off, and which shows the list's sort as the marker of one title.

#include "uDBGridMX.h"

#include <functional>

class TSeznGrid : public TDBGridMX {
public:
    explicit TSeznGrid(QWidget *parent = nullptr);

    // Rows may be marked (the picker of one record turns it off).
    bool MultiSelect = true;

    // Before the grid's own handling; setting the key to 0 consumes it.
    std::function<void(int &key, Qt::KeyboardModifiers modifiers)> OnKeyDownFirst;
    // Before the grid's own handling; True ends the press there.
    std::function<bool(QMouseEvent *e)> OnMouseDownFirst;
    // A click on a column's title.
    std::function<void(int column)> OnTitleClick;

    // Shows the sort marker of the first column that has one (only one title shows a marker).
    void SyncSortIndicator();
    // The view row under a point of the viewport and its column, -1 when none.
    int RowAt(const QPoint &viewportPos) const;
    int ColumnAt(const QPoint &viewportPos) const;

protected:
    void KeyDown(int &key, Qt::KeyboardModifiers modifiers) override;
    void MouseDown(QMouseEvent *e) override;
};
