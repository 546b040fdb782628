#include "WidgetErrors.h"

#include "WidgetsServices.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

void HandleWidgetError(std::exception_ptr e)
{
    const auto &handle = WidgetsServices().handleError;
    if (!handle) std::rethrow_exception(e);
    handle(e);
}

void RefocusAfterError(QWidget *control)
{
    QTimer::singleShot(0, control, [control] {
        if (!control->isVisible() || !control->isEnabled()) return;
        control->window()->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
    });
}
