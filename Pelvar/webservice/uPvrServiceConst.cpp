/*
 * Resets a reminder record by assigning a freshly default-constructed one.
 */
#include "uPvrServiceConst.h"

void InitNotifikace(TNotifikace &notifikace)
{
    notifikace = TNotifikace{};
}
