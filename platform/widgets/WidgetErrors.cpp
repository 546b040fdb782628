#include "WidgetErrors.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
std::function<void(std::exception_ptr)> &handler()
{
    static std::function<void(std::exception_ptr)> h;
    return h;
}
} // namespace

void SetWidgetErrorHandler(std::function<void(std::exception_ptr)> h)
{
    handler() = std::move(h);
}

void HandleWidgetError(std::exception_ptr e)
{
    if (!handler()) std::rethrow_exception(e);
    handler()(e);
}

void RefocusAfterError(QWidget *control)
{
    QTimer::singleShot(0, control, [control] {
        if (!control->isVisible() || !control->isEnabled()) return;
        control->window()->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
    });
}
