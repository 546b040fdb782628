#pragma once
// A single-line edit typed by TEditValueType: the text is checked as an
// integer or a number when it is set and when the edit is left (a text that
// does not convert shows the conversion error and keeps the focus, the text
// stays as typed); while not focused the text stands right-aligned or
// centred; amounts that may be percentages take only digits, a sign, one
// decimal separator and a trailing "%", pasted or dropped as typed (a text
// with any other character is refused whole, with a message). The
// value-input dialog builds its number fields from it.

#include "Variant.h"
#include "DataSetTypes.h"

#include <QLineEdit>

enum TEditValueType { evtString, evtInteger, evtFloat, evtCurrency, evtCurrencyProc };

class TEditValue : public QLineEdit {
public:
    explicit TEditValue(QWidget *parent = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TEditValueType EditValueType() const { return FEditValueType; }
    void SetEditValueType(TEditValueType value) { FEditValueType = value; }
    // A character shown for every character of the text; none by default.
    void SetPasswordChar(QChar ch);

    // Stores the text unchanged and checks it by the type; a failed check
    // shows the conversion error unless messages are suppressed.
    void SetText(const QString &value);
    QString Text() const { return text(); }
    // The last check succeeded.
    bool TestResult() const { return FTestResult; }

    // The text ends with "%".
    bool Proc() const;
    void SetProc(bool value);
    // The trimmed text without a trailing "%", as a string; Null for an
    // empty text, "-", "+" or "%".
    Variant Value() const;
    // Sets the text of the value quietly; a value that fails the check empties the edit.
    void SetValue(const Variant &value);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void applyAlignment();
    // What a typed character puts into the text; none when it is refused.
    QChar typedChar(QChar ch) const;
    // A pasted or dropped text put as typed, or refused whole with a message.
    bool insertChecked(const QString &inserted);

    TAlignment FAlignment = taLeftJustify;
    TEditValueType FEditValueType = evtString;
    bool FTestResult = true;
    bool FNehlasitChybu = false;
    bool m_checking = false;
};
