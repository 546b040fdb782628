#include "uDBRadioButton.h"

#include "Field.h"
#include "SignalGuard.h"

#include <QStyleOptionButton>

TDBRadioButton::TDBRadioButton(QWidget *parent) : QRadioButton(parent)
{
    // The field decides which button of a group is checked; Qt's own
    // exclusivity could not uncheck them all for a value none of them has.
    setAutoExclusive(false);
    connect(this, &QAbstractButton::clicked, this, Guarded([this] { clicked(); }));
}

void TDBRadioButton::SetValue(int value)
{
    FValue = value;
    DataChange();
}

void TDBRadioButton::DataChange()
{
    if (Field()) setChecked(Field()->AsInteger() == FValue);
}

void TDBRadioButton::UpdateData()
{
    if (isChecked() && Field()->AsInteger() != FValue) Field()->SetAsInteger(FValue);
}

void TDBRadioButton::initStyleOption(QStyleOptionButton *option) const
{
    QRadioButton::initStyleOption(option);
    if (!EditAllowed()) option->state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver);
}

void TDBRadioButton::nextCheckState()
{
    // A click checks; it never unchecks, nor checks while the record may not change.
    if (!isChecked() && EditAllowed()) setChecked(true);
}

void TDBRadioButton::clicked()
{
    if (!EditAllowed()) return;
    if (OnClick) OnClick(*this);
    if (!hasFocus() || !Field() || !DataLink().Edit()) return;
    Field()->SetAsInteger(FValue);
    if (OnClick) OnClick(*this);
    SetModified();
}

void TDBRadioButton::SetChecked(bool value)
{
    if (value == isChecked()) return;
    setChecked(value);
    if (!hasFocus() || !Field()) return;
    SetModified();
    CommitData();
}
