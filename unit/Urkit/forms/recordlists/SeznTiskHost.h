#pragma once
// What a record list's prints ask of their list beyond the list base: the
// record class, the loading of a print table with the list's SELECT, the
// fields the list needs, the report names and the card details of a user
// print, and the running of a print action from the print page.

#include "DetailForm.h"
#include "uClassMX.h"

#include <QString>
#include <functional>

class TAdoMD;
class TZaznamClass;
class TfFormUrSeznBase;
struct TPripojeni;

class ISeznTiskHost {
public:
    virtual ~ISeznTiskHost() = default;
    // The list form itself.
    virtual TfFormUrSeznBase &TiskHostList() = 0;
    virtual const TZaznamClass *TiskHostZaznamClass() const = 0;
    // Loads table with the list's SELECT under the condition, with the fields.
    virtual void TiskHostOpenTableInternal(TAdoMD &table, const QString &where, const StringArray &fieldNames) = 0;
    virtual QString TiskHostPravePouzivaneSQLWhere() const = 0;
    // The names with the fields the list always needs and those the named definitions require.
    virtual StringArray TiskHostRequiredFieldNames(const StringArray &names) = 0;
    // The report name of a user print's master.
    virtual QString TiskHostPrintDatasetName() const = 0;
    // The card details of a user print over its print table.
    virtual TDetailFormMXArray TiskHostDatasetPrintDetail(TAdoMD &master, const TPripojeni &pripojeni) = 0;
    // Runs a print action of a button (the print page's dialog closes first).
    virtual void TiskHostSpustitTiskovouAkci(const std::function<void()> &akce) = 0;
};
