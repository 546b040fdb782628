/*
 * Refills the product's own variables on each template load and later merges them into the
 * framework's set.
 */
#include "uPrintPvr.h"

#include "uPrintPvrClass.h"

void TPrintPvr::AfterLoadReport(bool design)
{
    TPrintUr::AfterLoadReport(design);
    FPvrVariables.clear();
    TPrintPvrClass::AfterLoadReport(Report(), FPvrVariables, design);
}

void TPrintPvr::SetVariables()
{
    TPrintUr::SetVariables();
    Variables().merge(FPvrVariables);
}
