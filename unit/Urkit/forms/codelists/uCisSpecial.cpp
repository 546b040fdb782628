/*
 * Narrows a shared code-list table to one agenda by adding a condition to its SQL command and
 * opening it again.
 */
#include "uCisSpecial.h"

#include "AdoMD.h"
#include "Format.h"
#include "LogMX.h"
#include "dbUtilsMX.h"
#include "uUrClass.h"
#include "uUrClassList.h"

void TfCisSpecial::OpenDatasetSpecial(TAdoMD &dataSet, const TTypTabAg &typTabAg, int idMaster,
                                      const QString &additionalWhere, bool setMemoryTable)
{
    const TZaznamClass *cls = UrClassByTypTabAg(typTabAg);
    if (!cls)
        WriteLog(lsWarning, QStringLiteral("Nenalezen CisZaznamClass ") + TypTabAgToStr(typTabAg) +
                                QStringLiteral(" - Proveď registraci."));
    else if (setMemoryTable)
        cls->SetMemoryTable(&dataSet, nullptr, false);
    // For agenda 5, master 0 and "X=1" the condition reads "where (TypAg=5)  and (IdMaster=0) and
    // X=1". additionalWhere is added without brackets, so one containing "or" must bring its own.
    QString where = Format(QStringLiteral("where (TypAg=%d) "), {typTabAg.TypAg});
    if (idMaster >= 0) where += Format(QStringLiteral(" and (IdMaster=%d)"), {idMaster});
    if (!additionalWhere.isEmpty()) where += QStringLiteral(" and ") + additionalWhere;
    dataSet.Close();
    dataSet.SetCommandText(AddSqlWhere(dataSet.GetCommandText(), where));
    dataSet.Open();
    dataSet.SetTag(typTabAg.TypAg);
}
