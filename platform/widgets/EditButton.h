#pragma once
// A button inside an edit, at its right end: the ellipsis that opens a
// dialog, the arrow of a drop-down, plus, minus, up-down, or a picture of
// the caller's. The edit owns its buttons; a click runs OnClick.

#include <QIcon>
#include <QString>
#include <functional>

class QAction;
class QLineEdit;

enum class EditButtonStyle { DropDown, Ellipsis, Glyph, UpDown, Plus, Minus };

class EditButton {
public:
    EditButton(QLineEdit &edit, EditButtonStyle style);
    ~EditButton();
    EditButton(const EditButton &) = delete;
    EditButton &operator=(const EditButton &) = delete;

    EditButtonStyle Style() const { return m_style; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // Enabled as its owner sets it and as its edit allows: an edit whose
    // record may not change (a form browsing) holds its buttons off.
    bool Enabled() const { return m_enabled && m_allowed; }
    void SetEnabled(bool enabled);
    // Set by the edit that owns the button, from its edit state.
    void SetAllowed(bool allowed);
    void SetHint(const QString &hint);
    // The picture of a Glyph button.
    void SetGlyph(const QIcon &glyph);
    // Presses the button as a click would (no effect while disabled or hidden).
    void Click(bool up = true);

    // up: the upper half of an up-down button (always True for the others).
    std::function<void(bool up)> OnClick;

    // The actions shown in the edit (two for up-down), for tests and painting.
    QAction *Action(bool up = true) const { return up || !m_down ? m_up : m_down; }

private:
    void apply();

    QLineEdit &m_edit;
    EditButtonStyle m_style;
    QAction *m_up;
    QAction *m_down = nullptr;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_allowed = true;
};

// The picture of a button style, drawn in the text colour.
QIcon EditButtonIcon(EditButtonStyle style, bool up = true);
