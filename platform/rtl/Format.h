#pragma once
// Delphi's Format: %s %d %u %x %f %e %g %n %m %p with index ("%0:s"),
// left justification ("-"), width and precision (each may be "*").

#include "Currency.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

class FormatArg {
public:
    enum class Kind { Integer, Unsigned, Float, Money, String, Pointer };

    // %u and %x take 32 bits of an int and 64 bits of the wider integers.
    FormatArg(int v) : m_kind(Kind::Integer), m_int(v) {}
    FormatArg(long v) : m_kind(Kind::Integer), m_int(v), m_wide(true) {}
    FormatArg(long long v) : m_kind(Kind::Integer), m_int(v), m_wide(true) {}
    FormatArg(unsigned v) : m_kind(Kind::Unsigned), m_int(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long v) : m_kind(Kind::Unsigned), m_int(static_cast<int64_t>(v)), m_wide(true) {}
    FormatArg(unsigned long long v) : m_kind(Kind::Unsigned), m_int(static_cast<int64_t>(v)), m_wide(true) {}
    FormatArg(double v) : m_kind(Kind::Float), m_float(v) {}
    FormatArg(Currency v) : m_kind(Kind::Money), m_int(v.raw()) {}
    FormatArg(const QString &v) : m_kind(Kind::String), m_string(v) {}
    FormatArg(const char *v) : m_kind(Kind::String), m_string(QString::fromUtf8(v)) {}
    FormatArg(QChar v) : m_kind(Kind::String), m_string(v) {}
    FormatArg(const void *v) : m_kind(Kind::Pointer), m_int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(v))) {}
    FormatArg(bool) = delete; // Delphi refuses Booleans in Format; so do we, at compile time

    Kind kind() const { return m_kind; }
    int64_t integer() const { return m_int; }
    bool wide() const { return m_wide; }
    double floating() const { return m_float; }
    const QString &string() const { return m_string; }

private:
    Kind m_kind;
    int64_t m_int = 0;
    bool m_wide = false;
    double m_float = 0;
    QString m_string;
};

// Widths and precisions above this are refused rather than allocated.
constexpr int MaxFormatWidth = 65535;

// EConvertError when a specifier is invalid, lacks an argument or does not fit
// its argument, or when a width or precision exceeds MaxFormatWidth. NaN and
// the infinities print as "NAN", "INF" and "-INF" in every float specifier.
QString Format(const QString &format, const std::vector<FormatArg> &args);
inline QString Format(const QString &format, std::initializer_list<FormatArg> args)
{
    return Format(format, std::vector<FormatArg>(args));
}
