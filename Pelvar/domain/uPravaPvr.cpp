/*
 * Builds the product's rights table and puts it in the framework's global one. The empty entry
 * comes first, so rights 1 and 2 stand at the index equal to their number.
 */
#include "uPravaPvr.h"

TPrava PravaPvr()
{
    TPravo empty;
    TPravo pvr;
    pvr.Pravo = 1;
    pvr.Nazev = QStringLiteral("Pvr");
    pvr.Enabled = pvr.PravaEdit = true;
    pvr.FontStyles = fsBold;
    TPravo pravo1;
    pravo1.Pravo = 2;
    pravo1.PravoRodic = 1;
    pravo1.Nazev = QStringLiteral("Právo 1");
    pravo1.Enabled = pravo1.PravaEdit = true;
    return SetPrava({empty, pvr, pravo1});
}

void InitPravaPvr()
{
    GPrava() = PravaPvr();
}
