/*
 * Loads the result of a query into an in-memory table and then finds, refreshes, deletes and dumps
 * its records there. InternalPrepareOpen runs the query and takes over its structure when the
 * table has no fields; InternalOpen then reads the rows, either through the inner dataset or
 * straight from a cursor. Later work addresses stored records by bookmark, so it also reaches
 * records the view hides. Lookups by an integer key share an index that findById builds and that
 * opening, closing and emptying the table discard. PostRecordDB takes the opposite way and writes
 * the current record to a database table.
 */
#include "AdoMD.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DatabaseError.h"
#include "Field.h"
#include "Format.h"
#include "JclSimpleXMLMX.h"
#include "MemTableTree.h"
#include "ScopeGuard.h"
#include "StringFunctions.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "TextLines.h"
#include "dbUtilsMX.h"

#include <algorithm>

namespace {


// The rows of a dataset, from its first record.
struct DataSetRows {
    DataSet &ds;
    std::vector<Field *> fields;
    bool started = false;
    bool next()
    {
        // The first call goes to the first record instead of advancing, so wherever the dataset
        // stood before, no row is skipped.
        if (started) ds.Next();
        else ds.First();
        started = true;
        return !ds.Eof();
    }
    Variant value(int i, TFieldType) const { return fields[static_cast<size_t>(i)]->Value(); }
};

// Offers the same next and value as DataSetRows, so readRows serves both. Here the wanted type is
// passed on to the cursor, while DataSetRows ignores it and leaves the conversion to coerced.
struct CursorRows {
    RowCursor &cursor;
    bool next() { return cursor.next(); }
    Variant value(int i, TFieldType as) const { return cursor.value(i, as); }
};

// A value as the target column holds it; a failure names the field.
Variant coerced(const Field &f, Variant v, VarTypeCode target)
{
    // Nulls, columns without a definite value type and values already of the right type pass
    // unchanged.
    if (v.isNull() || target == varEmpty || v.type() == target) return v;
    try {
        return f.Coerce(v);
    } catch (Exception &e) {
        // The exception is changed in place and rethrown, so callers still catch its original
        // type.
        e.setMessage(e.message() + QStringLiteral(". Field: ") + f.FieldName());
        throw;
    }
}

// Booleans are ordinal too, but are kept out of the integer index.
bool isIntegerKey(const Variant &v) { return v.isOrdinal() && v.type() != varBoolean; }

QString notActive(const DataSet &ds) { return Format(QStringLiteral("AdoMD %s není aktivní!"), {ds.Name()}); }

// Reads every row of `src` into `data`: `map` gives each data column its
// source column (-1 for none). `begin`/`end` open and close the bulk load.
template <class Rows, class Begin, class End>
int readRows(MemTable &data, Rows &src, const std::vector<int> &map, const TReadRecordEhEvent &onRead,
             const TReadRecordEhEvent &onAfter, Begin begin, End end, bool dropPartialOnError)
{
    const int cols = data.ColumnCount();
    std::vector<VarTypeCode> targets(static_cast<size_t>(cols));
    std::vector<TFieldType> types(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        types[static_cast<size_t>(c)] = data.ColumnField(c)->DataType();
        targets[static_cast<size_t>(c)] = FieldValueVarType(types[static_cast<size_t>(c)]);
    }
    begin();
    int count = 0;
    Bookmark current;
    // A record is being read only while current is set; it is null between records. So when
    // src.next() itself fails, the bulk load is ended and no record is removed. InternalOpen
    // passes false for dropPartialOnError, because its own guard closes the whole table.
    const auto dropPartial = OnScopeFailure([&] {
        if (!dropPartialOnError) return;
        // The records read before stay; the one being read goes.
        end();
        if (!current.isNull()) data.RemoveRecord(current);
    });
    while (src.next()) {
        Variant *rec = data.AppendRecordData();
        current = data.StoredRecord(data.StoredRecordCount() - 1);
        // This handler replaces the copying of columns altogether, and onAfter is then not called.
        if (onRead) {
            onRead(data, current);
        } else {
            for (int c = 0; c < cols; ++c) {
                const int s = map[static_cast<size_t>(c)];
                if (s < 0) continue;
                rec[c] = coerced(*data.ColumnField(c), src.value(s, types[static_cast<size_t>(c)]),
                                 targets[static_cast<size_t>(c)]);
            }
            if (onAfter) onAfter(data, current);
        }
        current = Bookmark();
        ++count;
    }
    end();
    return count;
}

std::vector<int> mapByName(const MemTable &data, const std::function<int(const QString &)> &columnOf)
{
    std::vector<int> map(static_cast<size_t>(data.ColumnCount()));
    for (int c = 0; c < data.ColumnCount(); ++c) map[static_cast<size_t>(c)] = columnOf(data.ColumnField(c)->FieldName());
    return map;
}

} // namespace

TAdoMD::TAdoMD() : FAdoDataSet(std::make_unique<TADODataSetMX>())
{
    FAdoDataSet->SetLockType(ltReadOnly);
    SetTextCaseInsensitive(true);
}

TAdoMD::~TAdoMD()
{
    FAdoDataSet->Close();
}

// ---------------------------------------------------------------- Connection

void TAdoMD::SetADOConnection(TAdoConnectionMX *Value)
{
    if (Value == FADOConnection && FAdoConnectionString.isEmpty()) return;
    // When the inner dataset is kept open for its owner, the connection may change only while the
    // table is inactive. Otherwise the loaded rows live in memory alone and the table may stay
    // open.
    if (!FAdoDatasetClose) CheckInactive();
    FAdoDataSet->Close();
    FADOConnection = Value;
    // A connection object and a connection string exclude each other: setting one drops the other,
    // together with a connection made from the string.
    FAdoConnectionString.clear();
    FOwnConnection.reset();
    FAdoDataSet->SetConnection(Value);
    if (Value) FAdoDataSet->SetCommandTimeout(Value->CommandTimeout());
}

void TAdoMD::SetADOConnectionString(const QString &Value)
{
    if (Value == FAdoConnectionString && !FADOConnection) return;
    if (!FAdoDatasetClose) CheckInactive();
    FAdoDataSet->Close();
    FADOConnection = nullptr;
    FAdoConnectionString = Value;
    FOwnConnection.reset();
    FAdoDataSet->SetConnection(nullptr);
}

TAdoConnectionMX *TAdoMD::activeConnection()
{
    TAdoConnectionMX *conn = FADOConnection;
    if (!conn && !FAdoConnectionString.isEmpty()) {
        // The private connection is made at first use and kept for later queries until one of the
        // two setters drops it.
        if (!FOwnConnection) {
            FOwnConnection = std::make_unique<TAdoConnectionMX>();
            FOwnConnection->SetConnectionString(FAdoConnectionString);
        }
        conn = FOwnConnection.get();
    }
    if (!conn) Error(QStringLiteral("Missing Connection or ConnectionString"));
    // Opening a query on a closed connection connects it, as ADO does.
    if (!conn->Connected()) conn->Open();
    FAdoDataSet->SetConnection(conn);
    // Copied at each call, so a timeout changed on the connection since the last query takes
    // effect.
    FAdoDataSet->SetCommandTimeout(conn->CommandTimeout());
    return conn;
}

void TAdoMD::SetCommandText(const QString &Text) { FsListCommandText = SplitTextLines(Text); }

QString TAdoMD::commandSql() const { return FsListCommandText.join(CRLF); }

QString TAdoMD::GetCommandText() const { return commandSql(); }

// ---------------------------------------------------------------- Opening

void TAdoMD::InternalPrepareOpen()
{
    FCursor.reset();
    FCursorNames.clear();
    FViaDataSet = false;
    // Without loading, the table opens empty on its own fields and no connection is needed.
    if (!FLoadFromAdo) return;
    TAdoConnectionMX *conn = activeConnection();
    const QString sql = commandSql();
    // Fields that already exist decide the structure; the query then just fills those whose names
    // match.
    const bool takeStructure = FieldCount() == 0;
    // The dataset stays open for its owner, or an OnReadRecord handler reads
    // the source's current record; otherwise the rows stream from a cursor.
    FViaDataSet = !FAdoDatasetClose || OnReadRecord;
    if (FViaDataSet) {
        FAdoDataSet->Close();
        FAdoDataSet->SetCommandText(sql);
        FAdoDataSet->Open();
        if (takeStructure) {
            GetFieldDefs().clear();
            for (const auto &f : FAdoDataSet->GetFields())
                if (f->FieldKind() == fkData) GetFieldDefs().add(f->FieldName(), f->DataType(), f->Size());
        }
        return;
    }
    // The query runs here, but its rows are read later in InternalOpen; until then the cursor
    // waits in the member.
    FCursor = conn->Engine().query(sql);
    // Names as the query dataset gives them: a repeated column is "Table.Column".
    FieldDefs defs;
    for (int i = 0; i < FCursor->columnCount(); ++i) {
        const ResultColumn &c = FCursor->column(i);
        QString name = c.name;
        // For columns id of table A and id of table B the names become "id" and "B.id". If "B.id"
        // is taken as well, or the column has no base table, the loop below tries "id_1", then
        // "id_2", until a name is free.
        if (defs.indexOf(name) >= 0 && !c.baseTable.isEmpty()) name = c.baseTable + u'.' + c.baseColumn;
        for (int n = 1; defs.indexOf(name) >= 0; ++n) name = c.name + u'_' + QString::number(n);
        defs.add(name, c.type == ftAutoInc ? ftInteger : c.type, c.size);
        // The position in this list is the cursor's column index, which readPacked relies on.
        FCursorNames.push_back(name);
    }
    if (takeStructure) GetFieldDefs() = defs;
}

void TAdoMD::InternalOpen()
{
    MemTable::InternalOpen();
    // Bookmarks in the index belong to the records of the former load.
    FIdCacheColumn = -1;
    FIdCache.clear();
    if (!FLoadFromAdo) return;
    // From here on a failure releases the source and closes the table again, so no half-loaded
    // table stays open.
    const auto close = OnScopeFailure([this] {
        FCursor.reset();
        if (FAdoDatasetClose) FAdoDataSet->Close();
        MemTable::InternalClose();
    });
    // The store is sized before the rows come: growing it row by row would
    // move what was read so far again and again. A reload expects what the
    // last load needed, a first load what its owner expects.
    const qsizetype expected = std::max<qsizetype>(FLastLoadCount, FExpectedRecordCount);
    if (FViaDataSet) {
        DataSetRows rows{*FAdoDataSet, {}};
        // The map holds positions in rows.fields, not in the source dataset. With table columns a,
        // b, c and a source having only a and c, it becomes 0, -1, 1.
        std::vector<int> map(static_cast<size_t>(ColumnCount()), -1);
        for (int c = 0; c < ColumnCount(); ++c)
            if (Field *f = FAdoDataSet->FindField(ColumnField(c)->FieldName())) {
                map[static_cast<size_t>(c)] = static_cast<int>(rows.fields.size());
                rows.fields.push_back(f);
            }
        readRows(*this, rows, map, OnReadRecord, OnReadRecordAfter, [&] { StartLoad(expected); },
                 [this] { FinishLoad(); }, false);
    } else {
        readPacked(expected);
    }
    FCursor.reset();
    if (FAdoDatasetClose) FAdoDataSet->Close();
    FLastLoadCount = StoredRecordCount();
}

void TAdoMD::readPacked(qsizetype expected)
{
    // Each value goes from the cursor into the record as what it is, without
    // a Variant; values become Variants when a record is first read. A hook
    // gets its record with the values of its fields' types, as after a load.
    std::vector<PackedRead> reads;
    // The first cursor column whose name matches, ignoring case, fills the table column. A column
    // without a match gets no entry in reads and is not filled.
    for (int c = 0; c < ColumnCount(); ++c)
        for (size_t i = 0; i < FCursorNames.size(); ++i)
            if (FCursorNames[i].compare(ColumnField(c)->FieldName(), Qt::CaseInsensitive) == 0) {
                reads.emplace_back(static_cast<int>(i), c, ColumnField(c)->DataType());
                break;
            }
    SetLoadErrorsNameField(true);
    StartLoad(expected);
    while (FCursor->next()) {
        PackedRecord rec = AppendPackedRecord();
        FCursor->readRow(reads, rec);
        if (OnReadRecordAfter) {
            NormalizeLastLoaded();
            OnReadRecordAfter(*this, StoredRecord(StoredRecordCount() - 1));
        }
    }
    FinishLoad();
}

void TAdoMD::InternalClose()
{
    MemTable::InternalClose();
    FIdCacheColumn = -1;
    FIdCache.clear();
}

int TAdoMD::ReadData(MemTable &MemTableData, DataSet &ZdrojDataSet)
{
    // Rows are added to what the target already holds, but the handlers called are those of this
    // object, not of the target. The source is read from its first record and ends up at its end.
    // If a row fails, the complete ones before it stay.
    DataSetRows rows{ZdrojDataSet, {}};
    std::vector<int> map(static_cast<size_t>(MemTableData.ColumnCount()), -1);
    for (int c = 0; c < MemTableData.ColumnCount(); ++c)
        if (Field *f = ZdrojDataSet.FindField(MemTableData.ColumnField(c)->FieldName())) {
            map[static_cast<size_t>(c)] = static_cast<int>(rows.fields.size());
            rows.fields.push_back(f);
        }
    return readRows(MemTableData, rows, map, OnReadRecord, OnReadRecordAfter, [&] { MemTableData.BeginLoad(); },
                    [&] { MemTableData.EndLoad(); }, true);
}

int TAdoMD::ReadData(MemTable &MemTableData, RowCursor &Zdroj)
{
    // Reading goes on from where the cursor stands; rows already taken from it are not read again.
    CursorRows rows{Zdroj};
    const std::vector<int> map = mapByName(MemTableData, [&](const QString &name) { return Zdroj.columnOf(name); });
    return readRows(MemTableData, rows, map, OnReadRecord, OnReadRecordAfter, [&] { MemTableData.BeginLoad(); },
                    [&] { MemTableData.EndLoad(); }, true);
}

// ---------------------------------------------------------------- Finding records

void TAdoMD::checkOpen() const { MX_ASSERT_MSG(Active(), notActive(*this)); }

Bookmark TAdoMD::findById(Field *field, const Variant &id)
{
    const int column = DataColumnOf(field->FieldName());
    // The index covers a stored column with an integer value looked for; a calculated field, a
    // text key or a null goes the slow way.
    if (column < 0 || ColumnField(column) != field || !isIntegerKey(id))
        return findRecord({field}, {id}, {});
    // Keys refreshed one by one would each walk the whole table: an index by
    // value, checked on every hit, answers them. Bookmarks are never reused,
    // so a hit whose record is gone or changed is simply a miss.
    if (FIdCacheColumn != column) {
        FIdCache.clear();
        FIdCache.reserve(static_cast<size_t>(StoredRecordCount()));
        for (int i = 0; i < StoredRecordCount(); ++i) {
            const Bookmark b = StoredRecord(i);
            const Variant v = RecordValue(b, field);
            // For duplicate keys try_emplace keeps the first stored record, the one a walk from
            // the start would find.
            if (isIntegerKey(v)) FIdCache.try_emplace(v.toInt64(), b);
        }
        FIdCacheColumn = column;
    }
    const auto it = FIdCache.find(id.toInt64());
    // If a record's key was changed from 5 to 7, the entry for 5 still leads to it, but the
    // comparison of the value rejects it. A search for 7 misses the index, finds the record by the
    // walk below and is remembered.
    if (it != FIdCache.end() && RecordExists(it->second) && RecordValue(it->second, field) == id) return it->second;
    // Built afresh for a refresh of many records, the index knows every record.
    if (FIdCacheComplete) return Bookmark();
    const Bookmark found = findRecord({field}, {id}, {});
    if (!found.isNull()) FIdCache[id.toInt64()] = found;
    return found;
}

Bookmark TAdoMD::findRecord(const std::vector<Field *> &fields, const std::vector<Variant> &values,
                            TLocateOptions options) const
{
    // Every record counts, also those the filter or a collapsed tree node hides.
    if (ViewCount() == StoredRecordCount()) {
        const int row = FindRow(fields, values, options);
        return row < 0 ? Bookmark() : RowBookmark(row);
    }
    // Only pairs of field and value are compared here; surplus fields or values are ignored, and
    // with no pair at all the first record matches.
    const size_t k = std::min(fields.size(), values.size());
    for (int i = 0; i < StoredRecordCount(); ++i) {
        const Bookmark b = StoredRecord(i);
        bool match = true;
        for (size_t j = 0; j < k && match; ++j) match = ValueMatches(RecordValue(b, fields[j]), values[j], options);
        if (match) return b;
    }
    return Bookmark();
}

int TAdoMD::FindFilteredRecord(const QString &KeyFields, const Variant &KeyValues, TLocateOptions Options) const
{
    return FindFilteredRecord(KeyFields, std::vector<Variant>{KeyValues}, Options);
}

int TAdoMD::FindFilteredRecord(const QString &KeyFields, const std::vector<Variant> &KeyValues,
                               TLocateOptions Options) const
{
    // The result is a position among all stored records, hidden ones included, so it is not a row
    // number of the view. Empty KeyFields must not be split, as that would give one empty name to
    // look up; without fields the first record matches, and an empty table gives -1.
    std::vector<Field *> fields;
    if (!KeyFields.isEmpty())
        for (const QString &name : KeyFields.split(QLatin1Char(';'))) fields.push_back(FieldByName(name));
    for (int i = 0; i < StoredRecordCount(); ++i) {
        const Bookmark b = StoredRecord(i);
        bool match = true;
        for (size_t j = 0; j < fields.size() && match; ++j) {
            // A missing value counts as null: "a;b" with the single value 5 looks for a equal to 5
            // and b null.
            const Variant key = j < KeyValues.size() ? KeyValues[j] : Variant::null();
            match = ValueMatches(RecordValue(b, fields[j]), key, Options);
        }
        if (match) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- Refresh and removal

Bookmark TAdoMD::RefreshRecord(const QString &Where, DataSet *ADataSetSrc, bool PouzeAktualniZaznam, Bookmark ARec,
                               bool AfterInsertLocateRec)
{
    // Takes rows from the given dataset, or from the table's own query narrowed by Where, and
    // updates the record with the same id or adds a new one. Records missing from the source are
    // not removed. ARec names the target directly, which makes sense for a single source row,
    // hence the assertion below.
    if (!Active()) return Bookmark();
    MX_ASSERT(ARec.isNull() || PouzeAktualniZaznam);
    if (!FLoadFromAdo) RaiseUnexpected(QStringLiteral("TAdoMD.RefreshRecord: LoadFromAdo"));
    DataSet *source = ADataSetSrc;
    if (!source) {
        MX_ASSERT(FAdoDatasetClose);
        FAdoDataSet->Close();
        // Called for its effect: it connects if needed and gives the inner dataset its connection
        // and timeout.
        activeConnection();
        FAdoDataSet->SetCommandText(AddSqlWhere(commandSql(), QStringLiteral("where ") + Where));
        FAdoDataSet->Open();
        source = FAdoDataSet.get();
    }
    Bookmark last;
    const ::DisableControls off(*this);
    const auto close = OnScopeExit([this] {
        FIdCacheComplete = false;
        FAdoDataSet->Close();
    });
    std::vector<Field *> map(static_cast<size_t>(ColumnCount()), nullptr);
    for (int c = 0; c < ColumnCount(); ++c) map[static_cast<size_t>(c)] = source->FindField(ColumnField(c)->FieldName());
    Field *sourceId = source->FieldByName(QStringLiteral("id"));
    Field *ownId = ARec.isNull() ? FieldByName(QStringLiteral("id")) : nullptr;
    // Many records: the key index is built once, complete, so that each
    // new record costs no walk of the table.
    if (ownId && !PouzeAktualniZaznam && source->RecordCount() > 1) {
        // Forces findById to rebuild the index at the first row; from then on a key not in it is
        // taken as new without a search.
        FIdCacheColumn = -1;
        FIdCacheComplete = true;
    }
    // Only a positioned record is read: an empty source gives nothing.
    while (!source->IsEmpty() && (PouzeAktualniZaznam || !source->Eof())) {
        const int id = sourceId->AsInteger();
        Bookmark rec = ARec.isNull() ? findById(ownId, Variant(id)) : ARec;
        if (!rec.isNull()) {
            for (int c = 0; c < ColumnCount(); ++c)
                if (Field *s = map[static_cast<size_t>(c)]) SetRecordValue(rec, ColumnField(c), s->Value());
            if (OnReadRecordAfter) OnReadRecordAfter(*this, rec);
            PostMemoryRecordEh(rec, this);
        } else {
            std::vector<Variant> values(static_cast<size_t>(ColumnCount()), Variant::null());
            for (int c = 0; c < ColumnCount(); ++c)
                if (Field *s = map[static_cast<size_t>(c)]) values[static_cast<size_t>(c)] = s->Value();
            rec = AddRecord(values);
            // The complete index must also learn the records added here. If the source lists id 12
            // twice, the second row then finds the new record and updates it instead of adding
            // another.
            if (ownId && FIdCacheColumn >= 0) FIdCache[id] = rec;
            if (OnReadRecordAfter) {
                OnReadRecordAfter(*this, rec);
                PostMemoryRecordEh(rec, this);
            }
            if (AfterInsertLocateRec) {
                if (TreeList().Active()) TreeList().Locate(QStringLiteral("Id"), Variant(id));
                else Locate(QStringLiteral("Id"), Variant(id));
            }
        }
        last = rec;
        if (PouzeAktualniZaznam) break;
        source->Next();
    }
    // The record of the last row handled, or null when the source was empty.
    return last;
}

Bookmark TAdoMD::RefreshRecordAktual()
{
    // For a current record with id 42 the condition is "id=42". If the query no longer returns
    // that row, the result is null and the record stays in memory unchanged.
    return RefreshRecord(QStringLiteral("id=") + QString::number(FieldByName(QStringLiteral("id"))->AsInteger()),
                         nullptr, false, Bookmark(), true);
}

Bookmark TAdoMD::RefreshRecord(const QString &Fields, const Variant &Value, DataSet &DataSet)
{
    return RefreshRecord(Fields, std::vector<Variant>{Value}, DataSet);
}

Bookmark TAdoMD::RefreshRecord(const QString &Fields, const std::vector<Variant> &Value, ::DataSet &DataSet)
{
    // Uses just the current record of DataSet and does not move it. Columns that DataSet lacks
    // keep their value in a found record and are null in a new one.
    checkOpen();
    MX_ASSERT(DataSet.Active());
    const std::vector<Field *> keys = GetFieldList(Fields);
    Bookmark rec = keys.size() == 1 && Value.size() == 1 ? findById(keys.front(), Value.front())
                                                         : findRecord(keys, Value, {});
    if (!rec.isNull()) {
        for (int c = 0; c < ColumnCount(); ++c)
            if (Field *s = DataSet.FindField(ColumnField(c)->FieldName())) SetRecordValue(rec, ColumnField(c), s->Value());
    } else {
        std::vector<Variant> values(static_cast<size_t>(ColumnCount()), Variant::null());
        for (int c = 0; c < ColumnCount(); ++c)
            if (Field *s = DataSet.FindField(ColumnField(c)->FieldName())) values[static_cast<size_t>(c)] = s->Value();
        rec = AddRecord(values);
    }
    if (OnReadRecordAfter) OnReadRecordAfter(*this, rec);
    // The whole view is resynchronised only in browse state; in another state, such as a pending
    // edit, just this record is posted.
    if (State() == dsBrowse) Resync();
    else PostMemoryRecordEh(rec, this);
    return rec;
}

void TAdoMD::DeleteRecord(const QString &Fields, const Variant &Value)
{
    DeleteRecord(Fields, std::vector<Variant>{Value});
}

void TAdoMD::DeleteRecord(const QString &Fields, const std::vector<Variant> &Value)
{
    checkOpen();
    const std::vector<Field *> keys = GetFieldList(Fields);
    const Bookmark rec = keys.size() == 1 && Value.size() == 1 ? findById(keys.front(), Value.front())
                                                               : findRecord(keys, Value, {});
    // Removes the first matching record; without a match nothing happens.
    if (!rec.isNull()) RemoveRecord(rec);
}

void TAdoMD::DeleteRecord(const QString &FieldName, const IntegerArray &PoleId)
{
    checkOpen();
    // A removed record stays in the key index, but findById checks that a hit still exists, so its
    // entry does no harm to the lookups that follow.
    for (int id : PoleId) DeleteRecord(FieldName, Variant(id));
}

void TAdoMD::DeleteTree(const QString &FieldNameMaster, const QString &FieldNameDetail)
{
    // Deletes the current record after all its descendants. With 1 above 2 and 3, and 4 under 2,
    // the order is 4, 2, 3, 1 when 2 is found before 3. The references must form a tree without
    // circles, or the recursion would not end. The key is read first because the searches move the
    // current record.
    const Variant key = FieldByName(FieldNameMaster)->Value();
    while (TreeList().Locate(FieldNameDetail, key)) DeleteTree(FieldNameMaster, FieldNameDetail);
    // The deletions left the position elsewhere, so the record itself is found again before
    // Delete.
    MX_ASSERT(TreeList().Locate(FieldNameMaster, key));
    Delete();
}

// ---------------------------------------------------------------- Writing back

void TAdoMD::PostRecordDB(const QString &TableName, const QString &IdColumn)
{
    // A connection string alone is not enough here; a connection object must be assigned.
    MX_ASSERT(FADOConnection);
    const int id = FieldByName(IdColumn)->AsInteger();
    std::unique_ptr<TADODataSetMX> target =
        OpenQuery(Format(QStringLiteral("SELECT * FROM %s WHERE %s = %d"), {TableName, IdColumn, id}), true, false,
                  FADOConnection);
    TTableDump dump;
    dump.DumpMode = dmOneRecord;
    dump.NazevPoleId = IdColumn;
    dump.NekopirujId = true;
    dump.varZakazanaPole = StringArray{IdColumn};
    dump.Dump(*this, *target);
}

// ---------------------------------------------------------------- Values

Variant TAdoMD::GetValue(const QString &FieldName, Bookmark Rec) const
{
    Field *f = FieldByName(FieldName);
    return Rec.isNull() ? f->Value() : RecordValue(Rec, f);
}

void TAdoMD::SetValue(const QString &FieldName, const Variant &Value, Bookmark Rec)
{
    Field *f = FieldByName(FieldName);
    // Without a record the value goes through the field to the current record; with one it is
    // written straight into that stored record, whichever is current.
    if (Rec.isNull()) f->SetValue(Value);
    else SetRecordValue(Rec, f, Value, !Loading());
}

Field *TAdoMD::FindFieldOrigin(const QString &Origin) const
{
    for (const auto &f : GetFields())
        if (f->Origin() == Origin) return f.get();
    return nullptr;
}

void TAdoMD::EmptyTable()
{
    MemTable::EmptyTable();
    FIdCacheColumn = -1;
    FIdCache.clear();
}

int TAdoMD::FindRec(const QString &FieldName, const Variant &Value, TLocateOptions Options, int FromRow) const
{
    checkOpen();
    // The result is a row of the view, unlike FindFilteredRecord. A negative FromRow starts at row
    // 0.
    return FindRow({FieldByName(FieldName)}, {Value}, Options, std::max(FromRow, 0));
}

void TAdoMD::Cancel()
{
    // The flag is set just for the duration of the cancel, and its destructor clears it even when
    // Cancel raises.
    struct Flag {
        bool &b;
        explicit Flag(bool &x) : b(x) { b = true; }
        ~Flag() { b = false; }
    } flag(FCancelling);
    DataSet::Cancel();
}

void TAdoMD::SortByFields(const QString &Order)
{
    MemTable::SortByFields(Order);
    if (Active() && AfterScroll) AfterScroll(*this);
}

// ---------------------------------------------------------------- Dumps

QString TAdoMD::AsString() const
{
    // The text starts with the line "ver1"; then comes one line for each row of the view. A tab
    // follows each value, the last one too, so three fields add three tabs. Values are read by row
    // number, without moving the current record.
    QString out = QStringLiteral("ver1") + CRLF;
    const int n = RecordCount();
    for (int row = 0; row < n; ++row) {
        for (const auto &f : GetFields()) out += FieldValueToStrPD(*f, RowValue(row, f.get()), true) + u'\t';
        out += CRLF;
    }
    return out;
}

void TAdoMD::SaveTreeListToXML(SimpleXmlElem *Node, const StringArray &ForbiddenFields) const
{
    MX_ASSERT(Active());
    MX_ASSERT(TreeList().Active());
    MX_ASSERT(Node);
    // Whatever the node contained is replaced, not extended.
    Node->Items().Clear();
    for (const Bookmark root : TreeList().Roots()) saveNode(*Node, root, ForbiddenFields);
}

void TAdoMD::saveNode(SimpleXmlElem &parent, Bookmark node, const StringArray &forbidden) const
{
    // Children are written inside their parent's element, so the nesting follows the tree.
    // Calculated fields and forbidden names are left out at all levels.
    SimpleXmlElem &elem = parent.Items().Add(QStringLiteral("node"));
    for (const auto &f : GetFields()) {
        if (f->IsCalculated() || StrArrayIndexOf(forbidden, f->FieldName()) >= 0) continue;
        elem.Properties().Add(f->FieldName(), VariantToStrPD(RecordValue(node, f.get()), true));
    }
    for (const Bookmark child : TreeList().Children(node)) saveNode(elem, child, forbidden);
}
