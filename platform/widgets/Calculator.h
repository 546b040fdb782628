#pragma once
// The small calculator that drops down from number edits and from numeric
// cells of the grid: digits, the decimal comma, + - * /, sign change,
// backspace and clear. "=" shows the result; Enter (or "OK") shows it and
// hands it over; Esc gives up. Division by zero shows "Chyba" until cleared.

#include <QFrame>
#include <QString>
#include <functional>

class QLineEdit;

class Calculator : public QFrame {
public:
    explicit Calculator(QWidget *parent = nullptr);

    void SetValue(double value);
    // The number shown.
    double Value() const;
    QString DisplayText() const;
    bool HasError() const { return m_error; }

    // Presses one key as its button would: "0".."9", ",", "+", "-", "*",
    // "/", "=", "OK", "C", "<-" (backspace), "+/-".
    void Press(const QString &key);

    std::function<void(double value)> OnAccept;
    std::function<void()> OnCancel;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void digit(const QString &d);
    void operation(QChar op);
    bool evaluate();
    void show(double value);
    void showText(const QString &text);

    QLineEdit *m_display;
    QString m_entry;          // the number being typed, empty when none
    double m_accumulator = 0; // the left operand
    QChar m_pending;          // the operator waiting for its right operand
    bool m_error = false;
};
