#pragma once
// A data-aware number edit: right-aligned, only digits, a minus sign and
// one decimal separator ("." and "," both type the program's separator);
// its drop-down button (or Space and "K" offered by a form) opens the
// calculator, whose result replaces the text.

#include "DBEdit.h"

class Calculator;
class PopupFrame;

class DBNumberEdit : public DBEdit {
public:
    explicit DBNumberEdit(QWidget *parent = nullptr);
    ~DBNumberEdit() override;

    // Unbound: the number typed as a double, Null when empty or not a number.
    Variant Value() const override;
    // Unbound: the edit's message when its text is no number (empty when it
    // is one, or empty), for a dialog to refuse rather than read it as none.
    QString TextError() const;
    void SetValue(const Variant &value) override;

    void DropDownCalculator();
    void CloseCalculator();
    bool CalculatorVisible() const;
    Calculator *GetCalculator() const { return m_calculator; }

    // Where the calculator's start value comes from instead of CalculatorStartValue (the grid's editor).
    std::function<double(const QString &text)> StartValueOf;

    bool PopupOpen() const override { return CalculatorVisible(); }
    bool FormChar(QChar ch) override;

protected:
    // While editing, the plain number (the field's edit format when it has one).
    QString FieldText(bool editing) const override;
    // The number the calculator starts from: the text without blanks, 0 when
    // it is empty or no number.
    virtual double CalculatorStartValue() const;
    bool IsValidChar(QChar ch) const override;
    QString RefusedTextMessage(const QString &text) const override;
    void EditButtonClick(int index, bool up) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    PopupFrame *m_popup = nullptr;
    Calculator *m_calculator = nullptr;
};

// The text of a number as the edits show it: the program's decimal separator, no exponent below 1e15.
QString NumberEditText(double value);
