#pragma once
// What the application shell's maintenance services ask of the product above
// them: its data module and main window, its backup form class and the
// maker's addresses. The start-up's wiring (Pelvar/wiring) installs it; an
// empty member answers as a program without the product's part would. See
// LibraryServices.h.

#include "LibraryServices.h"

#include <functional>

class QWidget;
class TUrModulDb;
class TfUrBackup;
struct TUrVyrobce;

struct TShellServices {
    // The adapter over the product's data module and main window; null while
    // no product database is open (uUrModulDb.h).
    std::function<TUrModulDb *()> modulDb;
    // Makes the backup form of the product's class; empty: the framework's form.
    std::function<TfUrBackup *(QWidget *parent)> backupForm;
    // The maker's addresses; empty: the built-in ones (uUrVyrobce.h).
    std::function<TUrVyrobce()> vyrobce;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("modulDb", bool(modulDb));
        f("backupForm", bool(backupForm));
        f("vyrobce", bool(vyrobce));
    }
};
static_assert(sizeof(TShellServices) == 3 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TShellServices &ShellServices()
{
    return Services<TShellServices>();
}
