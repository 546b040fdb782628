#pragma once
// Currency: a fixed-point amount in ten-thousandths held in 64 bits, as the
// money values are stored and computed. Sums are exact; products and
// conversions from double round to four decimals with ties to even. Every
// operator and conversion raises EConvertError for a result outside the 64
// bits, never wraps.

#include <QString>
#include <cstdint>

// Raises EConvertError: a Currency result outside the range.
[[noreturn]] void CurrencyOutOfRange();

class Currency {
public:
    constexpr Currency() = default;
    constexpr Currency(int value) : m_raw(static_cast<int64_t>(value) * 10000) {}
    constexpr Currency(int64_t value) : m_raw(checkedMul(value, 10000)) {}

    static constexpr Currency fromRaw(int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // Rounded in extended precision, ties to even; EConvertError outside the range (or NaN).
    static Currency fromDouble(double value);
    // Exact decimal text with "." or ","; at most four decimals are kept, the rest rounded half to even.
    static bool tryFromDecimalText(const QString &text, Currency &result);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / 10000.0; }
    // The exact value with "." and no trailing zeros ("12.5", "-0.0001", "3").
    QString toDecimalText() const;

    Currency operator-() const { return fromRaw(checkedSub(0, m_raw)); }
    Currency &operator+=(Currency o) { m_raw = checkedAdd(m_raw, o.m_raw); return *this; }
    Currency &operator-=(Currency o) { m_raw = checkedSub(m_raw, o.m_raw); return *this; }
    friend Currency operator+(Currency a, Currency b) { return fromRaw(checkedAdd(a.m_raw, b.m_raw)); }
    friend Currency operator-(Currency a, Currency b) { return fromRaw(checkedSub(a.m_raw, b.m_raw)); }
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator*(Currency a, int64_t b) { return fromRaw(checkedMul(a.m_raw, b)); }
    friend Currency operator*(Currency a, int b) { return fromRaw(checkedMul(a.m_raw, b)); }
    // Division gives a floating value, as it does for Currency operands in Delphi.
    friend double operator/(Currency a, Currency b) { return static_cast<double>(a.m_raw) / static_cast<double>(b.m_raw); }
    // Multiplies by a factor given as a double (a rate, a quantity), rounded half to even.
    // EConvertError for a NaN or infinite factor and for a result out of range.
    Currency multipliedBy(double factor) const;

    friend constexpr auto operator<=>(Currency a, Currency b) = default;
    friend constexpr bool operator==(Currency a, Currency b) = default;

private:
    static constexpr int64_t checkedAdd(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) CurrencyOutOfRange();
        return r;
    }
    static constexpr int64_t checkedSub(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) CurrencyOutOfRange();
        return r;
    }
    static constexpr int64_t checkedMul(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) CurrencyOutOfRange();
        return r;
    }

    int64_t m_raw = 0;
};

// Delphi's CurrToStr: general format, the program's decimal separator.
QString CurrToStr(Currency value);
// Delphi's FormatCurr: a FormatFloat mask applied to the exact value; ties
// at the mask's last decimal round to even (12.345 with two decimals is 12.34).
QString FormatCurr(const QString &mask, Currency value);
// CurrToStrF with ffFixed, ffNumber or ffCurrency; ties round to even.
QString CurrToStrF(Currency value, int format, int digits);
bool TryStrToCurr(const QString &text, Currency &value);
Currency StrToCurr(const QString &text); // EConvertError when invalid
Currency StrToCurrDef(const QString &text, Currency def);
