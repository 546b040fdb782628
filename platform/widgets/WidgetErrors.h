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
// The most characters a control may take for the field: a text field's
// size, 0 for no limit (a memo, a field of another type).
int FieldTextLimit(const ::Field &field);
// The message for a paste or a drop that would make the control's text
// `length` characters long where its field takes `limit`.
QString TextDoesNotFitMessage(const QString &label, qsizetype length, int limit);
// Tells the user why a text was not taken, as a refused typed value is told
// (the application's user error through the widget error handler).
void RefuseText(const QString &message);

class QWidget;
// How the user knows a control: its accessible name, else the caption of
// the label that names it (its buddy), without "&" and the closing colon;
// empty when nothing names it.
QString ControlLabel(const QWidget &control);
// After its value was refused the control takes the focus back, in its
// window made active again, once the events of the moment are handled.
void RefocusAfterError(QWidget *control);
