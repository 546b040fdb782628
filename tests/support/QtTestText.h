#pragma once
// Text helpers of the tests: UTF-8 literals as QString, money from its text, and readable failure
// messages for Qt values and variants.

#include "Variant.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

// A money amount from its decimal text ("2450.5"); a malformed text fails the test.
inline Currency cur(const char *text)
{
    Currency c;
    EXPECT_TRUE(Currency::tryFromDecimalText(QString::fromLatin1(text), c)) << text;
    return c;
}

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << ']';
}

inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << "0x" << b.toHex().toStdString();
}

inline void PrintTo(const Variant &v, std::ostream *os)
{
    *os << (v.isNull() ? std::string("Null") : v.isEmpty() ? std::string("Empty") : v.toString().toStdString());
}
