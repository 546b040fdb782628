/*
 * Joins a multi-line text edit to a data field or, when unbound, to a value read straight from its
 * text. Field text comes in through DataChange and goes back through UpdateData, while typing and
 * pasting first ask BeginEdit. Two flags mark the memo's own work, m_setting for text it loads and
 * m_applyingState for a read-only change it makes, so that its handlers do not mistake either for
 * one from outside.
 */
#include "DBMemo.h"

#include "Field.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"

#include <QApplication>
#include <QKeyEvent>

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, Guarded([this] {
        if (!m_setting) SetModified();
    }));
}

void DBMemo::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyEditState();
}

void DBMemo::applyEditState()
{
    // Setting read-only sends ReadOnlyChange to changeEvent during the call. The flag keeps a
    // state that comes only from EditAllowed from being stored in m_readOnly.
    m_applyingState = true;
    QPlainTextEdit::setReadOnly(m_readOnly || !EditAllowed());
    m_applyingState = false;
}

void DBMemo::changeEvent(QEvent *e)
{
    QPlainTextEdit::changeEvent(e);
    // Set through the text edit itself (its property, a base pointer): the own setting.
    if (e->type() == QEvent::ReadOnlyChange && !m_applyingState) {
        m_readOnly = QPlainTextEdit::isReadOnly();
        applyEditState();
    }
}

Variant DBMemo::Value() const
{
    if (Bound()) return Field() ? Field()->Value() : Variant::null();
    const QString t = toPlainText();
    return t.isEmpty() ? Variant::null() : Variant(t);
}

void DBMemo::SetValue(const Variant &value)
{
    if (Bound()) {
        if (Field() && BeginEdit()) Field()->SetValue(value);
        return;
    }
    setQuietly(value.toString());
}

void DBMemo::setQuietly(const QString &text)
{
    // textChanged fires inside setPlainText, so without the flag loaded text would count as
    // modified.
    m_setting = true;
    setPlainText(text);
    m_setting = false;
}

void DBMemo::DataChange()
{
    if (!Bound()) return;
    setQuietly(Field() ? Field()->AsString() : QString());
}

void DBMemo::UpdateData()
{
    Field()->SetAsString(toPlainText());
}

void DBMemo::keyPressEvent(QKeyEvent *e)
{
    // Keys without text, such as the arrows, move the caret without asking BeginEdit.
    const bool editing = !e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
                         e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
    if (editing && e->key() != Qt::Key_Escape && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab &&
        !isReadOnly() && !BeginEdit()) {
        QApplication::beep();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (!BeginEdit()) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (!LeavesControl(e->reason())) return;
    if (!CommitData()) RefocusAfterError(this);
}
