#pragma once
// A Delphi-style variant: Empty (never assigned) is distinct from Null (no
// value), each value carries its Delphi VarType code, and the conversions
// follow Delphi's rules (Null refuses to become a number, Booleans are -1/0,
// floats round half to even when they become integers). Binary values are a
// kind of their own, an array of bytes (Delphi's varArray of varByte): they
// become text, one character per byte, only when text is asked for.

#include "Currency.h"
#include "DateTime.h"
#include "Exception.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <variant>

class QVariant;

enum VarTypeCode : uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varBoolean = 11,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varString = 256,
    varUString = 258,
    varArray = 0x2000,
    varByteArray = varArray | varByte, // a binary value
};

PELVAR_DECLARE_EXCEPTION(EVariantError, Exception);
PELVAR_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);

class Variant {
public:
    Variant() = default; // Empty
    Variant(bool v) : m_type(varBoolean), m_value(v) {}
    Variant(int v) : m_type(varInteger), m_value(static_cast<int64_t>(v)) {}
    Variant(int64_t v) : m_type(varInt64), m_value(v) {}
    Variant(double v) : m_type(varDouble), m_value(v) {}
    Variant(Currency v) : m_type(varCurrency), m_value(v) {}
    Variant(const QString &v) : m_type(varUString), m_value(v) {}
    Variant(QString &&v) noexcept : m_type(varUString), m_value(std::move(v)) {}
    Variant(const char *v) : m_type(varUString), m_value(QString::fromUtf8(v)) {}
    Variant(const QByteArray &v) : m_type(varByteArray), m_value(v) {}

    static Variant null();
    static Variant fromDateTime(TDateTime dt);
    // An integer or float of a given Delphi type (varByte, varSmallint, varSingle...).
    static Variant fromInteger(int64_t v, VarTypeCode type);
    static Variant fromFloat(double v, VarTypeCode type);
    static Variant fromString(const QString &v, VarTypeCode type);

    VarTypeCode type() const { return m_type; }
    bool isEmpty() const { return m_type == varEmpty; }
    bool isNull() const { return m_type == varNull; }
    bool isClear() const { return m_type == varEmpty || m_type == varNull; }
    bool isNumeric() const;  // an integer, float or currency type
    bool isOrdinal() const;  // an integer type or Boolean
    bool isFloat() const;    // single, double or currency
    bool isString() const;
    bool isBytes() const { return m_type == varByteArray; }

    // VarToStr: "" for Empty and Null; bytes one character per byte.
    QString toString() const;
    // The bytes of a binary value; a text gives one byte per character
    // (Latin-1), as binary values travelled before they had a kind of their own.
    QByteArray toByteArray() const;
    int toInt() const;
    int64_t toInt64() const;
    double toDouble() const;
    Currency toCurrency() const;
    bool toBool() const;
    TDateTime toDateTime() const;

    // Converts to another VarType by Delphi's rules (VarAsType).
    Variant asType(VarTypeCode type) const;

    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant &v);

    // Delphi's "=": Null equals only Null, Empty is 0 or "", numbers compare
    // by value, strings case-sensitively, a string and a number as numbers,
    // bytes byte by byte (and as text against a string).
    friend bool operator==(const Variant &a, const Variant &b);
    // -1, 0 or 1; Null and Empty sort first. EVariantError when incomparable.
    static int compare(const Variant &a, const Variant &b);

private:
    [[noreturn]] void castError(VarTypeCode to) const;

    VarTypeCode m_type = varEmpty;
    std::variant<std::monostate, int64_t, double, Currency, bool, QString, QByteArray> m_value;
};

Q_DECLARE_METATYPE(Variant)

// Delphi's names of the VarType codes ("Null", "Integer", "UnicodeString"...).
QString VarTypeAsText(VarTypeCode type);

inline QString VarToStr(const Variant &v) { return v.toString(); }
inline QString VarToStrDef(const Variant &v, const QString &def) { return v.isClear() ? def : v.toString(); }
inline bool VarIsNull(const Variant &v) { return v.isNull(); }
inline bool VarIsEmpty(const Variant &v) { return v.isEmpty(); }
inline bool VarIsClear(const Variant &v) { return v.isClear(); }
