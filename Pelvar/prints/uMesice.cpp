/*
 * Fills a memory table with the twelve months, number and localized name, for a lookup to choose
 * from.
 */
#include "uMesice.h"

#include "Field.h"
#include "FormatSettings.h"
#include "MemTable.h"

void NaplnMesice(MemTable &mdMesic)
{
    // The fields are defined only when missing, so a table that already has them is accepted too.
    if (!mdMesic.FindField(QStringLiteral("kod"))) {
        mdMesic.AddField(QStringLiteral("kod"), ftInteger);
        mdMesic.AddField(QStringLiteral("nazev"), ftWideString, 30);
    }
    if (!mdMesic.Active()) mdMesic.CreateDataSet();
    const QStringList &nazvy = FormatSettings().LongMonthNames;
    for (int m = 1; m <= 12; ++m) {
        mdMesic.Append();
        mdMesic.FieldByName(QStringLiteral("kod"))->SetValue(Variant(m));
        // The names are indexed from 0, so month 1 takes item 0; value() gives an empty text if
        // the list is shorter.
        mdMesic.FieldByName(QStringLiteral("nazev"))->SetValue(Variant(nazvy.value(m - 1)));
        mdMesic.Post();
    }
    mdMesic.First();
}
