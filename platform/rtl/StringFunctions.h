#pragma once
// Delphi's string and integer routines with their rules: ASCII-only
// UpperCase/SameText against the locale-aware Ansi* forms, Trim of every
// control character and blank, integer parsing that accepts "$" and "0x" hex.

#include <QString>
#include <cstdint>

// The line break of the program's texts and files, Windows' CR LF.
inline const QString CRLF = QStringLiteral("\r\n");

QString IntToStr(int64_t value);
// Upper-case hexadecimal of the value's own width, at least `digits` digits:
// a 32-bit -1 is "FFFFFFFF", a 64-bit one "FFFFFFFFFFFFFFFF".
QString IntToHex(int value, int digits);
QString IntToHex(unsigned value, int digits);
QString IntToHex(long value, int digits);
QString IntToHex(unsigned long value, int digits);
QString IntToHex(long long value, int digits);
QString IntToHex(unsigned long long value, int digits);

bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, int64_t &value);
int StrToInt(const QString &text);             // EConvertError when not an integer
int64_t StrToInt64(const QString &text);       // EConvertError when not an integer
int StrToIntDef(const QString &text, int def);
int64_t StrToInt64Def(const QString &text, int64_t def);

// Numbers the program stored itself: an optional "-" and ASCII digits only,
// nothing else (no blanks, no "+", no "$" or "0x" hexadecimal).
bool TryDecimalToInt64(const QString &text, int64_t &value);
bool TryDecimalToInt(const QString &text, int &value);

// Removes leading and trailing characters up to and including the blank.
QString Trim(const QString &text);
QString TrimLeft(const QString &text);
QString TrimRight(const QString &text);

// ASCII-only case mapping and comparison.
QString UpperCase(const QString &text);
QString LowerCase(const QString &text);
int CompareText(const QString &a, const QString &b);
bool SameText(const QString &a, const QString &b);

// Case mapping and comparison for all of Unicode. The mapping is one
// character to one ("ß" stays, as Windows keeps it), so lengths and
// positions are kept.
QString AnsiUpperCase(const QString &text);
QString AnsiLowerCase(const QString &text);
int AnsiCompareText(const QString &a, const QString &b);
bool AnsiSameText(const QString &a, const QString &b);
int AnsiCompareStr(const QString &a, const QString &b);

QString QuotedStr(const QString &text, QChar quote = QLatin1Char('\''));
QString BoolToStr(bool value, bool useBoolStrs = false); // "-1"/"0" or "True"/"False"
