#pragma once
// Holds the modifier keys a flow reads through the injectable query for the
// life of the object; the keyboard's real state comes back after it.

#include "AppUtilsMX.h"

struct ScopedModifierKeys {
    explicit ScopedModifierKeys(Qt::KeyboardModifiers m) { SetModifierKeyQuery([m] { return m; }); }
    ~ScopedModifierKeys() { SetModifierKeyQuery({}); }
    ScopedModifierKeys(const ScopedModifierKeys &) = delete;
    ScopedModifierKeys &operator=(const ScopedModifierKeys &) = delete;
};
