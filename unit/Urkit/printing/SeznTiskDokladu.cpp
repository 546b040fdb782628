/*
 * Prints, exports or opens in the designer the documents behind a list's rows. TiskDokladuSeznamu
 * first settles the output, copies, printer and template code, then reads the template and, for
 * several exported files, asks for a folder; only then does it run one print object per id.
 * PrintZaznamuClass supplies the factory of those objects. The template row is read once and stays
 * open through the whole loop, because the prints share its Data field.
 */
#include "SeznTiskDokladu.h"

#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "Exception.h"
#include "Field.h"
#include "SeznUzivatelskyTisk.h"
#include "SysUtilsMX.h"
#include "uCisPrint.h"
#include "uCisPrintZaznamu.h"
#include "uCisZaznam.h"
#include "uFormUrSezn.h"
#include "uInputDir.h"
#include "uPrintZaznamuUr.h"
#include "uTabSpolUr.h"
#include "uTiskDotazUr.h"
#include "uZaznamLog.h"

#include <QApplication>
#include <QScopeGuard>

namespace {

// A record print of a class that names no print of its own: the record's
// fields under the class's table name, with the template the caller gives.
class TPrintZaznamuTridy : public TPrintZaznamuUr {
public:
    TPrintZaznamuTridy(const TZaznamClass &zaznamClass, int id) : TPrintZaznamuUr(id), FZaznamClass(zaznamClass) {}
    const TZaznamClass &GetMasterZaznamClass() const override { return FZaznamClass; }

private:
    // Held by reference, so the record class must outlive the print.
    const TZaznamClass &FZaznamClass;
};

// The result points into zaznam and is valid only as long as the record; it is null when the
// record class does not implement ITiskZaznamu.
const ITiskZaznamu *tiskZaznamu(const TZaznamBase &zaznam)
{
    return dynamic_cast<const ITiskZaznamu *>(&zaznam);
}

// The default template, or the one of the code, of the template list's
// record class; null without a template list or when it has no template.
std::unique_ptr<DataSet> sablonaDokladu(const TZaznamClass *sablonyZaznamu, const QString &kod)
{
    if (!sablonyZaznamu) return nullptr;
    std::unique_ptr<DataSet> radky = TCisPrintZaznamuClass::GetCisUloziste(*sablonyZaznamu, kod);
    if (!radky || radky->IsEmpty()) return nullptr;
    // Several rows can match, for instance when the code is unknown and the query falls back to
    // the whole template type; the first one is used.
    radky->First();
    return radky;
}

// The designer on a document's template. A template row is read again for
// writing; a saved change is posted and logged as a change of "Data".
void navrhSablony(TPrintUr &print, const DataSet *sablona, const TZaznamClass *sablonyZaznamu)
{
    // Without a template row there is nothing to write into, so the designer opens and no post or
    // log entry follows.
    if (!sablona) {
        print.DesignReport(false);
        return;
    }
    const TCisZaznamClass &sablony = CisSablonyZaznamuClass(*sablonyZaznamu);
    const TPripojeni pripojeni = sablony.DefaultPripojeni();
    const int id = sablona->FieldByName(QStringLiteral("id"))->AsInteger();
    const std::unique_ptr<TADODataSetMX> radek =
        OpenQuery(QStringLiteral("select id, Data from cis where id=%1").arg(id), true, false, sablony.PrefDb(pripojeni));
    // The template was read earlier and may have been deleted since; the designer needs exactly
    // one row to store into.
    MX_ASSERT_MSG(radek->RecordCount() == 1, QStringLiteral("Cis id=%1: %2 rows").arg(id).arg(radek->RecordCount()));
    print.SetFieldUloziste(radek->FieldByName(QStringLiteral("Data")));
    if (!print.DesignReport(false)) return;
    if (radek->State() == dsEdit || radek->State() == dsInsert) radek->Post();
    sablony.Log(id, FormatZmenaPole(QStringLiteral("Data"), QString(), zlNazev), false, pripojeni, sqlUpdate, 0, QString());
}

} // namespace

TPrintZaznamuFactory PrintZaznamuClass(const TfFormUrSeznBase &list)
{
    if (TPrintZaznamuFactory vlastni = list.GetPrintZaznamuClass()) return vlastni;
    if (const TZaznamClass *sablony = list.CisPrintZaznamuClass()) {
        // A trial record is made and dropped here so that an unsuitable class fails at once,
        // before the user is asked anything. The factory below relies on this check when it
        // dereferences the cast.
        if (!tiskZaznamu(*sablony->Create(sablony->DefaultPripojeni())))
            RaiseUnexpected(QStringLiteral("CisPrintZaznamuClass: ") + sablony->ClassName());
        return [sablony](int id) {
            // The temporary record lives to the end of this expression, that is, while
            // CreatePrintZaznamu runs.
            return tiskZaznamu(*sablony->Create(sablony->DefaultPripojeni()))->CreatePrintZaznamu(id);
        };
    }
    // Only a TfFormUrSezn can name its record class; another kind of list ends at the assertion
    // with its object name.
    const auto *sezn = dynamic_cast<const TfFormUrSezn *>(&list);
    const TZaznamClass *zaznamClass = sezn ? sezn->GetZaznamClass() : nullptr;
    MX_ASSERT_MSG(zaznamClass != nullptr, list.objectName());
    return [zaznamClass](int id) { return std::make_unique<TPrintZaznamuTridy>(*zaznamClass, id); };
}

void TiskDokladuSeznamu(TfFormUrSeznBase &list, const IntegerArray &ids, TTypTisk typTisk, int)
{
    // Also guards ids.first() below.
    if (ids.isEmpty()) return;
    const TPrintZaznamuFactory printClass = PrintZaznamuClass(list);
    const TZaznamClass *sablonyZaznamu = list.CisPrintZaznamuClass();

    // Output, copies, printer and template.
    int pocetKopii = 1;
    int printerIndex = -1;
    bool vychoziTiskarna = true;
    QString kod;
    if (typTisk == ttTiskShowDialog) {
        TNasTiskDotazSet nastaveni;
        // With several documents the preview is not offered, as the loop would open one for each
        // of them.
        if (ids.size() <= 1) nastaveni |= ntdPovolitNahled;
        if (list.PovolitUpravuTisku()) nastaveni |= ntdPovolitUpravu;
        if (!sablonyZaznamu && IsAdminParam()) nastaveni |= ntdPovolitNavrh;
        nastaveni |= TiskDotazEmail();
        const std::unique_ptr<TCisPrintZaznamuVolba> volba =
            sablonyZaznamu ? std::make_unique<TCisPrintZaznamuVolba>(*sablonyZaznamu) : nullptr;
        // With a template list the question takes its print from there.
        const std::unique_ptr<TPrintUr> vzor = volba ? nullptr : printClass(ids.first());
        typTisk = ttNahled;
        // A refused question ends the run here, before the list's BeforeTiskDokladu is called.
        if (!TfTiskDotazUr::Open(typTisk, pocetKopii, vzor.get(), kod, volba.get(), nastaveni, printerIndex))
            Abort();
        // The printer picked in the question now serves all the documents; when nothing was asked,
        // each print looks up its own default printer in the loop.
        vychoziTiskarna = false;
    }
    const std::unique_ptr<DataSet> sablona = sablonaDokladu(sablonyZaznamu, kod);
    Field *data = sablona ? sablona->FieldByName(QStringLiteral("Data")) : nullptr;

    // Several files go into one folder without a file dialog each.
    const bool doAdresare = ids.size() > 1 && JeExportniTypTisk(typTisk);
    QString adresar;
    if (doAdresare) {
        TTabSpolUr *spol = TabSpolUr();
        adresar = spol ? spol->GetDirExport() : QString();
        if (!InputDir(adresar, QStringLiteral("Adresář exportu"), QStringLiteral("Tisk"))) Abort();
        if (spol) spol->SetDirExport(adresar);
    }

    list.BeforeTiskDokladu(ids);
    // Shift is read at this moment, after the questions have closed, so it has to be held then.
    const bool navrh = typTisk == ttDesign || (IsAdminParam() && IsShiftDown());
    {
        // Interactive outputs keep the normal cursor.
        const bool cekani = doAdresare || typTisk == ttTisk;
        if (cekani) QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on every way out of the block, an exception from a print included;
        // it tests the same flag as the override, so the two calls stay paired.
        const auto kurzor = qScopeGuard([cekani] {
            if (cekani) QApplication::restoreOverrideCursor();
        });
        for (const int id : ids) {
            const std::unique_ptr<TPrintUr> print = printClass(id);
            print->SetShowDialogExport(!doAdresare);
            if (doAdresare) print->SetDirDstExport(adresar);
            if (data) print->SetFieldUloziste(data);
            print->OnAfterLoadReport = [&list](TPrintUr &p, bool design) { PrintSeznAfterLoadReport(p, design, list); };
            print->PocetKopii = pocetKopii;
            print->PrinterIndex = vychoziTiskarna ? print->GetPrinterIndex(print->GetTypeDefPrinter()) : printerIndex;
            if (auto *zaznamu = dynamic_cast<TPrintZaznamuUr *>(print.get()))
                zaznamu->SetTypEmailSablony(list.TypEmailSablony());
            if (navrh) navrhSablony(*print, data ? sablona.get() : nullptr, sablonyZaznamu);
            else print->ShowReport(typTisk, true);
        }
    }

    if (doAdresare && !navrh) {
        const int volba = UserDialog(QStringLiteral("<b>Export byl dokončen.</b><br>Adresář: %1").arg(adresar),
                                     QStringLiteral("Export"), {QStringLiteral("OK"), QStringLiteral("Otevři adresář")},
                                     false, MB_ICONINFORMATION);
        // 1 is the index of the second button, which opens the folder.
        if (volba == 1) TfFormUrSeznBase::OtevritSoubor(adresar);
    }
}
