#pragma once
// The lookup edit into another register: a data-aware edit whose ellipsis
// button opens the register's list form as a modal picker and takes the
// picked row's value of the named field. An integer edit takes only digits.

#include "DBEdit.h"
#include "FieldTypes.h"
#include "uClassMX.h"

class TDBEditEhUr : public DBEdit {
public:
    // fieldItem names the register (IdEvidence) and the field of its list
    // whose value the edit holds (EvdFieldName).
    TDBEditEhUr(QWidget *parent, TFieldType fieldType, const TFieldItem &fieldItem);

    TFieldType FieldType() const { return FFieldType; }
    const TFieldItem &FieldItem() const { return FFieldItem; }

    // The pick: the register's list as a modal picker positioned on the
    // edit's text; a confirmed pick becomes the edit's text as if typed and,
    // bound, is written into the field.
    // A register without a record list is an assertion failure.
    void Vybrat();

protected:
    bool IsValidChar(QChar ch) const override;
    void EditButtonClick(int index, bool up) override;

private:
    TFieldType FFieldType;
    TFieldItem FFieldItem;
};
