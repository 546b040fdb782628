#pragma once
// The one set of format settings the program formats and parses with: the
// defaults of a Czech Windows, independent of the machine's own locale.

#include <QString>
#include <QStringList>

struct TFormatSettings {
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    QString CurrencyString;
    int CurrencyFormat = 0;   // positive: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;    // negative layouts 0..15 as on Windows
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames; // 12 names
    QStringList LongMonthNames;  // 12 names, nominative
    QStringList ShortDayNames;   // 7 names, Sunday first
    QStringList LongDayNames;    // 7 names, Sunday first
};

// The program's settings, pinned to the Czech Windows defaults.
const TFormatSettings &FormatSettings();
