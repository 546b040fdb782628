#pragma once
// The product's print of one record (the invoice, the monthly statements):
// the framework's record print with the product's additions. The memo
// "frxInfoProgram", which every product template carries, prints the
// printed-by text alone. A descendant computes its variables in
// AfterLoadReport (after calling this one) into PvrVariables(); they follow
// the system variables when the report is prepared or designed.

#include "ReportVariables.h"
#include "uPrintZaznamuUr.h"

class TPrintZaznamuPvr : public TPrintZaznamuUr {
public:
    using TPrintZaznamuUr::TPrintZaznamuUr;

    void ReportBeforePrint(ReportComponent &component, const ReportPrintState &state) override;
    bool InfoProgramRequired() const override { return true; }
    void AfterLoadReport(bool design) override;
    void SetVariables() override;
    // The first printer of the list for every kind.
    int GetPrinterIndex(int) const override { return 0; }

protected:
    ReportVariables &PvrVariables() { return FPvrVariables; }

private:
    ReportVariables FPvrVariables;
};
