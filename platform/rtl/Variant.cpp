/*
 * Holds one value as a pair: a type code and a payload of one of seven kinds. Several codes share
 * a payload kind, so the conversions switch on the kind and look at the code only where it
 * matters, as with dates against floats or Null against Empty. Conversions that cannot be done end
 * in castError, whose exception derives from EVariantError. Comparison builds on the conversions,
 * and equality turns their exceptions into false.
 */
#include "Variant.h"

#include "FloatFormat.h"
#include "StringFunctions.h"

#include <QDateTime>
#include <QVariant>
#include <cmath>
#include <limits>

namespace {
// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// Callers check the range first, since casting a double that does not fit is undefined.
int64_t roundEven(double v)
{
    return static_cast<int64_t>(std::nearbyint(v));
}
} // namespace

Variant Variant::null()
{
    Variant v;
    v.m_type = varNull;
    return v;
}

Variant Variant::fromDateTime(TDateTime dt)
{
    // The payload is the same double a float has; only the code tells a date apart, so it must be
    // set after the constructor has put varDouble there.
    Variant v(dt);
    v.m_type = varDate;
    return v;
}

// The payload stays an int64_t whatever the code, which lets the conversions treat the integer
// types alike. The type must be an integer code, as nothing here fits the payload to it.
Variant Variant::fromInteger(int64_t value, VarTypeCode type)
{
    Variant v(value);
    v.m_type = type;
    return v;
}

Variant Variant::fromFloat(double value, VarTypeCode type)
{
    Variant v(value);
    v.m_type = type;
    return v;
}

Variant Variant::fromString(const QString &value, VarTypeCode type)
{
    Variant v(value);
    v.m_type = type;
    return v;
}

bool Variant::isOrdinal() const
{
    switch (m_type) {
    case varSmallint: case varInteger: case varBoolean: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64: return true;
    default: return false;
    }
}

bool Variant::isFloat() const
{
    // A date is stored as a double but does not count as a float, and so not as numeric either.
    return m_type == varSingle || m_type == varDouble || m_type == varCurrency;
}

bool Variant::isNumeric() const
{
    return (isOrdinal() && m_type != varBoolean) || isFloat();
}

bool Variant::isString() const
{
    return m_type == varOleStr || m_type == varString || m_type == varUString;
}

// Never returns, which is why switch branches ending in this call need no return or break.
void Variant::castError(VarTypeCode to) const
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(m_type), VarTypeAsText(to)));
}

QString Variant::toString() const
{
    // The index follows the order of the alternatives in m_value: 0 nothing, 1 integer, 2 double,
    // 3 Currency, 4 bool, 5 text, 6 bytes. Reordering them would break every switch of this kind.
    switch (m_value.index()) {
    case 0: return QString();
    case 1: return IntToStr(std::get<int64_t>(m_value));
    case 2: return m_type == varDate ? DateTimeToStr(std::get<double>(m_value)) : FloatToStr(std::get<double>(m_value));
    case 3: return CurrToStr(std::get<Currency>(m_value));
    case 4: return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case 5: return std::get<QString>(m_value);
    default: return QString::fromLatin1(std::get<QByteArray>(m_value));
    }
}

QByteArray Variant::toByteArray() const
{
    if (m_value.index() == 6) return std::get<QByteArray>(m_value);
    // toString gives "" for Null, so Null must be refused before it. Empty passes and gives no
    // bytes.
    if (m_type == varNull) castError(varByteArray);
    return toString().toLatin1();
}

int64_t Variant::toInt64() const
{
    switch (m_value.index()) {
    case 0:
        if (m_type == varNull) castError(varInt64);
        return 0;
    case 1: return std::get<int64_t>(m_value);
    case 2: {
        const double d = std::get<double>(m_value);
        // The bound lies just below 2^63 (about 9.223e18), so the cast after rounding always fits.
        // NaN and infinities are refused too.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) castError(varInt64);
        return roundEven(d);
    }
    case 3: {
        // The raw value counts ten-thousandths, so rounding half to even is done on integers
        // without passing through double. 2.5 is 25000: q is 2, r is 5000, and the even q stays 2.
        // 3.5 gives q 3, which is odd and becomes 4. The remainder has the sign of the value,
        // hence the mirrored branch.
        const int64_t raw = std::get<Currency>(m_value).raw();
        int64_t q = raw / 10000, r = raw % 10000;
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        else if (r < -5000 || (r == -5000 && (q & 1))) --q;
        return q;
    }
    case 4: return std::get<bool>(m_value) ? -1 : 0;
    case 6: castError(varInt64);
    default: {
        const QString &s = std::get<QString>(m_value);
        int64_t v = 0;
        // The integer reading comes first because it is exact and knows hexadecimal; a double
        // would lose digits above 2^53. Only then are fractions and the Boolean words tried.
        if (TryStrToInt64(s, v)) return v;
        double d = 0;
        if (TryStrToFloat(s, d) && std::fabs(d) < 9.2e18) return roundEven(d);
        if (SameText(Trim(s), QStringLiteral("True"))) return -1;
        if (SameText(Trim(s), QStringLiteral("False"))) return 0;
        castError(varInt64);
    }
    }
}

int Variant::toInt() const
{
    const int64_t v = toInt64();
    // A value too large for int raises an error instead of losing its upper bits.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) castError(varInteger);
    return static_cast<int>(v);
}

double Variant::toDouble() const
{
    switch (m_value.index()) {
    case 0:
        if (m_type == varNull) castError(varDouble);
        return 0;
    case 1: return static_cast<double>(std::get<int64_t>(m_value));
    case 2: return std::get<double>(m_value);
    case 3: return std::get<Currency>(m_value).toDouble();
    case 4: return std::get<bool>(m_value) ? -1 : 0;
    case 6: castError(varDouble);
    default: {
        const QString &s = std::get<QString>(m_value);
        double d = 0;
        // A number is tried before a date, so a text readable as both counts as a number.
        // toDateTime tries them the other way round.
        if (TryStrToFloat(s, d)) return d;
        TDateTime dt = 0;
        if (TryStrToDateTime(s, dt)) return dt;
        if (SameText(Trim(s), QStringLiteral("True"))) return -1;
        if (SameText(Trim(s), QStringLiteral("False"))) return 0;
        castError(varDouble);
    }
    }
}

Currency Variant::toCurrency() const
{
    switch (m_value.index()) {
    case 0:
        if (m_type == varNull) castError(varCurrency);
        return Currency();
    // Integers, currencies and texts convert directly to keep their exact digits; the remaining
    // kinds go through double. Bytes are refused there, with Double named as the target.
    case 1: return Currency(std::get<int64_t>(m_value));
    case 3: return std::get<Currency>(m_value);
    case 5: {
        Currency c;
        if (TryStrToCurr(std::get<QString>(m_value), c)) return c;
        castError(varCurrency);
    }
    default: return Currency::fromDouble(toDouble());
    }
}

bool Variant::toBool() const
{
    switch (m_value.index()) {
    case 0:
        if (m_type == varNull) castError(varBoolean);
        return false;
    case 4: return std::get<bool>(m_value);
    case 5: {
        const QString s = Trim(std::get<QString>(m_value));
        if (SameText(s, QStringLiteral("True"))) return true;
        if (SameText(s, QStringLiteral("False"))) return false;
        double d = 0;
        // Any number but zero is true, so "5" is true and "0" is false.
        if (TryStrToFloat(s, d)) return d != 0;
        castError(varBoolean);
    }
    default: return toDouble() != 0;
    }
}

TDateTime Variant::toDateTime() const
{
    if (m_value.index() == 5) {
        TDateTime dt = 0;
        if (TryStrToDateTime(std::get<QString>(m_value), dt)) return dt;
        double d = 0;
        if (TryStrToFloat(std::get<QString>(m_value), d)) return d;
        castError(varDate);
    }
    if (m_type == varNull || m_type == varByteArray) castError(varDate);
    return toDouble();
}

Variant Variant::asType(VarTypeCode type) const
{
    // The same type returns a plain copy, so Null to Null succeeds and text or bytes are not
    // converted again.
    if (type == m_type) return *this;
    switch (type) {
    case varEmpty: return Variant();
    case varNull: return null();
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
        // All integer targets share the rounding of toInt64: 2.5 becomes 2.
        return fromInteger(toInt64(), type);
    case varSingle: case varDouble: return fromFloat(toDouble(), type);
    case varDate: return fromDateTime(toDateTime());
    case varCurrency: return Variant(toCurrency());
    case varBoolean: return Variant(toBool());
    case varOleStr: case varString: case varUString:
        // Without this check Null would quietly become "", as toString allows it.
        if (m_type == varNull) castError(type);
        return fromString(toString(), type);
    case varByteArray:
        // Stricter than toByteArray: numbers, dates and Empty are refused here instead of turning
        // into the bytes of their text.
        if (!isString()) castError(type);
        return Variant(toByteArray());
    default: break;
    }
    castError(type);
}

QVariant Variant::toQVariant() const
{
    switch (m_value.index()) {
    // Empty becomes an invalid QVariant and Null a valid one without a value, so fromQVariant can
    // tell them apart. Other codes may not survive the round trip: a Currency comes back as Double
    // and a Byte as Int64.
    case 0: return m_type == varNull ? QVariant(QMetaType::fromType<std::nullptr_t>()) : QVariant();
    case 1: return QVariant::fromValue<qlonglong>(std::get<int64_t>(m_value));
    case 2: return m_type == varDate ? QVariant(DateTimeToQDateTime(std::get<double>(m_value)))
                                     : QVariant(std::get<double>(m_value));
    case 3: return QVariant(std::get<Currency>(m_value).toDouble());
    case 4: return QVariant(std::get<bool>(m_value));
    case 5: return QVariant(std::get<QString>(m_value));
    default: return QVariant(std::get<QByteArray>(m_value));
    }
}

Variant Variant::fromQVariant(const QVariant &v)
{
    // An invalid QVariant also reports isNull(), so this test must come first or Empty would turn
    // into Null.
    if (!v.isValid()) return Variant();
    if (v.isNull()) return null();
    switch (v.typeId()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        return Variant(v.toInt());
    // An unsigned 32-bit value may exceed int, so these types are widened to 64 bits.
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        return Variant(static_cast<int64_t>(v.toLongLong()));
    case QMetaType::Double: case QMetaType::Float: return Variant(v.toDouble());
    case QMetaType::QDateTime: return fromDateTime(QDateTimeToDateTime(v.toDateTime()));
    case QMetaType::QDate: return fromDateTime(QDateToDateTime(v.toDate()));
    case QMetaType::QByteArray: return Variant(v.toByteArray());
    default:
        // A Variant wrapped in a QVariant is taken out whole; the toString() below would lose its
        // type.
        if (v.canConvert<Variant>() && v.typeId() == qMetaTypeId<Variant>()) return v.value<Variant>();
        return Variant(v.toString());
    }
}

int Variant::compare(const Variant &a, const Variant &b)
{
    if (a.isClear() || b.isClear()) {
        // Ranks Null 0, Empty 1 and a value 2. Null against anything else is settled by rank
        // alone.
        const int ra = a.isNull() ? 0 : a.isEmpty() ? 1 : 2;
        const int rb = b.isNull() ? 0 : b.isEmpty() ? 1 : 2;
        if (ra != 2 || rb != 2) {
            if (ra == rb) return 0;
            if (ra == 1 || rb == 1) { // Empty against a value: as 0 or ""
                // Empty is replaced by a zero matching the other side, and the two keep their
                // places so the sign stays right. Empty against "a" compares "" with "a" and gives
                // -1. The replacement is never clear, so the recursion goes one level deep.
                const Variant &val = ra == 1 ? b : a;
                const Variant zero = val.isString() || val.isBytes() ? Variant(QString()) : Variant(0);
                const int c = ra == 1 ? compare(zero, val) : compare(val, zero);
                return c;
            }
            return ra < rb ? -1 : 1;
        }
    }
    if (a.isBytes() || b.isBytes()) {
        // Bytes compare only with bytes or text; a number or date beside them raises an error,
        // which operator== reports as unequal.
        if (!(a.isBytes() || a.isString()) || !(b.isBytes() || b.isString()))
            throw EVariantError(QStringLiteral("Invalid variant operation"));
        const int c = a.isBytes() && b.isBytes()
                          ? std::get<QByteArray>(a.m_value).compare(std::get<QByteArray>(b.m_value))
                          : QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Two texts compare as texts even when both look like numbers, so "10" sorts before "9".
    if (a.isString() && b.isString()) {
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.m_type == varCurrency && b.m_type == varCurrency) {
        const auto c = a.toCurrency() <=> b.toCurrency();
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Integers are compared as such because double cannot separate neighbours above 2^53, such as
    // 9007199254740992 and 9007199254740993.
    if (a.m_value.index() == 1 && b.m_value.index() == 1) {
        const int64_t x = std::get<int64_t>(a.m_value), y = std::get<int64_t>(b.m_value);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Mixed kinds meet as doubles. The text "5" equals 5, a text that is no number raises an
    // error, and True counts as -1, so it does not equal 1.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

bool operator==(const Variant &a, const Variant &b)
{
    // Null is settled before compare, and two Nulls are equal.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    try {
        // Type cast errors derive from EVariantError, so "abc" against 5 is simply unequal.
        return Variant::compare(a, b) == 0;
    } catch (const EVariantError &) {
        return false;
    }
}

QString VarTypeAsText(VarTypeCode type)
{
    switch (type) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varBoolean: return QStringLiteral("Boolean");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varString: return QStringLiteral("String");
    case varUString: return QStringLiteral("UnicodeString");
    case varByteArray: return QStringLiteral("Array Byte");
    case varArray: return QStringLiteral("Array");
    }
    // Reached by codes outside the enumeration, so an error message can be built for them too.
    return QStringLiteral("Unknown");
}
