/*
 * Passes an escaped exception to the installed handler, else rethrows it.
 */
#include "SignalGuard.h"

void HandleSignalException(std::exception_ptr e)
{
    const auto &handle = Services<TSignalGuardServices>().handleException;
    if (!handle) std::rethrow_exception(e);
    handle(e);
}
