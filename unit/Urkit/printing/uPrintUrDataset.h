#pragma once
// A print class that puts data sets in front of its template under report
// names, with field aliases from display labels where the class asks for
// them, and label sheets: a template whose band "frxMasterData" has columns
// prints labels, starting at the label the user names, so a sheet already
// partly used can be printed on.

#include "StrUtilsMX.h"
#include "uClassMX.h"
#include "uPrintUr.h"

#include <QList>
#include <QString>
#include <utility>
#include <vector>

class DataSet;

// One data set registered with the report: its report name, the data set
// and its field aliases ("FieldName=Label").
struct TFrxDBDataset {
    QString UserName;
    DataSet *Zdroj = nullptr;
    StringArray FieldAliases;
};

class TPrintUrDataset : public TPrintUr {
public:
    TPrintUrDataset();
    ~TPrintUrDataset() override;

    // Registers a data set under a report name (a later one of the same name
    // replaces it in place). With GetFieldAliases every visible field gets the
    // alias of its display label, each "|" of it turned into " - ".
    void SetDataset(DataSet *dataSet, const QString &userName);
    // The same for each pair of a report name and a data set.
    void SetDataset(const QList<std::pair<QString, DataSet *>> &dataSets);
    // The data set of the index-th registration; the first is the master.
    DataSet *GetDetailDataset(int index) const;
    DataSet *MasterDataset() const { return GetDetailDataset(0); }
    const std::vector<TFrxDBDataset> &ListFrxDBDataset() const { return FListFrxDBDataset; }

    // The field whose alias is exactly the label, among the aliases of the
    // data set (of every data set when null); the label itself when none.
    QString GetFieldName(const DataSet *dataSet, const QString &displayLabel) const;
    void GetFieldName(const DataSet *dataSet, StringArray &labels) const;

    // --- Operations a print class overrides ---
    // Aliases ("FieldName=Label") of the master's fields; empty here.
    virtual StringArray GetMasterFields() const { return {}; }
    // The master field whose value extends the export file name; empty here.
    virtual QString GetExportFieldName() const { return {}; }

    QString GetExportFileName() const override;
    void AfterLoadReport(bool design) override;
    void BeforePrepare() override;

    bool Stitky() const { return FStitky; }
    int StartovniStitek() const { return FStartovniStitek; }

protected:
    // Drops the registrations of these data sets (before they are freed).
    void OdeberDatasety(const std::vector<const DataSet *> &dataSets);

private:
    void RegisterSources();

    bool FStitky = false;
    int FStartovniStitek = 1;
    std::vector<TFrxDBDataset> FListFrxDBDataset;
};

// The alias rule of list and record prints, skipped when aliases is empty:
// a definition whose field has an alias takes its label, loses its list
// caption and becomes visible, one without becomes invisible (unless
// keepVisibility); each visible user-defined field is added to selectVP as
// "VolnePozice.<field>" (", " between) and is labelled "Volný údaj NN".
void AplikujAliasy(TFieldDefsMXArray &fieldDefs, const StringArray &aliases, bool keepVisibility, QString &selectVP);
