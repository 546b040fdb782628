#pragma once
// The sort of a list: the fields it is ordered by (the first the most
// significant) with their directions, the order text the in-memory table is
// sorted by, and the marker that shows the sort in the grid's titles.
// Descendants add fields that always follow, replace fields and build the
// database's ORDER BY.

#include "uClassMX.h"

#include <QString>

class QWidget;
class ISeznGridHost;

// "a desc, b": the fields in order, each descending one followed by " desc".
QString SortOrderText(const StringArray &fieldNames, const BooleanArray &desc);
// The sort after a click on the title of a column of field `fieldName`:
// without Ctrl the field alone (the opposite direction when it was sorted by
// before, else ascending); with Ctrl the field's direction turns when it is
// among the fields, else it is added ascending at the end.
void SortTitleClick(StringArray &fieldNames, BooleanArray &desc, const QString &fieldName, bool ctrl);

class TSortBase {
public:
    explicit TSortBase(ISeznGridHost *list);
    virtual ~TSortBase();
    TSortBase(const TSortBase &) = delete;
    TSortBase &operator=(const TSortBase &) = delete;

    ISeznGridHost *FfFormUrSeznBase;
    StringArray FFieldNames;
    StringArray FLastFieldNames;
    BooleanArray FDesc;

    // Fields always appended (ascending) after the chosen ones; none here.
    virtual void GetAdditionalFieldNames(StringArray &names);
    // Lets a descendant replace sort fields before the order text is built.
    virtual void ReplaceFieldNames() {}
    // An extra panel for the top of the sort dialog; none here.
    virtual QWidget *CreateSortPanel(QWidget *parent);
    // The sort dialog has cleared the sort.
    virtual void AfterClearSort() {}
    // The text a field is offered and shown by: its label, "|" as " - ".
    virtual void GetSortCaption(const TFieldDefMX &def, QString &caption);
    // The list's default sort; nothing here.
    virtual void SetSortDefault() {}
    // The order text. Here only the in-memory one: asking for SQL fails an assertion.
    virtual void GetOrderBy(bool sql, const QString &sqlFrom, QString &result);

    // Adds a field unless it is already among them (trimmed, case aside);
    // vseSmazat empties the sort first; index -1 appends.
    void AddFiledName(const QString &fieldName, bool desc, int index = -1, bool vseSmazat = false);
    void Clear();
    void Assign(const TSortBase &source);
    // The captions of the sort fields joined by ", "; "--" without a sort.
    void GetNameSort(QString &text);
    // Only the first sort field's column shows a marker: down for ascending,
    // up for descending; every other title none.
    void SetSortMarkerTitle();
};
