#pragma once
// What the data-aware widgets ask of the layers above them. The start-up's
// wiring (Pelvar/wiring) installs it. See LibraryServices.h.

#include "LibraryServices.h"

#include <QString>

#include <exception>
#include <functional>

struct TWidgetsServices {
    // The application's exception boundary for errors of the widgets' own
    // event handling (a value the dataset refuses, a failed scroll); empty: rethrown.
    std::function<void(std::exception_ptr)> handleError;
    // Raises the application's user error (shown as a plain message) for a
    // value a control cannot write into its field; empty: EConvertError.
    std::function<void(const QString &message)> raiseValueError;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("handleError", bool(handleError));
        f("raiseValueError", bool(raiseValueError));
    }
};
static_assert(sizeof(TWidgetsServices) == 2 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TWidgetsServices &WidgetsServices()
{
    return Services<TWidgetsServices>();
}
