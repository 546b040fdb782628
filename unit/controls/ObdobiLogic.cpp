#include "ObdobiLogic.h"

#include "StrUtilsMX.h"

TObdobi ObdobiDen(TDateTime den)
{
    const TDateTime d = DateOf(den);
    return {d, d, toDen};
}

TObdobi ObdobiTyden(TDateTime denTydne)
{
    const TDateTime pondeli = FirstDayOfWeek(DateOf(denTydne));
    return {pondeli, pondeli + 6, toTyden};
}

TObdobi ObdobiMesic(int mesic, int rok)
{
    const TDateTime prvni = EncodeDate(rok, mesic, 1);
    return {prvni, LastDayOfMonth(prvni), toMesic};
}

TObdobi ObdobiCtvrtleti(int ctvrtleti, int rok)
{
    TObdobi o{0, 0, toCtvrtleti};
    QuarterBounds(ctvrtleti, rok, o.Odd, o.Dod);
    return o;
}

TObdobi ObdobiRok(int rok)
{
    return {EncodeDate(rok, 1, 1), EncodeDate(rok, 12, 31), toRok};
}

TObdobi ObdobiJine(TDateTime od, TDateTime doo)
{
    return {od, doo, toJine};
}

TObdobi ObdobiVse()
{
    TObdobi o;
    DefaultObdobi(o);
    return o;
}

int CtvrtletiOf(TDateTime date)
{
    return (MonthOf(date) - 1) / 3 + 1;
}

TObdobiDruhy ObdobiDruhy(TTypObdobi typ, bool povolitVse, TTypObdobi jedinyTyp)
{
    TObdobiDruhy d;
    // A kind read from a damaged setting opens on a day.
    d.Typ = typ <= toVse ? typ : toDen;
    if (!povolitVse && d.Typ == toVse) d.Typ = toDen;
    if (jedinyTyp < toVse) {
        // A caller that asks for one kind gets only that kind, whether or not
        // everything would be allowed: a quarter report must get a quarter.
        d.Povoleno[jedinyTyp] = true;
        d.Typ = jedinyTyp;
        return d;
    }
    d.Povoleno.fill(true);
    d.Povoleno[toVse] = povolitVse;
    return d;
}
