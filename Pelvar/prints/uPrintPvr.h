#pragma once
// The product's print of a report not tied to one record (the regulator's
// reports): the framework's print with the product's additions. A
// descendant computes its variables in AfterLoadReport (after calling this
// one) into PvrVariables(); they follow the system variables when the
// report is prepared or designed.

#include "ReportVariables.h"
#include "uPrintUr.h"

class TPrintPvr : public TPrintUr {
public:
    void AfterLoadReport(bool design) override;
    void SetVariables() override;
    bool InfoProgramRequired() const override { return true; }

protected:
    ReportVariables &PvrVariables() { return FPvrVariables; }

private:
    ReportVariables FPvrVariables;
};
