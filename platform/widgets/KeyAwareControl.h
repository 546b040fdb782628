#pragma once
// What a form asks of the focused control before it applies its keyboard
// model (Enter, Tab and the arrows move the focus, Esc closes, Space and "K"
// open drop-downs): does the control use the key itself, is its pop-up or
// in-place editor open, is it searching incrementally. Controls with
// pop-ups and the grid implement it; the form finds it on the focused widget
// or on the control that widget is a part of (a grid's in-place editor).

#include <QChar>

class QWidget;

class KeyAwareControl {
public:
    virtual ~KeyAwareControl() = default;
    // The control keeps the key instead of the form; by default while its pop-up is open.
    virtual bool KeepsKey(int key) const { return (void)key, PopupOpen(); }
    // Its drop-down list, calendar or calculator, or its in-place editor, is open.
    virtual bool PopupOpen() const = 0;
    virtual bool IncrementalSearching() const { return false; }
    virtual void StopIncrementalSearch() {}
    // A character the form offers first (Space opens the drop-down, "K" the
    // calculator); True when the control used it.
    virtual bool FormChar(QChar ch) { return (void)ch, false; }
};

// The control the widget is part of: the outermost widget of its window,
// from the widget itself up, that has the interface (a grid for its
// in-place editor, an edit for its inner parts); null when none has it.
KeyAwareControl *FindKeyAwareControl(QWidget *widget);
