/*
 * Converts numbers to text and text to doubles, with all output built from strings of decimal
 * digits. A double or scaled integer first becomes a DecimalNumber, roundKeep cuts it to the
 * wanted length, and then either DecimalToStrF lays it out in a standard format or applySection
 * lays it out along a mask. FormatDecimal chooses the mask section and turns to the general format
 * where a mask cannot be used. Parsing is separate: it checks the text character by character and
 * leaves the conversion to std::from_chars. Separators and currency layout are read from
 * FormatSettings() during each call.
 */
#include "FloatFormat.h"

#include "Exception.h"
#include "FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
// Restores the form the other functions rely on: first and last digit nonzero. Each leading zero
// removed lowers the exponent, so "0012" with exponent 4 becomes "12" with exponent 2. Trailing
// zeros can go without touching it, because the digits stand after the point.
void stripZeros(DecimalNumber &n)
{
    qsizetype lead = 0;
    while (lead < n.digits.size() && n.digits[lead] == QLatin1Char('0')) ++lead;
    if (lead) {
        n.digits.remove(0, lead);
        n.exponent -= static_cast<int>(lead);
    }
    while (!n.digits.isEmpty() && n.digits.back() == QLatin1Char('0')) n.digits.chop(1);
    if (n.digits.isEmpty()) n.exponent = 0;
}

// Keeps the first `keep` digits and rounds on the one after them. With keep 0 the first digit
// decides: 0.6 to whole places becomes 1. A negative keep means the value is below a tenth of the
// last place, so 0.06 becomes zero. The negative flag survives even then, so callers test isZero()
// before writing a minus.
DecimalNumber roundKeep(const DecimalNumber &n, int keep)
{
    DecimalNumber r = n;
    if (n.isZero() || keep >= n.digits.size()) return r;
    if (keep < 0) {
        r.digits.clear();
        r.exponent = 0;
        return r;
    }
    // Digits are stripped of trailing zeros: a 5 that is the last digit is an exact tie.
    const QChar cut = n.digits[keep];
    bool up = cut >= QLatin1Char('5');
    // An exact Currency tie goes up only after an odd digit: 3.5 becomes 4 but 2.5 stays 2. With
    // no digit kept, the one before counts as an even zero, so 0.5 becomes 0.
    if (n.currency && cut == QLatin1Char('5') && keep + 1 == n.digits.size())
        up = keep > 0 && (n.digits[keep - 1].unicode() - '0') % 2 == 1;
    r.digits = n.digits.left(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && r.digits[i] == QLatin1Char('9')) {
            r.digits[i] = QLatin1Char('0');
            --i;
        }
        // All kept digits were nines. For 9.96 to one decimal, "99" turns to "00", then "100" with
        // exponent 2, which strips to "1" and reads as 10.
        if (i < 0) {
            r.digits.prepend(QLatin1Char('1'));
            r.exponent += 1;
        } else {
            r.digits[i] = QChar(r.digits[i].unicode() + 1);
        }
    }
    stripZeros(r);
    return r;
}

// Integer digits of a number already rounded to whole places or finer.
QString integerDigits(const DecimalNumber &n)
{
    // Values below 1 give an empty string, not "0". That lets a mask such as #.00 print no integer
    // digit, while fixedText puts in its own zero.
    if (n.exponent <= 0) return QString();
    // Trailing zeros are not stored, so 1200 is held as "12" with exponent 4 and has to be padded
    // back.
    QString s = n.digits.left(n.exponent);
    while (s.size() < n.exponent) s.append(QLatin1Char('0'));
    return s;
}

// The first `count` decimals, zero-padded.
QString decimalDigits(const DecimalNumber &n, int count)
{
    QString s;
    for (int i = 0; i < count; ++i) {
        // The index is negative for zeros between the point and the first stored digit: 0.05 is
        // "5" with exponent -1, so two decimals read indexes -1 and 0 and give "05".
        const int idx = n.exponent + i;
        s.append(idx >= 0 && idx < n.digits.size() ? n.digits[idx] : QLatin1Char('0'));
    }
    return s;
}

// Puts a separator after a digit when the count of digits still to come is a multiple of three, so
// 1234567 breaks after the 1 and the 4. Expects bare digits; a sign would be counted as one.
QString groupThousands(const QString &digits)
{
    const QChar sep = FormatSettings().ThousandSeparator;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(digits[i]);
        const qsizetype rest = n - i - 1;
        if (rest > 0 && rest % 3 == 0) out.append(sep);
    }
    return out;
}

QString fixedText(const DecimalNumber &value, int decimals, bool thousands)
{
    const DecimalNumber r = value.roundedToDecimals(decimals);
    QString ip = integerDigits(r);
    if (ip.isEmpty()) ip = QStringLiteral("0");
    if (thousands) ip = groupThousands(ip);
    QString out = ip;
    if (decimals > 0) out += FormatSettings().DecimalSeparator + decimalDigits(r, decimals);
    // The sign is decided after rounding: -0.004 with two decimals prints as 0.00, without a
    // minus.
    if (r.negative && !r.isZero()) out.prepend(QLatin1Char('-'));
    return out;
}

// Rounded to `decimals` places but to no more than `precision` significant digits.
DecimalNumber roundedForFixed(const DecimalNumber &value, int precision, int decimals)
{
    // Taking the smaller limit rounds once instead of twice. For 123.456 with precision 4 and two
    // decimals, min(5, 4) keeps four digits, giving 123.5, which fixedText later pads to 123.50.
    return roundKeep(value, std::min(value.exponent + decimals, precision));
}

// The minimum length covers the digits only, not the sign: -5 with three digits becomes -005.
QString exponentText(int exp, int minDigits, bool plusSign)
{
    QString s = QString::number(std::abs(exp));
    while (s.size() < minDigits) s.prepend(QLatin1Char('0'));
    if (exp < 0) s.prepend(QLatin1Char('-'));
    else if (plusSign) s.prepend(QLatin1Char('+'));
    return s;
}

// Takes the number as unsigned text, because for negative amounts the layout itself supplies the
// minus or the parentheses. In a layout, $ stands for the currency string and 1 for the whole
// number; other characters are copied.
QString currencyLayout(const QString &number, bool negative)
{
    const TFormatSettings &fs = FormatSettings();
    const QString &c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 0: return c + number;
        case 1: return number + c;
        case 2: return c + QLatin1Char(' ') + number;
        default: return number + QLatin1Char(' ') + c;
        }
    }
    static const char *layouts[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                    "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const QString layout = QString::fromLatin1(layouts[std::clamp(fs.NegCurrFormat, 0, 15)]);
    QString out;
    for (QChar ch : layout) {
        if (ch == QLatin1Char('$')) out += c;
        else if (ch == QLatin1Char('1')) out += number;
        else out += ch;
    }
    return out;
}

// Splits at semicolons outside quotes. The quotes stay in the sections because analyse and
// applySection read them again. The result holds at least one section, even for an empty mask, so
// index 0 is valid.
QStringList splitSections(const QString &mask)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar ch : mask) {
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            cur += ch;
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            cur += ch;
        } else if (ch == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    sections << cur;
    return sections;
}

// What one mask section asks for, counted before any digit is laid out. minInt and minDec are the
// digits that must appear even when they are zero; the placeholder counts also include the
// optional # positions.
struct MaskInfo {
    int intPlaceholders = 0;
    int minInt = 0;
    int decPlaceholders = 0;
    int minDec = 0;
    bool thousands = false;
    bool hasPoint = false;
    bool scientific = false;
    int expDigits = 0;
    bool expPlus = false;
};

// Reads quotes, the point and the exponent the same way as applySection. The two must stay in
// step, since applySection aligns digits by the counts made here.
MaskInfo analyse(const QString &section)
{
    MaskInfo info;
    int firstZeroInt = -1;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (info.scientific) {
            continue;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            if (info.hasPoint) {
                ++info.decPlaceholders;
                // The last 0 after the point sets the minimum, so earlier # positions are forced
                // too: .0#0# has four decimals, of which three are required.
                if (ch == QLatin1Char('0')) info.minDec = info.decPlaceholders;
            } else {
                if (ch == QLatin1Char('0') && firstZeroInt < 0) firstZeroInt = info.intPlaceholders;
                ++info.intPlaceholders;
            }
        } else if (ch == QLatin1Char('.') && !info.hasPoint) {
            info.hasPoint = true;
        } else if (ch == QLatin1Char(',')) {
            info.thousands = true;
        } else if ((ch == QLatin1Char('E') || ch == QLatin1Char('e')) && i + 1 < section.size() &&
                   (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            info.scientific = true;
            info.expPlus = section[i + 1] == QLatin1Char('+');
            qsizetype j = i + 2;
            while (j < section.size() && section[j] == QLatin1Char('0')) {
                ++info.expDigits;
                ++j;
            }
        }
    }
    // Every position from the first 0 up to the point is required: #0## has four placeholders and
    // a minimum of three digits, so 5 prints as 005.
    info.minInt = firstZeroInt < 0 ? 0 : info.intPlaceholders - firstZeroInt;
    return info;
}

// Formats a magnitude along one section: scale and round, build the integer and decimal digits,
// then walk the mask and drop them into place. The sign of the value is not looked at; only
// withMinus writes one, ahead of any literal text.
QString applySection(const QString &section, const DecimalNumber &value, bool withMinus)
{
    const MaskInfo info = analyse(section);
    const TFormatSettings &fs = FormatSettings();
    DecimalNumber r = value;
    int exp10 = 0;
    if (info.scientific && !r.isZero()) {
        const int intDigits = std::max(1, info.intPlaceholders);
        // Moves the point so that the mantissa fills the integer placeholders, and keeps the
        // difference as the printed exponent. 12345 with 0.00E+00 has exponent 5, so exp10 is 4
        // and the mantissa 1.2345 rounds to 1.23, giving 1.23E+04.
        exp10 = r.exponent - intDigits;
        r.exponent = intDigits;
        r = r.roundedToDecimals(info.decPlaceholders);
        if (r.exponent > intDigits) { // rounding carried into a new digit
            // 9.996 with two decimals rounds to 10.00, one integer digit too many. Shifting back
            // gives 1.00 and raises the exponent by one.
            r.exponent -= 1;
            exp10 += 1;
        }
    } else {
        r = r.roundedToDecimals(info.decPlaceholders);
    }
    QString ip = integerDigits(r);
    while (ip.size() < info.minInt) ip.prepend(QLatin1Char('0'));
    // Starts with a digit for each decimal placeholder; the loop below then drops optional zeros.
    // 1.5 with 0.0## starts as "500" and ends as "5".
    QString dp = decimalDigits(r, info.decPlaceholders);
    while (dp.size() > info.minDec && dp.endsWith(QLatin1Char('0'))) dp.chop(1);

    QString out;
    if (withMinus) out += QLatin1Char('-');
    int intSeen = 0, decSeen = 0;
    bool pointDone = false, expDone = false;
    const qsizetype L = ip.size();
    qsizetype nextDigit = 0;
    // A section without any digit placeholder prints only its literal text.
    const bool anyPlaceholder = info.intPlaceholders + info.decPlaceholders > 0;
    // Writes the integer digits not yet written, up to the given position. nextDigit is shared by
    // all calls, so no digit is printed twice. Padding zeros are grouped as well: 5 with 0,000
    // prints a separator after the first zero.
    auto emitInt = [&](qsizetype upto) {
        if (!anyPlaceholder) return;
        while (nextDigit < upto) {
            out += ip[nextDigit];
            const qsizetype rest = L - nextDigit - 1;
            if (info.thousands && rest > 0 && rest % 3 == 0) out += fs.ThousandSeparator;
            ++nextDigit;
        }
    };
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            else out += ch;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            continue;
        }
        if (expDone) {
            out += ch;
            continue;
        }
        if ((ch == QLatin1Char('0') || ch == QLatin1Char('#')) && !pointDone) {
            // Placeholder k of P takes the digits aligned to it; the first takes any surplus.
            ++intSeen;
            // Digits align to the right. 5551234 with 000-0000 has written three digits when the
            // dash comes. With ten digits, the first placeholder writes four. With too few digits,
            // the position is negative and the placeholder writes nothing.
            const qsizetype upto = L - (info.intPlaceholders - intSeen);
            emitInt(std::max<qsizetype>(upto, 0));
        } else if ((ch == QLatin1Char('0') || ch == QLatin1Char('#')) && pointDone) {
            if (decSeen < dp.size()) out += dp[decSeen];
            ++decSeen;
        } else if (ch == QLatin1Char('.') && !pointDone) {
            // Integer digits must be out before the separator, even when no placeholder stands
            // before the point: 12.5 with .00 prints 12.50.
            emitInt(L);
            pointDone = true;
            // When all decimals were optional zeros the separator goes too, so 3 with 0.## prints
            // as 3.
            if (!dp.isEmpty()) out += fs.DecimalSeparator;
        } else if (ch == QLatin1Char(',')) {
            // thousands flag only
        } else if (info.scientific && (ch == QLatin1Char('E') || ch == QLatin1Char('e')) && i + 1 < section.size() &&
                   (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            emitInt(L);
            out += ch + exponentText(exp10, info.expDigits, info.expPlus);
            // Steps over the sign and the zeros after it, which exponentText has already turned
            // into output; otherwise they would be copied as literals.
            i += 1;
            while (i + 1 < section.size() && section[i + 1] == QLatin1Char('0')) ++i;
            expDone = true;
        } else {
            out += ch;
        }
    }
    emitInt(L);
    return out;
}
} // namespace

// Scientific notation with significant - 1 decimals yields exactly the wanted number of digits.
// 1234.5 comes out with e+03, and since digits here stand after the point, the exponent becomes 4.
// NaN and the infinities come back as zero, so callers must deal with them first.
DecimalNumber DecimalNumber::fromDouble(double value, int significant)
{
    DecimalNumber n;
    if (value == 0 || !std::isfinite(value)) return n;
    n.negative = value < 0;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, significant - 1);
    const std::string s(buf, res.ptr);
    const auto e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') n.digits.append(QLatin1Char(s[i]));
    n.exponent = std::stoi(s.substr(e + 1)) + 1;
    stripZeros(n);
    return n;
}

DecimalNumber DecimalNumber::fromCurrency(int64_t raw)
{
    DecimalNumber n = fromScaled(raw, 4);
    n.currency = true;
    return n;
}

// The exponent is the digit count less the scale: 123456 with scale 4 has six digits and exponent
// 2, which is 12.3456.
DecimalNumber DecimalNumber::fromScaled(int64_t value, int scale)
{
    DecimalNumber n;
    if (value == 0) return n;
    n.negative = value < 0;
    // Negating as unsigned also covers the lowest int64_t, whose magnitude does not fit the signed
    // type.
    const unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    n.digits = QString::number(mag);
    n.exponent = static_cast<int>(n.digits.size()) - scale;
    stripZeros(n);
    return n;
}

DecimalNumber DecimalNumber::roundedToDecimals(int decimals) const
{
    return roundKeep(*this, exponent + decimals);
}

DecimalNumber DecimalNumber::roundedToSignificant(int count) const
{
    return roundKeep(*this, count);
}

QString DecimalToStrF(const DecimalNumber &value, TFloatFormat format, int precision, int digits)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    precision = value.currency ? 19 : std::clamp(precision, 2, 18);
    switch (format) {
    case ffGeneral: {
        digits = std::clamp(digits, 0, 4);
        const DecimalNumber r = value.roundedToSignificant(precision);
        if (r.isZero()) return QStringLiteral("0");
        QString out = r.negative ? QStringLiteral("-") : QString();
        // An exponent is used when the integer part is longer than the precision or more than
        // three zeros follow the point: 0.00012 has exponent -3 and stays plain, 0.000012 has -4
        // and prints as 1.2E-5.
        if (r.exponent > precision || r.exponent < -3) {
            out += r.digits[0];
            if (r.digits.size() > 1) out += sep + r.digits.mid(1);
            out += QLatin1Char('E') + exponentText(r.exponent - 1, digits, false);
        } else if (r.exponent <= 0) {
            out += QStringLiteral("0") + sep + QString(-r.exponent, QLatin1Char('0')) + r.digits;
        } else {
            out += integerDigits(r);
            if (r.digits.size() > r.exponent) out += sep + r.digits.mid(r.exponent);
        }
        return out;
    }
    case ffExponent: {
        digits = std::clamp(digits, 0, 4);
        // Pads the mantissa back to the full precision, since stripped zeros count as digits here:
        // 1200 with precision 4 and two exponent digits prints as 1.200E+03.
        const DecimalNumber r = value.roundedToSignificant(precision);
        QString mant = r.isZero() ? QStringLiteral("0") : r.digits;
        while (mant.size() < precision) mant.append(QLatin1Char('0'));
        QString out = r.negative && !r.isZero() ? QStringLiteral("-") : QString();
        out += mant[0];
        out += sep + mant.mid(1, precision - 1);
        out += QLatin1Char('E') + exponentText(r.isZero() ? 0 : r.exponent - 1, digits, true);
        return out;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        const DecimalNumber r = roundedForFixed(value, precision, digits);
        // Too many integer digits: the general format, whose exponent keeps
        // the asked digits only where that format has room for them (0 to 4).
        if (r.exponent > precision) return DecimalToStrF(r, ffGeneral, precision, digits <= 4 ? digits : 0);
        if (format != ffCurrency) return fixedText(r, digits, format == ffNumber);
        DecimalNumber mag = r;
        mag.negative = false;
        return currencyLayout(fixedText(mag, digits, true), r.negative && !r.isZero());
    }
    }
    return QString();
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    // These must be caught before fromDouble, which would turn them into zero.
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return DecimalToStrF(DecimalNumber::fromDouble(value), format, precision, digits);
}

QString FloatToStr(double value)
{
    // Fifteen digits hide the binary tail: 0.1 is taken as 0.100000000000000006 and prints as 0.1.
    return FloatToStrF(value, ffGeneral, 15, 0);
}

// Chooses the section by the sign and by whether the value still shows after rounding. An empty
// mask or an empty first section gives the general format; an empty negative section falls back to
// the first.
QString FormatDecimal(const QString &mask, const DecimalNumber &value)
{
    if (mask.isEmpty()) return DecimalToStrF(value, ffGeneral, 15, 0);
    const QStringList sections = splitSections(mask);
    int index = 0;
    if (value.negative && !value.isZero() && sections.size() > 1 && !sections[1].isEmpty()) index = 1;
    if (sections[index].isEmpty()) return DecimalToStrF(value, ffGeneral, 15, 0);
    const MaskInfo info = analyse(sections[index]);
    // Used only to choose the path. applySection gets the unrounded magnitude and rounds it
    // itself, since a scientific mask first has to move the point.
    DecimalNumber rounded = info.scientific ? value : value.roundedToDecimals(info.decPlaceholders);
    // More integer digits than the extended form holds: the general format instead.
    if (!info.scientific && rounded.exponent > 18) return DecimalToStrF(value, ffGeneral, 15, 0);
    if (rounded.isZero()) {
        // A value that rounds to zero prints as zero, through the zero section when there is one.
        if (sections.size() > 2 && !sections[2].isEmpty()) return applySection(sections[2], DecimalNumber(), false);
        // So -0.001 with 0.00;(0.00) prints as 0.00, without parentheses.
        return applySection(sections[0], DecimalNumber(), false);
    }
    DecimalNumber mag = value;
    mag.negative = false;
    // Only the first section gets an automatic minus; a negative section brings its own marks. -5
    // prints as -5 with the mask 0 and as (5) with 0;(0).
    return applySection(sections[index], mag, value.negative && index == 0);
}

QString FormatFloat(const QString &mask, double value)
{
    if (!std::isfinite(value)) return FloatToStr(value);
    return FormatDecimal(mask, DecimalNumber::fromDouble(value));
}

// Copies the text into plain ASCII with a dot as separator, the form std::from_chars reads, and
// refuses any character out of place. The output argument is written only on success.
bool TryStrToFloat(const QString &text, double &value)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' ')) ++b;
    while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
    std::string s;
    bool digits = false, point = false, exp = false, expDigits = false;
    for (qsizetype i = b; i < e; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            s += static_cast<char>(c.unicode());
            (exp ? expDigits : digits) = true;
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) &&
                   (i == b || (exp && (text[i - 1] == QLatin1Char('e') || text[i - 1] == QLatin1Char('E'))))) {
            s += static_cast<char>(c.unicode());
        } else if (c == sep && !point && !exp) {
            s += '.';
            point = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits && !exp) {
            s += 'e';
            exp = true;
        } else {
            return false;
        }
    }
    // Needs a digit in the mantissa and, after an e, one in the exponent: .5 and 5. pass, while a
    // lone separator, 1e and 1e+ do not.
    if (!digits || (exp && !expDigits)) return false;
    const char *first = s.data();
    const char *last = s.data() + s.size();
    // std::from_chars accepts a leading minus but not a plus.
    if (*first == '+') ++first;
    double v = 0;
    auto res = std::from_chars(first, last, v);
    if (res.ec == std::errc::result_out_of_range && res.ptr == last) {
        // The largest double written with 15 digits lies above it; read it back as that double.
        long double wide = 0;
        // Texts too small for a double arrive here as well; they are refused because their
        // magnitude does not exceed the largest double.
        res = std::from_chars(first, last, wide);
        if (res.ec != std::errc() || std::fabs(wide) <= std::numeric_limits<double>::max() ||
            std::fabs(wide) > 1.79769313486232e308L)
            return false;
        v = std::signbit(wide) ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    } else if (res.ec != std::errc() || res.ptr != last) {
        return false;
    }
    value = v;
    return true;
}

double StrToFloat(const QString &text)
{
    double v = 0;
    if (!TryStrToFloat(text, v)) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// Returns the default for any text TryStrToFloat refuses, including an empty one, and does not
// raise.
double StrToFloatDef(const QString &text, double def)
{
    double v = 0;
    return TryStrToFloat(text, v) ? v : def;
}
