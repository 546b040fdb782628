#pragma once
// Where a record keeps its values: its own values (a free record, the record
// of an edit form) or the current row of a dataset it is bound to (an item of
// a list's memory table). The record reaches its values only through this
// interface; which of the two stores it has is decided once, when it is made.
//
// The store knows the record's field definitions: value i is the one of
// definition i, and a bound row finds it in the dataset's column of the
// definition's name.

#include "DataSetTypes.h"
#include "uClassMX.h"

#include <QString>
#include <memory>
#include <optional>

class DataSet;
class Field;

class TZaznamValues {
public:
    virtual ~TZaznamValues() = default;

    // The dataset whose current row holds the values; null for own values.
    virtual DataSet *BoundDataSet() const = 0;
    // A new empty record: own values all Null; a bound row forgets its
    // bookmark and looks its bookmark field up again.
    virtual void Reset() = 0;
    // Own values all Null again; a bound row keeps its values.
    virtual void Clear() = 0;
    // A bound row puts its dataset on the record's row; own values do nothing.
    virtual void Position() const = 0;

    // Value i; a bound row raises for a column its dataset lacks.
    virtual Variant Get(int index) const = 0;
    // Value i where the store has a place for it (a bound row: where its
    // dataset has the column).
    virtual std::optional<Variant> Find(int index) const = 0;
    // A value by column name: own values hold the definitions' columns only
    // (an assertion otherwise); a bound row reads any column of its dataset.
    virtual Variant GetByName(const QString &fieldName) const = 0;
    // Whether a column of that name has a place (own values: every definition's).
    virtual bool HasColumn(const QString &fieldName) const = 0;
    // The field that holds value i in a bound row, positioned, the dataset in
    // edit mode when forWrite; raises when the dataset lacks the column.
    // Null for own values.
    virtual Field *BoundField(int index, bool forWrite) const = 0;
    // Stores value i where the store has a place for it; whether it did.
    virtual bool Set(int index, const Variant &value) = 0;
    // Stores a value by column name (own values: definition aIndex when given,
    // converted to fieldType first unless that is ftUnknown). The value as
    // stored; nothing when there is no such column.
    virtual std::optional<Variant> SetByName(const QString &fieldName, const Variant &value, TFieldType fieldType,
                                             int aIndex) = 0;
    // Whether value i differs from old: own values by Delphi's "=" (values
    // that cannot be compared differ), a bound row by its column's type.
    virtual bool Changed(int index, const Variant &old) const = 0;
    // Own values as they are; a bound row gives none.
    virtual VariantArray OwnValues() const = 0;

    // Takes a row of another dataset (columns found by the definitions' names
    // through polePrekladu); Null values of Boolean columns are skipped.
    virtual void CopyRow(const DataSet &source, const StringArray &polePrekladu) = 0;
    // Own values into target's row (a bound row writes nothing).
    virtual void WriteRowTo(DataSet &target) const = 0;
    // A bound row still in edit mode is posted; own values do nothing.
    virtual void EndEdit() = 0;
    // The values become old again (a bound row: those of its columns that can be written).
    virtual void Restore(const VariantArray &old) = 0;
    // A bound row deletes its row and forgets the bookmark; own values do nothing.
    virtual void DeleteRow() = 0;

    // The row's bookmark: the value of a bookmark field when there is one,
    // else the dataset's bookmark. Own values have none (value -1).
    virtual Field *BookmarkField() const = 0;
    virtual void SetBookmarkField(Field *field) = 0;
    virtual int BookmarkValue() const = 0;
    virtual void ReloadBookmark() = 0;
    // Whether the row is remembered by either kind of bookmark.
    virtual bool HasBookmark() const = 0;
};

// Delphi's "=" between two values that never raises: values that cannot be compared differ.
bool ZaznamSameValue(const Variant &a, const Variant &b);

// Copies a row into values of the definitions (columns found by the
// definitions' names through polePrekladu); Null values of Boolean
// definitions are skipped.
void CopyRowToValues(const DataSet &source, const StringArray &polePrekladu, const TFieldDefsMXArray &defs,
                     VariantArray &values);

// The record's own values for its definitions, all Null.
std::unique_ptr<TZaznamValues> MakeOwnValues(const TFieldDefsMXArray &defs);
// The current row of dataSet; defs must outlive the store.
std::unique_ptr<TZaznamValues> MakeBoundRow(DataSet &dataSet, const TFieldDefsMXArray &defs);

// Typed access to a value through the conversions of its store: a bound row
// reads and writes through its field (AsInteger, SetAsInteger...), own values
// through Variant with Delphi's defaults for Null (0, "", False).
template <class T>
struct TZaznamValueConversion;

template <>
struct TZaznamValueConversion<bool> {
    static bool FromVariant(const Variant &v);
    static bool FromField(const Field &f);
    static Variant ToVariant(bool value) { return Variant(value); }
    static void ToField(Field &f, bool value);
};
template <>
struct TZaznamValueConversion<int> {
    static int FromVariant(const Variant &v);
    static int FromField(const Field &f);
    static Variant ToVariant(int value) { return Variant(value); }
    static void ToField(Field &f, int value);
};
template <>
struct TZaznamValueConversion<Currency> {
    static Currency FromVariant(const Variant &v);
    static Currency FromField(const Field &f);
    static Variant ToVariant(Currency value) { return Variant(value); }
    static void ToField(Field &f, Currency value);
};
// TDateTime is a double: dates and times are the only doubles a record holds by type.
template <>
struct TZaznamValueConversion<TDateTime> {
    static TDateTime FromVariant(const Variant &v);
    static TDateTime FromField(const Field &f);
    static Variant ToVariant(TDateTime value) { return Variant::fromDateTime(value); }
    static void ToField(Field &f, TDateTime value);
};
template <>
struct TZaznamValueConversion<QString> {
    static QString FromVariant(const Variant &v);
    static QString FromField(const Field &f);
    static Variant ToVariant(const QString &value) { return Variant(value); }
    static void ToField(Field &f, const QString &value);
};
template <>
struct TZaznamValueConversion<Variant> {
    static Variant FromVariant(const Variant &v) { return v; }
    static Variant FromField(const Field &f);
    static Variant ToVariant(const Variant &value) { return value; }
    static void ToField(Field &f, const Variant &value);
};
