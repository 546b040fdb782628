/*
 * Translates between a field's value and the state of a check box by comparing with two
 * configurable values. A field's change reaches the box through DataChange; a click begins an
 * edit, switches the box and commits, and UpdateData writes the state as a value. Unbound, the
 * box's own state serves as the value.
 */
#include "DBCheckBox.h"

#include "Field.h"

#include <QApplication>
#include <QStyleOptionButton>

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent) {}

Qt::CheckState DBCheckBox::stateOf(const Variant &value) const
{
    if (value.isClear()) return isTristate() ? Qt::PartiallyChecked : Qt::Unchecked;
    // A failed comparison (a text against a number) is no match.
    auto same = [](const Variant &a, const Variant &b) {
        try {
            return a == b;
        } catch (const Exception &) {
            return false;
        }
    };
    // ValueChecked is tried first, so it wins should both values be equal.
    if (same(value, ValueChecked)) return Qt::Checked;
    if (same(value, ValueUnchecked)) return Qt::Unchecked;
    return isTristate() ? Qt::PartiallyChecked : Qt::Unchecked;
}

Variant DBCheckBox::valueOf(Qt::CheckState state) const
{
    switch (state) {
    case Qt::Checked: return ValueChecked;
    case Qt::Unchecked: return ValueUnchecked;
    case Qt::PartiallyChecked: break;
    }
    return Variant::null();
}

Variant DBCheckBox::Value() const
{
    if (Bound()) return Field() ? Field()->Value() : Variant::null();
    return valueOf(checkState());
}

void DBCheckBox::SetValue(const Variant &value)
{
    if (Bound()) {
        if (Field() && BeginEdit()) Field()->SetValue(value);
        return;
    }
    setCheckState(stateOf(value));
}

void DBCheckBox::DataChange()
{
    if (!Bound()) return;
    // setCheckState does not pass through nextCheckState, so showing a field's value writes
    // nothing back.
    setCheckState(Field() ? stateOf(Field()->Value()) : Qt::Unchecked);
}

void DBCheckBox::UpdateData()
{
    Field()->SetValue(valueOf(checkState()));
}

void DBCheckBox::initStyleOption(QStyleOptionButton *option) const
{
    QCheckBox::initStyleOption(option);
    if (!EditAllowed()) option->state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver);
}

void DBCheckBox::nextCheckState()
{
    // Asked before the state changes, so a refused click leaves the box as it was.
    if (!BeginEdit()) {
        QApplication::beep();
        return;
    }
    // Grey is reached only from the field (Null), never by clicking.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    SetModified();
    CommitData();
}
