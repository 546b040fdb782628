#pragma once
// A data-aware check box: checked while the field holds ValueChecked (True
// for a Boolean field), unchecked for ValueUnchecked; with AllowGrayed a
// Null field shows the grey state. A click writes the new state at once.

#include "DBFieldControl.h"
#include "KeyAwareControl.h"
#include "Variant.h"

#include <QCheckBox>

class DBCheckBox : public QCheckBox, public DBFieldControl, public KeyAwareControl {
public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    bool AllowGrayed() const { return isTristate(); }
    void SetAllowGrayed(bool on) { setTristate(on); }
    bool ReadOnly = false;
    // The values written for the two states; True and False by default.
    Variant ValueChecked = Variant(true);
    Variant ValueUnchecked = Variant(false);

    // Bound: the field's value; unbound: the state as ValueChecked, ValueUnchecked or Null (grey).
    Variant Value() const;
    void SetValue(const Variant &value);

    bool PopupOpen() const override { return false; }

protected:
    void DataChange() override;
    void UpdateData() override;
    bool OwnReadOnly() const override { return ReadOnly; }
    // While the record may not change the box looks disabled and refuses clicks.
    void StateChange() override { update(); }
    void initStyleOption(QStyleOptionButton *option) const override;
    void nextCheckState() override;

private:
    Qt::CheckState stateOf(const Variant &value) const;
    Variant valueOf(Qt::CheckState state) const;
};
