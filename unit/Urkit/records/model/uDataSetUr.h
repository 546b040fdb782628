#pragma once
// The display text of data-aware fields described by field definitions: used
// as the text handler of memory-table fields, list grids and prints.

#include "uClassMX.h"

#include <QString>

class Field;

class TDataSetUr {
public:
    // Leaves text unchanged unless the field's dataset is open and has a record.
    static void FieldGetText(const Field &sender, QString &text, bool displayText,
                             const TFieldDefsMXArray &fieldDefsMaSeznam, bool pouzijNullStr,
                             const StringArray &fieldDatumJakoText, bool tisk);
};
