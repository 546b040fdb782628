/*
 * Shows a field's value as a line of the combo box and writes the chosen or typed value back.
 * DataChange and SetValue look the value up with IndexOfValue; user changes arrive through
 * userChanged, which commits a picked line at once and leaves an editable box's text until the
 * focus is lost. m_setting is raised while the code itself changes the box, so that those changes
 * are not taken for the user's.
 */
#include "DBComboBox.h"

#include "Field.h"
#include "SignalGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::activated), this, Guarded([this] { userChanged(); }));
    // editTextChanged also fires when code sets the text; the line edit's modified flag singles
    // out typing.
    connect(this, &QComboBox::editTextChanged, this, Guarded([this] {
        if (!m_setting && lineEdit() && lineEdit()->isModified()) userChanged();
    }));
}

void DBComboBox::SetItems(const QStringList &items, const QStringList &keyItems)
{
    m_setting = true;
    clear();
    addItems(items);
    m_keyItems = keyItems;
    m_setting = false;
    // The clear and refill may have moved the current line, so a bound box looks its field's value
    // up again among the new keys.
    DataChange();
}

int DBComboBox::IndexOfValue(const Variant &value) const
{
    if (value.isClear()) return -1;
    const QString text = value.toString();
    if (m_keyItems.isEmpty()) return findText(text, Qt::MatchExactly);
    return static_cast<int>(m_keyItems.indexOf(text));
}

Variant DBComboBox::unboundValue() const
{
    if (isEditable()) return currentText().isEmpty() ? Variant::null() : Variant(currentText());
    const int i = currentIndex();
    if (i < 0) return Variant::null();
    if (m_keyItems.isEmpty()) return Variant(itemText(i));
    // A line past the end of a shorter key list has no key and gives Null.
    return i < m_keyItems.size() ? Variant(m_keyItems[i]) : Variant::null();
}

Variant DBComboBox::Value() const
{
    if (Bound()) return Field() ? Field()->Value() : Variant::null();
    return unboundValue();
}

void DBComboBox::SetValue(const Variant &value)
{
    if (Bound()) {
        if (Field() && BeginEdit()) Field()->SetValue(value);
        return;
    }
    m_setting = true;
    const int i = IndexOfValue(value);
    setCurrentIndex(i);
    if (isEditable() && i < 0) setEditText(value.toString());
    m_setting = false;
}

void DBComboBox::DataChange()
{
    if (!Bound()) return;
    m_setting = true;
    const Variant v = Field() ? Field()->Value() : Variant::null();
    const int i = IndexOfValue(v);
    // The index goes first, because setCurrentIndex(-1) empties the edit line and would wipe a
    // text set before it.
    setCurrentIndex(i);
    if (isEditable() && i < 0) setEditText(v.toString());
    m_setting = false;
}

void DBComboBox::UpdateData()
{
    const Variant v = unboundValue();
    if (v.isNull()) Field()->Clear();
    else Field()->SetAsString(v.toString());
}

void DBComboBox::StateChange()
{
    if (lineEdit()) lineEdit()->setReadOnly(!EditAllowed());
    if (!EditAllowed() && PopupOpen()) hidePopup();
    update();
}

void DBComboBox::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    if (!EditAllowed()) option->state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver);
}

void DBComboBox::userChanged()
{
    if (m_setting) return;
    if (!BeginEdit()) {
        QApplication::beep();
        // The box already shows the new choice, so the stored value has to be put back.
        ResetData();
        return;
    }
    SetModified();
    if (!isEditable()) CommitData();
}

void DBComboBox::keyPressEvent(QKeyEvent *e)
{
    // Keys that would change the line need a value that may change.
    const bool changing = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                          e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Home || e->key() == Qt::Key_End ||
                          (!e->text().isEmpty() && e->text().at(0).isPrint());
    // Alt is let through so that Alt+Down can reach showPopup, which checks for itself.
    if (changing && !e->modifiers().testFlag(Qt::AltModifier) && !CanModifyValue()) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBComboBox::wheelEvent(QWheelEvent *e)
{
    if (!CanModifyValue()) return;
    QComboBox::wheelEvent(e);
}

void DBComboBox::showPopup()
{
    if (!CanModifyValue()) return;
    QComboBox::showPopup();
}

void DBComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    if (LeavesControl(e->reason())) CommitData();
}

bool DBComboBox::PopupOpen() const
{
    return view() && view()->isVisible();
}

bool DBComboBox::FormChar(QChar ch)
{
    if (ch != u' ' || PopupOpen()) return false;
    // The space counts as used even when showPopup declines to open.
    showPopup();
    return true;
}
