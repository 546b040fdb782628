/*
 * Keeps the names of a list's columns in FFieldNamesCol, changed through string-array helpers that
 * ignore case. Single names are appended unchecked, while the array overload first looks them up
 * in the list's definitions.
 */
#include "uDispecerFieldNameBase.h"

#include "Exception.h"
#include "StrUtilsMX.h"
#include "SeznGridHost.h"

TDispecerFieldNameBase::TDispecerFieldNameBase(ISeznGridHost *list) : FfFormUrSeznBase(list) {}

void TDispecerFieldNameBase::AddFieldNameCol(const QString &fieldName)
{
    AddToStrArray(FFieldNamesCol, fieldName, false);
}

void TDispecerFieldNameBase::GetFieldNames(StringArray &names)
{
    GetFieldNamesCol(names);
}

void TDispecerFieldNameBase::AddFieldNameCol(const StringArray &fieldNames, bool raiseException)
{
    const TFieldDefsMXArray &defs = FfFormUrSeznBase->FieldDefsMX();
    for (const QString &name : fieldNames) {
        const int i = IndexOfFieldDef(name, defs);
        if (i < 0) {
            MX_ASSERT_MSG(!raiseException, name);
            continue;
        }
        // A hidden definition is passed over silently, even with raiseException.
        if (defs[static_cast<size_t>(i)].Visible) AddToStrArray(FFieldNamesCol, name, false);
    }
}

void TDispecerFieldNameBase::DeleteFieldNameCol(const QString &fieldName)
{
    StrArrayRemove(FFieldNamesCol, fieldName, false);
}
