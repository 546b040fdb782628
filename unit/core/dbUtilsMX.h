#pragma once
// Moving data between datasets, and the small dataset and SQL text helpers
// every layer repeats.
//
// The field text form and the "ver1" text of a dataset are stored in
// database columns (system parameters, number series, user settings) and
// read back, so they are reproduced byte for byte: strings with "#Enter",
// "#Str10", "#Tab" escapes, integers in decimal, floats in the program's
// general format (decimal comma), Booleans "1"/"0", dates "ddmmyyyynnhh",
// times "nnhhss", Null "#Null" when asked for; every item is followed by its
// separator (a tab in "ver1"), so a line ends with one.
//
// TTableDump copies records field by field from one dataset into another:
// locate-and-update by a key field, soft-deleted and unchanged rows, field
// renaming, forbidden fields, fixed values, a progress window and errors
// that name the field or the row.

#include "DataSet.h"
#include "uClassMX.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TProgressMX;
class MemTable;
class TIntegerList;
class TLogMX;

// ---------------------------------------------------------------- Field text form

// The text form of the field's current value. Types without a form give "".
QString FieldToStrPD(const Field &Field, bool MarkNull);
// The same for a value held outside the field (a record read by position).
QString FieldValueToStrPD(const Field &Field, const Variant &Value, bool MarkNull);
// Integers (small, 32-bit, unsigned), double and currency, dates, the three
// string types, Booleans and Null; any other VarType (Empty, Int64, Single...)
// raises the unexpected-state error "VariantToStrPD, VarType: <number>".
QString VariantToStrPD(const Variant &Value, bool MarkNull);
// "#Null" is Null for every type; Empty for types without a form. Unreadable
// integers, dates and times raise EConvertError.
Variant StrPDToVariant(TFieldType FieldType, const QString &Text);
// With KeepValue a Null does not overwrite a field that holds a value.
void StrPDToField(Field &Field, const QString &Text, bool KeepValue);

// Each field not in Excluded: ["Name="] text form, Separator.
QString RecordToStrPD(const DataSet &DataSet, const StringArray &Excluded, bool WithNames, bool MarkNull,
                      const QString &Separator);
// With a NamesLine, the i-th value goes to the field of the i-th name;
// without, ValuesLine holds "Name=Value" items. Unknown names are ignored.
// More values than names raise.
void StrPDToRecord(DataSet &DataSet, const QString &NamesLine, const QString &ValuesLine, bool KeepValue,
                   const QString &Separator);

// ---------------------------------------------------------------- "ver1"

// Appends "ver1", the names line and one line per record; nothing for a
// dataset without records. The position is kept.
void DataSetToTextVer1(DataSet &DataSet, QStringList &Lines, const StringArray &Excluded, bool MarkNull);
// The lines, each followed by CR LF, then CR LF replaced by LineSeparator.
QString DataSetToStringVer1Ex(DataSet &DataSet, const StringArray &Excluded, const QString &LineSeparator,
                              bool MarkNull);
QString DataSetToStringVer1(DataSet &DataSet, bool MarkNull);
// Appends one record per non-empty line after the names line; "#Null" keeps
// the value a new record got by default.
void TextVer1ToDataSet(DataSet &DataSet, const QStringList &Lines);
void StringVer1ToDataSet(DataSet &DataSet, const QString &Text, const QString &LineSeparator);

// ---------------------------------------------------------------- Copying


enum TNoLocate { nlLocate, nlAppend, nlEdit };
enum TDumpMode { dmAllRecords, dmOneRecord, dmMultiCopy };
enum TShowProgressBar { spbNone, spbNoButton, spbButton, spbExternal };
enum TSQLOperation { sqlInsert, sqlUpdate, sqlDelete };
using TFieldArray = std::vector<Field *>;
using TFiltrDataSet = std::function<bool(DataSet &)>;

class TTableDump {
public:
    TTableDump() = default;

    // "Name=Value" items: fixed values that replace the source's (the last
    // item of a name wins, an empty value counts as none).
    StringArray varDefFields;
    // Source names never copied.
    StringArray varZakazanaPole;
    // Installed on the target for the duration of a copy.
    DataSetNotifyEvent BeforePost;
    DataSetNotifyEvent BeforeDelete;
    // The key of the locate; empty for none. A single field.
    QString NazevPoleId = QStringLiteral("Id");
    QString NazevPoleDel = QStringLiteral("_del");
    QString NazevPoleZmena = QStringLiteral("_zmena");
    TShowProgressBar ShowProgressBar = spbNone;
    // The caller's window for spbExternal; not freed here.
    TProgressMX *ExternalProgressBar = nullptr;
    TDumpMode DumpMode = dmAllRecords;
    // A row is copied only when every assigned filter accepts it.
    TFiltrDataSet FiltrDataSet;
    TFiltrDataSet FiltrDataSet2;
    // The names of the array slots, for the array copies.
    StringArray PoleNazvu;
    // "SourceName=TargetName" items.
    StringArray PolePrekladu;
    bool NekopirujId = false;
    bool NoInsert = false;
    bool UseConvert = false;
    bool DeleteSourceOnly = false;
    TNoLocate NoLocate = nlLocate;
    QString UserTableName;

    void Dump(DataSet &qZdroj, DataSet &qCil);
    // The current source record into an array (slots by PoleNazvu, else in field order).
    void Dump(DataSet &qZdroj, VariantArray &qCil);
    // An array into the current target record, posted.
    void Dump(const VariantArray &qZdroj, DataSet &qCil);
    static void TableDump(DataSet &qZdroj, DataSet &qCil, TDumpMode ADumpMode);

private:
    bool zakazane(const QString &name) const;
    QString defValue(const QString &name) const;
    void copyRecord(DataSet &qZdroj, DataSet &qCil, Field *zdrojId, Field *cilId, int radek);
};

// ---------------------------------------------------------------- Dataset state and position

void PostIfEditing(DataSet *DataSet);
void CancelIfEditing(DataSet *DataSet);
// Tells the table's views that a record whose values were written directly
// changed; the table keeps its record number and its edit state.
void PostMemoryRecordEh(Bookmark Rec, MemTable *DataSet);
void GotoBookmarkSafe(DataSet &DataSet, Bookmark Bookmark);
// Null when the dataset is closed, or empty and not inserting.
Variant GetFieldValueSafe(DataSet &DataSet, const QString &FieldName);

// ---------------------------------------------------------------- Collecting values

// Ids[RecNo - 1] = the field "Id" of each record.
void GetDataSetIds(DataSet &DataSet, IntegerArray &Ids);
// The "id" of every record; with a FieldName only of records whose field equals Value.
void GetDataSetIdList(MemTable &MemTable, TIntegerList &List, const QString &FieldName, const Variant &Value);
// The field's texts in record order; duplicates compared trimmed, case ignored.
StringArray FieldValuesToStrArray(Field *Field, bool IncludeEmpty, bool AllowDuplicates);
IntegerArray FieldValuesToIntArray(Field *Field, bool AllowDuplicates);
VariantArray CopyVariantArray(const VariantArray &Source);

// ---------------------------------------------------------------- Field types

TFieldType NormalizeFieldType(TFieldType FieldType);
// varEmpty for the types without one; then, with AssertUnknown, an assertion "FieldType: <ordinal>".
VarTypeCode FieldTypeToVarType(TFieldType FieldType, bool AssertUnknown);

// ---------------------------------------------------------------- Fields from definitions

// A field of the closed dataset made from the definition.
Field *CreateFieldFromFieldDefMX(const TFieldDefMX &Def, DataSet &DataSet);
// The fields of FieldNames (all definitions when empty) that the dataset lacks.
void CreateMissingFields(TFieldDefsMXView Defs, DataSet &DataSet, const StringArray &FieldNames, TLogMX *Log);

// ---------------------------------------------------------------- SQL texts

// Replaces the WHERE line of a select written one clause per line, or puts
// WhereLine before the ORDER line, or at the end. Lines end with CR LF.
QString AddSqlWhere(const QString &Sql, const QString &WhereLine);
// Where + " " + Operator + " (" + Condition + ")"; an empty side gives the other.
void AddSqlCondition(QString &Where, const QString &Condition, const QString &Operator);
// Chunks of 200 ids "Prefix (..)" joined by OR; "" for no ids.
QString IntArraySqlCondition(const QString &Prefix, const IntegerArray &Ids);
QString IntegerListSqlCondition(const QString &Prefix, const TIntegerList &List);
// "|a|b" -> "a" + Separator + "b".
QString PipeToSeparator(const QString &Text, const QString &Separator, bool StripLineBreaks);
QString StripTableAlias(const QString &Name);
void SplitTableField(const QString &Name, QString &FieldName, QString &TableName);
