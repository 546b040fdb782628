#include "WidgetErrors.h"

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
