/*
 * Climbs from a widget to its window and keeps the last match, the outermost one.
 */
#include "KeyAwareControl.h"

#include <QWidget>

KeyAwareControl *FindKeyAwareControl(QWidget *widget)
{
    KeyAwareControl *found = nullptr;
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *c = dynamic_cast<KeyAwareControl *>(w)) found = c;
    return found;
}
