#pragma once
// Where errors raised during a data-aware widget's own event handling go
// (a field refusing a typed value, a dataset refusing to post): no exception
// may cross Qt's event loop. They go to TWidgetsServices::handleError; unset,
// they are rethrown to the caller.

#include <exception>

void HandleWidgetError(std::exception_ptr e);

class QWidget;
// After its value was refused the control takes the focus back, in its
// window made active again, once the events of the moment are handled.
void RefocusAfterError(QWidget *control);
