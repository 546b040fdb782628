#include "uUrVyrobce.h"

namespace {
TUrVyrobce &current()
{
    static TUrVyrobce vyrobce;
    return vyrobce;
}
} // namespace

const TUrVyrobce &UrVyrobce()
{
    return current();
}

void SetUrVyrobce(const TUrVyrobce &vyrobce)
{
    current() = vyrobce;
}
