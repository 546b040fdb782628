/*
 * Runs one print of a list and lets the user edit the settings such a print uses. TiskSeznamuUr
 * checks the rows, hands settings, rows and detail table to a TTiskUrSezn that lives for this one
 * call, then shows or exports the report. EditTiskSeznNas loads the settings, opens the dialog and
 * saves after it is confirmed.
 */
#include "uTiskSeznamu.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "Exception.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"
#include "uUrEvUtils.h"
#include "uTiskUrSezn.h"
#include "uTiskUrSeznNas.h"

QString TiskSeznamuUr(TTiskSeznNas &nas, const TTiskSeznamuData &data, TTypTisk exportTyp, const QString &fileName)
{
    if (!data.Tabulka || !data.Tabulka->Active()) RaiseError(QStringLiteral("Seznam je prázdný"), MB_ICONWARNING);
    if (data.Tabulka->IsEmpty()) {
        MsgBox(QStringLiteral("Seznam je prázdný"), MB_ICONINFORMATION);
        return {};
    }
    TTiskUrSezn tisk;
    // Has to come before Init, which decides by the detail table how the report is built.
    if (data.Detail) tisk.SetDataSetDetail(data.Detail, data.MasterFields, data.DetailFields);
    tisk.Init(&nas, data.Tabulka, TTiskUrSezn::NactiLayout(), data.MaOznacene, data.Grid);
    TTiskUrSezn::ClearTitle(tisk.FTitle);
    if (data.PouzeOznacene)
        TTiskUrSezn::AddTitleColumnValue(tisk.FTitle, QStringLiteral("Pouze označené:"), QStringLiteral("Ano"), 0);
    if (exportTyp == ttNull) {
        tisk.ShowReport();
        return {};
    }
    return tisk.ExportDoSouboru(exportTyp, fileName);
}

bool EditTiskSeznNas(TTiskSeznNas &nas, const QString &kod, const QString &sourceKod, int &id, bool vychozi,
                     const TPripojeni &pripojeni, const QString &popisDat)
{
    MX_ASSERT(nas.CisZaznamClass() != nullptr);
    // A source to copy goes before kod; id -1 marks the result as a new row.
    if (!sourceKod.isEmpty()) {
        nas.Load(sourceKod, pripojeni, true, false);
        id = -1;
        nas.Nazev += QStringLiteral(" - Kopie");
    } else if (kod.isEmpty()) {
        id = -1;
    } else {
        id = nas.Load(kod, pripojeni, !IsShiftDown(), vychozi);
    }
    nas.PopisDat = popisDat;
    const TTiskSeznOptions options = vychozi ? TTiskSeznOptions(tsoNazevReadOnly) : TTiskSeznOptions(tsoKontrolaNazvu);
    // On cancel nothing is saved, though nas and id already hold the loaded values.
    if (!TfTiskUrSeznNas::OpenTiskUrSeznNas(id, nas, pripojeni, options)) return false;
    QString kodRadku = kod;
    // A copy given its own kod skips this and is saved under that kod.
    if (kodRadku.isEmpty() && id <= 0) {
        // A new row takes the next free code: among the named settings for named ones.
        const TCisZaznamClass &cls = *nas.CisZaznamClass();
        kodRadku = NextKodCis(cls.GetTyp(), pripojeni, cls.GetPocetZnakuKod(), QString(),
                              vychozi ? QString() : QStringLiteral("DataBool=0"));
    }
    nas.Save(id, kodRadku, pripojeni, vychozi, UrAktualniKodUziv());
    return true;
}
