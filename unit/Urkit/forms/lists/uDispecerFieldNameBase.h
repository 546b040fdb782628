#pragma once
// The field names of a list's grid columns, each once in the order the
// columns were made: which fields the user sees, for the find, the sort
// dialog and the print. The record list's descendant adds the fields that
// must always be loaded.

#include "GridColumnsFromFieldDefs.h"

class ISeznGridHost;

class TDispecerFieldNameBase : public TDispecerFieldNameBaseAbstract {
public:
    explicit TDispecerFieldNameBase(ISeznGridHost *list);

    ISeznGridHost *FfFormUrSeznBase;
    StringArray FFieldNamesCol;

    // Appends the name unless present (trimmed, case aside); the column builder calls it.
    void AddFieldNameCol(const QString &fieldName) override;
    // The names to work with: the column names here.
    virtual void GetFieldNames(StringArray &names);

    // Appends each name not present whose definition exists and is visible;
    // a name without a definition fails an assertion naming it when
    // raiseException, and is skipped otherwise.
    void AddFieldNameCol(const StringArray &fieldNames, bool raiseException);
    void DeleteFieldNameCol(const QString &fieldName);
    void DeleteFieldNameColAll() { FFieldNamesCol.clear(); }
    void GetFieldNamesCol(StringArray &names) const { names = FFieldNamesCol; }
};
