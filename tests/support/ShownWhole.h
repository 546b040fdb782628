#pragma once
// What a window shows, checked the way a person looks at its screenshot: the
// widgets lie inside their window and every caption and value stands whole in
// its widget, nothing cut off. The checks read the laid-out geometry and the
// fonts, so the window has been shown (or its layout activated) first.

#include <gtest/gtest.h>

class QTableView;
class QWidget;

// The widget shows in its window and lies inside it and inside every widget
// between (so inside a scroll area's viewport: not scrolled away).
::testing::AssertionResult InsideWindow(const QWidget &widget);
// The widget's text stands whole in it (a label, button, check box, radio
// button, tool button, line edit, spin box or combo box), and the widget
// InsideWindow.
::testing::AssertionResult TextShownWhole(const QWidget &widget);
// TextShownWhole for every label and button a window, or a part of one,
// shows (but those in item views, which ColumnShownWhole covers).
::testing::AssertionResult CaptionsShownWhole(const QWidget &root);
// A table view's column: not hidden, its title and every line of every row's
// text (wrapped when the view wraps) stand whole in its width, and a row is as
// tall as its lines.
::testing::AssertionResult ColumnShownWhole(const QTableView &view, int column);
