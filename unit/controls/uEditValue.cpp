/*
 * A line edit that checks its text as a whole number, a decimal number or a number with an
 * optional percent sign, depending on FEditValueType. Integer, float and currency text can be
 * typed freely and is parsed in SetText, which focusOutEvent calls again when the user leaves the
 * control. The percent type is not parsed there; instead its typed, pasted and dropped characters
 * pass through typedChar on the way in. FTestResult carries the outcome of the last SetText to
 * SetValue and focusOutEvent, and FNehlasitChybu silences its message box.
 */
#include "uEditValue.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <memory>

TEditValue::TEditValue(QWidget *parent) : QLineEdit(parent)
{
    FEditValueType = evtString;
    FNehlasitChybu = false;
}

void TEditValue::SetAlignment(TAlignment value)
{
    FAlignment = value;
    applyAlignment();
}

void TEditValue::applyAlignment()
{
    // While focused the text is edited from the left.
    Qt::Alignment a = Qt::AlignLeft;
    if (!hasFocus()) a = FAlignment == taRightJustify ? Qt::AlignRight : FAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    setAlignment(a | Qt::AlignVCenter);
}

void TEditValue::SetPasswordChar(QChar ch)
{
    // Only null or not null matters: the mask character shown comes from Qt's style, not from ch.
    setEchoMode(ch.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

// Parses the value only to see whether it converts. A failed value is still put into the edit, so
// the user can correct it; callers learn of the failure from FTestResult. Empty text passes for
// every type.
void TEditValue::SetText(const QString &value)
{
    FTestResult = true;
    QString chyba;
    try {
        switch (FEditValueType) {
        case evtInteger:
            if (!value.isEmpty()) StrToInt(value);
            break;
        case evtFloat:
        case evtCurrency:
            if (!value.isEmpty()) StrToFloatLoose(value, true);
            break;
        case evtString:
        case evtCurrencyProc: break;
        }
    } catch (const EConvertError &) {
        // The run time's conversion error speaks English; the user reads Czech.
        chyba = FEditValueType == evtInteger ? QStringLiteral("Hodnota \"%1\" není platné celé číslo.").arg(value)
                                             : QStringLiteral("Hodnota \"%1\" není platné číslo.").arg(value);
        FTestResult = false;
    }
    if (!chyba.isEmpty() && !FNehlasitChybu) MsgBox(chyba, MB_ICONERROR, ApplicationTitle());
    // QLineEdit::setText moves the cursor and clears the undo history, so unchanged text is left
    // alone.
    if (value != text()) setText(value);
}

// Maps a character to the one to insert; a null QChar means refuse it. With a comma as the decimal
// separator, "12.5p" becomes "12,5%". Codes up to 32 pass so that keys such as Backspace, whose
// text is a control character, still work.
QChar TEditValue::typedChar(QChar ch) const
{
    if (FEditValueType != evtCurrencyProc) return ch;
    if (ch.unicode() <= 32 || ch == u'%' || ch == u'-' || (ch >= u'0' && ch <= u'9')) return ch;
    if (ch == u',' || ch == u'.') return FormatSettings().DecimalSeparator;
    if (ch == u'P' || ch == u'p') return u'%';
    return QChar();
}

// All or nothing: one refused character or a second separator leaves the edit untouched.
bool TEditValue::insertChecked(const QString &inserted)
{
    if (isReadOnly()) return false;
    QString put;
    const QString trimmed = inserted.trimmed();
    for (const QChar ch : trimmed) {
        const QChar p = typedChar(ch);
        if (p.isNull()) {
            MsgBox(QStringLiteral("Hodnota \"%1\" není platná: zadejte číslo, případně s \"%\" na konci.").arg(trimmed),
                   MB_ICONERROR, ApplicationTitle());
            return false;
        }
        put += p;
    }
    if (FEditValueType == evtCurrencyProc) {
        // One decimal separator, as typing allows.
        const QChar dec = FormatSettings().DecimalSeparator;
        // The selection will be replaced by the insert, so its separator doesn't count. Putting
        // "2,7" into "1,5" gives 1 + 1 and is refused; with ",5" selected the rest is "1" and the
        // result is "12,7".
        const QString rest = text().remove(selectionStart() < 0 ? 0 : selectionStart(), selectedText().size());
        if (put.count(dec) + (rest.contains(dec) ? 1 : 0) > 1) {
            MsgBox(QStringLiteral("Hodnota \"%1\" není platná: číslo má nejvýše jednu desetinnou čárku.").arg(trimmed),
                   MB_ICONERROR, ApplicationTitle());
            return false;
        }
    }
    insert(put);
    return true;
}

bool TEditValue::Proc() const
{
    const QString t = text();
    return !t.isEmpty() && t.endsWith(QLatin1Char('%'));
}

void TEditValue::SetProc(bool value)
{
    if (value && !Proc()) SetText(text() + QLatin1Char('%'));
    else if (!value && Proc()) SetText(text().chopped(1));
}

// A lone sign or percent mark counts as no value. "15" and "15%" both give "15"; Proc() tells them
// apart.
Variant TEditValue::Value() const
{
    const QString t = Trim(text());
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") || t == QLatin1String("%"))
        return Variant::null();
    return Variant(Proc() ? t.chopped(1) : t);
}

void TEditValue::SetValue(const Variant &value)
{
    FNehlasitChybu = true;
    SetText(value.isClear() ? QString() : value.toString());
    // A value that doesn't convert becomes empty without a message, and this second call sets
    // FTestResult back to true.
    if (!FTestResult) SetText(QString());
    FNehlasitChybu = false;
}

void TEditValue::keyPressEvent(QKeyEvent *e)
{
    if (FEditValueType == evtCurrencyProc && e->matches(QKeySequence::Paste)) {
        e->accept();
        insertChecked(QApplication::clipboard()->text());
        return;
    }
    const QString typed = e->text();
    if (FEditValueType != evtCurrencyProc || typed.size() != 1 ||
        e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar ch = typed.at(0);
    QChar put = typedChar(ch);
    // One decimal separator.
    if ((ch == u',' || ch == u'.') && text().contains(put)) put = QChar();
    if (put.isNull()) {
        // Accepting the refused key keeps it from travelling on to the parent widget.
        e->accept();
        return;
    }
    if (put == ch) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(put));
    QLineEdit::keyPressEvent(&replaced);
    e->accept();
}

void TEditValue::contextMenuEvent(QContextMenuEvent *e)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's paste goes through the same check as Ctrl+V.
    if (auto *vlozit = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        vlozit && FEditValueType == evtCurrencyProc) {
        // Without this the built-in paste would run as well, unchecked.
        vlozit->disconnect();
        connect(vlozit, &QAction::triggered, this, Guarded([this] { insertChecked(QApplication::clipboard()->text()); }));
    }
    menu->exec(e->globalPos());
}

void TEditValue::dropEvent(QDropEvent *e)
{
    // Dragging within the edit itself stays with QLineEdit.
    if (FEditValueType == evtCurrencyProc && e->source() != this && e->mimeData()->hasText()) {
        // Checked and put as a paste is, at the place dropped on.
        setCursorPosition(cursorPositionAt(e->position().toPoint()));
        // Reported as a copy, so the source of the drag doesn't remove its own text.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        insertChecked(e->mimeData()->text());
        return;
    }
    QLineEdit::dropEvent(e);
}

void TEditValue::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    applyAlignment();
}

void TEditValue::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Only leaving for another control checks: not a message box of the check itself.
    if (m_checking || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) {
        applyAlignment();
        return;
    }
    m_checking = true;
    // Passing the current text back runs the check without replacing anything.
    SetText(text());
    m_checking = false;
    if (FTestResult) {
        applyAlignment();
        return;
    }
    RefocusAfterError(this);
}
