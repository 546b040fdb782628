#pragma once
// The list behind a list-template window and its editor.

class Field;

// What a list-template window and its editor need of the list that opened
// them. A list form answers it with its user list print.
class ISeznTiskSablony {
public:
    virtual ~ISeznTiskSablony() = default;
    // Prints the list's records with the template in data; the template
    // row's "_DotazovatNaTiskAZ" decides which records (the list asks).
    virtual void UzivatelskyTiskSezn(Field &data) = 0;
    // Opens the template in data in the designer over the list's records:
    // dotazovatNaTiskAZ 0 asks which, 1 all, 2 the current one. A change is
    // stored into the field (asked "Zapsat změny ?" unless bezDotazuUlozeni);
    // true when it was.
    virtual bool UzivatelskyTiskSeznNavrh(Field &data, int dotazovatNaTiskAZ, bool bezDotazuUlozeni) = 0;
    // Rebuilds the list's menu of user prints.
    virtual void RefreshMenuItemTiskUziv() = 0;
};
