/*
 * Finds and hides suggestion pop-ups by going through the application's top-level widgets, so no
 * separate list of them is kept.
 */
#include "NaseptavacPopup.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

TNaseptavacPopup *FindNaseptavac(const QWidget *control, bool visibleOnly)
{
    if (!control) return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The interface does not derive from QWidget, so the cast crosses to another base of the
        // same object; other windows give null.
        auto *popup = dynamic_cast<TNaseptavacPopup *>(w);
        if (!popup || (visibleOnly && !w->isVisible())) continue;
        // The control itself, or a part of it: a grid's editor, an edit inside a composite control.
        const QWidget *attached = popup->WinControl();
        if (attached && (attached == control || attached->isAncestorOf(control))) return popup;
        if (popup->AttachedEdit() == control) return popup;
    }
    return nullptr;
}

void HideAllNaseptavac(const QWidget *form)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *popup = dynamic_cast<TNaseptavacPopup *>(w);
        if (!popup || !w->isVisible()) continue;
        // A pop-up without a control is hidden only when `form` is null.
        if (!form || (popup->WinControl() && popup->WinControl()->window() == form)) popup->HideNaseptavac();
    }
}
