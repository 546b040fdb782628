#pragma once
// The print of a list from a stored template: the caller hands it the list's
// data set (registered first, the master), with field aliases from the
// columns' display labels so that templates name fields by their captions;
// the list's name, description and database name are offered as the
// variables of the category "Informace"; the data are sorted by the field of
// the template's group header, then by the further sort fields, for the
// print only (the list keeps its own order).

#include "uPrintUrDataset.h"

class TPrintSeznUr : public TPrintUrDataset {
public:
    TPrintSeznUr();

    const QString &Nazev() const { return FNazev; }
    void SetNazev(const QString &value) { FNazev = value; }
    const QString &Popis() const { return FPopis; }
    void SetPopis(const QString &value) { FPopis = value; }
    const QString &PojmenovaniDatabaze() const { return FPojmenovaniDatabaze; }
    void SetPojmenovaniDatabaze(const QString &value) { FPojmenovaniDatabaze = value; }
    void SetFieldNameSort(const StringArray &value) { FFieldNameSort = value; }
    // The report names of the data sets the template's data bands use.
    const StringArray &DefinovaneDatasety() const { return FDefinovaneDatasety; }

    // The alias rule with GetMasterFields; fields without an alias keep their visibility.
    void GetFieldDefsMXAliases(TFieldDefsMXArray &fieldDefs) const;

    bool GetFieldAliases() const override { return true; }
    QString GetExportFileName() const override { return FNazev; }
    void AfterLoadReport(bool design) override;
    void SetSystemVariables() override;
    void AfterPrepare() override;

private:
    QString FNazev;
    QString FPopis;
    QString FPojmenovaniDatabaze = QStringLiteral("Databáze");
    StringArray FFieldNameSort;
    StringArray FDefinovaneDatasety;
    // The master's own sort order while the print's order is in force.
    bool FSerazeno = false;
    QString FPuvodniRazeni;
};
