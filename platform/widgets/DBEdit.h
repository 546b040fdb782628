#pragma once
// A single-line data-aware edit with buttons: the field's edit text while
// focused, its display text otherwise; typing puts the dataset into edit
// (or is refused with a beep when the field cannot change); leaving the
// edit writes the text into the field. Unbound, it holds a value of its
// own. An empty required field that may be edited shows a red mark. Bound
// to a text field it takes no more than the field's size: a paste, a drop
// or a pick that would not fit is refused with a message, never cut. A
// paste or a drop is checked as typing is: a text with a character the edit
// would not take as typed is refused whole with the edit's own message.
//
// Subclasses add pop-ups (calendar, calculator, lists) through the drop-down
// button and refine which characters may be typed and how text becomes a value.

#include "DBFieldControl.h"
#include "EditButton.h"
#include "KeyAwareControl.h"
#include "Variant.h"

#include <QLineEdit>
#include <functional>
#include <memory>
#include <vector>

class DBEdit : public QLineEdit, public DBFieldControl, public KeyAwareControl {
public:
    explicit DBEdit(QWidget *parent = nullptr);
    ~DBEdit() override;

    // Bound: the field's value. Unbound: the text, Null when empty.
    virtual Variant Value() const;
    virtual void SetValue(const Variant &value);

    // The edit's own read-only setting. What it shows (isReadOnly) is
    // read-only also while its record may not change (EditAllowed); its
    // buttons are held off then.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The line edit's setter sets the own setting too.
    void setReadOnly(bool readOnly) { SetReadOnly(readOnly); }
    // Enter stays in the edit instead of moving the focus.
    bool WantReturns = false;

    EditButton *AddEditButton(EditButtonStyle style);
    int EditButtonCount() const { return static_cast<int>(m_buttons.size()); }
    EditButton *GetEditButton(int index) const;
    // A click of a button without its own OnClick: the button's index, and
    // for an up-down button which half.
    std::function<void(DBEdit &edit, int index, bool up)> OnButtonClick;

    bool KeepsKey(int key) const override;
    bool PopupOpen() const override { return false; }
    // Space clicks an ellipsis first button when the edit is empty or read-only.
    bool FormChar(QChar ch) override;

protected:
    void DataChange() override;
    void UpdateData() override;
    bool OwnReadOnly() const override { return m_readOnly; }
    void StateChange() override;

    // The text of the field's value: its edit text while editing, else its display text.
    virtual QString FieldText(bool editing) const;
    // Writes the text into the field.
    virtual void WriteText(const QString &text);
    // Whether a typed character may enter the text.
    virtual bool IsValidChar(QChar ch) const { return (void)ch, true; }
    // The message for a text the edit does not take: the field's own when
    // bound, otherwise one naming the edit by its label.
    virtual QString RefusedTextMessage(const QString &text) const;
    // The user changed the text (typed, pasted, cut, or chose from a pop-up).
    virtual void UserTextChanged() {}
    // A button was clicked: OnButtonClick by default.
    virtual void EditButtonClick(int index, bool up);

    // Puts a text as the user would: begins editing, marks the value modified.
    // False when the value may not change.
    bool SetUserText(const QString &text);
    // Sets the text without it counting as the user's change.
    void SetTextQuietly(const QString &text);

    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void textEditedByUser();
    void applyEditState();
    // Whether the text with `inserted` in place of the selection fits the
    // field; otherwise the user is told so.
    bool insertFits(const QString &inserted);
    // A pasted or dropped text checked as typing is. Blanks and line breaks
    // around it (a copied cell brings them) are left out where the edit
    // would not take them; false, the user told why, when it is refused.
    bool insertTyped(QString &inserted);
    void pasteChecked();

    bool m_settingText = false;
    bool m_readOnly = false;
    bool m_applyingState = false;
    std::vector<std::unique_ptr<EditButton>> m_buttons;
};
