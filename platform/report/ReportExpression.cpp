/*
 * Turns the expressions and bracketed texts of a report template into trees of nodes that are
 * evaluated again and again against a ReportExprContext. The parser works by recursive descent and
 * asks the ReportExprScope while it reads: fields become handles, aggregates become slots, and
 * variables are replaced by the value they have at that moment. Evaluation then passes Variants up
 * the tree, with shared helpers deciding the result type and what Null does. Syntax errors and
 * unknown names therefore surface at compile time, while division by zero, overflow and
 * incomparable values surface during evaluation. Both kinds raise EReportError, but only the
 * parser's messages carry a position.
 */
#include "ReportExpression.h"

#include "Currency.h"
#include "DateTime.h"
#include "FloatFormat.h"
#include "Format.h"
#include "ReportError.h"
#include "StringFunctions.h"

#include <cmath>
#include <limits>

namespace {

// ---------------------------------------------------------------- values

bool isDate(const Variant &v) { return v.type() == varDate; }

// Raised while a value is computed, when the source text is no longer at hand, so the message has
// no position in it.
[[noreturn]] void evalError(const QString &message) { throw EReportError(message); }

Variant makeInt(int64_t v) { return Variant(v); }

// Shows both operands as the report would print them, so the user can recognise the values that
// caused the error.
[[noreturn]] void overflowError(const QString &op, const Variant &a, const Variant &b)
{
    evalError(QStringLiteral("Výsledek výpočtu %1 %2 %3 je mimo rozsah")
                  .arg(ReportValueToText(a), op, ReportValueToText(b)));
}

// Declared ahead because arith wraps it. Callers go through arith, otherwise a conversion error
// would leave here as an EConvertError.
Variant arithChecked(QChar op, const Variant &a, const Variant &b);

// Money that leaves its range and whole numbers that leave 64 bits are
// errors of the report, never wrapped or quietly turned into another type.
Variant arith(QChar op, const Variant &a, const Variant &b)
{
    // Each EConvertError from the conversions or money arithmetic inside ends up as the
    // out-of-range message. EReportError derives straight from Exception, so "Dělení nulou" raised
    // inside passes this catch unchanged.
    try {
        return arithChecked(op, a, b);
    } catch (const EConvertError &) {
        overflowError(QString(op), a, b);
    }
}

Variant arithChecked(QChar op, const Variant &a, const Variant &b)
{
    // Must come before the Null test: a text joined with Null stays a text, whereas 5 + Null is
    // Null. Text on either side also makes "+" a join, so '1' + 2 gives "12" and not 3.
    if (op == QLatin1Char('+') && (a.isString() || b.isString()))
        return Variant(ReportValueToText(a) + ReportValueToText(b));
    if (a.isNull() || b.isNull())
        return Variant::null();
    // Division works in double for whole numbers and money too, so 7 / 2 is 3.5. Null has been
    // handled above, which makes Null / 0 a Null and not an error.
    if (op == QLatin1Char('/')) {
        const double d = b.toDouble();
        if (d == 0)
            evalError(QStringLiteral("Dělení nulou"));
        return Variant(a.toDouble() / d);
    }
    // Dates are computed as day numbers. Date minus date is a plain count of days, a product is a
    // plain number, and the other sums and differences stay dates, so a date + 1 is the next day.
    if (isDate(a) || isDate(b)) {
        const double r = op == QLatin1Char('+') ? a.toDouble() + b.toDouble()
                       : op == QLatin1Char('-') ? a.toDouble() - b.toDouble()
                                                 : a.toDouble() * b.toDouble();
        if (op == QLatin1Char('-') && isDate(a) && isDate(b))
            return Variant(r);
        if (op == QLatin1Char('*'))
            return Variant(r);
        return Variant::fromDateTime(r);
    }
    // Currency is excluded from both float flags, so that a money operand is not taken for a plain
    // float by the branches below.
    const bool aFloat = a.isFloat() && a.type() != varCurrency;
    const bool bFloat = b.isFloat() && b.type() != varCurrency;
    const bool aCurr = a.type() == varCurrency;
    const bool bCurr = b.type() == varCurrency;
    const bool aText = a.isString(), bText = b.isString();
    if (aCurr || bCurr) {
        if (op == QLatin1Char('*')) {
            if (aCurr && bCurr)
                return Variant(a.toCurrency() * b.toCurrency());
            // A product with one money operand stays money. A float or text factor is applied as a
            // double, while other factors go through toInt64 and are multiplied without a detour
            // through floating point.
            const Variant &money = aCurr ? a : b;
            const Variant &other = aCurr ? b : a;
            if (other.isFloat() || other.isString())
                return Variant(money.toCurrency().multipliedBy(other.toDouble()));
            return Variant(money.toCurrency() * other.toInt64());
        }
        // Money plus or minus money, a whole number or (for minus) a text stays exact money. With
        // a float operand it drops to the double branch below and the result is no longer money.
        if (!(aFloat || bFloat)) {
            const Currency x = a.toCurrency(), y = b.toCurrency();
            return Variant(op == QLatin1Char('+') ? x + y : x - y);
        }
    }
    // Text reaches this point just for "-" and "*", since "+" has already joined it. It is read as
    // a number, so '3' * 2 gives 6 as a double.
    if (aFloat || bFloat || aText || bText) {
        const double x = a.toDouble(), y = b.toDouble();
        return Variant(op == QLatin1Char('+') ? x + y : op == QLatin1Char('-') ? x - y : x * y);
    }
    const int64_t x = a.toInt64(), y = b.toInt64();
    int64_t r = 0;
    // The builtins store the wrapped result in r and report the overflow by their return value, so
    // r must not be used before the test. For example, 9223372036854775807 + 1 raises the error.
    const bool overflow = op == QLatin1Char('+') ? __builtin_add_overflow(x, y, &r)
                        : op == QLatin1Char('-') ? __builtin_sub_overflow(x, y, &r)
                                                  : __builtin_mul_overflow(x, y, &r);
    if (overflow)
        overflowError(QString(op), a, b);
    return makeInt(r);
}

// Operands are made whole by toInt64 before the division, and the quotient is cut toward zero: -7
// div 2 is -3 and -7 mod 2 is -1. Null in either operand gives Null, even with a zero divisor.
Variant intDivMod(bool isMod, const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const int64_t y = b.toInt64();
    if (y == 0)
        evalError(QStringLiteral("Dělení nulou"));
    const int64_t x = a.toInt64();
    // The one quotient that does not fit: the smallest number div -1.
    if (y == -1 && x == std::numeric_limits<int64_t>::min()) {
        // The remainder is 0 mathematically, but computing x % -1 for this x is undefined in C++
        // and can trap, so the answer is given without dividing.
        if (isMod)
            return makeInt(0);
        overflowError(QStringLiteral("div"), a, b);
    }
    return makeInt(isMod ? x % y : x / y);
}

enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

// The result is a Boolean even with Null operands. Null = Null is True, Null <> 5 is True, and the
// four ordering operators give False whenever a Null is involved, so Null <= Null is False as
// well.
Variant compare(CmpOp op, const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull()) {
        const bool bothNull = a.isNull() && b.isNull();
        if (op == CmpOp::Eq)
            return Variant(bothNull);
        if (op == CmpOp::Ne)
            return Variant(!bothNull);
        return Variant(false);
    }
    int c = 0;
    // The comparison of two values of unlike types can raise EVariantError. It is turned into a
    // report error that quotes both values.
    try {
        c = Variant::compare(a, b);
    } catch (const EVariantError &) {
        evalError(QStringLiteral("Hodnoty \"%1\" a \"%2\" nelze porovnat").arg(ReportValueToText(a), ReportValueToText(b)));
    }
    switch (op) {
    case CmpOp::Eq: return Variant(c == 0);
    case CmpOp::Ne: return Variant(c != 0);
    case CmpOp::Lt: return Variant(c < 0);
    case CmpOp::Gt: return Variant(c > 0);
    case CmpOp::Le: return Variant(c <= 0);
    case CmpOp::Ge: return Variant(c >= 0);
    }
    return Variant(false);
}

// The one rule for conditions: Null counts as False, and it is tested first so that toBool is not
// asked to convert it. IIF, "and", "or", "xor" and "not" go through here.
bool truth(const Variant &v) { return !v.isClear() && v.toBool(); }

// ---------------------------------------------------------------- nodes

class ConstNode : public ReportExpr {
public:
    // Holds literals and also the values of variables, which are read once when the expression is
    // compiled. A variable changed afterwards has no effect until the expression is compiled
    // again.
    explicit ConstNode(Variant v) : m_value(std::move(v)) {}
    Variant eval(ReportExprContext &) const override { return m_value; }

private:
    Variant m_value;
};

// The handle comes from the scope's resolveField at compile time, so evaluating a row involves no
// search by name here.
class FieldNode : public ReportExpr {
public:
    explicit FieldNode(int handle) : m_handle(handle) {}
    Variant eval(ReportExprContext &c) const override { return c.fieldValue(m_handle); }
    // Lets a caller recognise an expression that is nothing but a field. It works for
    // "(Data.Field)" and "+Data.Field" too, because parentheses, single-operand chains and the
    // unary plus leave no node of their own.
    int bareField() const override { return m_handle; }

private:
    int m_handle;
};

// Unlike a variable, a system value is asked from the context at each evaluation, so the same node
// can print a different page number on each page.
class SystemNode : public ReportExpr {
public:
    explicit SystemNode(ReportSystemValue v) : m_value(v) {}
    Variant eval(ReportExprContext &c) const override { return c.systemValue(m_value); }

private:
    ReportSystemValue m_value;
};

// Knows just its slot. The summed expression was handed to the scope by registerAggregate, and the
// accumulating happens behind the context, not in this tree.
class AggregateNode : public ReportExpr {
public:
    explicit AggregateNode(int slot) : m_slot(slot) {}
    Variant eval(ReportExprContext &c) const override { return c.aggregateValue(m_slot); }

private:
    int m_slot;
};

using NodePtr = std::unique_ptr<ReportExpr>;

class UnaryNode : public ReportExpr {
public:
    UnaryNode(bool isNot, NodePtr child) : m_not(isNot), m_child(std::move(child)) {}
    Variant eval(ReportExprContext &c) const override
    {
        const Variant v = m_child->eval(c);
        // Not Null stays Null instead of becoming True. As a condition it then counts as False, so
        // neither X nor not X holds when X is Null.
        if (m_not)
            return v.isNull() ? Variant::null() : Variant(!truth(v));
        if (v.isNull())
            return v;
        // Negation is computed as 0 - v, which brings in the overflow check and the type rules of
        // arith. The zero is a Currency for money so that the result remains money.
        return arith(QLatin1Char('-'), v.type() == varCurrency ? Variant(Currency()) : Variant(0), v);
    }

private:
    bool m_not;
    NodePtr m_child;
};

enum class BinOp { Add, Sub, Mul, Div, IntDiv, Mod, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Xor };

// Operands of one precedence level joined from the left, "a + b - c" as
// ((a + b) - c), evaluated in a loop: a long flat chain costs no stack.
class ChainNode : public ReportExpr {
public:
    explicit ChainNode(NodePtr first) : m_first(std::move(first)) {}
    void add(BinOp op, NodePtr operand) { m_rest.emplace_back(op, std::move(operand)); }
    // These two serve Parser::finish. After takeFirst the chain has no first operand left and must
    // not be evaluated.
    bool isSingle() const { return m_rest.empty(); }
    NodePtr takeFirst() { return std::move(m_first); }

    // Folds from the left: for 10 - 4 - 3 acc goes 10, 6, 3. Each operand is passed on as a node
    // and not as a value, so that apply can decide whether to evaluate it.
    Variant eval(ReportExprContext &c) const override
    {
        Variant acc = m_first->eval(c);
        for (const auto &[op, operand] : m_rest)
            acc = apply(op, acc, *operand, c);
        return acc;
    }

private:
    static Variant apply(BinOp op, const Variant &a, const ReportExpr &operand, ReportExprContext &c)
    {
        // The right operand is evaluated only if the left one does not settle the result. "Data.X
        // <> 0 and 10 / Data.X > 1" thus raises no division error for X = 0. The operators are
        // logical and give a Boolean, also for whole numbers.
        if (op == BinOp::And)
            return Variant(truth(a) && truth(operand.eval(c)));
        if (op == BinOp::Or)
            return Variant(truth(a) || truth(operand.eval(c)));
        const Variant b = operand.eval(c);
        switch (op) {
        case BinOp::Add: return arith(QLatin1Char('+'), a, b);
        case BinOp::Sub: return arith(QLatin1Char('-'), a, b);
        case BinOp::Mul: return arith(QLatin1Char('*'), a, b);
        case BinOp::Div: return arith(QLatin1Char('/'), a, b);
        case BinOp::IntDiv: return intDivMod(false, a, b);
        case BinOp::Mod: return intDivMod(true, a, b);
        case BinOp::Eq: return compare(CmpOp::Eq, a, b);
        case BinOp::Ne: return compare(CmpOp::Ne, a, b);
        case BinOp::Lt: return compare(CmpOp::Lt, a, b);
        case BinOp::Gt: return compare(CmpOp::Gt, a, b);
        case BinOp::Le: return compare(CmpOp::Le, a, b);
        case BinOp::Ge: return compare(CmpOp::Ge, a, b);
        case BinOp::Xor: return Variant(truth(a) != truth(b));
        default: return Variant();
        }
    }

    NodePtr m_first;
    std::vector<std::pair<BinOp, NodePtr>> m_rest;
};

// Only the chosen branch is evaluated, so IIF(Data.X = 0, 0, 10 / Data.X) does not divide by zero.
// A Null condition takes the last branch.
class IifNode : public ReportExpr {
public:
    IifNode(NodePtr c, NodePtr a, NodePtr b) : m_c(std::move(c)), m_a(std::move(a)), m_b(std::move(b)) {}
    Variant eval(ReportExprContext &c) const override { return truth(m_c->eval(c)) ? m_a->eval(c) : m_b->eval(c); }

private:
    NodePtr m_c, m_a, m_b;
};

// An array constructor "[a, b]": only Format takes one.
class ArrayNode : public ReportExpr {
public:
    // The items are moved out by Parser::call when the array is the second argument of Format. An
    // array written anywhere else compiles, and raises its error when it is evaluated.
    std::vector<NodePtr> items;
    Variant eval(ReportExprContext &) const override { evalError(QStringLiteral("Pole hodnot lze použít jen ve funkci Format")); }
};

// Chooses the kind of argument that Format receives. A date goes in as its day number, so to print
// it as a date the template has to convert it inside the array, for example with DateToStr.
// Booleans are picked out before the ordinals so that they print as words and not as numbers.
FormatArg toFormatArg(const Variant &v)
{
    switch (v.type()) {
    case varCurrency: return FormatArg(v.toCurrency());
    case varDouble:
    case varSingle:
    case varDate: return FormatArg(v.toDouble());
    case varBoolean: return FormatArg(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    default:
        if (v.isOrdinal())
            return FormatArg(static_cast<long long>(v.toInt64()));
        return FormatArg(ReportValueToText(v));
    }
}

class FormatNode : public ReportExpr {
public:
    // The node exists because Format takes a variable number of values; the functions in
    // kFunctions have a fixed range of arguments. The args may be empty, as in Format('text', []).
    NodePtr format;
    std::vector<NodePtr> args;
    Variant eval(ReportExprContext &c) const override
    {
        std::vector<FormatArg> values;
        values.reserve(args.size());
        for (const NodePtr &a : args)
            values.push_back(toFormatArg(a->eval(c)));
        return Variant(Format(ReportValueToText(format->eval(c)), values));
    }
};

using Fn = Variant (*)(const std::vector<Variant> &);

// Parser::call checks the number of arguments against minArgs and maxArgs, and the functions index
// their vector with no check of their own. A function that reads a[n] therefore needs minArgs of
// at least n + 1.
struct FunctionDef {
    const char *name;
    int minArgs;
    int maxArgs;
    Fn fn;
};

QString text(const Variant &v) { return ReportValueToText(v); }

Variant fnFormatFloat(const std::vector<Variant> &a)
{
    if (a[1].isNull())
        return Variant(QString());
    // Money goes through FormatCurr so that its decimals are not passed through a double.
    if (a[1].type() == varCurrency)
        return Variant(FormatCurr(text(a[0]), a[1].toCurrency()));
    return Variant(FormatFloat(text(a[0]), a[1].toDouble()));
}
Variant fnFormatCurr(const std::vector<Variant> &a)
{
    return a[1].isNull() ? Variant(QString()) : Variant(FormatCurr(text(a[0]), a[1].toCurrency()));
}
Variant fnFormatDateTime(const std::vector<Variant> &a)
{
    return a[1].isNull() ? Variant(QString()) : Variant(FormatDateTime(text(a[0]), a[1].toDateTime()));
}
// The conversions to text share one rule: Null gives an empty text, so a missing value prints as
// blank and not as 0 or a made-up date.
Variant fnIntToStr(const std::vector<Variant> &a) { return a[0].isNull() ? Variant(QString()) : Variant(IntToStr(a[0].toInt64())); }
Variant fnFloatToStr(const std::vector<Variant> &a) { return a[0].isNull() ? Variant(QString()) : Variant(FloatToStr(a[0].toDouble())); }
Variant fnCurrToStr(const std::vector<Variant> &a) { return a[0].isNull() ? Variant(QString()) : Variant(CurrToStr(a[0].toCurrency())); }
Variant fnDateToStr(const std::vector<Variant> &a) { return a[0].isNull() ? Variant(QString()) : Variant(DateToStr(a[0].toDateTime())); }
Variant fnTimeToStr(const std::vector<Variant> &a) { return a[0].isNull() ? Variant(QString()) : Variant(TimeToStr(a[0].toDateTime())); }
Variant fnDateTimeToStr(const std::vector<Variant> &a) { return a[0].isNull() ? Variant(QString()) : Variant(DateTimeToStr(a[0].toDateTime())); }
Variant fnUpperCase(const std::vector<Variant> &a) { return Variant(AnsiUpperCase(text(a[0]))); }
Variant fnLowerCase(const std::vector<Variant> &a) { return Variant(AnsiLowerCase(text(a[0]))); }
Variant fnTrim(const std::vector<Variant> &a) { return Variant(Trim(text(a[0]))); }
Variant fnCopy(const std::vector<Variant> &a)
{
    const QString s = text(a[0]);
    // Positions count from 1: Copy('report', 3, 2) becomes mid(2, 2), which is "po". A start below
    // 1 is moved to 1 without shortening the count, so Copy('abc', 0, 2) is "ab".
    const int64_t index = std::max<int64_t>(a[1].toInt64(), 1);
    const int64_t count = a[2].toInt64();
    // Checked in 64 bits before the casts below. A count reaching past the end needs no test,
    // because mid stops at the end of the text.
    if (count <= 0 || index > s.size())
        return Variant(QString());
    return Variant(s.mid(static_cast<qsizetype>(index - 1), static_cast<qsizetype>(count)));
}
// Counts the UTF-16 units of the printed form, so a character outside the basic plane counts as
// two and Length(123) is 3.
Variant fnLength(const std::vector<Variant> &a) { return Variant(static_cast<int>(text(a[0]).size())); }
// The text sought comes first: Pos('b', 'abc') finds index 1 and returns 2. When nothing is found,
// indexOf gives -1 and the result is 0.
Variant fnPos(const std::vector<Variant> &a) { return Variant(static_cast<int>(text(a[1]).indexOf(text(a[0])) + 1)); }
// The rounding itself is done by Variant::toInt64, the conversion that div and mod also apply to
// their operands.
Variant fnRound(const std::vector<Variant> &a) { return a[0].isNull() ? a[0] : makeInt(a[0].toInt64()); }
Variant fnTrunc(const std::vector<Variant> &a)
{
    if (a[0].isNull())
        return a[0];
    // The raw value counts ten-thousandths, so an integer division drops the decimals without
    // using a double: -2.75 has raw -27500 and gives -2.
    if (a[0].type() == varCurrency)
        return makeInt(a[0].toCurrency().raw() / 10000);
    const double d = std::trunc(a[0].toDouble());
    // Casting a double that does not fit into int64_t is undefined in C++. The limit lies a little
    // below 2^63 (about 9.223e18), so the few values between the two are refused as well.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        evalError(QStringLiteral("Číslo je mimo rozsah"));
    return makeInt(static_cast<int64_t>(d));
}
Variant fnAbs(const std::vector<Variant> &a)
{
    const Variant &v = a[0];
    if (v.isNull())
        return v;
    // The smallest whole number and the smallest amount have no positive counterpart.
    const auto outOfRange = [&v] {
        evalError(QStringLiteral("Výsledek výpočtu Abs(%1) je mimo rozsah").arg(ReportValueToText(v)));
    };
    // Tested ahead of the float branch so that an amount stays exact money and does not become a
    // double.
    if (v.type() == varCurrency) {
        const Currency c = v.toCurrency();
        if (c == Currency::fromRaw(std::numeric_limits<int64_t>::min()))
            outOfRange();
        return Variant(c < Currency() ? -c : c);
    }
    // A text is read as a number here, so Abs('-5') gives 5 as a double, while Abs(-5) stays a
    // whole number.
    if (v.isFloat() || v.isString())
        return Variant(std::fabs(v.toDouble()));
    const int64_t i = v.toInt64();
    if (i == std::numeric_limits<int64_t>::min())
        outOfRange();
    return makeInt(i < 0 ? -i : i);
}
// The parts of a date pass Null on as Null, in contrast to the conversions to text, which turn it
// into an empty text.
Variant fnYearOf(const std::vector<Variant> &a) { return a[0].isNull() ? a[0] : Variant(YearOf(a[0].toDateTime())); }
Variant fnMonthOf(const std::vector<Variant> &a) { return a[0].isNull() ? a[0] : Variant(MonthOf(a[0].toDateTime())); }
Variant fnDayOf(const std::vector<Variant> &a) { return a[0].isNull() ? a[0] : Variant(DayOf(a[0].toDateTime())); }
Variant fnVarIsNull(const std::vector<Variant> &a) { return Variant(a[0].isClear()); }

// Searched without regard to case, after IIF, Format and the aggregates. A row with one of those
// names would never be reached, and a row with a system value's name would hide its form with
// parentheses.
const FunctionDef kFunctions[] = {
    {"FormatFloat", 2, 2, fnFormatFloat},
    {"FormatCurr", 2, 2, fnFormatCurr},
    {"FormatDateTime", 2, 2, fnFormatDateTime},
    {"IntToStr", 1, 1, fnIntToStr},
    {"FloatToStr", 1, 1, fnFloatToStr},
    {"CurrToStr", 1, 1, fnCurrToStr},
    {"DateToStr", 1, 1, fnDateToStr},
    {"TimeToStr", 1, 1, fnTimeToStr},
    {"DateTimeToStr", 1, 1, fnDateTimeToStr},
    {"UpperCase", 1, 1, fnUpperCase},
    {"LowerCase", 1, 1, fnLowerCase},
    {"Trim", 1, 1, fnTrim},
    {"Copy", 3, 3, fnCopy},
    {"Length", 1, 1, fnLength},
    {"Pos", 2, 2, fnPos},
    {"Round", 1, 1, fnRound},
    {"Trunc", 1, 1, fnTrunc},
    {"Abs", 1, 1, fnAbs},
    {"YearOf", 1, 1, fnYearOf},
    {"MonthOf", 1, 1, fnMonthOf},
    {"DayOf", 1, 1, fnDayOf},
    {"VarIsNull", 1, 1, fnVarIsNull},
};

class CallNode : public ReportExpr {
public:
    // All arguments are evaluated before the call, so an error in any of them stops the
    // expression. That is why IIF has a node of its own and is not a row in kFunctions.
    Fn fn = nullptr;
    std::vector<NodePtr> args;
    Variant eval(ReportExprContext &c) const override
    {
        std::vector<Variant> values;
        values.reserve(args.size());
        for (const NodePtr &a : args)
            values.push_back(a->eval(c));
        return fn(values);
    }
};

struct SystemName {
    const char *name;
    ReportSystemValue value;
};
// The forms with "#" are rows of their own because identifier() keeps the sign as part of the
// name. It matters for Line and Line#, which stand for two different values.
const SystemName kSystemNames[] = {
    {"Page", ReportSystemValue::Page},           {"Page#", ReportSystemValue::Page},
    {"TotalPages", ReportSystemValue::TotalPages}, {"TotalPages#", ReportSystemValue::TotalPages},
    {"Line", ReportSystemValue::Line},           {"Line#", ReportSystemValue::LineThrough},
    {"Date", ReportSystemValue::Date},           {"Time", ReportSystemValue::Time},
    {"Now", ReportSystemValue::Now},
};

struct AggregateName {
    const char *name;
    ReportAggregateKind kind;
};
const AggregateName kAggregates[] = {
    {"SUM", ReportAggregateKind::Sum}, {"COUNT", ReportAggregateKind::Count}, {"AVG", ReportAggregateKind::Avg},
    {"MIN", ReportAggregateKind::Min}, {"MAX", ReportAggregateKind::Max},
};

// ---------------------------------------------------------------- parser

class Parser {
public:
    // One method parses one level of precedence and calls the next tighter one: or/xor, and, not,
    // comparison, additive, multiplicative, unary, primary. Since "not" is looser than a
    // comparison, "not A = B" means not (A = B).
    Parser(const QString &source, ReportExprScope &scope) : m_s(source), m_scope(scope) {}

    NodePtr parseAll()
    {
        NodePtr e = parseOr();
        blanks();
        // Without this check "1 2" would compile as 1 and the rest would be silently ignored.
        if (m_pos < m_s.size())
            fail(QStringLiteral("Nadbytečný text za výrazem"));
        return e;
    }

private:
    // The position counts from 1 and is the place the parser had reached, which can lie just
    // behind the faulty part.
    [[noreturn]] void fail(const QString &message) const
    {
        // A long expression is named by its beginning; the position says where.
        constexpr qsizetype shown = 80;
        const QString source = m_s.size() > shown ? m_s.left(shown) + QStringLiteral("…") : m_s;
        throw EReportError(QStringLiteral("%1 ve výrazu \"%2\" (pozice %3)").arg(message, source).arg(m_pos + 1));
    }

    void blanks()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    // Gives a null character past the end, so callers can compare and look ahead without checking
    // the length.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_s.size() ? m_s.at(m_pos + ahead) : QChar();
    }
    // Matches a plain prefix, so where one symbol begins with another the longer must be tried
    // first. Blanks are skipped even when the symbol does not match, which does no harm because
    // blanks carry no meaning between symbols.
    bool accept(const char *symbol)
    {
        blanks();
        const QLatin1StringView sym(symbol);
        if (QStringView(m_s).mid(m_pos).startsWith(sym)) {
            m_pos += sym.size();
            return true;
        }
        return false;
    }
    void expect(const char *symbol)
    {
        if (!accept(symbol))
            fail(QStringLiteral("Očekáváno \"%1\"").arg(QLatin1StringView(symbol)));
    }
    static bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // A word at the current position without consuming it.
    QString peekWord() const
    {
        qsizetype p = m_pos;
        while (p < m_s.size() && m_s.at(p).isSpace())
            ++p;
        const qsizetype start = p;
        if (p < m_s.size() && identStart(m_s.at(p)))
            while (p < m_s.size() && identChar(m_s.at(p)))
                ++p;
        return m_s.mid(start, p - start);
    }
    bool acceptKeyword(const char *keyword)
    {
        const QString w = peekWord();
        // Compares the whole word, so a name such as "order" is not mistaken for the operator "or"
        // followed by "der".
        if (w.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) != 0)
            return false;
        // The word was found behind any blanks, so these have to be skipped before its length is
        // added to the position.
        blanks();
        m_pos += w.size();
        return true;
    }
    QString identifier()
    {
        blanks();
        const qsizetype start = m_pos;
        if (!identStart(peek()))
            fail(QStringLiteral("Očekáván název"));
        while (identChar(peek()))
            ++m_pos;
        // A single "#" directly after the name belongs to it, as in "Page#" or "Line#".
        if (peek() == QLatin1Char('#'))
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }
    QString quoted(QChar quote)
    {
        // at the opening quote
        ++m_pos;
        QString out;
        for (;;) {
            if (m_pos >= m_s.size())
                fail(QStringLiteral("Neukončený řetězec"));
            const QChar c = m_s.at(m_pos++);
            if (c == quote) {
                // A doubled quote stands for one quote in the text: 'it''s' gives it's. The same
                // holds for field names in double quotes.
                if (peek() == quote) {
                    out += quote;
                    ++m_pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    // Every level of nesting (parentheses, arguments, prefix operators) is
    // counted; a template that nests deeper is refused when it is compiled.
    class Nesting {
    public:
        explicit Nesting(Parser &p) : m_p(p)
        {
            // The limit also bounds how deep evaluating and destroying the finished tree can
            // recurse. The outermost parseOr already takes one level, so "(1)" uses two.
            if (++m_p.m_depth > ReportExpressionMaxDepth)
                m_p.fail(QStringLiteral("Výraz je vnořen příliš hluboko (nejvýše %1 úrovní)")
                             .arg(ReportExpressionMaxDepth));
        }
        ~Nesting() { --m_p.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_p;
    };

    // The chain's only operand stands for itself.
    static NodePtr finish(std::unique_ptr<ChainNode> chain)
    {
        // Dropping the wrapper saves a level for each of the precedence methods an operand passes
        // through. Without it, a lone field would be hidden in a chain and bareField could not
        // report it.
        if (chain->isSingle())
            return chain->takeFirst();
        return chain;
    }

    NodePtr parseOr()
    {
        // Parentheses, array items and arguments come back in through parseOr, so counting here
        // covers them all. The operators "or" and "xor" share this level: A or B xor C is (A or B)
        // xor C.
        const Nesting level(*this);
        auto chain = std::make_unique<ChainNode>(parseAnd());
        for (;;) {
            if (acceptKeyword("or"))
                chain->add(BinOp::Or, parseAnd());
            else if (acceptKeyword("xor"))
                chain->add(BinOp::Xor, parseAnd());
            else
                return finish(std::move(chain));
        }
    }
    NodePtr parseAnd()
    {
        auto chain = std::make_unique<ChainNode>(parseNot());
        while (acceptKeyword("and"))
            chain->add(BinOp::And, parseNot());
        return finish(std::move(chain));
    }
    NodePtr parseNot()
    {
        if (acceptKeyword("not")) {
            const Nesting level(*this);
            return std::make_unique<UnaryNode>(true, parseNot());
        }
        return parseComparison();
    }
    NodePtr parseComparison()
    {
        // Takes at most one comparison. In "A = B = C" the second "=" stays unread and ends in an
        // error, either as surplus text or as a missing closing symbol.
        NodePtr l = parseAdditive();
        // The order matters: with "<" ahead of "<>" or "<=", accept would take just the first
        // character and leave the rest to be read as an operand.
        static const struct {
            const char *sym;
            BinOp op;
        } ops[] = {{"<>", BinOp::Ne}, {"<=", BinOp::Le}, {">=", BinOp::Ge},
                   {"=", BinOp::Eq},  {"<", BinOp::Lt},  {">", BinOp::Gt}};
        for (const auto &o : ops)
            if (accept(o.sym)) {
                auto chain = std::make_unique<ChainNode>(std::move(l));
                chain->add(o.op, parseAdditive());
                return chain;
            }
        return l;
    }
    NodePtr parseAdditive()
    {
        auto chain = std::make_unique<ChainNode>(parseMultiplicative());
        for (;;) {
            if (accept("+"))
                chain->add(BinOp::Add, parseMultiplicative());
            else if (accept("-"))
                chain->add(BinOp::Sub, parseMultiplicative());
            else
                return finish(std::move(chain));
        }
    }
    // Binds tighter than "+" and "-", and its four operators work from the left: 2 + 7 div 2 * 3
    // goes 7 div 2 = 3, 3 * 3 = 9, 2 + 9 = 11.
    NodePtr parseMultiplicative()
    {
        auto chain = std::make_unique<ChainNode>(parseUnary());
        for (;;) {
            if (accept("*"))
                chain->add(BinOp::Mul, parseUnary());
            else if (accept("/"))
                chain->add(BinOp::Div, parseUnary());
            else if (acceptKeyword("div"))
                chain->add(BinOp::IntDiv, parseUnary());
            else if (acceptKeyword("mod"))
                chain->add(BinOp::Mod, parseUnary());
            else
                return finish(std::move(chain));
        }
    }
    NodePtr parseUnary()
    {
        // The sign binds tighter than "*", so -2 * 3 is (-2) * 3. A repeated sign recurses, and
        // the Nesting guard keeps a long row of signs from using up the stack.
        if (accept("-")) {
            const Nesting level(*this);
            return std::make_unique<UnaryNode>(false, parseUnary());
        }
        if (accept("+")) {
            const Nesting level(*this);
            return parseUnary();
        }
        return parsePrimary();
    }

    NodePtr number()
    {
        const qsizetype start = m_pos;
        while (peek().isDigit())
            ++m_pos;
        bool decimal = false;
        int decimals = 0;
        // The dot belongs to the number only if a digit follows it; otherwise it is left unread
        // for the caller.
        if (peek() == QLatin1Char('.') && m_pos + 1 < m_s.size() && m_s.at(m_pos + 1).isDigit()) {
            decimal = true;
            ++m_pos;
            while (peek().isDigit()) {
                ++m_pos;
                ++decimals;
            }
        }
        bool exponent = false;
        // Looks ahead so that an "e" without digits behind it is not swallowed. Adding 2 passes
        // the "e" and the sign or first digit: for "1e-5" the loop continues at "5".
        if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))
            && (peek(1).isDigit()
                || ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && peek(2).isDigit()))) {
            exponent = true;
            m_pos += 2;
            while (peek().isDigit())
                ++m_pos;
        }
        const QString literal = m_s.mid(start, m_pos - start);
        // A whole number too large for 64 bits is not an error here; it goes on to the last line
        // and becomes a double.
        if (!decimal && !exponent) {
            bool ok = false;
            const qlonglong v = literal.toLongLong(&ok);
            if (ok)
                return std::make_unique<ConstNode>(Variant(static_cast<int64_t>(v)));
        }
        // Decimal literals up to four places are exact money values.
        Currency money;
        // Money arithmetic makes 0.1 + 0.2 equal to 0.3 exactly. A literal with five or more
        // decimals, an exponent or 16 or more characters becomes a double, as does one that
        // tryFromDecimalText refuses: 1.23456 is a double, 1.2345 is money.
        if (decimal && !exponent && decimals <= 4 && literal.size() < 16 && Currency::tryFromDecimalText(literal, money))
            return std::make_unique<ConstNode>(Variant(money));
        return std::make_unique<ConstNode>(Variant(literal.toDouble()));
    }

    NodePtr fieldReference(const QString &dataSet)
    {
        // after "DataSet."
        QString field;
        if (peek() == QLatin1Char('"'))
            field = quoted(QLatin1Char('"'));
        else
            field = identifier();
        return std::make_unique<FieldNode>(m_scope.resolveField(dataSet, field));
    }

    // "<...>": a data-set field or a variable whose name may hold blanks.
    NodePtr angleReference()
    {
        const qsizetype close = m_s.indexOf(QLatin1Char('>'), m_pos);
        if (close < 0)
            fail(QStringLiteral("Chybí \">\""));
        const QString inner = m_s.mid(m_pos, close - m_pos);
        Variant value;
        // The whole inner text is tried as a variable first, so a variable named "A.B" takes
        // precedence over the field B of the data set A.
        if (m_scope.resolveVariable(inner.trimmed(), value)) {
            m_pos = close + 1;
            return std::make_unique<ConstNode>(value);
        }
        const qsizetype dot = inner.indexOf(QLatin1Char('.'));
        // Splits at the first dot, which must have a name before it, so dots further on belong to
        // the field name. For <Firmy."Název firmy"> the data set is Firmy and the field, without
        // its quotes, is Název firmy.
        if (dot > 0) {
            const QString dataSet = inner.left(dot).trimmed();
            QString field = inner.mid(dot + 1).trimmed();
            if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                field = field.mid(1, field.size() - 2);
            m_pos = close + 1;
            return std::make_unique<FieldNode>(m_scope.resolveField(dataSet, field));
        }
        fail(QStringLiteral("Neznámá proměnná \"%1\"").arg(inner.trimmed()));
    }

    std::vector<NodePtr> arguments()
    {
        std::vector<NodePtr> args;
        // Called after the opening parenthesis and consumes the closing one too. An empty list is
        // accepted here; the caller checks the number.
        if (accept(")"))
            return args;
        do
            args.push_back(parseOr());
        while (accept(","));
        expect(")");
        return args;
    }

    NodePtr aggregate(ReportAggregateKind kind)
    {
        // after "NAME("
        std::shared_ptr<const ReportExpr> argument;
        QString band;
        int flags = 0;
        // COUNT has no expression to add up, so its first argument is already the band:
        // COUNT(Band1, 2). The others take the expression first: SUM(Data.Price, Band1, 2) gives
        // the argument, the band "Band1" and the flags 2. Band and flags may be left out, which
        // leaves an empty name and 0.
        if (kind == ReportAggregateKind::Count) {
            if (!accept(")")) {
                band = identifier();
                if (accept(","))
                    flags = integerLiteral();
                expect(")");
            }
        } else {
            argument = parseOr();
            if (accept(",")) {
                band = identifier();
                if (accept(","))
                    flags = integerLiteral();
            }
            expect(")");
        }
        // Ownership of the argument goes to the scope and the node keeps the returned slot. A
        // nested expression is parsed before this, so anything it registers comes first.
        return std::make_unique<AggregateNode>(m_scope.registerAggregate(kind, std::move(argument), band, flags));
    }
    int integerLiteral()
    {
        // Accepts digits only, so the flags cannot be negative or computed.
        blanks();
        const qsizetype start = m_pos;
        while (peek().isDigit())
            ++m_pos;
        if (start == m_pos)
            fail(QStringLiteral("Očekáváno číslo"));
        return m_s.mid(start, m_pos - start).toInt();
    }

    NodePtr call(const QString &name)
    {
        // after "name("
        if (name.compare(QLatin1StringView("IIF"), Qt::CaseInsensitive) == 0) {
            std::vector<NodePtr> a = arguments();
            if (a.size() != 3)
                fail(QStringLiteral("Funkce IIF má tři parametry"));
            return std::make_unique<IifNode>(std::move(a[0]), std::move(a[1]), std::move(a[2]));
        }
        if (name.compare(QLatin1StringView("Format"), Qt::CaseInsensitive) == 0) {
            std::vector<NodePtr> a = arguments();
            if (a.size() != 2)
                fail(QStringLiteral("Funkce Format má dva parametry"));
            auto node = std::make_unique<FormatNode>();
            node->format = std::move(a[0]);
            // A single value without brackets is treated as an array of one, so Format('%d', 5)
            // and Format('%d', [5]) do the same.
            if (auto *array = dynamic_cast<ArrayNode *>(a[1].get()))
                node->args = std::move(array->items);
            else
                node->args.push_back(std::move(a[1]));
            return node;
        }
        // Must branch off before arguments() is called: an aggregate's band is a bare name, which
        // the general argument list would try to resolve as an expression.
        for (const AggregateName &agg : kAggregates)
            if (name.compare(QLatin1StringView(agg.name), Qt::CaseInsensitive) == 0)
                return aggregate(agg.kind);
        for (const FunctionDef &f : kFunctions) {
            if (name.compare(QLatin1StringView(f.name), Qt::CaseInsensitive) != 0)
                continue;
            auto node = std::make_unique<CallNode>();
            node->fn = f.fn;
            node->args = arguments();
            const int n = static_cast<int>(node->args.size());
            if (n < f.minArgs || n > f.maxArgs)
                fail(QStringLiteral("Nesprávný počet parametrů funkce %1").arg(QLatin1StringView(f.name)));
            return node;
        }
        for (const SystemName &sys : kSystemNames)
            if (name.compare(QLatin1StringView(sys.name), Qt::CaseInsensitive) == 0) {
                expect(")");
                // Reported during parsing, so the scope knows which system values are in use
                // before anything is evaluated.
                m_scope.noteSystemValue(sys.value);
                return std::make_unique<SystemNode>(sys.value);
            }
        fail(QStringLiteral("Neznámá funkce \"%1\"").arg(name));
    }

    NodePtr parsePrimary()
    {
        blanks();
        const QChar c = peek();
        if (c.isNull())
            fail(QStringLiteral("Očekáván výraz"));
        if (c.isDigit())
            return number();
        if (c == QLatin1Char('\''))
            return std::make_unique<ConstNode>(Variant(quoted(QLatin1Char('\''))));
        if (c == QLatin1Char('(')) {
            ++m_pos;
            NodePtr e = parseOr();
            expect(")");
            return e;
        }
        if (c == QLatin1Char('[')) {
            ++m_pos;
            auto array = std::make_unique<ArrayNode>();
            if (!accept("]")) {
                do
                    array->items.push_back(parseOr());
                while (accept(","));
                expect("]");
            }
            return array;
        }
        // At the start of an operand "<" opens a reference. After an operand parseComparison has
        // already taken it as an operator, so the two uses do not collide.
        if (c == QLatin1Char('<')) {
            ++m_pos;
            return angleReference();
        }
        if (!identStart(c))
            fail(QStringLiteral("Neočekávaný znak \"%1\"").arg(c));
        const QString name = identifier();
        blanks();
        // A name is tried in a fixed order: call, field of a data set, constant, system value,
        // variable. A variable named like a constant or system value is thus not reached by its
        // bare name, but "<Page>" does reach it, as angleReference asks for variables first.
        if (peek() == QLatin1Char('(')) {
            ++m_pos;
            return call(name);
        }
        if (peek() == QLatin1Char('.') && !name.endsWith(QLatin1Char('#'))) {
            ++m_pos;
            blanks();
            return fieldReference(name);
        }
        if (name.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0)
            return std::make_unique<ConstNode>(Variant(true));
        if (name.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0)
            return std::make_unique<ConstNode>(Variant(false));
        if (name.compare(QLatin1StringView("Null"), Qt::CaseInsensitive) == 0)
            return std::make_unique<ConstNode>(Variant::null());
        for (const SystemName &sys : kSystemNames)
            if (name.compare(QLatin1StringView(sys.name), Qt::CaseInsensitive) == 0) {
                m_scope.noteSystemValue(sys.value);
                return std::make_unique<SystemNode>(sys.value);
            }
        Variant value;
        if (m_scope.resolveVariable(name, value))
            return std::make_unique<ConstNode>(value);
        fail(QStringLiteral("Neznámý identifikátor \"%1\"").arg(name));
    }

    // Held by reference, so the source must outlive the parser. The nodes copy what they need and
    // do not depend on it.
    const QString &m_s;
    ReportExprScope &m_scope;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// The position after the "]" that closes the "[" at `open`, -1 when none.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    // Inner arrays raise the depth, so in "[Format('%d', [5])] ks" the first "]" lowers it from 2
    // to 1 and the second ends the expression. Brackets inside quotes are not counted. A doubled
    // quote closes and at once reopens the quoted part, which leaves the result right.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']') && --depth == 0)
            return i + 1;
    }
    return -1;
}

} // namespace

// The whole source must be one expression. The scope is told of aggregates and system values as
// they are read, so after an EReportError it may already hold entries from the part before the
// error.
std::unique_ptr<ReportExpr> CompileReportExpression(const QString &source, ReportExprScope &scope)
{
    Parser parser(source, scope);
    return parser.parseAll();
}

// Cuts the text into literal and expression segments in order: "Strana [Page] z [TotalPages]"
// gives "Strana ", Page, " z " and TotalPages.
ReportTextProgram ReportTextProgram::compile(const QString &text, ReportExprScope &scope, bool expressions)
{
    ReportTextProgram program;
    // With expressions switched off, brackets are ordinary characters and the text stays one
    // piece. An empty text gives a program without segments.
    if (!expressions) {
        if (!text.isEmpty())
            program.m_segments.push_back({text, nullptr, QString()});
        return program;
    }
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            literal += QStringView(text).mid(i);
            break;
        }
        literal += QStringView(text).mid(i, open - i);
        const qsizetype end = closingBracket(text, open);
        if (end < 0)
            throw EReportError(QStringLiteral("Chybí \"]\" v textu \"%1\"").arg(text));
        // The end lies behind the "]", so two brackets are taken off the length: for "[Page]" open
        // is 0, end is 6 and 4 characters remain.
        const QString source = text.mid(open + 1, end - open - 2);
        if (!literal.isEmpty()) {
            program.m_segments.push_back({literal, nullptr, QString()});
            literal.clear();
        }
        Variant value;
        std::shared_ptr<const ReportExpr> expr;
        // The whole bracket is tried as a variable before it is parsed, so a variable name may
        // hold blanks or operator signs, and it wins over a system value or function spelled the
        // same.
        if (scope.resolveVariable(source.trimmed(), value))
            expr = std::make_shared<ConstNode>(value);
        else
            expr = CompileReportExpression(source, scope);
        // The source text is kept beside its expression. Literal segments have a null expr
        // instead, which is how the two kinds are told apart.
        program.m_segments.push_back({QString(), std::move(expr), source});
        i = end;
    }
    if (!literal.isEmpty())
        program.m_segments.push_back({literal, nullptr, QString()});
    return program;
}

// True also for a program without segments. A variable counts as an expression here, although its
// value is already fixed.
bool ReportTextProgram::isLiteral() const
{
    for (const Segment &s : m_segments)
        if (s.expr)
            return false;
    return true;
}

QString ReportValueToText(const Variant &value)
{
    if (value.isClear())
        return QString();
    if (value.type() == varDate) {
        const double d = value.toDouble();
        // The fraction of a date's number is its time of day. A whole number prints the date
        // alone, so midnight shows no time, while a value ending in .5 prints the date with 12
        // o'clock.
        return d == std::floor(d) ? DateToStr(d) : DateTimeToStr(d);
    }
    return value.toString();
}
