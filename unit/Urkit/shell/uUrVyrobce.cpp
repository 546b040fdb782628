/*
 * Asks the shell's service on each call, falling back to a default-built TUrVyrobce.
 */
#include "uUrVyrobce.h"

#include "ShellServices.h"

TUrVyrobce UrVyrobce()
{
    const auto &vyrobce = ShellServices().vyrobce;
    return vyrobce ? vyrobce() : TUrVyrobce();
}
