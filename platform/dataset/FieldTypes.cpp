/*
 * Sorts field types into families and maps a type to its name, its integer range and the Variant
 * type that holds its values. The functions work from the type alone and share no state. The wider
 * family tests are built from the narrower ones, but FieldValueVarType repeats several of their
 * lists in its own cases, so a type that changes family has to be changed in both places.
 */
#include "FieldTypes.h"

#include <limits>

// Sample ordinals spread over the enum, ending with the last: a type inserted anywhere before
// ftSingle shifts it from 51 and stops the build.
static_assert(ftWideString == 24 && ftLargeint == 25 && ftGuid == 35 && ftWideMemo == 39 && ftSingle == 51,
              "field type ordinals must stay Delphi's");

QString FieldTypeName(TFieldType type)
{
    // Indexed by ordinal, so the order must match the enum: ftGuid is 35 and names[35] is "Guid".
    static const char *const names[] = {
        "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date",
        "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo", "ParadoxOle",
        "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString", "Largeint", "ADT", "Array", "Reference",
        "DataSet", "OraBlob", "OraClob", "Variant", "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd",
        "FixedWideChar", "WideMemo", "OraTimeStamp", "OraInterval", "LongWord", "Shortint", "Byte", "Extended",
        "Connection", "Params", "Stream", "TimeStampOffset", "Object", "Single"};
    // A number taken from a stored text can lie outside the enum; 52, for one, would index past
    // the table.
    if (type < 0 || type > ftSingle) return QStringLiteral("Unknown");
    return QString::fromLatin1(names[type]);
}

bool IsStringFieldType(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid: return true;
    default: return false;
    }
}

bool IsMemoFieldType(TFieldType type)
{
    switch (type) {
    case ftMemo: case ftFmtMemo: case ftWideMemo: case ftOraClob: return true;
    default: return false;
    }
}

bool IsTextFieldType(TFieldType type)
{
    return IsStringFieldType(type) || IsMemoFieldType(type);
}

bool IsIntegerFieldType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte: return true;
    default: return false;
    }
}

void IntegerFieldRange(TFieldType type, int64_t &min, int64_t &max)
{
    // Set first so that both outputs are filled for ftInteger, ftAutoInc and even types that are
    // not integers, which reach the default case.
    min = std::numeric_limits<int32_t>::min();
    max = std::numeric_limits<int32_t>::max();
    switch (type) {
    case ftSmallint: min = -32768; max = 32767; break;
    case ftWord: min = 0; max = 65535; break;
    case ftShortint: min = -128; max = 127; break;
    case ftByte: min = 0; max = 255; break;
    case ftLongWord: min = 0; max = std::numeric_limits<uint32_t>::max(); break;
    case ftLargeint: min = std::numeric_limits<int64_t>::min(); max = std::numeric_limits<int64_t>::max(); break;
    default: break;
    }
}

bool IsFloatFieldType(TFieldType type)
{
    return type == ftFloat || type == ftSingle || type == ftExtended;
}

bool IsMoneyFieldType(TFieldType type)
{
    return type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

bool IsNumericFieldType(TFieldType type)
{
    return IsIntegerFieldType(type) || IsFloatFieldType(type) || IsMoneyFieldType(type);
}

bool IsDateTimeFieldType(TFieldType type)
{
    // ftTimeStampOffset is not in this list, nor in the varDate case of FieldValueVarType, which
    // gives it varUString.
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp || type == ftOraTimeStamp;
}

bool IsBinaryFieldType(TFieldType type)
{
    switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary: case ftParadoxOle:
    case ftDBaseOle: case ftOraBlob: return true;
    default: return false;
    }
}

VarTypeCode FieldValueVarType(TFieldType type)
{
    switch (type) {
    case ftSmallint: return varSmallint;
    case ftInteger: case ftAutoInc: return varInteger;
    case ftWord: return varWord;
    case ftLongWord: return varLongWord;
    case ftShortint: return varShortInt;
    case ftByte: return varByte;
    case ftLargeint: return varInt64;
    case ftBoolean: return varBoolean;
    case ftFloat: case ftExtended: return varDouble;
    case ftSingle: return varSingle;
    case ftCurrency: case ftBCD: case ftFMTBcd: return varCurrency;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: return varDate;
    default:
        // Binary types are picked out before the text fallback. A variant or unknown type has no
        // fixed representation and gives varEmpty; what remains, such as strings, memos and
        // ftOraInterval, is held as text.
        if (IsBinaryFieldType(type)) return varByteArray;
        if (type == ftVariant || type == ftUnknown) return varEmpty;
        return varUString;
    }
}
