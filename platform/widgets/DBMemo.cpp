#include "DBMemo.h"

#include "Field.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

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

int DBMemo::MaxLength() const
{
    return Bound() && Field() ? FieldTextLimit(*Field()) : 0;
}

namespace {
// Whether the memo's text with `inserted` in place of its selection passes
// the limit (0: none); its length then.
bool passesLimit(const QPlainTextEdit &memo, const QString &inserted, int limit, qsizetype *length = nullptr)
{
    const qsizetype n = memo.toPlainText().size() - memo.textCursor().selectedText().size() + inserted.size();
    if (length) *length = n;
    return limit > 0 && n > limit;
}
} // namespace

void DBMemo::keyPressEvent(QKeyEvent *e)
{
    // A character or a new line past a text field's size is refused.
    const bool novyRadek = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QString typed = novyRadek ? QStringLiteral("\n") : e->text();
    if ((novyRadek || (typed.size() == 1 && typed.at(0).isPrint())) &&
        !e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier) && passesLimit(*this, typed, MaxLength())) {
        QApplication::beep();
        e->accept();
        return;
    }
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
    if (qsizetype length = 0; passesLimit(*this, source->text(), MaxLength(), &length)) {
        RefuseText(TextDoesNotFitMessage(Field()->DisplayName(), length, MaxLength()));
        return;
    }
    if (!BeginEdit()) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (!LeavesControl(e->reason())) return;
    if (!CommitData()) RefocusAfterError(this);
}
