#pragma once
// The small value types shared by datasets, fields, data sources and links.

#include <QFlags>
#include <QString>
#include <cstdint>

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};

// What a dataset tells its data sources and links.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange,
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// Identifies one record of a dataset for as long as the record exists,
// whatever sorting and filtering do to its position. Null is "no record".
class Bookmark {
public:
    Bookmark() = default;
    explicit Bookmark(int64_t id) : m_id(id) {}
    bool isNull() const { return m_id < 0; }
    int64_t id() const { return m_id; }
    friend bool operator==(Bookmark a, Bookmark b) = default;

private:
    int64_t m_id = -1;
};

// How the visible rows changed with the last data-set change: lets a view
// model update one row instead of resetting.
struct RowChange {
    // None: only the position moved; Updated: one row's values changed.
    enum Kind { Reset, None, Inserted, Removed, Updated };
    Kind kind = Reset;
    int row = -1;
};
