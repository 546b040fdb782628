#pragma once
// The data types of dataset fields. The ordinals are Delphi's, because stored
// texts carry them as numbers; never reorder or insert.

#include "Variant.h"

#include <QString>

#include <cstdint>

enum TFieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle,
};

// Delphi's names without the prefix ("String", "WideMemo"...).
QString FieldTypeName(TFieldType type);

bool IsStringFieldType(TFieldType type);   // short texts: string, fixed char, wide string, GUID
bool IsMemoFieldType(TFieldType type);     // memo, formatted memo, wide memo, Oracle CLOB
bool IsTextFieldType(TFieldType type);     // either of the two above
bool IsIntegerFieldType(TFieldType type);  // every integer type, auto-increment included
// The values an integer field of `type` takes (a 32-bit integer for the types without a range of their own).
void IntegerFieldRange(TFieldType type, int64_t &min, int64_t &max);
bool IsFloatFieldType(TFieldType type);    // float, single, extended
bool IsMoneyFieldType(TFieldType type);    // currency, BCD, FMT BCD (held as Currency)
bool IsNumericFieldType(TFieldType type);  // the three above
bool IsDateTimeFieldType(TFieldType type); // date, time, date-time, time stamp
bool IsBinaryFieldType(TFieldType type);   // bytes, blobs, graphics

// The Variant type a value of the field type is held as.
VarTypeCode FieldValueVarType(TFieldType type);
