/*
 * Builds the Czech settings once and hands out the same read-only object to every caller. Format
 * takes its default number of decimals for %m from here, so a change to a value shows in the
 * program's output.
 */
#include "FormatSettings.h"

namespace {
TFormatSettings makeCzech()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    // A no-break space, so a grouped number is not split at a line end; a plain space does not
    // compare equal to it.
    s.ThousandSeparator = QChar(0x00A0);
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("d.M.yyyy");
    s.LongDateFormat = QStringLiteral("d. MMMM yyyy");
    s.ShortTimeFormat = QStringLiteral("h:mm");
    s.LongTimeFormat = QStringLiteral("h:mm:ss");
    s.TimeAMString = QStringLiteral("dop.");
    s.TimePMString = QStringLiteral("odp.");
    s.CurrencyString = QStringLiteral("Kč");
    // Puts the symbol after the amount with a space, as in "5 Kč"; the negative layout 8 below
    // gives "-5 Kč".
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;
    s.CurrencyDecimals = 2;
    s.ShortMonthNames = {QStringLiteral("led"), QStringLiteral("úno"), QStringLiteral("bře"), QStringLiteral("dub"),
                         QStringLiteral("kvě"), QStringLiteral("čvn"), QStringLiteral("čvc"), QStringLiteral("srp"),
                         QStringLiteral("zář"), QStringLiteral("říj"), QStringLiteral("lis"), QStringLiteral("pro")};
    s.LongMonthNames = {QStringLiteral("leden"),    QStringLiteral("únor"),     QStringLiteral("březen"),
                        QStringLiteral("duben"),    QStringLiteral("květen"),   QStringLiteral("červen"),
                        QStringLiteral("červenec"), QStringLiteral("srpen"),    QStringLiteral("září"),
                        QStringLiteral("říjen"),    QStringLiteral("listopad"), QStringLiteral("prosinec")};
    // The order is part of the data: index 0 is Sunday, as in the long names.
    s.ShortDayNames = {QStringLiteral("ne"), QStringLiteral("po"), QStringLiteral("út"), QStringLiteral("st"),
                       QStringLiteral("čt"), QStringLiteral("pá"), QStringLiteral("so")};
    s.LongDayNames = {QStringLiteral("neděle"), QStringLiteral("pondělí"), QStringLiteral("úterý"),
                      QStringLiteral("středa"), QStringLiteral("čtvrtek"), QStringLiteral("pátek"),
                      QStringLiteral("sobota")};
    return s;
}
} // namespace

const TFormatSettings &FormatSettings()
{
    // Initialised on the first call, which C++ makes thread-safe, so the returned reference can be
    // kept.
    static const TFormatSettings settings = makeCzech();
    return settings;
}
