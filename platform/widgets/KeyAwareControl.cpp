#include "KeyAwareControl.h"

#include <QWidget>

KeyAwareControl *FindKeyAwareControl(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *c = dynamic_cast<KeyAwareControl *>(w)) return c;
    return nullptr;
}
