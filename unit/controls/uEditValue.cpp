#include "uEditValue.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "WidgetErrors.h"

#include <QKeyEvent>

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
    setEchoMode(ch.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TEditValue::SetText(const QString &value)
{
    FTestResult = true;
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
    } catch (const EConvertError &e) {
        if (!FNehlasitChybu) MsgBox(e.message(), MB_ICONERROR, ApplicationTitle());
        FTestResult = false;
    }
    if (value != text()) setText(value);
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
    if (!FTestResult) SetText(QString());
    FNehlasitChybu = false;
}

void TEditValue::keyPressEvent(QKeyEvent *e)
{
    const QString typed = e->text();
    if (FEditValueType != evtCurrencyProc || typed.size() != 1 ||
        e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar ch = typed.at(0);
    QChar put;
    if (ch.unicode() <= 32 || ch == u'%' || ch == u'-' || (ch >= u'0' && ch <= u'9')) {
        put = ch;
    } else if (ch == u',' || ch == u'.') {
        const QChar dec = FormatSettings().DecimalSeparator;
        if (!text().contains(dec)) put = dec;
    } else if (ch == u'P' || ch == u'p') {
        put = u'%';
    }
    if (put.isNull()) {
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
    SetText(text());
    m_checking = false;
    if (FTestResult) {
        applyAlignment();
        return;
    }
    RefocusAfterError(this);
}
