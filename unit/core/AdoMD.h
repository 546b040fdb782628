#pragma once
// TAdoMD: the in-memory table behind every list, code list and parameter
// table. It fills itself from a query when it opens (LoadFromAdo), and then
// lives in memory: single records are re-read from the database after
// others changed them, removed by key without touching the database, or one
// record is written back into its table.
//
// A memory record is a Bookmark of the table (null for none). Loading hooks
// get the table being filled and the record just made; they read and write
// its values with RecordValue/SetRecordValue (or GetValue/SetValue here).
//
// ReadData touches nothing but the table it fills, its source and the two
// hooks, so a loader thread may call it with a table and a connection of its
// own (the hooks must then be thread-safe too).

#include "MemTable.h"
#include "uClassMX.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

class RowCursor;
class SimpleXmlElem;
class TADODataSetMX;
class TAdoConnectionMX;

using TReadRecordEhEvent = std::function<void(MemTable &MemTableData, Bookmark Rec)>;

class TAdoMD : public MemTable {
public:
    TAdoMD();
    ~TAdoMD() override;

    TAdoConnectionMX *ADOConnection() const { return FADOConnection; }
    // The table must be closed unless AdoDatasetClose; clears ADOConnectionString.
    void SetADOConnection(TAdoConnectionMX *Value);
    // A connection of the table's own; clears ADOConnection.
    const QString &ADOConnectionString() const { return FAdoConnectionString; }
    void SetADOConnectionString(const QString &Value);

    // Whether opening runs the query.
    bool LoadFromAdo() const { return FLoadFromAdo; }
    void SetLoadFromAdo(bool Value) { FLoadFromAdo = Value; }
    // One clause per line: the single-record refresh replaces the WHERE line.
    QStringList &CommandText() { return FsListCommandText; }
    const QStringList &CommandText() const { return FsListCommandText; }
    void SetCommandText(const QString &Text);
    // The command text as one SQL text, its lines joined with CR LF.
    QString GetCommandText() const;
    bool AdoDatasetClose() const { return FAdoDatasetClose; }
    void SetAdoDatasetClose(bool Value) { FAdoDatasetClose = Value; }
    bool AdoDatasetReadOnly() const { return FAdoDatasetReadOnly; }
    void SetAdoDatasetReadOnly(bool Value) { FAdoDatasetReadOnly = Value; }
    // How many rows the owner expects the next load to read (a count it ran
    // before): the store takes room for them before the first row comes.
    void SetExpectedRecordCount(int Count) { FExpectedRecordCount = std::max(Count, 0); }
    bool Cancelling() const { return FCancelling; }
    // The query's rows as a dataset: the source of the refreshes, and of the
    // load when OnReadRecord is set or the dataset is to stay open.
    TADODataSetMX &AdoDataSet() { return *FAdoDataSet; }

    // Fills a record alone (the default copy and OnReadRecordAfter are skipped);
    // it may read the source's current record.
    TReadRecordEhEvent OnReadRecord;
    // After a record was copied or refreshed.
    TReadRecordEhEvent OnReadRecordAfter;

    // Appends every record of the source (from its first) to MemTableData,
    // fields matched by name; returns the number read. On an error the
    // record being read is dropped, those read before stay.
    int ReadData(MemTable &MemTableData, DataSet &ZdrojDataSet);
    // The same from the rows of a query cursor (fastest; OnReadRecord cannot see the row).
    int ReadData(MemTable &MemTableData, RowCursor &Zdroj);
    void OpenData(bool Nacist) { (void)Nacist; }

    // Re-reads the rows of Where (a condition on the list's query) or the
    // records of a source: a record of the same "id" is overwritten, a new
    // one added (and made current with AfterInsertLocateRec). Returns the
    // last record refreshed or added.
    Bookmark RefreshRecord(const QString &Where, DataSet *ADataSetSrc = nullptr, bool PouzeAktualniZaznam = false,
                           Bookmark ARec = {}, bool AfterInsertLocateRec = false);
    // The current record again from the database.
    Bookmark RefreshRecordAktual();
    // The record whose key fields (";") equal Value takes DataSet's current record.
    Bookmark RefreshRecord(const QString &Fields, const Variant &Value, DataSet &DataSet);
    Bookmark RefreshRecord(const QString &Fields, const std::vector<Variant> &Value, DataSet &DataSet);
    // Removes from memory the first record whose key fields equal Value, also a filtered-out one.
    void DeleteRecord(const QString &Fields, const Variant &Value);
    void DeleteRecord(const QString &Fields, const std::vector<Variant> &Value);
    void DeleteRecord(const QString &FieldName, const IntegerArray &PoleId);
    // The current record and every record below it in the tree.
    void DeleteTree(const QString &FieldNameMaster, const QString &FieldNameDetail);

    // Writes the current record into the table's row of the same IdColumn
    // value, or appends a row when there is none; IdColumn is never written.
    void PostRecordDB(const QString &TableName, const QString &IdColumn);

    Variant GetValue(const QString &FieldName, Bookmark Rec = {}) const;
    void SetValue(const QString &FieldName, const Variant &Value, Bookmark Rec = {});
    Field *FindFieldOrigin(const QString &Origin) const;
    // The index among all records (also filtered-out ones) of the first match, -1 when none.
    int FindFilteredRecord(const QString &KeyFields, const Variant &KeyValues, TLocateOptions Options = {}) const;
    int FindFilteredRecord(const QString &KeyFields, const std::vector<Variant> &KeyValues,
                           TLocateOptions Options = {}) const;

    void Cancel();
    // Removes every record from memory; the query is not run again.
    void EmptyTable();
    // The filter condition (the dataset's Filter), applied while Filtered is on.
    const QString &FilterText() const { return Filter(); }
    void SetFilterText(const QString &Text) { SetFilter(Text); }
    // The view row (from FromRow on) of the first record whose field equals
    // Value, -1 when none; the cursor stays. Raises for an unknown field.
    int FindRec(const QString &FieldName, const Variant &Value, TLocateOptions Options = {}, int FromRow = 0) const;
    // Sorts, then tells the views of the current record.
    void SortByFields(const QString &Order);

    // "ver1" and one line per record of the view, nulls marked, without names.
    QString AsString() const;
    // One "node" element per tree node, the data fields as attributes.
    void SaveTreeListToXML(SimpleXmlElem *Node, const StringArray &ForbiddenFields) const;

protected:
    void InternalPrepareOpen() override;
    void InternalOpen() override;
    void InternalClose() override;

private:
    TAdoConnectionMX *activeConnection();
    QString commandSql() const;
    // Loads the rows of FCursor as packed records.
    void readPacked(qsizetype expected);
    Bookmark findRecord(const std::vector<Field *> &fields, const std::vector<Variant> &values,
                        TLocateOptions options) const;
    Bookmark findById(Field *idField, const Variant &id);
    void checkOpen() const;
    void saveNode(SimpleXmlElem &parent, Bookmark node, const StringArray &forbidden) const;

    TAdoConnectionMX *FADOConnection = nullptr;
    QString FAdoConnectionString;
    std::unique_ptr<TAdoConnectionMX> FOwnConnection;
    bool FLoadFromAdo = false;
    QStringList FsListCommandText;
    bool FCancelling = false;
    bool FAdoDatasetClose = true;
    bool FAdoDatasetReadOnly = true;
    std::unique_ptr<TADODataSetMX> FAdoDataSet;

    // The open's source, between InternalPrepareOpen and InternalOpen.
    std::unique_ptr<RowCursor> FCursor;
    std::vector<QString> FCursorNames;
    bool FViaDataSet = false;
    int FLastLoadCount = 0;
    int FExpectedRecordCount = 0;

    // Key lookup of the refreshes and removals: value -> record of one column.
    int FIdCacheColumn = -1;
    std::unordered_map<int64_t, Bookmark> FIdCache;
    // While set the index holds every record: a key it lacks is no record's.
    bool FIdCacheComplete = false;
};
