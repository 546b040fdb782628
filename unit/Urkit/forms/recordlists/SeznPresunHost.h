#pragma once
// What a record list's moves ask of their list beyond the list base: the
// record class, the opening of the current record, the moves a list class
// adds and how it shows the document history.

class DataSet;
class TZaznamClass;
class TfFormUrSeznBase;
struct THistorieDokladuClass;

class ISeznPresunHost {
public:
    virtual ~ISeznPresunHost() = default;
    // The list form itself.
    virtual TfFormUrSeznBase &PresunHostList() = 0;
    virtual const TZaznamClass *PresunHostZaznamClass() const = 0;
    // Opens the current record (editable unless read-only or picking).
    virtual void PresunHostEditRecord() = 0;
    // Enables the list class's own move items for the current row.
    virtual void PresunHostRefreshMenu(DataSet &table) = 0;
    virtual THistorieDokladuClass PresunHostHistorieDokladuClass() const = 0;
};
