/*
 * A small pocket calculator whose buttons and keyboard both end in Press, which takes the name of
 * a key. Digits gather in m_entry; an operator stores the shown number in m_accumulator and itself
 * in m_pending, and evaluate joins the two once a second number is typed. There is no operator
 * precedence: 2 + 3 * 4 = gives 20. An empty m_entry means the display shows a result and not
 * typing. After a division by zero, m_error blocks the keys until C or SetValue clears it.
 */
#include "Calculator.h"

#include "FloatFormat.h"
#include "FormatSettings.h"
#include "SignalGuard.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {
const QString ErrorText = QStringLiteral("Chyba");
}

Calculator::Calculator(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Calculator"));
    // Only the frame takes the focus; the display and the buttons refuse it, so typed keys keep
    // reaching keyPressEvent after a click.
    setFocusPolicy(Qt::StrongFocus);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(3, 3, 3, 3);
    m_display = new QLineEdit(this);
    m_display->setReadOnly(true);
    m_display->setFocusPolicy(Qt::NoFocus);
    m_display->setAlignment(Qt::AlignRight);
    grid->addWidget(m_display, 0, 0, 1, 4);
    static const char *const keys[5][4] = {{"C", "<-", "+/-", "/"},
                                           {"7", "8", "9", "*"},
                                           {"4", "5", "6", "-"},
                                           {"1", "2", "3", "+"},
                                           {"0", ",", "=", "OK"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            // The key's name is what Press understands and what the object name is built from; the
            // caption may differ, so changing a caption does not affect the behaviour.
            const QString key = QString::fromLatin1(keys[r][c]);
            const QString caption = key == QLatin1String("<-") ? QStringLiteral("←")
                                    : key == QLatin1String("+/-") ? QStringLiteral("±")
                                                                   : key;
            auto *b = new QPushButton(caption, this);
            b->setObjectName(QStringLiteral("calc_") + key);
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(30, 24);
            connect(b, &QPushButton::clicked, this, Guarded([this, key] { Press(key); }));
            grid->addWidget(b, r + 1, c);
        }
    show(0);
}

void Calculator::SetValue(double value)
{
    // With the entry empty and no operator pending, the value acts as a result: a digit starts a
    // new number, an operator continues from it.
    m_entry.clear();
    m_accumulator = value;
    m_pending = QChar();
    m_error = false;
    show(value);
}

double Calculator::Value() const
{
    double v = 0;
    // The display is the source of the operand, so calculation goes on with the number as shown. A
    // text that is not a number counts as 0.
    return TryStrToFloat(m_display->text(), v) ? v : 0;
}

QString Calculator::DisplayText() const
{
    return m_display->text();
}

void Calculator::show(double value)
{
    showText(FloatToStr(value));
}

void Calculator::showText(const QString &text)
{
    m_display->setText(text);
}

void Calculator::Press(const QString &key)
{
    // C is handled before the error check because it is the key that ends the error state.
    if (key == QLatin1String("C")) {
        SetValue(0);
        return;
    }
    if (m_error) return;
    if (key.size() == 1 && key.at(0).isDigit()) {
        digit(key);
    } else if (key == QLatin1String(",")) {
        // The key is named "," whatever the settings say; the character added is the current
        // separator. With nothing typed it starts "0" plus the separator, and a second press adds
        // nothing.
        const QChar dec = FormatSettings().DecimalSeparator;
        if (m_entry.isEmpty()) m_entry = QStringLiteral("0");
        if (!m_entry.contains(dec)) m_entry += dec;
        showText(m_entry);
    } else if (key == QLatin1String("<-")) {
        // Only typed digits can be taken back, not a result. Removing the 5 of "-5" would leave a
        // lone sign, so that is cleared as well and "0" is shown.
        if (m_entry.isEmpty()) return;
        m_entry.chop(1);
        if (m_entry == QLatin1String("-")) m_entry.clear();
        showText(m_entry.isEmpty() ? QStringLiteral("0") : m_entry);
    } else if (key == QLatin1String("+/-")) {
        if (!m_entry.isEmpty()) {
            // A typed number has its sign changed as text, so typing can go on; a result is
            // negated as a number.
            m_entry = m_entry.startsWith(u'-') ? m_entry.mid(1) : QLatin1Char('-') + m_entry;
            showText(m_entry);
        } else {
            m_accumulator = -Value();
            show(m_accumulator);
        }
    } else if (key == QLatin1String("=")) {
        evaluate();
    } else if (key == QLatin1String("OK")) {
        // A pending operation is finished first, so 2 + 3 OK hands over 5. A division by zero
        // hands over nothing.
        if (evaluate() && OnAccept) OnAccept(Value());
    } else if (key.size() == 1 && QStringLiteral("+-*/").contains(key)) {
        operation(key.at(0));
    }
}

void Calculator::digit(const QString &d)
{
    // A leading zero is replaced, so 0 then 7 gives "7" and "-0" then 7 gives "-7". An entry with
    // a separator does not match and keeps its zero.
    if (m_entry == QLatin1String("0")) m_entry.clear();
    if (m_entry == QLatin1String("-0")) m_entry = QStringLiteral("-");
    m_entry += d;
    showText(m_entry);
}

void Calculator::operation(QChar op)
{
    // With an operator pending and nothing typed since, only the operator is exchanged: 5 + * 3 =
    // gives 15.
    if (!m_entry.isEmpty() || m_pending.isNull()) {
        if (!evaluate()) return;
    }
    m_accumulator = Value();
    m_pending = op;
}

bool Calculator::evaluate()
{
    if (m_error) return false;
    const double right = Value();
    double result = right;
    // Without a second number the pending operator is dropped, so 5 + = leaves 5.
    if (!m_pending.isNull() && !m_entry.isEmpty()) {
        switch (m_pending.unicode()) {
        case u'+': result = m_accumulator + right; break;
        case u'-': result = m_accumulator - right; break;
        case u'*': result = m_accumulator * right; break;
        case u'/':
            if (right == 0) {
                m_error = true;
                m_entry.clear();
                m_pending = QChar();
                showText(ErrorText);
                return false;
            }
            result = m_accumulator / right;
            break;
        default: break;
        }
    }
    m_pending = QChar();
    // Clearing the entry makes the next digit start a new number instead of extending the result.
    m_entry.clear();
    m_accumulator = result;
    show(result);
    return true;
}

void Calculator::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Press(QStringLiteral("OK")); break;
    case Qt::Key_Escape:
        if (OnCancel) OnCancel();
        break;
    case Qt::Key_Backspace: Press(QStringLiteral("<-")); break;
    case Qt::Key_Delete: Press(QStringLiteral("C")); break;
    case Qt::Key_F9: Press(QStringLiteral("+/-")); break;
    default:
        // Both decimal characters lead to the same key, so either one works under any setting.
        if (t == QLatin1String(".") || t == QLatin1String(",")) Press(QStringLiteral(","));
        else if (t.size() == 1 && (t.at(0).isDigit() || QStringLiteral("+-*/=").contains(t))) Press(t);
        else if (t.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0) Press(QStringLiteral("C"));
        else {
            // Keys not used here go to the base class and must return before accept(), so that the
            // parent can still receive them.
            QFrame::keyPressEvent(e);
            return;
        }
    }
    // Accepting keeps Enter and Escape from travelling on to a surrounding dialog, which would act
    // on them itself.
    e->accept();
}
