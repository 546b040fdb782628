/*
 * Converts between integers and text, and trims, compares, quotes and changes the case of strings.
 * Parsing rests on two separate readers: TryStrToInt64 takes blanks, signs and hexadecimal,
 * TryDecimalToInt64 strict decimals. The narrower, throwing and defaulting forms call one of these
 * and add a range check, an exception or a fallback. A parse that fails leaves its output argument
 * untouched. The plain case functions change ASCII letters only, while the Ansi ones use Unicode's
 * mappings or a Czech collator kept per thread.
 */
#include "StringFunctions.h"

#include "Exception.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <limits>

QString IntToStr(int64_t value)
{
    return QString::number(value);
}

namespace {
// The digit count is a minimum, so 255 with 4 digits gives "00FF" and a longer number is never
// cut. The clamp keeps a negative or huge count from reaching arg() as a field width.
QString hexDigits(uint64_t value, int digits)
{
    return QStringLiteral("%1").arg(value, std::clamp(digits, 0, 32), 16, QLatin1Char('0')).toUpper();
}

// One code point at a time through its simple case mapping.
template <typename Map>
QString mapEachCharacter(const QString &text, Map map)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            // A surrogate pair is mapped as one code point and written back only if the result
            // still needs two units. A mapping that would change the number of units is dropped,
            // which keeps the length fixed.
            const char32_t mapped = map(QChar::surrogateToUcs4(c, out[i + 1]));
            if (QChar::requiresSurrogates(mapped)) {
                out[i] = QChar(QChar::highSurrogate(mapped));
                out[i + 1] = QChar(QChar::lowSurrogate(mapped));
            }
            ++i;
        } else if (!c.isSurrogate()) {
            const char32_t mapped = map(c.unicode());
            if (!QChar::requiresSurrogates(mapped)) out[i] = QChar(static_cast<char16_t>(mapped));
        }
    }
    return out;
}
} // namespace

// The cast to 32 bits comes first; widening a negative int directly would extend its sign to 16
// digits.
QString IntToHex(int value, int digits) { return hexDigits(static_cast<uint32_t>(value), digits); }
QString IntToHex(unsigned value, int digits) { return hexDigits(value, digits); }
QString IntToHex(long value, int digits) { return hexDigits(static_cast<uint64_t>(value), digits); }
QString IntToHex(unsigned long value, int digits) { return hexDigits(value, digits); }
QString IntToHex(long long value, int digits) { return hexDigits(static_cast<uint64_t>(value), digits); }
QString IntToHex(unsigned long long value, int digits) { return hexDigits(value, digits); }

bool TryStrToInt64(const QString &text, int64_t &value)
{
    // Leading blanks are skipped, trailing ones are not (as Val does).
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // The base prefix comes after the sign, so "-$10" is -16. A bare "x" works as a prefix too.
    if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Catches empty and blank texts as well as a sign or prefix with no digit after it.
    if (i >= n) return false;
    // The sum stays within 64 bits before each step, so one more digit cannot overflow the 128-bit
    // type before the check below sees it.
    unsigned __int128 acc = 0;
    for (; i < n; ++i) {
        // isDigit() also accepts digits of other scripts, hence the extra test for ASCII.
        const int d = QChar(text[i]).isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0'
                      : (base == 16 && text[i].toLower() >= QLatin1Char('a') && text[i].toLower() <= QLatin1Char('f'))
                          ? text[i].toLower().unicode() - 'a' + 10
                          : -1;
        if (d < 0) return false;
        acc = acc * base + d;
        if (acc > static_cast<unsigned __int128>(std::numeric_limits<uint64_t>::max())) return false;
    }
    if (base == 10) {
        // The negative side reaches one further: -9223372036854775808 is accepted,
        // +9223372036854775808 is not.
        const auto limit = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
        if (acc > limit) return false;
        value = negative ? static_cast<int64_t>(-static_cast<__int128>(acc)) : static_cast<int64_t>(acc);
    } else {
        // Hexadecimal texts fill the bits, so $FFFFFFFFFFFFFFFF is -1.
        const auto bits = static_cast<int64_t>(static_cast<uint64_t>(acc));
        value = negative ? -bits : bits;
    }
    return true;
}

bool TryStrToInt(const QString &text, int &value)
{
    int64_t v = 0;
    if (!TryStrToInt64(text, v)) return false;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        // Hex texts of 32 bits wrap as on Windows ("$FFFFFFFF" is -1).
        if (v > 0 && v <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max()) &&
            (text.contains(QLatin1Char('$')) || text.contains(QLatin1Char('x'), Qt::CaseInsensitive))) {
            value = static_cast<int>(static_cast<uint32_t>(v));
            return true;
        }
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool TryDecimalToInt64(const QString &text, int64_t &value)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype first = negative ? 1 : 0;
    if (first >= text.size()) return false;
    uint64_t acc = 0;
    // The magnitude is gathered unsigned, so the lowest int64_t, whose magnitude is one above the
    // highest, needs no special case.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return false;
        const unsigned d = c - u'0';
        // Tests acc * 10 + d against the limit without computing it. For a final digit 8 and acc
        // 922337203685477580, the positive limit allows only 922337203685477579 and refuses; the
        // negative limit allows exactly that acc.
        if (acc > (limit - d) / 10) return false;
        acc = acc * 10 + d;
    }
    value = negative ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
    return true;
}

bool TryDecimalToInt(const QString &text, int &value)
{
    int64_t v = 0;
    if (!TryDecimalToInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const QString &text)
{
    int v = 0;
    if (!TryStrToInt(text, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

int64_t StrToInt64(const QString &text)
{
    int64_t v = 0;
    if (!TryStrToInt64(text, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

int StrToIntDef(const QString &text, int def)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}

int64_t StrToInt64Def(const QString &text, int64_t def)
{
    int64_t v = 0;
    return TryStrToInt64(text, v) ? v : def;
}

QString Trim(const QString &text)
{
    // The comparison is by code, so tabs and line breaks go but a no-break space (U+00A0) stays.
    // The end never passes the start, so a text of blanks only gives an empty string.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= ' ') ++b;
    while (e > b && text[e - 1].unicode() <= ' ') --e;
    return text.mid(b, e - b);
}

QString TrimLeft(const QString &text)
{
    qsizetype b = 0;
    while (b < text.size() && text[b].unicode() <= ' ') ++b;
    return text.mid(b);
}

QString TrimRight(const QString &text)
{
    qsizetype e = text.size();
    while (e > 0 && text[e - 1].unicode() <= ' ') --e;
    return text.left(e);
}

QString UpperCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return out;
}

QString LowerCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
}

int CompareText(const QString &a, const QString &b)
{
    // Folding to upper case decides where the signs between the two alphabets sort: "_" (95) comes
    // after "B" (66), though it lies before "b" (98).
    return QString::compare(UpperCase(a), UpperCase(b), Qt::CaseSensitive);
}

bool SameText(const QString &a, const QString &b)
{
    // Upper-casing here never changes the length, so texts of different sizes can be told apart
    // without the copies CompareText makes.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

QString AnsiUpperCase(const QString &text)
{
    return mapEachCharacter(text, [](char32_t c) { return QChar::toUpper(c); });
}

QString AnsiLowerCase(const QString &text)
{
    return mapEachCharacter(text, [](char32_t c) { return QChar::toLower(c); });
}

namespace {
// Each thread builds its own pair of collators at first use, so no lock is needed. The reference
// is to that shared object: a setting changed through it would alter later comparisons on the
// thread.
QCollator &czechCollator(Qt::CaseSensitivity cs)
{
    thread_local QCollator sensitive(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    thread_local QCollator insensitive = [] {
        QCollator c(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return cs == Qt::CaseSensitive ? sensitive : insensitive;
}
} // namespace

int AnsiCompareText(const QString &a, const QString &b)
{
    return czechCollator(Qt::CaseInsensitive).compare(a, b);
}

bool AnsiSameText(const QString &a, const QString &b)
{
    // This compares by Unicode case folding and not through the collator, so the Czech sorting
    // rules play no part in equality.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

int AnsiCompareStr(const QString &a, const QString &b)
{
    return czechCollator(Qt::CaseSensitive).compare(a, b);
}

QString QuotedStr(const QString &text, QChar quote)
{
    QString out = text;
    // Inner quotes are doubled before the outer ones are added, so it's becomes 'it''s'.
    out.replace(quote, QString(2, quote));
    return quote + out + quote;
}

QString BoolToStr(bool value, bool useBoolStrs)
{
    if (useBoolStrs) return value ? QStringLiteral("True") : QStringLiteral("False");
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}
