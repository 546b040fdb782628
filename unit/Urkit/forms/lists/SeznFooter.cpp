/*
 * Keeps running totals for the footer items and turns them into displayable values. AddRow moves
 * Sum and Count by one row at a time, so a row has to leave with the same values and tree level it
 * entered with, or the totals drift. Clear zeroes the totals and keeps the items. The average is
 * derived in Value from the exact sum when it is asked for, so rounding does not build up.
 */
#include "SeznFooter.h"

#include "StrUtilsMX.h"

#include <cstdlib>

namespace {
// The average of count amounts, exact to the ten-thousandth, ties to even;
// a division in doubles would round ties by the binary error of the sum.
Currency averageOf(Currency sum, int count)
{
    const std::lldiv_t d = std::lldiv(sum.raw(), count);
    long long q = d.quot;
    const long long twice = 2 * std::llabs(d.rem);
    // lldiv cuts toward zero, so a rounding step goes away from zero. Raw 7 over 2 gives 3 rest 1,
    // a tie on an odd quotient, hence 4; raw 5 over 2 stays 2.
    if (twice > std::llabs(count) || (twice == std::llabs(count) && (q & 1))) q += (sum.raw() < 0) != (count < 0) ? -1 : 1;
    return Currency::fromRaw(q);
}
} // namespace

void TSeznFooterCalc::Clear()
{
    for (TSeznFooterItem &item : Items) {
        item.Sum = Currency();
        item.Count = 0;
    }
}

void TSeznFooterCalc::AddRow(int sign, const std::function<Variant(size_t)> &value, bool firstLevel)
{
    for (size_t i = 0; i < Items.size(); ++i) {
        TSeznFooterItem &item = Items[i];
        switch (item.Kind) {
        case TSeznFooterKind::Count:
            if (item.FieldName.isEmpty() || !value(i).isClear()) item.Count += sign;
            break;
        case TSeznFooterKind::Sum:
        case TSeznFooterKind::Avg: {
            if (!firstLevel || item.FieldName.isEmpty()) break;
            const Variant v = value(i);
            if (item.Kind == TSeznFooterKind::Avg && v.isClear()) break;
            const Currency amount = VarToCurrDef(v, Currency());
            item.Sum = sign > 0 ? item.Sum + amount : item.Sum - amount;
            if (!v.isClear()) item.Count += sign;
            break;
        }
        }
    }
}

const TSeznFooterItem *TSeznFooterCalc::Find(const QString &columnField) const
{
    for (const TSeznFooterItem &item : Items)
        if (item.ColumnField.compare(columnField, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

Variant TSeznFooterCalc::Value(const TSeznFooterItem &item)
{
    switch (item.Kind) {
    case TSeznFooterKind::Count: return Variant(item.Count);
    case TSeznFooterKind::Sum: return Variant(item.Sum);
    case TSeznFooterKind::Avg:
        // Also keeps averageOf from dividing by zero.
        if (item.Count == 0) return Variant::null();
        return Variant(averageOf(item.Sum, item.Count));
    }
    return Variant::null();
}
