#pragma once
// The footer values of a list: one item per grid column with a sum, count or
// average, kept by adding and removing rows. While rows are marked the list
// keeps them for the marked rows only (one row at a time as marks change);
// otherwise they cover every row shown.

#include "Currency.h"
#include "Variant.h"

#include <QString>
#include <functional>
#include <vector>

enum class TSeznFooterKind { Sum, Count, Avg };

struct TSeznFooterItem {
    QString ColumnField;   // the column the value is shown under
    TSeznFooterKind Kind = TSeznFooterKind::Sum;
    QString FieldName;     // the field added up; a count without one counts rows
    Currency Sum;
    int Count = 0;         // rows counted, or the non-empty values of a sum or average
};

class TSeznFooterCalc {
public:
    std::vector<TSeznFooterItem> Items;

    void Clear();
    // A row enters (sign +1) or leaves (-1) the footer. `value` gives the
    // row's value of an item's field (by the item's index). Sums read it as an amount (empty counts 0),
    // averages leave empty values out, a count with a field counts only
    // non-empty values. Rows below a tree's first level (firstLevel false)
    // are counted but not summed.
    void AddRow(int sign, const std::function<Variant(size_t item)> &value, bool firstLevel = true);
    // The item of a column; null when the column has no footer.
    const TSeznFooterItem *Find(const QString &columnField) const;
    // The value shown: the sum (Currency), the count (integer), the average
    // (Currency, Null without values).
    static Variant Value(const TSeznFooterItem &item);
};
