#pragma once
// A pop-up of suggestions attached to a control (TfNaseptavac, uNaseptavac.h),
// as the forms' keyboard model sees it, and the search and hiding of the
// pop-ups shown.

class QLineEdit;
class QWidget;

class TNaseptavacPopup {
public:
    // The control the pop-up is attached to.
    virtual QWidget *WinControl() const = 0;
    // The edit that gets the key: the control itself or its focus proxy; null for a grid.
    virtual QLineEdit *AttachedEdit() const = 0;
    virtual void HideNaseptavac() = 0;

protected:
    ~TNaseptavacPopup() = default;
};

// The first pop-up attached to `control` or to a control that contains it
// (and visible, when asked), or null.
TNaseptavacPopup *FindNaseptavac(const QWidget *control, bool visibleOnly);
// Hides every visible pop-up whose control lies on `form` (all of them for null).
void HideAllNaseptavac(const QWidget *form);
