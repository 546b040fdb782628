#pragma once
// VAT settings valid from a month on, and the cache that answers which apply
// at a date.

#include "Currency.h"
#include "DateTime.h"
#include "uClassMX.h"
#include "uUrSpol.h"

#include <QString>
#include <cstdint>
#include <vector>

class DataSet;

struct TDPH {
    int Id = -1;
    Currency DPHs;      // reduced rate, %
    Currency DPHz;      // basic rate, %
    bool PlatceDPH = true;
    Currency LimitZDD;
    uint16_t yy = 0;
    uint16_t mm = 0;
    bool ZapocitatSlevuDoDPH = false;
};

class TDPHStore {
public:
    // The last row that starts on or before the date; Id -1 when none.
    TDPH GetDPH(TDateTime datum) const;
    // Refills the cache from every row of a dataset of the DPH table.
    void Reload(DataSet &dataSet);
    bool IsEmpty() const { return m_list.empty(); }

    // Rate texts indexed by TKodDPH, rebuilt with the cache by the VAT class.
    StringArray KodDPHStr, KodDPHStr2, KodDPHPrenos;

private:
    std::vector<TDPH> m_list; // sorted by yy * 100 + mm
};

// The program's one cache.
TDPHStore &DPHStore();

Currency DPHToSazba(const TDPH &dph, TKodDPH kod);
// Assertion failure for a rate other than 0 that matches neither rate, when zobrazitChybu.
TKodDPH SazbaToKodDPH(const TDPH &dph, Currency sazba, bool zobrazitChybu);
void EncodeZaokDPH(int i, TZpusobZaok &zpusob, TTypZaok &typ);
// "2013/leden": the year and the month's name.
QString GetPlatiOd(uint16_t yy, uint16_t mm);
// The word for "user" in a grammatical case 1..7, singular or plural.
QString UzivNamePad(int pad, bool jednotneCislo);
