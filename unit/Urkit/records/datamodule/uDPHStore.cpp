/*
 * Keeps the VAT settings in memory in month order, so that the rates valid at a date are found
 * without a query. Reload fills the list from a dataset and sorts it; GetDPH relies on that order
 * and finds nothing until a Reload has brought rows. The remaining functions convert between
 * rates, rate kinds, rounding choices and display texts, and share no state with the cache.
 */
#include "uDPHStore.h"

#include "DataSet.h"
#include "Field.h"
#include "SysUtilsMX.h"

#include <algorithm>

namespace {
// Month 0 makes no valid date, so such a row gets 0.0 and counts as started for any date from 0
// on.
TDateTime firstDay(const TDPH &d)
{
    TDateTime t = 0;
    return TryEncodeDate(d.yy, d.mm, 1, t) ? t : 0.0;
}
} // namespace

TDPH TDPHStore::GetDPH(TDateTime datum) const
{
    TDPH result;
    for (const TDPH &row : m_list) {
        // With rows from 2012/1 and 2013/1, a date in June 2012 takes the first and stops at the
        // second.
        if (firstDay(row) > datum) break;
        result = row;
    }
    return result;
}

void TDPHStore::Reload(DataSet &ds)
{
    m_list.clear();
    {
        const DisableControls off(ds);
        auto field = [&](const char *name) { return ds.FieldByName(QString::fromLatin1(name)); };
        for (ds.First(); !ds.Eof(); ds.Next()) {
            TDPH d;
            d.Id = field("Id")->AsInteger();
            d.DPHs = field("DPHs")->AsCurrency();
            d.DPHz = field("DPHz")->AsCurrency();
            d.PlatceDPH = field("PlatceDPH")->AsBoolean();
            d.LimitZDD = field("LimitZDD")->AsCurrency();
            d.yy = static_cast<uint16_t>(field("yy")->AsInteger());
            d.mm = static_cast<uint16_t>(field("mm")->AsInteger());
            d.ZapocitatSlevuDoDPH = field("ZapocitatSlevuDoDPH")->AsBoolean();
            m_list.push_back(d);
        }
    }
    // 2012/12 gives 201212 and sorts before 2013/1, 201301. Rows of the same month keep the
    // dataset's order, and GetDPH returns the later one.
    std::stable_sort(m_list.begin(), m_list.end(),
                     [](const TDPH &a, const TDPH &b) { return a.yy * 100 + a.mm < b.yy * 100 + b.mm; });
}

TDPHStore &DPHStore()
{
    static TDPHStore store;
    return store;
}

Currency DPHToSazba(const TDPH &dph, TKodDPH kod)
{
    switch (kod) {
    case kdZakladni: return dph.DPHz;
    case kdSnizena: return dph.DPHs;
    default: return Currency();
    }
}

TKodDPH SazbaToKodDPH(const TDPH &dph, Currency sazba, bool zobrazitChybu)
{
    // The basic rate is compared first, so a value equal to both rates comes back as kdZakladni.
    if (sazba == dph.DPHz) return kdZakladni;
    if (sazba == dph.DPHs) return kdSnizena;
    if (zobrazitChybu) MX_ASSERT_MSG(sazba == Currency(), QStringLiteral("Neznámá sazba DPH %1").arg(CurrToStr(sazba)));
    return kdNulova;
}

void EncodeZaokDPH(int i, TZpusobZaok &zpusob, TTypZaok &typ)
{
    switch (i) {
    case 1: zpusob = zzaokDesetnik; typ = tzaokNahoru; break;
    case 2: zpusob = zzaokDesetnik; typ = tzaokAritmeticky; break;
    case 3: zpusob = zzaokPadesatnik; typ = tzaokAritmeticky; break;
    default: zpusob = zzaokNull; typ = tzaokNull; break;
    }
}

QString GetPlatiOd(uint16_t yy, uint16_t mm)
{
    // A row with month 0 is the earliest one and shows January.
    return FormatDateTime(QStringLiteral("yyyy\"/\"mmmmm"), EncodeDate(yy, mm == 0 ? 1 : mm, 1));
}

QString UzivNamePad(int pad, bool jednotneCislo)
{
    static const char *plural[] = {"Uživatelé", "Uživatelů", "Uživatelům", "Uživatele", "Uživatelé", "Uživatelích", "Uživateli"};
    static const char *singular[] = {"Uživatel", "Uživatelé", "Uživateli", "Uživatelé", "Uživateli", "Uživateli", "Uživatelem"};
    if (pad < 1 || pad > 7) return QString();
    return QString::fromUtf8(jednotneCislo ? singular[pad - 1] : plural[pad - 1]);
}
