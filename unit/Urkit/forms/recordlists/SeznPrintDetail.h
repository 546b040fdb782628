#pragma once
// The detail datasets of a user list print: one panel object of every grid
// card class a list offers, without a card form, filled for the print
// table's current row whenever the report moves through it. The report
// registers each panel table under the panel's report name.

#include "DataSet.h"
#include "DetailForm.h"

#include <QStringList>
#include <utility>
#include <vector>

class TAdoMD;

class TSeznPrintDetail {
public:
    // details: the list's GetDatasetPrintDetail over the print table master.
    TSeznPrintDetail(TAdoMD &master, TDetailFormMXArray details);
    // Gives the print table its own after-scroll event back.
    ~TSeznPrintDetail();
    TSeznPrintDetail(const TSeznPrintDetail &) = delete;
    TSeznPrintDetail &operator=(const TSeznPrintDetail &) = delete;

    // From now on every row of the print table refreshes the panels: all of
    // them while the template is designed, only those whose report name the
    // template uses (compared without case) while it prints.
    void Follow(bool designing, const QStringList &templateDatasets);
    // The panel tables by their report names.
    std::vector<std::pair<QString, TAdoMD *>> Datasets() const;
    const TDetailFormMXArray &Details() const { return FDetails; }

private:
    void refresh();

    TAdoMD &FMaster;
    TDetailFormMXArray FDetails;
    std::vector<TDetailFormMX *> FFollowed;
    DataSetNotifyEvent FPreviousAfterScroll;
    bool FFollowing = false;
};
