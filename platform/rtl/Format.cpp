#include "Format.h"

#include "Exception.h"
#include "FloatFormat.h"
#include "FormatSettings.h"

namespace {
[[noreturn]] void invalid(const QString &format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

DecimalNumber numberOf(const FormatArg &a, const QString &format)
{
    switch (a.kind()) {
    case FormatArg::Kind::Float: return DecimalNumber::fromDouble(a.floating());
    case FormatArg::Kind::Money: return DecimalNumber::fromScaled(a.integer(), 4);
    case FormatArg::Kind::Integer:
    case FormatArg::Kind::Unsigned: return DecimalNumber::fromScaled(a.integer(), 0);
    default: invalid(format);
    }
}

QString withMinDigits(QString digits, int precision)
{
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
    auto readNumber = [&](int &value) -> bool {
        if (i < n && format[i] == QLatin1Char('*')) {
            const FormatArg &a = nextArg();
            if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned) invalid(format);
            value = static_cast<int>(a.integer());
            ++i;
            return true;
        }
        bool any = false;
        value = 0;
        while (i < n && format[i].isDigit()) {
            value = value * 10 + format[i].digitValue();
            ++i;
            any = true;
        }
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
            argIndex = static_cast<size_t>(number);
            ++i;
        } else {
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
            if (readNumber(number)) precision = number;
            else precision = 0;
        }
        if (i >= n) invalid(format);
        const QChar type = format[i].toLower();
        ++i;
        const FormatArg &a = nextArg();
        QString text;
        switch (type.unicode()) {
        case 'd':
            if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned) invalid(format);
            text = withMinDigits(a.kind() == FormatArg::Kind::Unsigned ? QString::number(static_cast<uint64_t>(a.integer()))
                                                                      : QString::number(a.integer()),
                                 precision);
            break;
        case 'u': {
            if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned) invalid(format);
            int64_t v = a.integer();
            const uint64_t u = (v < 0 && v >= INT32_MIN) ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
            text = withMinDigits(QString::number(u), precision);
            break;
        }
        case 'x': {
            if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned) invalid(format);
            int64_t v = a.integer();
            const uint64_t u = (v < 0 && v >= INT32_MIN) ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
            text = withMinDigits(QString::number(u, 16).toUpper(), precision);
            break;
        }
        case 'f': text = DecimalToStrF(numberOf(a, format), ffFixed, 18, precision < 0 ? 2 : precision); break;
        case 'n': text = DecimalToStrF(numberOf(a, format), ffNumber, 18, precision < 0 ? 2 : precision); break;
        case 'm':
            text = DecimalToStrF(numberOf(a, format), ffCurrency, 18,
                                 precision < 0 ? FormatSettings().CurrencyDecimals : precision);
            break;
        case 'e': text = DecimalToStrF(numberOf(a, format), ffExponent, precision < 0 ? 15 : precision, 3); break;
        case 'g': text = DecimalToStrF(numberOf(a, format), ffGeneral, precision < 0 ? 15 : precision, 3); break;
        case 's':
            if (a.kind() != FormatArg::Kind::String) invalid(format);
            text = precision >= 0 ? a.string().left(precision) : a.string();
            break;
        case 'p':
            if (a.kind() != FormatArg::Kind::Pointer) invalid(format);
            text = QStringLiteral("%1").arg(static_cast<uint64_t>(a.integer()), 16, 16, QLatin1Char('0')).toUpper();
            break;
        default: invalid(format);
        }
        if (width > text.size()) {
            const QString padding(width - text.size(), QLatin1Char(' '));
            text = left ? text + padding : padding + text;
        }
        out += text;
    }
    return out;
}
