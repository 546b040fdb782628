#pragma once
// Flags the visual components consult to size and draw for themed windows.
// Every desktop the program runs on is themed and newer than the oldest one
// the controls distinguish, so both are fixed.

inline bool XPThemeActive()
{
    return true;
}

inline bool IsVistaOrLater()
{
    return true;
}
