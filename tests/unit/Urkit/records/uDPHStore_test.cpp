/*
 * Checks the store of VAT rates and the helper functions around it. Rows of a memory table are
 * loaded into the store by Reload and then looked up by date, so a row added later needs another
 * Reload. The helpers turn rates into codes and back, and decode rounding codes.
 */
#include "Exception.h"
#include "Field.h"
#include "MemTable.h"
#include "uDPHStore.h"

#include <gtest/gtest.h>

namespace {
// The order of the fields must match the values that addRow appends by position.
void openDph(MemTable &t)
{
    t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    t.GetFieldDefs().add(QStringLiteral("DPHs"), ftCurrency);
    t.GetFieldDefs().add(QStringLiteral("DPHz"), ftCurrency);
    t.GetFieldDefs().add(QStringLiteral("PlatceDPH"), ftBoolean);
    t.GetFieldDefs().add(QStringLiteral("LimitZDD"), ftCurrency);
    t.GetFieldDefs().add(QStringLiteral("yy"), ftInteger);
    t.GetFieldDefs().add(QStringLiteral("mm"), ftInteger);
    t.GetFieldDefs().add(QStringLiteral("ZapocitatSlevuDoDPH"), ftBoolean);
    t.Open();
}

// The basic rate comes before the reduced one in the parameters but after it in the record, so 21,
// 15 is stored as DPHs 15 and DPHz 21.
void addRow(MemTable &t, int id, int yy, int mm, int sazbaZ, int sazbaS)
{
    t.AppendRecord({Variant(id), Variant(Currency(sazbaS)), Variant(Currency(sazbaZ)), Variant(true), Variant(Currency(10000)),
                    Variant(yy), Variant(mm), Variant(false)});
}
} // namespace

TEST(DPHStore, RowInForceAtADate)
{
    MemTable t;
    openDph(t);
    addRow(t, 2, 2013, 1, 21, 15); // out of order on purpose
    addRow(t, 1, 2012, 1, 20, 14);
    TDPHStore store;
    store.Reload(t);
    // A row applies from the first day of its month until the next row starts: the last day of
    // 2012 still finds row 1. A date before the earliest row gives Id -1.
    EXPECT_EQ(store.GetDPH(EncodeDate(2012, 12, 31)).Id, 1);
    EXPECT_EQ(store.GetDPH(EncodeDate(2013, 1, 1)).DPHz, Currency(21));
    EXPECT_EQ(store.GetDPH(EncodeDate(2011, 6, 15)).Id, -1);
    EXPECT_TRUE(t.Eof()); // the dataset is left after its last row

    addRow(t, 3, 2000, 0, 5, 5); // month 0 is no valid date: the earliest row
    store.Reload(t);
    // The same date gave -1 before; now the row from 2000 covers it.
    EXPECT_EQ(store.GetDPH(EncodeDate(2011, 6, 15)).Id, 3);
    EXPECT_EQ(GetPlatiOd(2000, 0), QStringLiteral("2000/leden"));
    EXPECT_EQ(GetPlatiOd(2013, 3), QStringLiteral("2013/březen"));
}

TEST(DPHStore, RateCodesAndRounding)
{
    TDPH d;
    // Both rates are equal, so the result shows that the basic rate takes precedence over the
    // reduced one.
    d.DPHz = Currency(21);
    d.DPHs = Currency(21);
    EXPECT_EQ(SazbaToKodDPH(d, Currency(21), true), kdZakladni);
    EXPECT_EQ(SazbaToKodDPH(d, Currency(0), true), kdNulova);
    // The last argument decides what an unknown rate does: true raises an assertion, false returns
    // the zero-rate code.
    EXPECT_THROW(SazbaToKodDPH(d, Currency(10), true), EAssertionFailed);
    EXPECT_EQ(SazbaToKodDPH(d, Currency(10), false), kdNulova);
    d.DPHs = Currency(15);
    EXPECT_EQ(DPHToSazba(d, kdSnizena), Currency(15));
    EXPECT_EQ(DPHToSazba(d, kdNulova), Currency());

    const struct {
        int code;
        TZpusobZaok zpusob;
        TTypZaok typ;
    } cases[] = {{1, zzaokDesetnik, tzaokNahoru}, {2, zzaokDesetnik, tzaokAritmeticky},
                 {3, zzaokPadesatnik, tzaokAritmeticky}, {0, zzaokNull, tzaokNull}, {9, zzaokNull, tzaokNull}};
    for (const auto &c : cases) {
        // Left unset, so EncodeZaokDPH must assign both results, also for the unknown codes 0 and
        // 9.
        TZpusobZaok z;
        TTypZaok ty;
        EncodeZaokDPH(c.code, z, ty);
        EXPECT_EQ(z, c.zpusob) << c.code;
        EXPECT_EQ(ty, c.typ) << c.code;
    }
    EXPECT_EQ(UzivNamePad(2, true), QStringLiteral("Uživatelé"));
    EXPECT_EQ(UzivNamePad(7, true), QStringLiteral("Uživatelem"));
    EXPECT_EQ(UzivNamePad(6, false), QStringLiteral("Uživatelích"));
}
