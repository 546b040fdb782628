#pragma once
// A data-aware combo box with key items: the list shows Items, the field
// stores the KeyItems entry of the chosen line (the item text itself when
// there are no key items). A stored value that no key item matches shows
// no line and stays as it is until the user chooses one. Editable, the
// typed text is the value.

#include "DBFieldControl.h"
#include "KeyAwareControl.h"
#include "Variant.h"

#include <QComboBox>
#include <QStringList>

class DBComboBox : public QComboBox, public DBFieldControl, public KeyAwareControl {
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void SetItems(const QStringList &items, const QStringList &keyItems = {});
    const QStringList &KeyItems() const { return m_keyItems; }
    bool ReadOnly = false;

    // The key of the chosen line (or its text), the typed text when
    // editable, Null for no line; bound: the field's value.
    Variant Value() const;
    void SetValue(const Variant &value);
    // The line whose key matches the value (the text when without keys), -1 when none.
    int IndexOfValue(const Variant &value) const;

    bool PopupOpen() const override;
    bool FormChar(QChar ch) override;
    // Opens the list when the value may change.
    void showPopup() override;

protected:
    void DataChange() override;
    void UpdateData() override;
    bool OwnReadOnly() const override { return ReadOnly; }
    // While the record may not change the combo looks disabled and opens no list.
    void StateChange() override;
    void initStyleOption(QStyleOptionComboBox *option) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void userChanged();
    Variant unboundValue() const;

    QStringList m_keyItems;
    bool m_setting = false;
};
