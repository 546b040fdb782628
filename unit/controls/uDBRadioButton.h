#pragma once
// A radio button bound to an integer field: checked while the field holds
// its Value, and writing Value into the field when the user checks it.
// Several buttons on one field form a group through the field alone.

#include "DBFieldControl.h"

#include <QRadioButton>
#include <functional>

class TDBRadioButton : public QRadioButton, public DBFieldControl {
public:
    explicit TDBRadioButton(QWidget *parent = nullptr);

    int Value() const { return FValue; }
    void SetValue(int value);
    // Changes the check; while the button has the focus the field follows.
    void SetChecked(bool value);

    // Runs on every click; a click of the focused button runs it a second
    // time once the field holds the button's value.
    std::function<void(TDBRadioButton &)> OnClick;

protected:
    void DataChange() override;
    void UpdateData() override;
    bool OwnReadOnly() const override { return false; }
    // While the record may not change the button looks disabled and refuses clicks.
    void StateChange() override { update(); }
    void initStyleOption(QStyleOptionButton *option) const override;
    void nextCheckState() override;

private:
    void clicked();

    int FValue = 0;
};
