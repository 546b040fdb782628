#pragma once
// The print of one record: before every loading of the template the record
// is opened by its id into a memory table made from its class's field
// definitions (the master, registered under the class's table name), and
// each detail query that a TDetailZaznamu describes into one more memory
// table. Every field prints its display text by the field definitions. A
// negative id prints a new record with its default values. An exported print
// is named after its template and the record's number.

#include "uPrintUrDataset.h"

#include <memory>
#include <vector>

class MemTable;
class TZaznamBase;
class TZaznamClass;

// The description of one detail query of a record print.
class TDetailZaznamu {
public:
    virtual ~TDetailZaznamu() = default;
    // The class of the detail rows.
    virtual const TZaznamClass &GetZaznamClass() const = 0;
    // The report name of the detail data set: the class's name.
    virtual QString GetUserName() const;
    // Aliases ("FieldName=Label"); empty here.
    virtual StringArray GetAliases() const { return {}; }
    // The class's field definitions in display order.
    virtual TFieldDefsMXArray GetFieldDefsMX() const;
    // The class's detail condition for the master's "id".
    virtual QString GetSqlWhere(const DataSet &masterDataset) const;
    virtual QString GetSqlFrom() const;
    // The class's table followed by ".*".
    virtual QString GetSqlSelect() const;
};

class TPrintZaznamuUr : public TPrintUrDataset {
public:
    explicit TPrintZaznamuUr(int aID);
    ~TPrintZaznamuUr() override;

    // --- Operations a record print overrides ---
    // The report name of the master data set: the class's table name.
    virtual QString GetMasterUserName() const;
    virtual std::vector<const TDetailZaznamu *> GetDetailZaznamuClasses() const { return {}; }
    virtual const TZaznamClass &GetMasterZaznamClass() const = 0;

    void BeforeLoadReport(bool design) override;
    QString GetExportFieldName() const override;
    void OdeslatEmail() override;

    int ID() const { return FID; }
    // The record the next preparation opens (several records into one document).
    void SetID(int value) { FID = value; }
    int TypEmailSablony() const { return FTypEmailSablony; }
    void SetTypEmailSablony(int value) { FTypEmailSablony = value; }
    // The master record while the print has one.
    TZaznamBase *Zaznam() const { return FZaznam.get(); }
    const TFieldDefsMXArray &FieldDefsMXItems() const { return FFieldDefsMXItems; }

private:
    void OpenMaster();
    void OpenDetail(const TDetailZaznamu &detail);
    // Every field prints its display text by FFieldDefsMXItems.
    void SetDisplayText(DataSet &table);
    void FreeData();

    int FID;
    std::vector<std::unique_ptr<MemTable>> FListDataset;
    int FTypEmailSablony = 0;
    TFieldDefsMXArray FFieldDefsMXItems;
    std::unique_ptr<TZaznamBase> FZaznam;
};
