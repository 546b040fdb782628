/*
 * Adds number parsing, number formatting and a drop-down calculator to DBEdit. Unbound, Value
 * parses the text whenever it is asked, and TextError uses that result to tell a bad number from
 * an empty edit; bound, reading and writing stay with DBEdit. The button, Alt+Down and FormChar
 * lead to DropDownCalculator, and an accepted result comes back through SetUserText.
 */
#include "DBNumberEdit.h"

#include "Calculator.h"
#include "Field.h"
#include "FloatFormat.h"
#include "FormatSettings.h"
#include "PopupFrame.h"
#include "WidgetErrors.h"

#include <QApplication>
#include <QKeyEvent>

QString NumberEditText(double value)
{
    return FloatToStr(value);
}

DBNumberEdit::DBNumberEdit(QWidget *parent) : DBEdit(parent)
{
    setAlignment(Qt::AlignRight);
    AddEditButton(EditButtonStyle::DropDown);
}

DBNumberEdit::~DBNumberEdit() = default;

Variant DBNumberEdit::Value() const
{
    if (Bound()) return DBEdit::Value();
    QString t = text();
    // Blanks and no-break spaces may group the digits: "1 234" is parsed as "1234".
    t.remove(u' ').remove(QChar(0x00A0));
    double v = 0;
    if (t.isEmpty() || !TryStrToFloat(t, v)) return Variant::null();
    return Variant(v);
}

QString DBNumberEdit::TextError() const
{
    // Text of blanks alone counts as empty. For other unbound text a Null from Value means it did
    // not parse, as with "1-2".
    if (Bound() || text().trimmed().isEmpty() || !Value().isNull()) return QString();
    return RefusedTextMessage(text().trimmed());
}

QString DBNumberEdit::RefusedTextMessage(const QString &text) const
{
    if (Field()) return DBEdit::RefusedTextMessage(text);
    const QString label = ControlLabel(*this);
    if (label.isEmpty()) return QStringLiteral("Hodnota \"%1\" není číslo: zadejte číslo.").arg(text);
    return QStringLiteral("Hodnota \"%1\" není v poli \"%2\" platná: zadejte číslo.").arg(text, label);
}

void DBNumberEdit::SetValue(const Variant &value)
{
    if (Bound() || value.isClear() || !value.isNumeric()) {
        DBEdit::SetValue(value);
        return;
    }
    SetTextQuietly(NumberEditText(value.toDouble()));
}

QString DBNumberEdit::FieldText(bool editing) const
{
    // The leading :: names the class, since Field alone is the accessor method in this scope.
    const ::Field *f = Field();
    if (!editing || !f || !f->EditFormat().isEmpty() || f->IsNull()) return DBEdit::FieldText(editing);
    return NumberEditText(f->AsFloat());
}

bool DBNumberEdit::IsValidChar(QChar ch) const
{
    // Each character is judged without its place, so "1-2" passes here and is left to the parsing
    // in Value.
    return ch.isDigit() || ch == u'-' || ch == u'+' || ch == u',' || ch == u'.' || ch == u' ' ||
           ch == QChar(0x00A0) || ch == u'e' || ch == u'E';
}

void DBNumberEdit::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    if ((t == QLatin1String(".") || t == QLatin1String(",")) && !isReadOnly()) {
        // Either key types the program's separator, once.
        const QChar dec = FormatSettings().DecimalSeparator;
        // A second separator is refused unless the selection, which typing replaces, holds the
        // first one.
        if (text().contains(dec) && !selectedText().contains(dec)) {
            QApplication::beep();
        } else {
            // The event is made anew because its text must be the separator: where that is a
            // comma, the "." key reaches DBEdit as ",".
            QKeyEvent typed(QEvent::KeyPress, e->key(), e->modifiers(), QString(dec));
            DBEdit::keyPressEvent(&typed);
        }
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Down && e->modifiers().testFlag(Qt::AltModifier)) {
        DropDownCalculator();
        e->accept();
        return;
    }
    DBEdit::keyPressEvent(e);
}

double DBNumberEdit::CalculatorStartValue() const
{
    QString t = text();
    t.remove(u' ').remove(QChar(0x00A0));
    return StrToFloatDef(t, 0);
}

void DBNumberEdit::EditButtonClick(int index, bool up)
{
    if (index == 0) {
        if (CalculatorVisible()) {
            CloseCalculator();
            return;
        }
        try {
            DropDownCalculator();
        } catch (...) {
            HandleWidgetError(std::current_exception());
        }
        return;
    }
    DBEdit::EditButtonClick(index, up);
}

bool DBNumberEdit::FormChar(QChar ch)
{
    // The result is true even when DropDownCalculator returns without opening, as it does for a
    // read-only edit.
    if (ch != u' ' && ch.toUpper() != u'K') return false;
    DropDownCalculator();
    return true;
}

void DBNumberEdit::DropDownCalculator()
{
    if (CalculatorVisible() || isReadOnly() || !CanModifyValue()) return;
    const double start = StartValueOf ? StartValueOf(text()) : CalculatorStartValue();
    // Popup and calculator are built at the first opening and kept; later ones only set a new
    // start value.
    if (!m_popup) {
        m_popup = new PopupFrame(this);
        m_popup->setObjectName(QStringLiteral("CalculatorPopup"));
        m_calculator = new Calculator(m_popup);
        m_popup->SetContent(m_calculator);
        m_calculator->OnAccept = [this](double v) {
            m_popup->hide();
            SetUserText(NumberEditText(v));
            setFocus(Qt::PopupFocusReason);
        };
        m_calculator->OnCancel = [this] { CloseCalculator(); };
    }
    m_calculator->SetValue(start);
    m_popup->ShowAt(this);
}

void DBNumberEdit::CloseCalculator()
{
    if (m_popup && m_popup->isVisible()) m_popup->hide();
    setFocus(Qt::PopupFocusReason);
}

bool DBNumberEdit::CalculatorVisible() const
{
    return m_popup && m_popup->isVisible();
}
