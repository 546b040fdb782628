/*
 * Converts a default filter to TAB-separated text and back; an unknown kind gives the empty
 * record, while unreadable days become 0.
 */
#include "DefFiltrRec.h"

#include <QStringList>

TDefFiltrRec DefFiltrRecFromText(const QString &text)
{
    TDefFiltrRec rec;
    if (text.isEmpty()) return rec;
    // For example, "1\t30\t\t" reads as tnfQuick with 30 days and an empty code.
    const QStringList parts = text.split(QLatin1Char('\t'));
    bool ok = false;
    const int kind = parts.value(0).trimmed().toInt(&ok);
    if (!ok || kind < tnfNull || kind > tnfKod) return rec;
    rec.DefFiltr = static_cast<TDefFiltr>(kind);
    rec.DniZpet = parts.value(1).trimmed().toInt();
    rec.KodFiltru = parts.value(2);
    return rec;
}

QString DefFiltrRecToText(const TDefFiltrRec &rec)
{
    return QString::number(rec.DefFiltr) + QLatin1Char('\t') + QString::number(rec.DniZpet) + QLatin1Char('\t') +
           rec.KodFiltru + QLatin1Char('\t');
}
