#pragma once
// A window's widgets as text, one line per widget in the order of the widget
// tree: its class, object name, caption, place in the window and whether it
// shows, and the place it takes in the tab order. Two dumps of a window built
// two ways tell whether the user sees the same controls, captions and order.

#include <QString>
#include <QStringList>

class QWidget;

// Every widget under root (root included), depth first in the children's
// order. With geometry, each line ends with the widget's rectangle in root's
// coordinates (which depends on the fonts of the machine).
QString WidgetTreeText(const QWidget &root, bool geometry = true);
// The object names (or "<Class>" for an unnamed one) of the widgets the Tab
// key reaches from the first, in that order: shown, enabled, taking focus
// by Tab.
QStringList TabOrderNames(const QWidget &root);
