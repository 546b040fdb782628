/*
 * Adds the product's own variables and its printed-by text to the framework's record print,
 * calling the inherited method first in each override.
 */
#include "uPrintZaznamuPvr.h"

#include "ReportTemplate.h"
#include "uPrintPvrClass.h"

void TPrintZaznamuPvr::ReportBeforePrint(ReportComponent &component, const ReportPrintState &state)
{
    TPrintZaznamuUr::ReportBeforePrint(component, state);
    // Without the note on a result the user changed.
    if (component.kind() == ReportComponentKind::Memo &&
        component.name.compare(QStringLiteral("frxInfoProgram"), Qt::CaseInsensitive) == 0)
        static_cast<ReportMemo &>(component).setPlainText(GetInfoProgram());
}

void TPrintZaznamuPvr::AfterLoadReport(bool design)
{
    TPrintZaznamuUr::AfterLoadReport(design);
    // Cleared on each load, so variables of an earlier load cannot linger until SetVariables
    // merges them.
    FPvrVariables.clear();
    TPrintPvrClass::AfterLoadReport(Report(), FPvrVariables, design);
}

void TPrintZaznamuPvr::SetVariables()
{
    TPrintZaznamuUr::SetVariables();
    Variables().merge(FPvrVariables);
}
