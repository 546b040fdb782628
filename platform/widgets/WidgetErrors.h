#pragma once
// Where errors raised during a data-aware widget's own event handling go
// (a field refusing a typed value, a dataset refusing to post): no exception
// may cross Qt's event loop. They go to TWidgetsServices::handleError; unset,
// they are rethrown to the caller.

#include <QString>

#include <exception>

void HandleWidgetError(std::exception_ptr e);

class Field;
// A text the user typed that the control cannot write into its field: the
// control's own message, raised as the application's user error
// (TWidgetsServices::raiseValueError), so it is shown as a plain message.
[[noreturn]] void RaiseValueError(const QString &message);
// The control's message for a text the field cannot take (not a number, a
// number out of the field's range, not a date), naming the field and what
// it takes; empty when the field takes the text.
QString FieldTextError(const ::Field &field, const QString &text);

class QWidget;
// After its value was refused the control takes the focus back, in its
// window made active again, once the events of the moment are handled.
void RefocusAfterError(QWidget *control);
