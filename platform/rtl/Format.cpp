/*
 * Expands a format string into text by scanning it once from left to right, copying plain
 * characters and replacing each specifier with its converted argument. A specifier is read in a
 * fixed order: index, minus sign, width, precision, type letter. The scan position and the
 * next-argument counter are shared by the local lambdas, so reading a "*" moves both. The helpers
 * above turn numbers into digits, and a mismatch between letter and argument ends the call with
 * EConvertError, so no partial text is returned.
 */
#include "Format.h"

#include "Exception.h"
#include "FloatFormat.h"
#include "FormatSettings.h"

namespace {
// Being noreturn, it can close a switch default or a failed check with no value to return
// afterwards.
[[noreturn]] void invalid(const QString &format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// %f %e %g %n %m of a float, a Currency or an integer.
QString floatText(const FormatArg &a, const QString &format, TFloatFormat kind, int precision, int digits)
{
    switch (a.kind()) {
    case FormatArg::Kind::Float: return FloatToStrF(a.floating(), kind, precision, digits);
    // The raw integer goes straight to a decimal number, with no double in between that could
    // round it.
    case FormatArg::Kind::Money: return DecimalToStrF(DecimalNumber::fromCurrency(a.integer()), kind, precision, digits);
    case FormatArg::Kind::Integer: return DecimalToStrF(DecimalNumber::fromScaled(a.integer(), 0), kind, precision, digits);
    case FormatArg::Kind::Unsigned: {
        // Through the decimal text: an unsigned value above the int64 range stays exact.
        DecimalNumber n;
        n.digits = QString::number(static_cast<uint64_t>(a.integer()));
        // Taken before the trailing zeros go, so the magnitude survives: 1200 becomes digits "12"
        // with exponent 4. Zero loses its only digit and is replaced by a default DecimalNumber
        // below.
        n.exponent = static_cast<int>(n.digits.size());
        while (n.digits.endsWith(QLatin1Char('0'))) n.digits.chop(1);
        return DecimalToStrF(n.digits.isEmpty() ? DecimalNumber() : n, kind, precision, digits);
    }
    default: invalid(format);
    }
}

uint64_t unsignedBits(const FormatArg &a)
{
    // The width of the original type decides the result: an int of -1 gives 4294967295, a long
    // long of -1 gives 18446744073709551615.
    return a.wide() ? static_cast<uint64_t>(a.integer()) : static_cast<uint32_t>(a.integer());
}

QString withMinDigits(QString digits, int precision)
{
    // The sign is set aside so that zeros go between it and the digits and do not count it: -5
    // with precision 3 gives "-005". A precision of -1 adds nothing.
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) digits.remove(0, 1);
    while (digits.size() < precision) digits.prepend(QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}
} // namespace

QString Format(const QString &format, const std::vector<FormatArg> &args)
{
    QString out;
    size_t argIndex = 0;
    qsizetype i = 0;
    const qsizetype n = format.size();
    auto nextArg = [&]() -> const FormatArg & {
        if (argIndex >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        return args[argIndex++];
    };
    // Takes 64 bits so that the limit is checked before the value is narrowed to int.
    auto tooLarge = [&](int64_t value) {
        if (value > MaxFormatWidth)
            throw EConvertError(QStringLiteral("Format '%1': width or precision %2 exceeds %3")
                                    .arg(format)
                                    .arg(value)
                                    .arg(MaxFormatWidth));
    };
    // Reads a "*" or a run of digits at the scan position. Returns false, consuming nothing, when
    // neither is there.
    auto readNumber = [&](int &value) -> bool {
        if (i < n && format[i] == QLatin1Char('*')) {
            const FormatArg &a = nextArg();
            if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned) invalid(format);
            // A negative width or precision counts as none.
            const int64_t v = a.kind() == FormatArg::Kind::Unsigned && a.integer() < 0 ? INT64_MAX : a.integer();
            tooLarge(v);
            value = v < 0 ? -1 : static_cast<int>(v);
            ++i;
            return true;
        }
        bool any = false;
        int64_t v = 0;
        while (i < n && format[i] >= QLatin1Char('0') && format[i] <= QLatin1Char('9')) {
            v = v * 10 + (format[i].unicode() - '0');
            // Checked after every digit, so v stays small enough that the next multiplication by
            // ten cannot overflow.
            tooLarge(v);
            ++i;
            any = true;
        }
        value = static_cast<int>(v);
        return any;
    };
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int width = -1, precision = -1, number = 0;
        bool left = false;
        // An index, or the width when no ":" follows.
        const qsizetype mark = i;
        if (readNumber(number) && i < n && format[i] == QLatin1Char(':')) {
            // Later specifiers carry on from here: "%1:s %s" prints arguments 1 and 2. An index
            // out of range, even a negative one from "*", is caught by nextArg.
            argIndex = static_cast<size_t>(number);
            ++i;
        } else {
            // For "%5d" the 5 was read as a possible index; going back lets it be read again as
            // the width, after any minus sign.
            i = mark;
            // A leading "*" consumed an argument; rewind it before reading the width again.
            if (i < n && format[i] == QLatin1Char('*')) --argIndex;
        }
        if (i < n && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        if (readNumber(number)) width = number;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            // A bare "." means precision 0, while a negative "*" leaves -1, which selects the
            // default below.
            if (readNumber(number)) precision = number;
            else precision = 0;
        }
        if (i >= n) invalid(format);
        const QChar type = format[i].toLower();
        ++i;
        // The value is taken last, so "%*.*f" uses three arguments in the order width, precision,
        // value.
        const FormatArg &a = nextArg();
        QString text;
        switch (type.unicode()) {
        case 'd':
            if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned) invalid(format);
            text = withMinDigits(a.kind() == FormatArg::Kind::Unsigned ? QString::number(static_cast<uint64_t>(a.integer()))
                                                                      : QString::number(a.integer()),
                                 precision);
            break;
        case 'u':
            if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned) invalid(format);
            text = withMinDigits(QString::number(unsignedBits(a)), precision);
            break;
        case 'x':
            if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned) invalid(format);
            text = withMinDigits(QString::number(unsignedBits(a), 16).toUpper(), precision);
            break;
        // For f, n and m the specifier's precision sets the last parameter, here 2 if absent; for
        // e and g it sets the one before, 15 if absent.
        case 'f': text = floatText(a, format, ffFixed, 18, precision < 0 ? 2 : precision); break;
        case 'n': text = floatText(a, format, ffNumber, 18, precision < 0 ? 2 : precision); break;
        case 'm':
            text = floatText(a, format, ffCurrency, 18, precision < 0 ? FormatSettings().CurrencyDecimals : precision);
            break;
        case 'e': text = floatText(a, format, ffExponent, precision < 0 ? 15 : precision, 3); break;
        case 'g': text = floatText(a, format, ffGeneral, precision < 0 ? 15 : precision, 3); break;
        case 's':
            if (a.kind() != FormatArg::Kind::String) invalid(format);
            // Precision is a maximum length here: "%.3s" of "abcdef" gives "abc".
            text = precision >= 0 ? a.string().left(precision) : a.string();
            break;
        case 'p':
            if (a.kind() != FormatArg::Kind::Pointer) invalid(format);
            text = QStringLiteral("%1").arg(static_cast<uint64_t>(a.integer()), 16, 16, QLatin1Char('0')).toUpper();
            break;
        default: invalid(format);
        }
        // Width only pads and never cuts: 42 with "%5d" gets three spaces in front, with "%-5d"
        // three behind. An absent width is -1 and never passes this test.
        if (width > text.size()) {
            const QString padding(width - text.size(), QLatin1Char(' '));
            text = left ? text + padding : padding + text;
        }
        out += text;
    }
    return out;
}
