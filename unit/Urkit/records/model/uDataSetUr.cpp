/*
 * Turns a field's value into the text shown for it. The text is first formatted by data type, then
 * replaced by a code-list caption where the field definitions supply one for the raw value, so the
 * caption has the last word.
 */
#include "uDataSetUr.h"

#include "DataSet.h"
#include "Field.h"
#include "Currency.h"
#include "FloatFormat.h"
#include "StrUtilsMX.h"
#include "uUrSpolUtils.h"

namespace {
bool isNumeric(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
        return true;
    default: return false;
    }
}

bool isDateTime(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}
} // namespace

void TDataSetUr::FieldGetText(const Field &sender, QString &text, bool, const TFieldDefsMXArray &fieldDefsMaSeznam,
                              bool pouzijNullStr, const StringArray &fieldDatumJakoText, bool tisk)
{
    const DataSet *ds = sender.GetDataSet();
    // Without a current row the caller's text is left untouched.
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    const TFieldType type = sender.DataType();
    text = sender.AsString();
    if (isNumeric(type) && !sender.DisplayFormat().isEmpty() && !sender.IsNull()) {
        // Currency and BCD values are formatted through AsCurrency, so decimal amounts do not take
        // the way through a floating-point number.
        text = type == ftCurrency || type == ftBCD || type == ftFMTBcd
                   ? FormatCurr(sender.DisplayFormat(), sender.AsCurrency())
                   : FormatFloat(sender.DisplayFormat(), sender.AsFloat());
    } else if (type == ftBoolean) {
        text = sender.AsBoolean() ? QStringLiteral("Ano") : QStringLiteral("Ne");
    } else if (pouzijNullStr && type == ftString && text.isEmpty()) {
        text = QStringLiteral("--");
    } else if (isDateTime(type)) {
        // Null and a zero date are treated alike: both show as empty, or as "--" with
        // pouzijNullStr.
        const TDateTime value = sender.IsNull() ? 0 : sender.AsDateTime();
        if (value != 0) {
            // A display format takes precedence over the relative wording, which is also
            // suppressed when tisk is set.
            if (!sender.DisplayFormat().isEmpty()) text = FormatDateTime(sender.DisplayFormat(), value);
            else if (!tisk && StrArrayIndexOf(fieldDatumJakoText, sender.FieldName()) >= 0)
                text = DateToRelativeText(value);
        } else {
            text = pouzijNullStr ? QStringLiteral("--") : QString();
        }
    }
    // Keys are compared with the unformatted value: a 1 shown as "1.00" still matches the key "1".
    const QString own = sender.AsString();
    for (const TFieldDefMX &def : fieldDefsMaSeznam) {
        if (def.FieldName.compare(sender.FieldName(), Qt::CaseInsensitive) != 0) continue;
        const int i = StrArrayIndexOf(def.KeyItems, own);
        // KeyItems and Items are paired by position; a key without a caption keeps the formatted
        // text. If several definitions match the field, the last one that has a caption wins.
        if (i >= 0 && i < def.Items.size()) text = def.Items[i];
    }
}
