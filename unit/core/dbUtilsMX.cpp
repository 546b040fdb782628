// The dataset helpers and the SQL text operations.

#include "dbUtilsMX.h"

#include "AdoDbMX.h"
#include "DatabaseError.h"
#include "Field.h"
#include "FloatFormat.h"
#include "Format.h"
#include "LogMX.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "TextLines.h"
#include "uListsMX.h"

namespace {


// Field::AsString of a value that is not the field's current one.
QString valueText(const Field &f, const Variant &v)
{
    // A clear value gives an empty text, which FieldValuesToStrArray drops unless the caller wants
    // empty texts.
    if (v.isClear()) return QString();
    const TFieldType t = f.DataType();
    if (t == ftBoolean) {
        // DisplayValues holds the text for true, a semicolon, then the text for false: "yes;no"
        // gives "yes" for true and "no" for false. A missing part gives an empty text, because
        // value() returns one for an index out of range.
        const QStringList texts = f.DisplayValues().split(QLatin1Char(';'));
        return v.toBool() ? texts.value(0) : texts.value(1);
    }
    // The two narrower types are settled before the general date test, so a date gives no time
    // part and a time gives no date part.
    if (t == ftDate) return DateToStr(v.toDateTime());
    if (t == ftTime) return TimeToStr(v.toDateTime());
    if (IsDateTimeFieldType(t)) return DateTimeToStr(v.toDateTime());
    if (IsFloatFieldType(t)) return FloatToStr(v.toDouble());
    if (IsMoneyFieldType(t)) return CurrToStr(v.toCurrency());
    return v.toString();
}

// Calls `visit` with the field's value in every record: a memory table's
// view by position, any other dataset by walking it.
template <class Visit>
void forEachValue(Field *field, Visit visit)
{
    DataSet &ds = *field->GetDataSet();
    // RowValue takes the row number (from 0), so the cursor stays where it is and neither a
    // bookmark nor silenced controls are needed.
    if (dynamic_cast<MemTable *>(&ds)) {
        const int n = ds.RecordCount();
        for (int row = 0; row < n; ++row) visit(ds.RowValue(row, field));
        return;
    }
    // The walk moves the cursor. The guard is declared before the bookmark is used and ends after
    // the position is restored, so the controls come back on only at the old record.
    const DisableControls off(ds);
    const Bookmark position = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) visit(field->Value());
    GotoBookmarkSafe(ds, position);
}

// Puts the keyword at the start of a line, but only when it occurs exactly once; with two or more
// occurrences the text stays as it is. The keyword must be given in capitals, because it is sought
// in an upper-case copy. In "SELECT * FROM T WHERE A=1" the keyword is found at 16 and the line
// break goes in there.
void ensureLineBreakBefore(QString &sql, const QString &keyword)
{
    const QString upper = UpperCase(sql);
    const qsizetype pos = upper.indexOf(keyword);
    if (pos < 0 || upper.indexOf(keyword, pos + 1) >= 0) return;
    if (pos >= 2 && sql.mid(pos - 2, 2) == CRLF) return;
    sql.insert(pos, CRLF);
}

} // namespace

// ---------------------------------------------------------------- State and position

void PostIfEditing(DataSet *dataSet)
{
    // A dataset that is neither editing nor inserting is left alone, so callers need not check the
    // state first.
    MX_ASSERT(dataSet);
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) dataSet->Post();
}

void CancelIfEditing(DataSet *dataSet)
{
    MX_ASSERT(dataSet);
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) dataSet->Cancel();
}

void PostMemoryRecordEh(Bookmark rec, MemTable *dataSet)
{
    MX_ASSERT(!rec.isNull());
    MX_ASSERT(dataSet);
    // A record that is gone, or a table with no column to rewrite, is passed over quietly; a null
    // bookmark or table is a caller's error and asserts.
    if (!dataSet->RecordExists(rec) || dataSet->ColumnCount() == 0) return;
    // Rewriting one value with notification tells the views the row changed;
    // the record keeps its place and the table its cursor and state.
    const Field *f = dataSet->ColumnField(0);
    dataSet->SetRecordValue(rec, f, dataSet->RecordValue(rec, f), true);
}

// Where the bookmark cannot be used, the cursor stays where it stands. After one of the walks in
// this unit that means at the end of the dataset.
void GotoBookmarkSafe(DataSet &dataSet, Bookmark bookmark)
{
    if (bookmark.isNull() || dataSet.IsEmpty() || !dataSet.BookmarkValid(bookmark)) return;
    dataSet.GotoBookmark(bookmark);
}

Variant GetFieldValueSafe(DataSet &dataSet, const QString &fieldName)
{
    if (!dataSet.Active()) return Variant::null();
    // While inserting, the new record has values to read although the record count may still be 0.
    if (dataSet.RecordCount() == 0 && dataSet.State() != dsInsert) return Variant::null();
    return dataSet.FieldByName(fieldName)->Value();
}

// ---------------------------------------------------------------- Collecting values

void GetDataSetIds(DataSet &dataSet, IntegerArray &ids)
{
    // The array is sized once, before the walk, and each id is placed by record number: record 1
    // goes to ids[0]. A record number outside that size is skipped by the check in the loop.
    ids = IntegerArray(dataSet.RecordCount());
    const DisableControls off(dataSet);
    const Bookmark position = dataSet.GetBookmark();
    Field *id = dataSet.FieldByName(QStringLiteral("Id"));
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        const int at = dataSet.RecNo() - 1;
        if (at >= 0 && at < ids.size()) ids[at] = id->AsInteger();
    }
    GotoBookmarkSafe(dataSet, position);
}

void GetDataSetIdList(MemTable &memTable, TIntegerList &list, const QString &fieldName, const Variant &value)
{
    const DisableControls off(memTable);
    const Bookmark position = memTable.GetBookmark();
    Field *id = memTable.FieldByName(QStringLiteral("id"));
    Field *filter = fieldName.isEmpty() ? nullptr : memTable.FindField(fieldName);
    // A field name the table does not have adds nothing, instead of dropping the filter and adding
    // every id. The list is not cleared, so new ids follow those already in it.
    if (fieldName.isEmpty() || filter) {
        for (memTable.First(); !memTable.Eof(); memTable.Next())
            if (!filter || filter->Value() == value) list.Add(id->AsInteger());
    }
    GotoBookmarkSafe(memTable, position);
}

StringArray FieldValuesToStrArray(Field *field, bool includeEmpty, bool allowDuplicates)
{
    MX_ASSERT(field);
    StringArray out;
    forEachValue(field, [&](const Variant &v) {
        const QString text = valueText(*field, v);
        // Empty texts are dropped before the duplicate check; with includeEmpty they go through it
        // like other texts.
        if (text.isEmpty() && !includeEmpty) return;
        AddToStrArray(out, text, allowDuplicates);
    });
    return out;
}

IntegerArray FieldValuesToIntArray(Field *field, bool allowDuplicates)
{
    MX_ASSERT(field);
    IntegerArray out;
    forEachValue(field, [&](const Variant &v) {
        // A clear value counts as 0 and is not left out: 5, Null, 7 gives 5, 0, 7. Text values are
        // parsed by StrToInt, other values are converted by the Variant.
        int n = 0;
        if (v.isString()) n = StrToInt(v.toString());
        else if (!v.isClear()) n = v.toInt();
        AddToIntArray(out, n, allowDuplicates);
    });
    return out;
}

VariantArray CopyVariantArray(const VariantArray &source)
{
    VariantArray out;
    out.reserve(source.size());
    for (const Variant &v : source) out.append(v);
    return out;
}

// ---------------------------------------------------------------- Field types

TFieldType NormalizeFieldType(TFieldType fieldType)
{
    // Folds related types into one representative, so that types can be compared by family:
    // ftSmallint and ftAutoInc both become ftInteger, and ftMemo becomes ftWideString. Types
    // outside the three families, such as ftBoolean, come back unchanged.
    switch (fieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return ftInteger;
    case ftFloat:
    case ftCurrency:
    case ftBCD: return ftFloat;
    case ftString:
    case ftBlob:
    case ftMemo:
    case ftWideMemo: return ftWideString;
    default: return fieldType;
    }
}

VarTypeCode FieldTypeToVarType(TFieldType fieldType, bool assertUnknown)
{
    // The type is not normalized here: ftSmallint gives varEmpty, while the result of
    // NormalizeFieldType for it, ftInteger, gives varInteger.
    switch (fieldType) {
    case ftString: return varString;
    case ftInteger: return varInteger;
    case ftBoolean: return varBoolean;
    case ftFloat: return varDouble;
    case ftDate:
    case ftTime:
    case ftDateTime: return varDate;
    case ftWideString: return varUString;
    default: break;
    }
    if (assertUnknown)
        MX_ASSERT_MSG(false, Format(QStringLiteral("FieldType: %d"), {static_cast<int>(fieldType)}));
    return varEmpty;
}

// ---------------------------------------------------------------- Fields from definitions

Field *CreateFieldFromFieldDefMX(const TFieldDefMX &def, DataSet &dataSet)
{
    MX_ASSERT(!def.FieldName.isEmpty());
    const TFieldType type = GetFieldDefDataType(def);
    // Checked before the field exists, so a refused definition leaves no field behind.
    if (IsStringFieldType(type) && def.Width == 0)
        throw Exception(QStringLiteral("Chybná délka string field. ") + def.FieldName);
    // In an ADO dataset a definition that has no database column, is not IsVP and has no FSql
    // becomes a calculated field. In a dataset of another kind the same definition gives a data
    // field unless CalcField is set.
    const bool calculated = def.CalcField || (dynamic_cast<TADODataSetMX *>(&dataSet) && !def.ExistsInDB &&
                                              !def.IsVP && def.FSql.isEmpty());
    Field *f = dataSet.AddField(def.FieldName, type, def.Width, calculated ? fkCalculated : fkData);
    // A data field also needs an entry in the field definitions; the lookup keeps an existing
    // entry from being added twice. Calculated fields get no entry.
    if (!calculated && dataSet.GetFieldDefs().indexOf(def.FieldName) < 0)
        dataSet.GetFieldDefs().add(def.FieldName, type, def.Width);
    f->SetDisplayLabel(GetFieldDefLabel(def));
    f->SetVisible(def.Visible);
    if (IsIntegerFieldType(type) || IsMoneyFieldType(type)) {
        f->SetDisplayFormat(def.DisplayFormat);
        f->SetCurrency(false);
    } else if (IsDateTimeFieldType(type)) {
        f->SetDisplayFormat(def.DisplayFormat);
    }
    // Without an alignment in the definition only date and time fields are set, to the right;
    // other types keep the alignment the field was created with.
    switch (def.Alignment) {
    case aldNull:
        if (IsDateTimeFieldType(type)) f->SetAlignment(taRightJustify);
        break;
    case aldLeft: f->SetAlignment(taLeftJustify); break;
    case aldRight: f->SetAlignment(taRightJustify); break;
    case aldCenter: f->SetAlignment(taCenter); break;
    }
    if (def.DisplayWidth > 0) f->SetDisplayWidth(def.DisplayWidth);
    return f;
}

void CreateMissingFields(TFieldDefsMXView defs, DataSet &dataSet, const StringArray &fieldNames, TLogMX *log)
{
    // Both branches pass over fields the dataset already has, so a repeated call adds nothing
    // twice.
    if (fieldNames.isEmpty()) {
        for (const TFieldDefMX &def : defs)
            if (!dataSet.FindField(def.FieldName)) CreateFieldFromFieldDefMX(def, dataSet);
        return;
    }
    for (const QString &name : fieldNames) {
        if (dataSet.FindField(name)) continue;
        const int i = IndexOfFieldDef(name, defs);
        if (i >= 0) {
            CreateFieldFromFieldDefMX(defs[static_cast<size_t>(i)], dataSet);
        } else if (IsAdminParam()) {
            // An unknown name asserts when IsAdminParam() holds. Otherwise it costs at most a
            // warning in the log, and the remaining names are still handled.
            MX_ASSERT_MSG(false, name);
        } else if (log) {
            log->Write(lsWarning, Format(QStringLiteral("Nenalezeno pole: %s, Dataset: %s"), {name, dataSet.Name()}),
                       false, true);
        }
    }
}

// ---------------------------------------------------------------- SQL texts

QString AddSqlWhere(const QString &sql, const QString &whereLine)
{
    QString text = sql;
    // The steps below replace whole lines, so each clause must start its own. Without the breaks,
    // removing the WHERE line would take an ORDER or GROUP clause on the same line with it.
    for (const char *keyword : {"WHERE", "ORDER", "GROUP"}) ensureLineBreakBefore(text, QString::fromLatin1(keyword));
    QStringList lines = SplitTextLines(text);
    int index = -1;
    bool where = false;
    // Searched from the end, so the last line with WHERE is the one replaced. ORDER is sought only
    // when no WHERE was found.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0 && index < 0; --i)
        if (UpperCase(lines[i]).contains(QLatin1String("WHERE"))) {
            index = i;
            where = true;
        }
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0 && index < 0; --i)
        if (UpperCase(lines[i]).contains(QLatin1String("ORDER"))) index = i;
    // Nothing is put before the first line; without a usable position the new line goes to the
    // end. For "SELECT * FROM T WHERE A=1 ORDER BY B" the WHERE line has index 1: it is removed
    // and whereLine takes its place, before ORDER.
    if (index < 1) {
        lines.append(whereLine);
    } else {
        if (where) lines.removeAt(index);
        lines.insert(index, whereLine);
    }
    QString out;
    for (const QString &line : lines) out += line + CRLF;
    return out;
}

void AddSqlCondition(QString &where, const QString &condition, const QString &op)
{
    if (Trim(where).isEmpty()) {
        if (!Trim(condition).isEmpty()) where = Trim(condition);
        return;
    }
    // Only the added condition gets brackets: "A=1" with "B=2" and "AND" gives "A=1 AND (B=2)".
    // The earlier text is not bracketed, which matters when AND and OR are mixed.
    if (!Trim(condition).isEmpty()) where = where + u' ' + op + u' ' + u'(' + condition + u')';
}

QString IntArraySqlCondition(const QString &prefix, const IntegerArray &ids)
{
    // No ids means no condition, not a condition that nothing meets: AddSqlCondition leaves its
    // text unchanged for it. A caller that wants no rows in that case must see to it itself.
    if (ids.isEmpty()) return QString();
    return IntArrayToSqlIn(ids, prefix, QStringLiteral("OR"), -1, 200);
}

QString IntegerListSqlCondition(const QString &prefix, const TIntegerList &list)
{
    return IntArraySqlCondition(prefix, list.AsIntegerArray());
}

QString PipeToSeparator(const QString &text, const QString &separator, bool stripLineBreaks)
{
    QString s = text;
    // Only one leading pipe is dropped; a trailing one becomes a separator, so "|a|b|" with ","
    // gives "a,b,".
    if (s.startsWith(QLatin1Char('|'))) s.remove(0, 1);
    s.replace(QLatin1Char('|'), separator);
    // Runs after the replacement, so line breaks that came in with the separator go too.
    if (stripLineBreaks) s.remove(CRLF);
    return s;
}

QString StripTableAlias(const QString &name)
{
    // Cut at the first dot: "a.b.c" gives "b.c".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

void SplitTableField(const QString &name, QString &fieldName, QString &tableName)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // The name is read again for the table part, so fieldName must not be the same string object
    // as name. "T.Id" gives "Id" and "T"; "Id" alone empties tableName.
    fieldName = dot < 0 ? name : name.mid(dot + 1);
    tableName = dot < 0 ? QString() : name.left(dot);
}
