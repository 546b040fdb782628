/*
 * Maps application identities to fixed texts; those without an entry give an empty string.
 */
#include "uUrSpol.h"

QString AplKod(TApl apl)
{
    // aplSpol has no code here, although it has an abbreviation and a name.
    return apl == aplPelvar ? QStringLiteral("Pelvar") : QString();
}

QString AplZkratka(TApl apl)
{
    switch (apl) {
    case aplPelvar: return QStringLiteral("Pvr");
    case aplSpol: return QStringLiteral("Spol");
    default: return QString();
    }
}

QString AplNazev(TApl apl)
{
    switch (apl) {
    case aplPelvar: return QStringLiteral("Pelvar");
    case aplSpol: return QStringLiteral("Společná databáze");
    default: return QString();
    }
}
