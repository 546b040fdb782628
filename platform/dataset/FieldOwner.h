#pragma once
// The dataset as its fields and its filter expression see it: a field's
// values in the record the dataset presents, the dataset's name and state,
// and its rules for texts. DataSet implements it, so Field and
// FilterExpression sit below DataSet.

#include "Variant.h"

#include <QString>

class DataSet;
class Field;

class FieldOwner {
public:
    virtual ::DataSet *OwnerDataSet() = 0;
    virtual const QString &OwnerName() const = 0;
    virtual bool OwnerActive() const = 0;
    // The fields' layout changed (a display property): the links lay out anew.
    virtual void OwnerLayoutChanged() = 0;

    virtual Variant OwnedFieldValue(const Field &field) const = 0;
    virtual void SetOwnedFieldValue(Field &field, const Variant &value) = 0;
    virtual Variant OwnedOldFieldValue(const Field &field) const = 0;

    // For the filter: a field by name (raises when there is none), and how texts compare.
    virtual Field *OwnerFieldByName(const QString &name) const = 0;
    virtual bool OwnerTextCaseInsensitive() const = 0;
    virtual int OwnerCompareText(const QString &a, const QString &b) const = 0;

protected:
    ~FieldOwner() = default;
};
