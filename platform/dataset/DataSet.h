#pragma once
// A dataset: a cursor over records with fields, the browse/edit/insert state
// machine and its events, bookmarks, Locate/Lookup, filtering and the
// notification of data sources. Where the records live is a subclass's
// business (MemTable): it implements the storage interface below, which
// works on the "view" - the records visible through sorting and filtering,
// addressed by 0-based row.
//
// Every Before event may raise EAbort (Abort()) to stop its operation; the
// dataset is then left as it was.

#include "DataEventReceiver.h"
#include "DataSetTypes.h"
#include "FieldDefs.h"
#include "FieldOwner.h"
#include "Fields.h"
#include "Variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DataSource;
class Field;
class FilterExpression;

using DataSetNotifyEvent = std::function<void(DataSet &)>;
using FilterRecordEvent = std::function<void(DataSet &, bool &accept)>;

class DataSet : public FieldOwner {
public:
    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // The component name; errors are prefixed with it.
    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    // A number the owner keeps with the dataset (data modules tag memory tables with their kind).
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Structure. Field definitions describe the stored columns; when the
    // dataset opens without fields, one field per definition is created
    // (and removed again on close).
    ::FieldDefs &GetFieldDefs() { return m_fieldDefs; }
    const ::FieldDefs &GetFieldDefs() const { return m_fieldDefs; }
    const ::Fields &GetFields() const { return m_fields; }
    int FieldCount() const { return m_fields.Count(); }
    Field *FindField(const QString &name) const { return m_fields.FindField(name); }
    // Raises "Field '%s' not found".
    Field *FieldByName(const QString &name) const;
    // Names separated by ";"; raises for the first unknown name.
    std::vector<Field *> GetFieldList(const QString &names) const;
    // A persistent field (the dataset must be closed).
    Field *AddField(const QString &name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    void RemoveField(Field *field);
    void ClearFields();

    // State.
    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    virtual bool CanModify() const { return !m_readOnly; }
    bool Modified() const { return m_modified; }

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    // 1-based position in the view; 0 when empty. While inserting, the
    // position the new record takes.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Records in the view (a record being inserted is not counted yet).
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0 && m_state != dsInsert; }

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Appends and posts a record: the values go to the fields in field
    // order; Empty values leave a field as OnNewRecord set it.
    void AppendRecord(const std::vector<Variant> &values);
    // Posts or cancels a pending edit: posts when something was modified.
    void CheckBrowseMode();
    // Lets the data links write their controls' pending values to the fields.
    void UpdateRecord();
    // Re-reads the records (subclasses reload) and keeps the current record when it is still there.
    void Refresh();
    // Re-applies filter and sort to the view, keeping the current record.
    void Resync();

    // Bookmarks.
    Bookmark GetBookmark() const;
    void GotoBookmark(Bookmark bookmark); // raises "Record not found" for an invalid one
    bool BookmarkValid(Bookmark bookmark) const;
    int CompareBookmarks(Bookmark a, Bookmark b) const;

    // Searching. Several key fields take one value each; strings match with
    // the options, other values by Variant equality (Null matches Null).
    bool Locate(const QString &keyFields, const Variant &keyValue, TLocateOptions options = {});
    bool Locate(const QString &keyFields, const std::vector<Variant> &keyValues, TLocateOptions options = {});
    // The result field's value of the first matching record, Null when none; the cursor stays.
    Variant Lookup(const QString &keyFields, const Variant &keyValue, const QString &resultField);
    Variant Lookup(const QString &keyFields, const std::vector<Variant> &keyValues, const QString &resultField);
    // Several result fields (names separated by ";"); empty when no record matches.
    std::vector<Variant> LookupValues(const QString &keyFields, const std::vector<Variant> &keyValues,
                                      const QString &resultFields);
    // The first view row from `fromRow` on that matches, -1 when none; no cursor movement.
    int FindRow(const std::vector<Field *> &keyFields, const std::vector<Variant> &keyValues,
                TLocateOptions options = {}, int fromRow = 0) const;
    static bool ValueMatches(const Variant &value, const Variant &key, TLocateOptions options);

    // Filtering: OnFilterRecord and the Filter text both have to accept a record.
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    const QString &Filter() const { return m_filterText; }
    // Syntax: comparisons (= <> < > <= >=) of fields with literals ('text',
    // numbers, true, false, null), IS [NOT] NULL, AND, OR, NOT, parentheses;
    // a trailing * in a text literal compared with = matches a prefix.
    void SetFilter(const QString &filter);
    // Text comparisons of the Filter and of sorting ignore case; on by default.
    bool TextCaseInsensitive() const { return m_textCaseInsensitive; }
    void SetTextCaseInsensitive(bool on) { m_textCaseInsensitive = on; }
    // Orders two texts by Czech rules and the case rule above.
    int CompareText(const QString &a, const QString &b) const;

    // Controls: nestable; the links learn of the changes when the last Enable comes.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount != 0; }

    // Rows of the view by position, without moving the cursor and without
    // events (calculated fields are calculated for the row).
    Variant RowValue(int row, const Field *field) const;
    // The field's display text in that row, OnGetText included.
    QString RowDisplayText(int row, Field *field);
    // 0-based cursor row; while inserting, the row of the new record.
    int CurrentRow() const { return m_cursor; }
    // What the last data-set change did to the rows (for view models).
    const RowChange &LastRowChange() const { return m_rowChange; }

    DataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    DataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    DataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetNotifyEvent BeforeRefresh, AfterRefresh;
    DataSetNotifyEvent OnNewRecord, OnCalcFields;
    FilterRecordEvent OnFilterRecord;

protected:
    // --- Storage interface ---
    // Called by Open before the fields are bound: a dataset that learns its
    // columns only when it opens (a query) fills the field definitions here.
    virtual void InternalPrepareOpen() {}
    // Opens storage for DataColumnCount() columns (the data fields in order).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual int ViewCount() const = 0;
    // The DataColumnCount() values of a view row, contiguous.
    virtual const Variant *ViewRecord(int row) const = 0;
    // One data column of a view row, Null for a row outside the view: a
    // store that keeps records in another form until they are needed makes
    // just that value.
    virtual Variant ViewValue(int row, int column) const
    {
        return row < 0 || row >= ViewCount() ? Variant::null() : ViewRecord(row)[column];
    }
    virtual Bookmark ViewBookmark(int row) const = 0;
    // -1 when the record is gone or not in the view.
    virtual int ViewRowOf(Bookmark bookmark) const = 0;
    // Stores an edited record at `row`, or a new one before `row` (at the
    // end when row == ViewCount()); returns its view row.
    virtual int InternalPost(int row, bool inserting, std::vector<Variant> &values) = 0;
    virtual void InternalDelete(int row) = 0;
    // Rebuilds the view (filter, sort) from the stored records.
    virtual void InternalResync() = 0;
    // Re-reads the records; by default the view is rebuilt.
    virtual void InternalRefresh() { InternalResync(); }

    // --- Write-back hooks for datasets backed by a database ---
    // Called by Post after BeforePost, before the record is stored. oldValues
    // is null for a new record; newValues may be changed (a generated key).
    // Raising stops the post; the dataset stays in edit or insert.
    virtual void WriteRecord(const Variant *oldValues, std::vector<Variant> &newValues);
    // Called by Delete after BeforeDelete with the record's values, before it is removed.
    virtual void WriteDelete(const Variant *values);

    // --- Helpers for subclasses ---
    int DataColumnCount() const { return static_cast<int>(m_dataFields.size()); }
    Field *DataColumnField(int column) const { return m_dataFields[static_cast<size_t>(column)]; }
    // The data column of one of this dataset's fields; -1 for a calculated
    // field or a field of another dataset.
    int DataColumnOfField(const Field *field) const;
    // Filtering active and something to filter with.
    bool HasActiveFilter() const;
    // Runs the Filter text and OnFilterRecord over a record's values.
    bool RecordAccepted(const Variant *values);
    // The stored records changed outside the state machine: calculated
    // values are stale, and when `notify`, the links get one data-set change.
    void RecordsChanged(bool notify);
    // Puts the cursor back on `bookmark` when still visible, else on `fallbackRow` (clipped).
    void SetCursorAfterViewChange(Bookmark bookmark, int fallbackRow);
    // Runs OnCalcFields and the lookups of a record's values into `calc`.
    void CalculateFields(const Variant *values, std::vector<Variant> &calc);
    bool HasCalcFields() const { return !m_calcFields.empty(); }
    // A field's value in a record's values, calculating when it is a calculated field.
    Variant RecordFieldValue(const Variant *values, const Field *field);
    void DataEvent(TDataEvent event, Field *field = nullptr);
    void DataSetChanged(RowChange change);
    [[noreturn]] void Error(const QString &message) const;
    void CheckActive() const;
    void CheckInactive() const;

private:
    friend class Field;
    friend class DataSource;

    Variant fieldValue(const Field &field) const;
    void setFieldValue(Field &field, const Variant &value);
    Variant oldFieldValue(const Field &field) const;
    const Variant *activeData() const;
    const Variant *activeCalc() const;
    Variant *writableCalc();
    void ensureCurrentCalc() const;

    void bindFields();
    void unbindFields();
    void setState(TDataSetState state);
    void beginInsertAppend();
    void endInsertAppend(int row);
    void scrolled(int oldCursor);
    void checkRequiredFields();
    void resyncAt(Bookmark bookmark, int fallbackRow);
    void attachDataSource(DataEventReceiver *source);
    void detachDataSource(DataEventReceiver *source);
    void fireEvent(const DataSetNotifyEvent &event);
    bool locateIn(const QString &keyFields, const std::vector<Variant> &keyValues, TLocateOptions options);
    void fieldChanged(Field &field);

    // The dataset as its fields and its filter see it.
    ::DataSet *OwnerDataSet() override { return this; }
    const QString &OwnerName() const override { return m_name; }
    bool OwnerActive() const override { return Active(); }
    void OwnerLayoutChanged() override { DataEvent(deLayoutChange); }
    Variant OwnedFieldValue(const Field &field) const override { return fieldValue(field); }
    void SetOwnedFieldValue(Field &field, const Variant &value) override { setFieldValue(field, value); }
    Variant OwnedOldFieldValue(const Field &field) const override { return oldFieldValue(field); }
    Field *OwnerFieldByName(const QString &name) const override { return FieldByName(name); }
    bool OwnerTextCaseInsensitive() const override { return TextCaseInsensitive(); }
    int OwnerCompareText(const QString &a, const QString &b) const override { return CompareText(a, b); }

    QString m_name;
    int m_tag = 0;
    ::FieldDefs m_fieldDefs;
    ::Fields m_fields;
    bool m_defaultFields = false;
    std::vector<Field *> m_dataFields;
    std::vector<Field *> m_calcFields;

    TDataSetState m_state = dsInactive;
    bool m_readOnly = false;
    bool m_modified = false;
    int m_cursor = 0;
    bool m_bof = true;
    bool m_eof = true;
    std::vector<Variant> m_editData;
    std::vector<Variant> m_editCalc;
    Bookmark m_editBookmark;

    // A record presented to the fields instead of the cursor's (calculating,
    // filtering, rows read by position).
    const Variant *m_overrideData = nullptr;
    Variant *m_overrideCalc = nullptr;
    bool m_override = false;

    mutable std::vector<Variant> m_curCalc;
    mutable int m_curCalcRow = -1;
    mutable std::vector<Variant> m_rowCalc;
    mutable int m_rowCalcRow = -1;
    std::vector<Variant> m_filterCalc;
    std::vector<Variant> m_scratchCalc;

    bool m_filtered = false;
    QString m_filterText;
    std::unique_ptr<FilterExpression> m_filter;
    bool m_textCaseInsensitive = true;

    int m_disableCount = 0;
    TDataSetState m_disableState = dsInactive;
    TDataEvent m_enableEvent = deDataSetChange;
    RowChange m_rowChange;
    std::vector<DataEventReceiver *> m_dataSources;
};

// Controls of a dataset disabled for the guard's lifetime:
//   const DisableControls off(dataSet);
class [[nodiscard]] DisableControls {
public:
    explicit DisableControls(DataSet &dataSet);
    // Enables them again; a failure while an exception leaves the scope is dropped.
    ~DisableControls() noexcept(false);
    DisableControls(const DisableControls &) = delete;
    DisableControls &operator=(const DisableControls &) = delete;

private:
    DataSet &m_dataSet;
    int m_uncaught;
};
