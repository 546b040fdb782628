/*
 * Implements the two stores behind TZaznamValues and the conversions for typed access to them. One
 * store keeps an array with one value per field definition; the other holds no values and works on
 * the current row of a dataset. Since that dataset has one cursor and other code may move it, the
 * bound store remembers its row by a bookmark and returns to it before it reads or writes. Writes
 * put the dataset into edit mode and leave it there until EndEdit posts the row, while Restore
 * posts by itself. Comparison and conversion first reduce related column types to one common type.
 */
#include "uZaznamValues.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"

namespace {

// A dataset with a column of this name has its rows remembered by that column's value; without it
// BoundRow uses the dataset's own bookmark.
const QString BookmarkFieldName = QStringLiteral("_TqrBookmark");

// The field type a value is compared and converted as.
TFieldType normalizeFieldType(TFieldType type)
{
    // Both varTypeOfFieldType and BoundRow::Changed switch on the result, so a type added to a
    // group here changes conversion and comparison together. For example, ftBCD becomes ftFloat
    // and is therefore compared as Currency. Types outside the groups, such as ftDate, pass
    // unchanged.
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return ftInteger;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return ftFloat;
    case ftString:
    case ftBlob:
    case ftMemo:
    case ftWideMemo:
        return ftWideString;
    default:
        return type;
    }
}

// varEmpty means that there is no conversion for the type; OwnStore::SetByName asserts on it.
VarTypeCode varTypeOfFieldType(TFieldType type)
{
    switch (normalizeFieldType(type)) {
    case ftInteger:
        return varInteger;
    case ftBoolean:
        return varBoolean;
    case ftFloat:
        return varDouble;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return varDate;
    case ftWideString:
        return varUString;
    default:
        return varEmpty;
    }
}

// A row being inserted stays in insert state, and a dataset already in edit mode keeps the changes
// pending in it.
void ensureEditing(DataSet &ds)
{
    const TDataSetState st = ds.State();
    if (st != dsEdit && st != dsInsert && st != dsSetKey) ds.Edit();
}

// Value i belongs to definition i, so the array must keep the length and order of the definitions.
// They are held by reference and must outlive the store.
class OwnStore final : public TZaznamValues {
public:
    explicit OwnStore(const TFieldDefsMXArray &defs) : m_defs(defs) { Reset(); }

    DataSet *BoundDataSet() const override { return nullptr; }
    void Reset() override { m_data = VariantArray(static_cast<qsizetype>(m_defs.size()), Variant::null()); }
    void Clear() override { Reset(); }
    void Position() const override {}

    Variant Get(int index) const override { return m_data.at(index); }
    std::optional<Variant> Find(int index) const override { return m_data.at(index); }
    Variant GetByName(const QString &fieldName) const override
    {
        const int i = IndexOfFieldDef(fieldName, m_defs);
        MX_ASSERT_MSG(i >= 0, fieldName);
        return m_data.at(i);
    }
    bool HasColumn(const QString &) const override { return true; }
    Field *BoundField(int, bool) const override { return nullptr; }
    bool Set(int index, const Variant &value) override
    {
        m_data[index] = value;
        return true;
    }
    std::optional<Variant> SetByName(const QString &fieldName, const Variant &value, TFieldType fieldType,
                                     int aIndex) override
    {
        // A given aIndex wins and fieldName is then not looked at: with aIndex 43 the value goes
        // to slot 43 under whatever name. An index or name without a slot gives nullopt and
        // changes nothing.
        const int i = aIndex >= 0 ? aIndex : IndexOfFieldDef(fieldName, m_defs);
        if (i < 0 || i >= m_data.size()) return std::nullopt;
        Variant stored = value;
        // Null is stored as it is, whatever the type. Otherwise ftSmallint, for example, is
        // normalized to ftInteger and the value is converted to varInteger before it is stored.
        if (fieldType != ftUnknown && !value.isNull()) {
            const VarTypeCode type = varTypeOfFieldType(fieldType);
            MX_ASSERT(type != varEmpty);
            stored = value.asType(type);
        }
        m_data[i] = stored;
        return stored;
    }
    bool Changed(int index, const Variant &old) const override { return !ZaznamSameValue(m_data.at(index), old); }
    VariantArray OwnValues() const override { return m_data; }

    void CopyRow(const DataSet &source, const StringArray &polePrekladu) override
    {
        CopyRowToValues(source, polePrekladu, m_defs, m_data);
    }
    void WriteRowTo(DataSet &target) const override
    {
        for (size_t i = 0; i < m_defs.size(); ++i) {
            Field *to = target.FindField(m_defs[i].FieldName);
            if (!to || to->IsCalculated() || m_data.isEmpty()) continue;
            // Done only once a matching column is found, so a target that shares no writable
            // column is not put into edit mode. Posting the row is left to the caller.
            ensureEditing(target);
            to->SetValue(m_data.at(static_cast<qsizetype>(i)));
        }
    }
    void EndEdit() override {}
    void Restore(const VariantArray &old) override { m_data = old; }
    void DeleteRow() override {}

    Field *BookmarkField() const override { return m_bookmarkField; }
    void SetBookmarkField(Field *field) override { m_bookmarkField = field; }
    int BookmarkValue() const override { return -1; }
    void ReloadBookmark() override {}
    bool HasBookmark() const override { return false; }

private:
    const TFieldDefsMXArray &m_defs;
    VariantArray m_data;
    Field *m_bookmarkField = nullptr; // kept, as a bound record would, but never read
};

// Holds references to the dataset and the definitions and owns neither. Several records may be
// bound to one dataset, each told apart by its bookmark.
class BoundRow final : public TZaznamValues {
public:
    BoundRow(DataSet &dataSet, const TFieldDefsMXArray &defs) : m_ds(dataSet), m_defs(defs) { Reset(); }

    DataSet *BoundDataSet() const override { return &m_ds; }
    void Reset() override
    {
        // Only the bookmark field is looked up here; no row is remembered yet. Until
        // ReloadBookmark or SetBookmarkField runs, Position leaves the dataset where it stands.
        forgetBookmark();
        m_bookmarkField = m_ds.FindField(BookmarkFieldName);
    }
    void Clear() override {}
    void Position() const override
    {
        // The current row is checked before any move, so repeated access to the same record costs
        // no search. If the record remembers 7 and the dataset stands on 3, Locate looks for 7,
        // and a row that cannot be found ends in the assertion.
        if (m_bookmarkField) {
            if (m_ds.RecordCount() <= 1 || m_bookmarkValue < 0) return; // one row, or none remembered yet
            if (m_bookmarkField->AsInteger() == m_bookmarkValue) return;
            if (!m_ds.Locate(m_bookmarkField->FieldName(), Variant(m_bookmarkValue)))
                MX_ASSERT_MSG(false, Format("%d<>%d", {m_bookmarkField->AsInteger(), m_bookmarkValue}));
            return;
        }
        if (!m_ds.IsEmpty() && !m_bookmark.isNull() && !(m_ds.GetBookmark() == m_bookmark)) m_ds.GotoBookmark(m_bookmark);
    }

    Variant Get(int index) const override { return BoundField(index, false)->Value(); }
    std::optional<Variant> Find(int index) const override
    {
        Position();
        if (Field *f = column(index)) return f->Value();
        return std::nullopt;
    }
    Variant GetByName(const QString &fieldName) const override
    {
        Position();
        return m_ds.FieldByName(fieldName)->Value();
    }
    bool HasColumn(const QString &fieldName) const override { return m_ds.FindField(fieldName) != nullptr; }
    Field *BoundField(int index, bool forWrite) const override
    {
        // Position must come before ensureEditing: edit mode applies to the current row, which
        // could otherwise be another record's.
        Position();
        Field *f = m_ds.FieldByName(m_defs.at(static_cast<size_t>(index)).FieldName);
        if (forWrite) ensureEditing(m_ds);
        return f;
    }
    bool Set(int index, const Variant &value) override
    {
        Position();
        Field *f = column(index);
        // Checked before ensureEditing, so a missing column leaves the dataset's state alone.
        if (!f) return false;
        ensureEditing(m_ds);
        f->SetValue(value);
        return true;
    }
    std::optional<Variant> SetByName(const QString &fieldName, const Variant &value, TFieldType, int) override
    {
        Position();
        Field *f = m_ds.FindField(fieldName);
        if (!f) return std::nullopt;
        ensureEditing(m_ds);
        f->SetValue(value); // the field converts
        return value;
    }
    bool Changed(int index, const Variant &old) const override
    {
        const QString &name = m_defs.at(static_cast<size_t>(index)).FieldName;
        Field *f = m_ds.FindField(name);
        // A column the dataset lacks can hold no change, so it counts as unchanged.
        if (!f) return false;
        try {
            Position();
            // Comparing by column type keeps a mere difference in representation from counting as
            // a change. An old Null in an integer column is taken as 0, so it equals a field that
            // reads as 0.
            switch (normalizeFieldType(f->DataType())) {
            case ftWideString:
                return f->AsString() != VarToStr(old);
            case ftInteger:
                return f->AsInteger() != VarToIntDef(old, 0);
            case ftFloat:
                return f->AsCurrency() != VarToCurrDef(old, Currency());
            default:
                return !ZaznamSameValue(f->Value(), old);
            }
        } catch (Exception &e) {
            // The message is extended on the caught object itself and the bare throw passes that
            // object on, so callers still see the original exception type.
            e.setMessage(e.message() + QStringLiteral("\r\n") + Format("Function FieldChanged, FieldName: %s", {name}));
            throw;
        }
    }
    VariantArray OwnValues() const override { return {}; }

    void CopyRow(const DataSet &source, const StringArray &polePrekladu) override
    {
        Position();
        for (const TFieldDefMX &def : m_defs) {
            Field *to = m_ds.FindField(def.FieldName);
            Field *from = source.FindField(TranslateName(polePrekladu, def.FieldName, true));
            if (!to || !from || to->IsCalculated()) continue;
            const Variant value = from->Value();
            // The dataset column's type decides here, whereas CopyRowToValues goes by the
            // definition's type. The target keeps the value it had.
            if (value.isNull() && to->DataType() == ftBoolean) continue;
            ensureEditing(m_ds);
            to->SetValue(value);
        }
    }
    void WriteRowTo(DataSet &) const override {}
    void EndEdit() override
    {
        if (m_ds.State() == dsEdit || m_ds.State() == dsInsert) m_ds.Post();
    }
    void Restore(const VariantArray &old) override
    {
        Position();
        const TDataSetState st = m_ds.State();
        // Unlike ensureEditing, this does not accept dsSetKey, because real row values are written
        // and then posted.
        if (st != dsEdit && st != dsInsert) m_ds.Edit();
        for (size_t i = 0; i < m_defs.size(); ++i) {
            Field *f = m_ds.FindField(m_defs[i].FieldName);
            // old is read by definition index, so it needs a value for each definition whose
            // column can be written.
            if (f && !f->IsCalculated() && !f->ReadOnly()) f->SetValue(old.at(static_cast<qsizetype>(i)));
        }
        m_ds.Post();
    }
    void DeleteRow() override
    {
        if (m_ds.IsEmpty()) return;
        // Without this, Delete would remove whichever row is current. The bookmark is forgotten
        // afterwards because its row is gone; the bookmark field itself stays set.
        Position();
        m_ds.Delete();
        forgetBookmark();
    }

    Field *BookmarkField() const override { return m_bookmarkField; }
    void SetBookmarkField(Field *field) override
    {
        // The order matters: the old bookmark is used to reach the record's row, then dropped, and
        // ReloadBookmark reads the new field from that same row.
        Position();
        forgetBookmark();
        m_bookmarkField = field;
        ReloadBookmark();
    }
    int BookmarkValue() const override { return m_bookmarkValue; }
    // Remembers the row the dataset stands on now and does not move to the record's row first, so
    // the caller must have the dataset in place.
    void ReloadBookmark() override
    {
        forgetBookmark();
        if (m_bookmarkField) {
            const Variant v = m_bookmarkField->Value();
            MX_ASSERT_MSG(!v.isClear(), m_ds.Name());
            m_bookmarkValue = v.toInt();
        } else {
            m_bookmark = m_ds.GetBookmark();
        }
    }
    // A negative field value reads as no bookmark, here and in Position, so bookmark columns must
    // hold values from 0 up.
    bool HasBookmark() const override { return m_bookmarkValue >= 0 || !m_bookmark.isNull(); }

private:
    Field *column(int index) const { return m_ds.FindField(m_defs.at(static_cast<size_t>(index)).FieldName); }
    // Clears both kinds, so that at most one of them is set after ReloadBookmark.
    void forgetBookmark()
    {
        m_bookmarkValue = -1;
        m_bookmark = Bookmark();
    }

    DataSet &m_ds;
    const TFieldDefsMXArray &m_defs;
    Field *m_bookmarkField = nullptr;
    int m_bookmarkValue = -1;
    Bookmark m_bookmark;
};

} // namespace

// values must already have an entry for each definition, since entries are assigned by index and
// not added. A definition without a source column keeps its earlier value.
void CopyRowToValues(const DataSet &source, const StringArray &polePrekladu, const TFieldDefsMXArray &defs,
                     VariantArray &values)
{
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        Field *from = source.FindField(TranslateName(polePrekladu, def.FieldName, true));
        if (!from) continue;
        const Variant value = from->Value();
        if (value.isNull() && def.FieldType == ftBoolean) continue;
        values[static_cast<qsizetype>(i)] = value;
    }
}

bool ZaznamSameValue(const Variant &a, const Variant &b)
{
    try {
        return a == b;
    } catch (const Exception &) {
        // Types that cannot be compared count as different, so a caller looking for changes treats
        // the value as changed.
        return false;
    }
}

std::unique_ptr<TZaznamValues> MakeOwnValues(const TFieldDefsMXArray &defs)
{
    return std::make_unique<OwnStore>(defs);
}

std::unique_ptr<TZaznamValues> MakeBoundRow(DataSet &dataSet, const TFieldDefsMXArray &defs)
{
    return std::make_unique<BoundRow>(dataSet, defs);
}

// --- Conversions ---

bool TZaznamValueConversion<bool>::FromVariant(const Variant &v) { return VarToBoolDef(v, false); }
bool TZaznamValueConversion<bool>::FromField(const Field &f) { return f.AsBoolean(); }
void TZaznamValueConversion<bool>::ToField(Field &f, bool value) { f.SetAsBoolean(value); }

int TZaznamValueConversion<int>::FromVariant(const Variant &v) { return VarToIntDef(v, 0); }
int TZaznamValueConversion<int>::FromField(const Field &f) { return f.AsInteger(); }
void TZaznamValueConversion<int>::ToField(Field &f, int value) { f.SetAsInteger(value); }

Currency TZaznamValueConversion<Currency>::FromVariant(const Variant &v) { return VarToCurrDef(v, Currency()); }
Currency TZaznamValueConversion<Currency>::FromField(const Field &f) { return f.AsCurrency(); }
void TZaznamValueConversion<Currency>::ToField(Field &f, Currency value) { f.SetAsCurrency(value); }

TDateTime TZaznamValueConversion<TDateTime>::FromVariant(const Variant &v)
{
    // A clear value gives date 0 instead of going through toDateTime.
    return v.isClear() ? TDateTime(0) : v.toDateTime();
}
TDateTime TZaznamValueConversion<TDateTime>::FromField(const Field &f) { return f.AsDateTime(); }
void TZaznamValueConversion<TDateTime>::ToField(Field &f, TDateTime value) { f.SetAsDateTime(value); }

QString TZaznamValueConversion<QString>::FromVariant(const Variant &v) { return VarToStr(v); }
QString TZaznamValueConversion<QString>::FromField(const Field &f) { return f.AsString(); }
void TZaznamValueConversion<QString>::ToField(Field &f, const QString &value) { f.SetAsString(value); }

Variant TZaznamValueConversion<Variant>::FromField(const Field &f) { return f.Value(); }
void TZaznamValueConversion<Variant>::ToField(Field &f, const Variant &value) { f.SetValue(value); }
