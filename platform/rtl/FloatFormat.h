#pragma once
// Delphi's floating-point text: FloatToStr (15 significant digits, general
// format), FloatToStrF, FormatFloat masks, and the strict parser. The work is
// done on a decimal digit string so that Currency formats from its exact value.

#include <QString>
#include <cstdint>

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// A decimal number as 0.d1d2d3... × 10^exponent; no digits means zero.
struct DecimalNumber {
    bool negative = false;
    QString digits;   // '0'..'9', no leading or trailing zeros
    int exponent = 0;

    static DecimalNumber fromDouble(double value, int significant = 17);
    // value / 10^scale, exactly (Currency is fromScaled(raw, 4)).
    static DecimalNumber fromScaled(int64_t value, int scale);
    bool isZero() const { return digits.isEmpty(); }
    // Rounded half away from zero to `decimals` places after the point.
    DecimalNumber roundedToDecimals(int decimals) const;
    // Rounded half away from zero to `count` significant digits.
    DecimalNumber roundedToSignificant(int count) const;
};

QString FloatToStr(double value);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FormatFloat(const QString &mask, double value);

QString DecimalToStrF(const DecimalNumber &value, TFloatFormat format, int precision, int digits);
QString FormatDecimal(const QString &mask, const DecimalNumber &value);

// Blanks around the number are allowed, the decimal separator is the
// program's, thousands separators are not; an exponent is.
bool TryStrToFloat(const QString &text, double &value);
double StrToFloat(const QString &text); // EConvertError when invalid
double StrToFloatDef(const QString &text, double def);
