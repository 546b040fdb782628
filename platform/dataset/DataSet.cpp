/*
 * Keeps the cursor, the state machine and the edit buffers of a table of records that a derived
 * class supplies through the View and Internal methods. An edit works on a copy of the record:
 * Edit or Insert fills m_editData, setFieldValue changes it and Post hands it back. Calculated
 * values live in buffers of their own, filled by CalculateFields and cached by row number. Moves
 * first go through CheckBrowseMode, which ends a pending edit, and changes are announced to the
 * data sources through DataEvent.
 */
#include "DataSet.h"

#include "DatabaseError.h"
#include "Field.h"
#include "FilterExpression.h"
#include "Format.h"
#include "ScopeGuard.h"
#include "StringFunctions.h"

#include <algorithm>

// Presents a record to the fields (and optionally a temporary state) for the
// duration of a scope, as the calculation and filtering of a record need.
class TempRecord {
public:
    // Keeps references to the dataset's own members together with their previous values, so scopes
    // can nest and an exception also restores them.
    TempRecord(const Variant *data, Variant *calc, TDataSetState state, bool changeState,
               bool &override, const Variant *&overrideData, Variant *&overrideCalc, TDataSetState &dsState)
        : m_override(override), m_overrideData(overrideData), m_overrideCalc(overrideCalc), m_state(dsState),
          m_savedOverride(override), m_savedData(overrideData), m_savedCalc(overrideCalc), m_savedState(dsState),
          m_changeState(changeState)
    {
        m_override = true;
        m_overrideData = data;
        m_overrideCalc = calc;
        if (changeState) m_state = state;
    }
    ~TempRecord()
    {
        m_override = m_savedOverride;
        m_overrideData = m_savedData;
        m_overrideCalc = m_savedCalc;
        if (m_changeState) m_state = m_savedState;
    }

private:
    bool &m_override;
    const Variant *&m_overrideData;
    Variant *&m_overrideCalc;
    TDataSetState &m_state;
    bool m_savedOverride;
    const Variant *m_savedData;
    Variant *m_savedCalc;
    TDataSetState m_savedState;
    bool m_changeState;
};

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // The state is set first, so a receiver that asks during the call finds the dataset closed.
    // The list is copied because a receiver may detach itself from it.
    m_state = dsInactive;
    const auto sources = m_dataSources;
    for (DataEventReceiver *s : sources) s->SenderDestroyed();
}

void DataSet::Error(const QString &message) const
{
    DatabaseError(message, m_name);
}

void DataSet::CheckActive() const
{
    if (m_state == dsInactive) Error(QString::fromLatin1(DbText::DataSetClosed));
}

void DataSet::CheckInactive() const
{
    if (m_state != dsInactive) Error(QString::fromLatin1(DbText::DataSetOpen));
}

int DataSet::CompareText(const QString &a, const QString &b) const
{
    return m_textCaseInsensitive ? AnsiCompareText(a, b) : AnsiCompareStr(a, b);
}

void DataSet::fireEvent(const DataSetNotifyEvent &event)
{
    if (event) event(*this);
}

// --- Structure ---

Field *DataSet::FieldByName(const QString &name) const
{
    Field *f = m_fields.FindField(name);
    if (!f) DatabaseErrorFmt(DbText::FieldNotFound, {name}, m_name);
    return f;
}

// Names are separated by semicolons and blank parts are skipped, so " Id ; ; Name" gives two
// fields. An unknown name raises an error through FieldByName.
std::vector<Field *> DataSet::GetFieldList(const QString &names) const
{
    std::vector<Field *> list;
    for (const QString &part : names.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) list.push_back(FieldByName(name));
    }
    return list;
}

Field *DataSet::AddField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    // Fields change only while the dataset is closed, because bindFields gives them their buffer
    // indexes at opening.
    CheckInactive();
    if (m_defaultFields) {
        m_fields.clear();
        m_defaultFields = false;
    }
    if (m_fields.FindField(name)) DatabaseErrorFmt(DbText::DuplicateFieldName, {name}, m_name);
    return m_fields.add(std::unique_ptr<Field>(new Field(this, name, type, size, kind)));
}

void DataSet::RemoveField(Field *field)
{
    CheckInactive();
    m_fields.remove(field);
}

void DataSet::ClearFields()
{
    CheckInactive();
    m_fields.clear();
    m_defaultFields = false;
}

// Fields and definitions fill each other in: without fields they are created from the definitions,
// and without definitions these are derived from the fields. Then each field gets an index into
// the record or into the calculated values. Id (data), Sum (calculated) and Name (data) get data
// indexes 0, -1, 1 and calculated indexes -1, 0, -1.
void DataSet::bindFields()
{
    if (m_fields.Count() == 0) {
        for (const FieldDef &def : m_fieldDefs) {
            Field *f = m_fields.add(std::unique_ptr<Field>(new Field(this, def.name, def.dataType, def.size, fkData)));
            f->SetRequired(def.required);
            if (def.precision > 0 && IsFloatFieldType(def.dataType)) f->SetPrecision(def.precision);
        }
        m_defaultFields = true;
    } else if (m_fieldDefs.isEmpty()) {
        for (const auto &f : m_fields)
            if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc)
                m_fieldDefs.add(f->FieldName(), f->DataType(), f->Size(), f->Required());
    }
    m_dataFields.clear();
    m_calcFields.clear();
    for (const auto &f : m_fields) {
        f->m_dataIndex = -1;
        f->m_calcIndex = -1;
        if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) {
            f->m_dataIndex = static_cast<int>(m_dataFields.size());
            m_dataFields.push_back(f.get());
        } else if (f->IsCalculated()) {
            f->m_calcIndex = static_cast<int>(m_calcFields.size());
            m_calcFields.push_back(f.get());
        }
    }
    // A filter text set while the dataset was closed is parsed only here, once the fields are
    // there.
    if (!m_filterText.isEmpty()) m_filter = std::make_unique<FilterExpression>(m_filterText, *this);
}

void DataSet::unbindFields()
{
    m_filter.reset();
    m_dataFields.clear();
    m_calcFields.clear();
    // Only fields created from the definitions are dropped. Those added by AddField stay for the
    // next opening.
    if (m_defaultFields) {
        m_fields.clear();
        m_defaultFields = false;
    }
}

// --- State ---

void DataSet::setState(TDataSetState state)
{
    if (m_state == state) return;
    m_state = state;
    // Every change of state starts unmodified; setting the same state again leaves the flag alone.
    m_modified = false;
    DataEvent(deUpdateState);
}

void DataSet::SetActive(bool active)
{
    if (active == Active()) return;
    if (active) {
        fireEvent(BeforeOpen);
        {
            // If a step of the opening throws, the fields are unbound again. The state has not
            // left dsInactive by then.
            const auto unbind = OnScopeFailure([this] { unbindFields(); });
            InternalPrepareOpen();
            bindFields();
            InternalOpen();
        }
        m_cursor = 0;
        m_bof = true;
        m_eof = ViewCount() == 0;
        // Row -1 marks both caches of calculated values as empty.
        m_curCalcRow = m_rowCalcRow = -1;
        m_rowChange = RowChange{};
        setState(dsBrowse);
        fireEvent(AfterOpen);
        if (!IsEmpty()) fireEvent(AfterScroll);
    } else {
        fireEvent(BeforeClose);
        // Closing drops an edit in progress without posting it. The state changes before
        // InternalClose, so receivers learn of the closing while the records are still there.
        m_editData.clear();
        m_editCalc.clear();
        setState(dsInactive);
        InternalClose();
        m_curCalc.clear();
        m_rowCalc.clear();
        m_curCalcRow = m_rowCalcRow = -1;
        unbindFields();
        m_cursor = 0;
        m_bof = m_eof = true;
        fireEvent(AfterClose);
    }
}

void DataSet::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

// --- Navigation ---

void DataSet::First()
{
    // This may post a pending edit. If that fails, the exception leaves before the cursor has
    // moved.
    CheckBrowseMode();
    fireEvent(BeforeScroll);
    m_cursor = 0;
    m_bof = true;
    m_eof = ViewCount() == 0;
    DataSetChanged({RowChange::None, -1});
    fireEvent(AfterScroll);
}

void DataSet::Last()
{
    CheckBrowseMode();
    fireEvent(BeforeScroll);
    const int n = ViewCount();
    m_cursor = std::max(0, n - 1);
    m_eof = true;
    m_bof = n == 0;
    DataSetChanged({RowChange::None, -1});
    fireEvent(AfterScroll);
}

// Returns the distance really moved; falling short of it sets the end flag. With 5 rows and the
// cursor on 3, MoveBy(3) goes to row 4, returns 1 and sets m_eof. From row 1, MoveBy(-3) returns
// -1 and sets m_bof.
int DataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (distance == 0) return 0;
    fireEvent(BeforeScroll);
    const int n = ViewCount();
    int moved = 0;
    if (distance > 0) {
        const int target = std::min(m_cursor + distance, n - 1);
        moved = std::max(0, target - m_cursor);
        m_eof = moved < distance;
        if (moved > 0) m_bof = false;
    } else {
        const int target = std::max(m_cursor + distance, 0);
        moved = n == 0 ? 0 : target - m_cursor;
        m_bof = moved > distance;
        if (moved < 0) m_eof = false;
    }
    if (moved != 0) {
        m_cursor += moved;
        // A scroll leaves the rows as they are, so the calculated caches, which are keyed by row,
        // stay usable.
        DataEvent(deDataSetScroll);
        fireEvent(AfterScroll);
    }
    return moved;
}

int DataSet::RecNo() const
{
    if (m_state == dsInactive) return 0;
    // A new record counts as a row even in an empty view, so the number is then 1 and not 0.
    if (m_state == dsInsert) return m_cursor + 1;
    return ViewCount() == 0 ? 0 : m_cursor + 1;
}

void DataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    const int n = ViewCount();
    if (n == 0) return;
    const int row = std::clamp(recNo - 1, 0, n - 1);
    if (row == m_cursor) return;
    fireEvent(BeforeScroll);
    m_cursor = row;
    // Reaching the first or last row this way sets neither flag.
    m_bof = m_eof = false;
    DataEvent(deDataSetScroll);
    fireEvent(AfterScroll);
}

int DataSet::RecordCount() const
{
    return m_state == dsInactive ? 0 : ViewCount();
}

// --- Editing ---

void DataSet::beginInsertAppend()
{
    CheckBrowseMode();
    if (!CanModify()) Error(QString::fromLatin1(DbText::DataSetReadOnly));
    fireEvent(BeforeInsert);
    fireEvent(BeforeScroll);
}

void DataSet::endInsertAppend(int row)
{
    const int oldCursor = m_cursor;
    // The new record exists only in the edit buffers until Post. m_cursor may therefore equal
    // ViewCount() after Append, one past the last stored row.
    m_editData.assign(m_dataFields.size(), Variant::null());
    m_editCalc.assign(m_calcFields.size(), Variant::null());
    m_editBookmark = Bookmark();
    m_cursor = row;
    m_bof = m_eof = false;
    setState(dsInsert);
    {
        // If OnNewRecord or the calculation throws, the insert is undone: back to browsing near
        // the old row, with a reset for the receivers.
        const auto back = OnScopeFailure([this, oldCursor] {
            m_editData.clear();
            m_editCalc.clear();
            m_cursor = std::clamp(oldCursor, 0, std::max(0, ViewCount() - 1));
            setState(dsBrowse);
            DataSetChanged({RowChange::Reset, -1});
        });
        fireEvent(OnNewRecord);
        if (HasCalcFields()) CalculateFields(m_editData.data(), m_editCalc);
    }
    // Values set by OnNewRecord do not count as changes, so CheckBrowseMode cancels an untouched
    // new record instead of posting it.
    m_modified = false;
    DataSetChanged({RowChange::Inserted, row});
    fireEvent(AfterInsert);
    fireEvent(AfterScroll);
}

void DataSet::Insert()
{
    beginInsertAppend();
    // The row is computed after beginInsertAppend, which may have posted an edit and so changed
    // the cursor and the count.
    endInsertAppend(ViewCount() == 0 ? 0 : std::clamp(m_cursor, 0, ViewCount()));
}

void DataSet::Append()
{
    beginInsertAppend();
    endInsertAppend(ViewCount());
}

void DataSet::Edit()
{
    if (m_state == dsEdit || m_state == dsInsert) return;
    CheckActive();
    // There is nothing to edit in an empty view, so a new record is started instead.
    if (ViewCount() == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify()) Error(QString::fromLatin1(DbText::DataSetReadOnly));
    fireEvent(BeforeEdit);
    const Variant *rec = ViewRecord(m_cursor);
    // The stored record stays unchanged during the edit; oldFieldValue reads the previous values
    // from it.
    m_editData.assign(rec, rec + m_dataFields.size());
    // The record is remembered by bookmark, because its row number can change before Post or
    // Cancel.
    m_editBookmark = ViewBookmark(m_cursor);
    if (HasCalcFields()) {
        // Done while still browsing, when the calculation takes the stored record at the cursor.
        ensureCurrentCalc();
        m_editCalc = m_curCalc;
    } else {
        m_editCalc.clear();
    }
    setState(dsEdit);
    DataEvent(deRecordChange);
    fireEvent(AfterEdit);
}

// Read-only and calculated fields are exempt, since the user could not fill them in.
void DataSet::checkRequiredFields()
{
    for (Field *f : m_dataFields) {
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData
            && m_editData[static_cast<size_t>(f->m_dataIndex)].isClear())
            DatabaseErrorFmt(DbText::FieldRequired, {f->DisplayName()});
    }
}

void DataSet::Post()
{
    // Lets the links write their pending values, and raises an error when nothing is being edited.
    // The state is checked again afterwards because a handler may have ended the edit.
    UpdateRecord();
    if (m_state != dsEdit && m_state != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    fireEvent(BeforePost);
    checkRequiredFields();
    const bool inserting = m_state == dsInsert;
    const Variant *old = nullptr;
    if (!inserting) {
        // Looks the record up again, as the view may have shifted since Edit.
        const int row = ViewRowOf(m_editBookmark);
        if (row < 0) Error(QString::fromLatin1(DbText::RecordNotFound));
        m_cursor = row;
        old = ViewRecord(row);
    }
    // Runs before anything is stored or cleared. If it throws, the dataset stays in the edit with
    // its values kept. The old record is null for an insert.
    WriteRecord(old, m_editData);
    const int postedAt = m_cursor;
    const int row = InternalPost(m_cursor, inserting, m_editData);
    m_editData.clear();
    m_editCalc.clear();
    m_editBookmark = Bookmark();
    m_cursor = row;
    m_bof = m_eof = false;
    m_curCalcRow = m_rowCalcRow = -1;
    setState(dsBrowse);
    // A record that moved (a tree places it under its parent) reorders the rows.
    DataSetChanged(row == postedAt ? RowChange{RowChange::Updated, row} : RowChange{RowChange::Reset, -1});
    fireEvent(AfterPost);
}

// Outside an edit this does nothing, so cleanup code can call it freely.
void DataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    fireEvent(BeforeCancel);
    const bool wasInsert = m_state == dsInsert;
    const int row = m_cursor;
    m_editData.clear();
    m_editCalc.clear();
    const int n = ViewCount();
    if (wasInsert) {
        // After an Append to 3 rows the cursor is 3. Cancelling puts it on row 2 and reports row 3
        // as removed.
        m_cursor = std::clamp(m_cursor, 0, std::max(0, n - 1));
    } else {
        const int r = ViewRowOf(m_editBookmark);
        if (r >= 0) m_cursor = r;
    }
    m_editBookmark = Bookmark();
    m_bof = m_eof = n == 0;
    setState(dsBrowse);
    DataSetChanged({wasInsert ? RowChange::Removed : RowChange::Updated, row});
    fireEvent(AfterCancel);
}

void DataSet::Delete()
{
    CheckActive();
    // A record not yet posted has nothing stored to delete, so cancelling is enough.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (ViewCount() == 0) Error(QString::fromLatin1(DbText::DataSetEmpty));
    if (!CanModify()) Error(QString::fromLatin1(DbText::DataSetReadOnly));
    DataEvent(deCheckBrowseMode);
    fireEvent(BeforeDelete);
    fireEvent(BeforeScroll);
    // The record being edited is the one to delete, even if its row has moved.
    if (m_state == dsEdit) {
        const int r = ViewRowOf(m_editBookmark);
        if (r >= 0) m_cursor = r;
    }
    const int row = m_cursor;
    // Comes before the removal from the view, so a failure here leaves the row in place.
    WriteDelete(ViewRecord(row));
    InternalDelete(row);
    m_editData.clear();
    m_editCalc.clear();
    m_editBookmark = Bookmark();
    const int n = ViewCount();
    // Deleting the last of 3 rows (row 2) leaves n = 2, so m_eof is set and the cursor goes to row
    // 1. Deleting row 0 keeps the cursor on 0, now on the next record.
    m_eof = n == 0 || row >= n;
    m_bof = n == 0;
    m_cursor = std::clamp(row, 0, std::max(0, n - 1));
    setState(dsBrowse);
    DataSetChanged({RowChange::Removed, row});
    fireEvent(AfterDelete);
    fireEvent(AfterScroll);
}

// Values go to the fields in field order and surplus ones are ignored. Empty entries are skipped,
// so what OnNewRecord has set stays. Any failure cancels the new record.
void DataSet::AppendRecord(const std::vector<Variant> &values)
{
    Append();
    const auto cancel = OnScopeFailure([this] { Cancel(); });
    for (size_t i = 0; i < values.size() && i < static_cast<size_t>(m_fields.Count()); ++i)
        if (!values[i].isEmpty()) m_fields[static_cast<int>(i)]->SetValue(values[i]);
    Post();
}

void DataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (m_state == dsEdit || m_state == dsInsert) {
        // Pending control values are fetched first, because they may be what makes the record
        // modified. A modified record is posted, an unmodified one cancelled.
        UpdateRecord();
        if (m_modified) Post();
        else Cancel();
    }
}

void DataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert) Error(QString::fromLatin1(DbText::NotEditing));
    DataEvent(deUpdateRecord);
}

void DataSet::resyncAt(Bookmark bookmark, int fallbackRow)
{
    SetCursorAfterViewChange(bookmark, fallbackRow);
    DataSetChanged({RowChange::Reset, -1});
}

void DataSet::Refresh()
{
    CheckBrowseMode();
    fireEvent(BeforeRefresh);
    // Taken before the rows are reloaded. The row number is the fallback when the bookmark's
    // record is gone.
    const Bookmark b = GetBookmark();
    const int row = m_cursor;
    InternalRefresh();
    resyncAt(b, row);
    fireEvent(AfterRefresh);
}

void DataSet::Resync()
{
    CheckBrowseMode();
    const Bookmark b = GetBookmark();
    const int row = m_cursor;
    InternalResync();
    resyncAt(b, row);
}

// Places the cursor without telling the receivers; resyncAt adds the notification. With the record
// gone, fallback row 7 in a view of 5 rows becomes row 4.
void DataSet::SetCursorAfterViewChange(Bookmark bookmark, int fallbackRow)
{
    const int n = ViewCount();
    int row = bookmark.isNull() ? -1 : ViewRowOf(bookmark);
    if (row < 0) row = std::clamp(fallbackRow, 0, std::max(0, n - 1));
    m_cursor = row;
    m_bof = m_eof = n == 0;
    m_curCalcRow = m_rowCalcRow = -1;
}

// Does nothing here; Post calls it before InternalPost. An override may change the new values, and
// they are stored as it leaves them.
void DataSet::WriteRecord(const Variant *, std::vector<Variant> &) {}

void DataSet::WriteDelete(const Variant *) {}

// --- Bookmarks ---

Bookmark DataSet::GetBookmark() const
{
    // A record being inserted is not in the view yet, so it has no bookmark.
    if (m_state == dsInactive || m_state == dsInsert || ViewCount() == 0) return Bookmark();
    if (m_state == dsEdit) return m_editBookmark;
    return ViewBookmark(m_cursor);
}

bool DataSet::BookmarkValid(Bookmark bookmark) const
{
    return !bookmark.isNull() && m_state != dsInactive && ViewRowOf(bookmark) >= 0;
}

void DataSet::GotoBookmark(Bookmark bookmark)
{
    CheckBrowseMode();
    // Looked up after CheckBrowseMode, since posting may reorder the rows.
    const int row = bookmark.isNull() ? -1 : ViewRowOf(bookmark);
    if (row < 0) Error(QString::fromLatin1(DbText::RecordNotFound));
    fireEvent(BeforeScroll);
    m_cursor = row;
    m_bof = m_eof = false;
    DataSetChanged({RowChange::None, -1});
    fireEvent(AfterScroll);
}

int DataSet::CompareBookmarks(Bookmark a, Bookmark b) const
{
    // Null bookmarks sort before others. Two whose records are no longer in the view both have row
    // -1 and are ordered by id.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    const int ra = ViewRowOf(a), rb = ViewRowOf(b);
    if (ra == rb) return a.id() < b.id() ? -1 : a.id() > b.id() ? 1 : 0;
    return ra < rb ? -1 : 1;
}

// --- Searching ---

bool DataSet::ValueMatches(const Variant &value, const Variant &key, TLocateOptions options)
{
    if (value.isString() && key.isString()) {
        QString v = value.toString();
        const QString k = key.toString();
        // The value is cut to the key's length: "Praha" matches the partial key "Pra", and an
        // empty partial key matches any string. The options have no effect unless both sides are
        // strings.
        if (options & loPartialKey) v.truncate(k.size());
        return QString::compare(v, k, (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    }
    return value == key;
}

int DataSet::FindRow(const std::vector<Field *> &keyFields, const std::vector<Variant> &keyValues,
                     TLocateOptions options, int fromRow) const
{
    if (m_state == dsInactive) return -1;
    const int n = ViewCount();
    const size_t k = std::min(keyFields.size(), keyValues.size());
    // When every key is a data field, rows are compared directly in the record. One calculated key
    // sends all of them through RowValue, which calculates each row visited.
    bool allData = true;
    for (size_t i = 0; i < k; ++i) allData = allData && keyFields[i]->m_dataIndex >= 0;
    for (int row = std::max(0, fromRow); row < n; ++row) {
        bool match = true;
        if (allData) {
            const Variant *rec = ViewRecord(row);
            for (size_t i = 0; i < k && match; ++i)
                match = ValueMatches(rec[keyFields[i]->m_dataIndex], keyValues[i], options);
        } else {
            for (size_t i = 0; i < k && match; ++i) match = ValueMatches(RowValue(row, keyFields[i]), keyValues[i], options);
        }
        if (match) return row;
    }
    return -1;
}

bool DataSet::locateIn(const QString &keyFields, const std::vector<Variant> &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const std::vector<Field *> fields = GetFieldList(keyFields);
    if (fields.size() != keyValues.size())
        Error(QStringLiteral("Locate: %1 key fields, %2 values").arg(fields.size()).arg(keyValues.size()));
    fireEvent(BeforeScroll);
    const int row = FindRow(fields, keyValues, options);
    // The cursor stays where it was when nothing matches, although BeforeScroll has already run.
    if (row < 0) return false;
    m_cursor = row;
    m_bof = m_eof = false;
    DataSetChanged({RowChange::None, -1});
    fireEvent(AfterScroll);
    return true;
}

bool DataSet::Locate(const QString &keyFields, const Variant &keyValue, TLocateOptions options)
{
    return locateIn(keyFields, {keyValue}, options);
}

bool DataSet::Locate(const QString &keyFields, const std::vector<Variant> &keyValues, TLocateOptions options)
{
    return locateIn(keyFields, keyValues, options);
}

// Reads without moving the cursor, ending an edit or firing scroll events. This lets
// CalculateFields use it on another dataset. An empty result means that no row matched.
std::vector<Variant> DataSet::LookupValues(const QString &keyFields, const std::vector<Variant> &keyValues,
                                           const QString &resultFields)
{
    CheckActive();
    const std::vector<Field *> keys = GetFieldList(keyFields);
    const std::vector<Field *> results = GetFieldList(resultFields);
    if (keys.size() != keyValues.size())
        Error(QStringLiteral("Lookup: %1 key fields, %2 values").arg(keys.size()).arg(keyValues.size()));
    const int row = FindRow(keys, keyValues, {});
    std::vector<Variant> values;
    if (row < 0) return values;
    for (Field *f : results) values.push_back(RowValue(row, f));
    return values;
}

Variant DataSet::Lookup(const QString &keyFields, const std::vector<Variant> &keyValues, const QString &resultField)
{
    const std::vector<Variant> v = LookupValues(keyFields, keyValues, resultField);
    return v.empty() ? Variant::null() : v.front();
}

Variant DataSet::Lookup(const QString &keyFields, const Variant &keyValue, const QString &resultField)
{
    return Lookup(keyFields, std::vector<Variant>{keyValue}, resultField);
}

// --- Filtering ---

bool DataSet::HasActiveFilter() const
{
    return m_filtered && (m_filter || OnFilterRecord);
}

void DataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered) return;
    if (!Active()) {
        m_filtered = filtered;
        return;
    }
    // A pending edit is finished under the old setting, before the set of visible rows changes.
    CheckBrowseMode();
    m_filtered = filtered;
    fireEvent(BeforeScroll);
    InternalResync();
    // The null bookmark with fallback 0 puts the cursor on the first accepted row.
    resyncAt(Bookmark(), 0);
    fireEvent(AfterScroll);
}

void DataSet::SetFilter(const QString &filter)
{
    if (filter == m_filterText) return;
    std::unique_ptr<FilterExpression> parsed;
    // Parsed before anything is changed, so an error in the text leaves the old filter and a
    // pending edit as they were. While closed, only the text is kept.
    if (Active() && !filter.trimmed().isEmpty()) parsed = std::make_unique<FilterExpression>(filter, *this);
    if (Active()) CheckBrowseMode();
    m_filterText = filter.trimmed().isEmpty() ? QString() : filter;
    m_filter = std::move(parsed);
    if (Active() && m_filtered) {
        fireEvent(BeforeScroll);
        InternalResync();
        resyncAt(Bookmark(), 0);
        fireEvent(AfterScroll);
    }
}

bool DataSet::RecordAccepted(const Variant *values)
{
    if (!HasActiveFilter()) return true;
    // Calculated before the record is presented, into a buffer of its own, so the values cached
    // for the current row are not overwritten.
    if (HasCalcFields()) CalculateFields(values, m_filterCalc);
    TempRecord temp(values, m_filterCalc.data(), dsFilter, true, m_override, m_overrideData, m_overrideCalc,
                    m_state);
    bool accept = true;
    if (m_filter) accept = m_filter->Evaluate();
    // The event is asked only about records the expression has let through, and it starts from
    // accept = true.
    if (accept && OnFilterRecord) OnFilterRecord(*this, accept);
    return accept;
}

// --- Calculated fields ---

void DataSet::CalculateFields(const Variant *values, std::vector<Variant> &calc)
{
    // Every value starts as null. The lookup fields are filled first, so that OnCalcFields already
    // finds their results.
    calc.assign(m_calcFields.size(), Variant::null());
    if (m_calcFields.empty()) return;
    TempRecord temp(values, calc.data(), dsCalcFields, true, m_override, m_overrideData, m_overrideCalc,
                    m_state);
    for (Field *f : m_calcFields) {
        if (f->FieldKind() != fkLookup) continue;
        DataSet *lookup = f->LookupDataSet();
        if (!lookup || f->KeyFields().isEmpty() || f->LookupKeyFields().isEmpty() || f->LookupResultField().isEmpty())
            DatabaseErrorFmt(DbText::LookupInfoError, {f->DisplayName()}, m_name);
        if (lookup == this) Error(QString::fromLatin1(DbText::CircularDataLink));
        // With the lookup dataset closed the value stays null instead of raising an error.
        if (!lookup->Active()) continue;
        std::vector<Variant> keys;
        // The keys are read while TempRecord is in place, so they belong to the record being
        // calculated and not to the one at the cursor.
        for (Field *k : GetFieldList(f->KeyFields())) keys.push_back(k->Value());
        calc[static_cast<size_t>(f->m_calcIndex)] = lookup->Lookup(f->LookupKeyFields(), keys, f->LookupResultField());
    }
    if (OnCalcFields) OnCalcFields(*this);
}

// Returns -1 for a null field, a field of another dataset and one without a current data column.
int DataSet::DataColumnOfField(const Field *field) const
{
    if (!field || field->m_dataSet != this) return -1;
    const int c = field->m_dataIndex;
    return c >= 0 && c < DataColumnCount() && m_dataFields[static_cast<size_t>(c)] == field ? c : -1;
}

Variant DataSet::RecordFieldValue(const Variant *values, const Field *field)
{
    if (field->m_dataIndex >= 0) return values[field->m_dataIndex];
    if (field->m_calcIndex < 0) return Variant::null();
    // A single calculated value costs the calculation of all of them. The scratch buffer keeps the
    // row caches intact.
    CalculateFields(values, m_scratchCalc);
    return m_scratchCalc[static_cast<size_t>(field->m_calcIndex)];
}

void DataSet::ensureCurrentCalc() const
{
    if (m_calcFields.empty()) return;
    // The cache is keyed by row number only, so whatever changes or moves rows has to set
    // m_curCalcRow to -1.
    if (m_curCalcRow == m_cursor && m_curCalc.size() == m_calcFields.size()) return;
    auto *self = const_cast<DataSet *>(this);
    self->CalculateFields(ViewRecord(m_cursor), self->m_curCalc);
    m_curCalcRow = m_cursor;
}

// --- Field values ---

const Variant *DataSet::activeData() const
{
    // A presented record comes before everything else, then the edit buffer, then the row at the
    // cursor. A closed or empty dataset gives null.
    if (m_override) return m_overrideData;
    switch (m_state) {
    case dsInactive: return nullptr;
    case dsEdit:
    case dsInsert: return m_editData.data();
    default: break;
    }
    if (m_cursor < 0 || m_cursor >= ViewCount()) return nullptr;
    return ViewRecord(m_cursor);
}

const Variant *DataSet::activeCalc() const
{
    return const_cast<DataSet *>(this)->writableCalc();
}

Variant *DataSet::writableCalc()
{
    if (m_override) return m_overrideCalc;
    switch (m_state) {
    case dsInactive: return nullptr;
    case dsEdit:
    case dsInsert: return m_editCalc.data();
    default: break;
    }
    if (m_cursor < 0 || m_cursor >= ViewCount()) return nullptr;
    ensureCurrentCalc();
    return m_curCalc.data();
}

Variant DataSet::fieldValue(const Field &field) const
{
    if (field.m_dataIndex >= 0) {
        // Browsing reads the stored record itself.
        if (!m_override && m_state != dsInactive && m_state != dsEdit && m_state != dsInsert)
            return ViewValue(m_cursor, field.m_dataIndex);
        const Variant *d = activeData();
        return d ? d[field.m_dataIndex] : Variant::null();
    }
    if (field.m_calcIndex >= 0) {
        const Variant *c = activeCalc();
        return c ? c[field.m_calcIndex] : Variant::null();
    }
    return Variant::null();
}

Variant DataSet::oldFieldValue(const Field &field) const
{
    if (m_state == dsInsert) return Variant::null();
    if (m_state == dsEdit && field.m_dataIndex >= 0) {
        // During an edit the view still holds the stored record, so it supplies the old value.
        // Calculated fields fall through to their present value.
        const int row = ViewRowOf(m_editBookmark);
        return row < 0 ? Variant::null() : ViewRecord(row)[field.m_dataIndex];
    }
    return fieldValue(field);
}

void DataSet::setFieldValue(Field &field, const Variant &value)
{
    if (field.IsCalculated()) {
        Variant *calc = writableCalc();
        // A closed dataset raises an error here. An open one without a row ignores the value.
        if (!calc) CheckActive();
        if (!calc) return;
        calc[field.m_calcIndex] = field.Coerce(value);
        // While values are being calculated or filtered no event goes out, since this write is
        // part of that work.
        if (!m_override && m_state != dsCalcFields && m_state != dsFilter) DataEvent(deFieldChange, &field);
        return;
    }
    if (field.m_dataIndex < 0) return;
    if (m_override || (m_state != dsEdit && m_state != dsInsert)) Error(QString::fromLatin1(DbText::NotEditing));
    if (field.ReadOnly()) DatabaseErrorFmt(DbText::FieldReadOnly, {field.DisplayName()});
    const size_t index = static_cast<size_t>(field.m_dataIndex);
    Variant newValue = field.Coerce(value);
    Variant old = std::move(m_editData[index]);
    // The new value is in place before OnValidate, so the handler can read it from the field. If
    // the handler throws, the old value returns, unless the handler has ended the edit and emptied
    // the buffer.
    m_editData[index] = std::move(newValue);
    if (field.OnValidate) {
        const auto restore = OnScopeFailure([this, index, &old] {
            if (index < m_editData.size()) m_editData[index] = std::move(old);
        });
        field.OnValidate(field);
    }
    fieldChanged(field);
}

void DataSet::fieldChanged(Field &field)
{
    m_modified = true;
    // Recalculated before the event, so receivers that redraw find calculated values matching the
    // change.
    if (HasCalcFields() && (m_state == dsEdit || m_state == dsInsert)) CalculateFields(m_editData.data(), m_editCalc);
    DataEvent(deFieldChange, &field);
    if (field.OnChange) field.OnChange(field);
}

Variant DataSet::RowValue(int row, const Field *field) const
{
    if (m_state == dsInactive || row < 0 || row >= ViewCount()) return Variant::null();
    if (field->m_dataIndex >= 0) return ViewValue(row, field->m_dataIndex);
    if (field->m_calcIndex >= 0) {
        // One row is cached, so reading several calculated columns of the same row runs the
        // calculation once.
        if (m_rowCalcRow != row || m_rowCalc.size() != m_calcFields.size()) {
            auto *self = const_cast<DataSet *>(this);
            self->CalculateFields(ViewRecord(row), self->m_rowCalc);
            m_rowCalcRow = row;
        }
        return m_rowCalc[static_cast<size_t>(field->m_calcIndex)];
    }
    return Variant::null();
}

QString DataSet::RowDisplayText(int row, Field *field)
{
    // Without a handler the value alone is enough. A handler works on the field, so the row is
    // presented to it below, with the state unchanged.
    if (!field->OnGetText) return field->FormatValue(RowValue(row, field), true);
    if (m_state == dsInactive || row < 0 || row >= ViewCount()) return QString();
    if (HasCalcFields()) RowValue(row, field); // fills the row's calculated values
    TempRecord temp(ViewRecord(row), m_rowCalc.data(), m_state, false, m_override, m_overrideData,
                    m_overrideCalc, m_state);
    return field->DisplayText();
}

// --- Notification ---

void DataSet::attachDataSource(DataEventReceiver *source)
{
    // Attaching the same receiver twice has no effect, so it gets each event once.
    if (std::find(m_dataSources.begin(), m_dataSources.end(), source) == m_dataSources.end())
        m_dataSources.push_back(source);
}

void DataSet::detachDataSource(DataEventReceiver *source)
{
    m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source), m_dataSources.end());
}

void DataSet::DataEvent(TDataEvent event, Field *field)
{
    if (m_disableCount == 0) {
        // Every scroll comes here: no copy of the list when it cannot change under the loop.
        if (m_dataSources.empty()) return;
        if (m_dataSources.size() == 1) {
            m_dataSources.front()->DataEvent(event, field);
            return;
        }
        // Copied because a receiver may attach or detach others while it handles the event.
        const auto sources = m_dataSources;
        for (DataEventReceiver *s : sources) s->DataEvent(event, field);
    } else if ((event == deUpdateState && m_state == dsInactive) || event == deLayoutChange) {
        // While controls are disabled events are dropped, but a closing or a layout change is
        // remembered, so that EnableControls sends the stronger event.
        m_enableEvent = deLayoutChange;
    }
}

void DataSet::DataSetChanged(RowChange change)
{
    // Row numbers may now stand for other records, so both caches are emptied before any receiver
    // reads.
    m_curCalcRow = m_rowCalcRow = -1;
    m_rowChange = change;
    DataEvent(deDataSetChange);
}

void DataSet::RecordsChanged(bool notify)
{
    m_curCalcRow = m_rowCalcRow = -1;
    // Without notify only the caches are emptied, and the receivers hear nothing.
    if (notify && Active()) DataSetChanged({RowChange::Reset, -1});
}

void DataSet::DisableControls()
{
    // Only the outermost call records the state; nested calls just count.
    if (m_disableCount == 0) {
        m_disableState = m_state;
        m_enableEvent = deDataSetChange;
    }
    ++m_disableCount;
}

void DataSet::EnableControls()
{
    if (m_disableCount == 0) return;
    if (--m_disableCount != 0) return;
    // Compares with the state at the outermost DisableControls. Closing and reopening in between
    // leaves the state equal, and then the remembered deLayoutChange tells the receivers that the
    // fields may differ.
    if (m_disableState != m_state) DataEvent(deUpdateState);
    if (m_disableState != dsInactive && m_state != dsInactive) {
        // Several changes may have been skipped, so no single row can describe them.
        m_rowChange = RowChange{};
        m_curCalcRow = m_rowCalcRow = -1;
        DataEvent(m_enableEvent);
    }
}

// The number of exceptions in flight is kept, so that the destructor can tell normal leaving from
// unwinding.
DisableControls::DisableControls(DataSet &dataSet) : m_dataSet(dataSet), m_uncaught(std::uncaught_exceptions())
{
    m_dataSet.DisableControls();
}

// Enabling the controls notifies receivers, which may throw, so the destructor is declared to let
// exceptions out.
DisableControls::~DisableControls() noexcept(false)
{
    RunScopeCleanup(m_uncaught, true, [this] { m_dataSet.EnableControls(); });
}
