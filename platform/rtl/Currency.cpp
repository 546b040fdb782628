/*
 * Does the rounding arithmetic and the text conversion for money amounts held as a 64-bit count of
 * ten-thousandths. Products are formed in 128 bits and brought back by one division that rounds
 * ties to even and checks the range. Text is read digit by digit into the same count, and
 * formatting hands the count to DecimalNumber, so an amount passes through a double just for
 * double input and text with an exponent. The Try functions report a result that does not fit as
 * false, the others raise EConvertError.
 */
#include "Currency.h"

#include "Exception.h"
#include "FloatFormat.h"
#include "FormatSettings.h"

#include <cmath>
#include <limits>

void CurrencyOutOfRange()
{
    throw EConvertError(QStringLiteral("Currency result out of range"));
}

namespace {

// Rounds n / d to the nearest integer, ties to even; a quotient outside the
// 64 bits is an error, never wrapped.
int64_t divRoundEven(__int128 n, __int128 d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    // C++ division truncates toward zero, so a negative remainder is moved up by d and the
    // quotient down by one. The tie test then works alike for both signs: -25 / 10 gives q -3 and
    // r 5, a tie with an odd q, and ends at -2.
    if (r < 0) {
        r += d;
        q -= 1;
    }
    const __int128 twice = r * 2;
    if (twice > d || (twice == d && (q & 1))) q += 1;
    if (q < std::numeric_limits<int64_t>::min() || q > std::numeric_limits<int64_t>::max()) CurrencyOutOfRange();
    return static_cast<int64_t>(q);
}

QString normaliseSeparator(const QString &text)
{
    QString s = text;
    s.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
    return s;
}
} // namespace

Currency operator*(Currency a, Currency b)
{
    // Both factors carry the scale 10000, so the product carries it twice and one division takes
    // it off. 1.5 times 0.0001 is 15000 * 1 / 10000, a tie between 1 and 2 that goes to the even
    // 2, or 0.0002.
    return Currency::fromRaw(divRoundEven(static_cast<__int128>(a.m_raw) * b.m_raw, 10000));
}

Currency Currency::fromDouble(double value)
{
    // Scaled and rounded in 80-bit extended precision, ties to even, as the
    // platform's FPU did: the double 0.00005 lies above the tie and gives 0.0001.
    const long double scaled = std::rint(static_cast<long double>(value) * 10000.0L);
    constexpr long double lowest = static_cast<long double>(std::numeric_limits<int64_t>::min());
    constexpr long double highest = static_cast<long double>(std::numeric_limits<int64_t>::max());
    if (!(scaled >= lowest && scaled <= highest)) // NaN fails both
        throw EConvertError(QStringLiteral("Floating point value %1 out of Currency range").arg(value));
    return fromRaw(static_cast<int64_t>(scaled));
}

Currency Currency::multipliedBy(double factor) const
{
    if (!std::isfinite(factor)) throw EConvertError(QStringLiteral("Invalid factor %1 for a Currency").arg(factor));
    // Estimated first: far too large is an error, far too small is zero, and
    // the exact steps below then stay inside 128 bits.
    const long double estimate = std::fabs(static_cast<long double>(m_raw) * factor);
    if (estimate > 1e19L) CurrencyOutOfRange();
    // Less than half a ten-thousandth rounds to zero anyway; 0.25 leaves room for the error of the
    // estimate. A zero amount or factor ends here too.
    if (estimate < 0.25L) return Currency();
    // Through the exact decimal of the factor, so that 0.21 stays 21/100.
    const DecimalNumber d = DecimalNumber::fromDouble(factor, 15);
    __int128 mant = 0;
    for (QChar c : d.digits) mant = mant * 10 + (c.unicode() - '0');
    // 10 times 0.21: raw 100000, mant 21 and scale 2 give 2100000 / 100 = 21000, which is 2.1. A
    // negative scale means the digits stop before the units place, so n is multiplied instead.
    const int scale = static_cast<int>(d.digits.size()) - d.exponent; // factor = mant / 10^scale
    __int128 n = static_cast<__int128>(m_raw) * mant;
    __int128 den = 1;
    if (scale >= 0) {
        for (int i = 0; i < scale; ++i) den *= 10;
    } else {
        for (int i = 0; i < -scale; ++i) n *= 10;
    }
    if (d.negative) n = -n; // the sign before rounding: -(smallest amount) does not fit
    return fromRaw(divRoundEven(n, den));
}

bool Currency::tryFromDecimalText(const QString &text, Currency &result)
{
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty()) return false;
    bool negative = false;
    qsizetype i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negative = s[0] == QLatin1Char('-');
        ++i;
    }
    __int128 intPart = 0, frac = 0;
    int fracDigits = 0;
    bool any = false, point = false;
    // The fifth decimal, -1 until seen; sticky tells whether a nonzero digit follows it. 0.00005
    // is a tie and stays 0, 0.00015 goes to 0.0002, and 0.000051 lies above the tie and gives
    // 0.0001.
    int roundDigit = -1;
    bool sticky = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        any = true;
        const int dgt = c.unicode() - '0';
        if (!point) {
            intPart = intPart * 10 + dgt;
            // Checked at each digit so that long input cannot overflow the 128 bits. At the limit
            // itself the decimals may still pass the 64-bit range, which the last check on raw
            // catches.
            if (intPart > static_cast<__int128>(std::numeric_limits<int64_t>::max() / 10000)) return false;
        } else if (fracDigits < 4) {
            frac = frac * 10 + dgt;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = dgt;
        } else if (dgt) {
            sticky = true;
        }
    }
    if (!any) return false;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 raw = intPart * 10000 + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (sticky || (raw & 1)))) raw += 1;
    if (negative) raw = -raw;
    if (raw < std::numeric_limits<int64_t>::min() || raw > std::numeric_limits<int64_t>::max()) return false;
    result = fromRaw(static_cast<int64_t>(raw));
    return true;
}

QString Currency::toDecimalText() const
{
    // Unsigned, so that the smallest amount has its magnitude too.
    const uint64_t mag = m_raw < 0 ? 0ULL - static_cast<uint64_t>(m_raw) : static_cast<uint64_t>(m_raw);
    QString s = QString::number(mag / 10000);
    const uint64_t frac = mag % 10000;
    if (frac) {
        // Padded to four places before the zeros are cut: 5 ten-thousandths must read 0.0005, not
        // 0.5.
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return m_raw < 0 ? QLatin1Char('-') + s : s;
}

QString CurrToStr(Currency value)
{
    return DecimalToStrF(DecimalNumber::fromCurrency(value.raw()), ffGeneral, 19, 0);
}

QString FormatCurr(const QString &mask, Currency value)
{
    return FormatDecimal(mask, DecimalNumber::fromCurrency(value.raw()));
}

QString CurrToStrF(Currency value, int format, int digits)
{
    return DecimalToStrF(DecimalNumber::fromCurrency(value.raw()), static_cast<TFloatFormat>(format), 19, digits);
}

bool TryStrToCurr(const QString &text, Currency &value)
{
    // Same grammar as StrToFloat, but the digits are taken exactly.
    double check = 0;
    if (!TryStrToFloat(text, check)) return false;
    const QString s = normaliseSeparator(text.trimmed());
    // tryFromDecimalText refuses an exponent, so this form takes the double already read, and an
    // amount out of range becomes false instead of an exception.
    if (s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        try {
            value = Currency::fromDouble(check);
        } catch (const EConvertError &) {
            return false;
        }
        return true;
    }
    return Currency::tryFromDecimalText(s, value);
}

Currency StrToCurr(const QString &text)
{
    Currency c;
    if (!TryStrToCurr(text, c)) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return c;
}

Currency StrToCurrDef(const QString &text, Currency def)
{
    Currency c;
    return TryStrToCurr(text, c) ? c : def;
}
