#pragma once
// Delphi's floating-point text: FloatToStr (15 significant digits, general
// format), FloatToStrF, FormatFloat masks, and the strict parser. The work is
// done on a decimal digit string. A double is first taken to the 18 digits of
// the 80-bit extended form the platform formatted from, and every later
// rounding of its digits goes half away from zero; a Currency formats from
// its exact value with 19 digits and rounds ties to even.

#include <QString>
#include <cstdint>

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// A decimal number as 0.d1d2d3... × 10^exponent; no digits means zero.
struct DecimalNumber {
    bool negative = false;
    QString digits;   // '0'..'9', no leading or trailing zeros
    int exponent = 0;
    bool currency = false; // exact Currency digits: 19 digits of precision, ties to even

    // Rounded to `significant` digits, ties to even (the extended form has 18).
    static DecimalNumber fromDouble(double value, int significant = 18);
    // value / 10^scale, exactly.
    static DecimalNumber fromScaled(int64_t value, int scale);
    // A Currency's raw ten-thousandths.
    static DecimalNumber fromCurrency(int64_t raw);
    bool isZero() const { return digits.isEmpty(); }
    // Rounded to `decimals` places after the point.
    DecimalNumber roundedToDecimals(int decimals) const;
    // Rounded to `count` significant digits.
    DecimalNumber roundedToSignificant(int count) const;
};

QString FloatToStr(double value);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FormatFloat(const QString &mask, double value);

// Precision is taken between 2 and 18 (always 19 for a Currency); ffFixed,
// ffNumber and ffCurrency round to it as well and fall back to the general
// format when the integer part has more digits than that.
QString DecimalToStrF(const DecimalNumber &value, TFloatFormat format, int precision, int digits);
QString FormatDecimal(const QString &mask, const DecimalNumber &value);

// Blanks around the number are allowed, the decimal separator is the
// program's, thousands separators are not; an exponent is. A text just above
// the largest double that is that double written with 15 digits (what
// FloatToStr writes for it) reads as the largest double.
bool TryStrToFloat(const QString &text, double &value);
double StrToFloat(const QString &text); // EConvertError when invalid
double StrToFloatDef(const QString &text, double def);
