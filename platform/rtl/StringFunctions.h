#pragma once
// Delphi's string and integer routines with their rules: ASCII-only
// UpperCase/SameText against the locale-aware Ansi* forms, Trim of every
// control character and blank, integer parsing that accepts "$" and "0x" hex.

#include <QString>
#include <cstdint>

QString IntToStr(int64_t value);
QString IntToHex(uint64_t value, int digits);

bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, int64_t &value);
int StrToInt(const QString &text);             // EConvertError when not an integer
int64_t StrToInt64(const QString &text);       // EConvertError when not an integer
int StrToIntDef(const QString &text, int def);
int64_t StrToInt64Def(const QString &text, int64_t def);

// Removes leading and trailing characters up to and including the blank.
QString Trim(const QString &text);
QString TrimLeft(const QString &text);
QString TrimRight(const QString &text);

// ASCII-only case mapping and comparison.
QString UpperCase(const QString &text);
QString LowerCase(const QString &text);
int CompareText(const QString &a, const QString &b);
bool SameText(const QString &a, const QString &b);

// Case mapping and comparison for all of Unicode.
QString AnsiUpperCase(const QString &text);
QString AnsiLowerCase(const QString &text);
int AnsiCompareText(const QString &a, const QString &b);
bool AnsiSameText(const QString &a, const QString &b);
int AnsiCompareStr(const QString &a, const QString &b);

QString QuotedStr(const QString &text, QChar quote = QLatin1Char('\''));
QString BoolToStr(bool value, bool useBoolStrs = false); // "-1"/"0" or "True"/"False"
