/*
 * Runs a list's user templates over the records the list selects, and checks loaded reports for
 * fields that no data set offers. Printing and designing both go through
 * TSeznUzivatelskyTisk::Tisk, which prepares the list and the print alike for both and parts only
 * at its end. The list hands out the master data set and is told when the run is over.
 * PrintSeznAfterLoadReport is the hook on a loaded template, written to accept prints other than a
 * list print too.
 */
#include "SeznUzivatelskyTisk.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "Exception.h"
#include "Field.h"
#include "LogMX.h"
#include "ReportTemplate.h"
#include "uCisPrint.h"
#include "uFormUrSeznBase.h"
#include "uPrintSeznUr.h"
#include "uSortBase.h"
#include "uTiskDotazUr.h"

#include <QScopeGuard>

namespace {

// The template row's setting of which records it prints; a damaged one asks.
int DotazovatNaTiskAZ(const Field &data)
{
    const Field *data1 = data.GetDataSet()->FindField(QStringLiteral("Data1"));
    if (!data1) return dtazDotaz;
    // A value out of range, such as 7, makes the parser raise; the error is logged and the print
    // goes on with the question.
    try {
        return Data1ToNastaveniSablonySezn(data1->AsString()).DotazovatNaTiskAZ;
    } catch (const Exception &e) {
        WriteLog(lsError, QStringLiteral("UzivatelskyTiskSezn: ") + e.message());
        return dtazDotaz;
    }
}

} // namespace

TDotazTiskVyberZaznamu TSeznUzivatelskyTisk::VyberZaznamu(int dotazovatNaTiskAZ)
{
    switch (dotazovatNaTiskAZ) {
    case dtazVse: return FList.ZobrazDotazTiskVyberZaznamu(true);
    case dtazAktualni: return dtvzAktual;
    // An unknown number lands here as well, so it asks instead of printing everything.
    default: return FList.ZobrazDotazTiskVyberZaznamu(false);
    }
}

void TSeznUzivatelskyTisk::UzivatelskyTiskSezn(Field &data)
{
    Tisk(data, false, VyberZaznamu(DotazovatNaTiskAZ(data)), false);
}

bool TSeznUzivatelskyTisk::UzivatelskyTiskSeznNavrh(Field &data, int dotazovatNaTiskAZ, bool bezDotazuUlozeni)
{
    return Tisk(data, true, VyberZaznamu(dotazovatNaTiskAZ), bezDotazuUlozeni);
}

void TSeznUzivatelskyTisk::RefreshMenuItemTiskUziv()
{
    FList.RefreshMenuItemTiskUziv();
}

bool TSeznUzivatelskyTisk::Tisk(Field &data, bool design, TDotazTiskVyberZaznamu vyber, bool bezDotazuUlozeni)
{
    TfFormUrSeznBase &list = FList;
    const DataSet &radek = *data.GetDataSet();
    // Declared first: the print and the list's own data sets let go of it before it is freed.
    std::unique_ptr<TAdoMD> master;
    TPrintSeznUr print;
    print.SetFieldUloziste(&data);
    if (const Field *nazev = radek.FindField(QStringLiteral("nazev"))) print.SetNazev(nazev->AsString());
    if (const Field *pozn = radek.FindField(QStringLiteral("Pozn"))) print.SetPopis(pozn->AsString());
    list.SetUzivatelskyTiskDesign(design);
    // Clears what an earlier run left, since the hook sets the new data sets only after a template
    // has loaded.
    list.SetUzivatelskyTiskDefinovaneDatasety({});
    print.OnAfterLoadReport = [&list](TPrintUr &p, bool d) { PrintSeznAfterLoadReport(p, d, list); };
    TFieldDefsMXArray defs = list.FieldDefsMX();
    print.GetFieldDefsMXAliases(defs);
    if (list.Sort()) print.SetFieldNameSort(list.Sort()->FFieldNames);

    QString nazevMaster;
    master = list.GetDatasetPrintMaster(defs, vyber, nazevMaster);
    // Locals are undone in reverse order, so the list ends its part while print and master still
    // exist. If GetDatasetPrintMaster throws, the guard is not yet set and the list gets no end
    // call.
    const auto konec = qScopeGuard([&list] { list.UzivatelskyTiskKonec(); });
    list.UzivatelskyTiskMaster(*master);
    // The list's detail panels follow the master's cursor.
    print.SledovatKurzor(master.get());
    // The master stands first; the list sees the array before the print takes it.
    QList<std::pair<QString, DataSet *>> datasets{{nazevMaster, master.get()}};
    list.UzivatelskyTiskDatasety(datasets);
    print.SetDataset(datasets);

    if (design) return print.DesignReport(bezDotazuUlozeni);
    TTypTisk typTisk = ttNahled;
    int pocetKopii = 1;
    int printerIndex = -1;
    QString kod;
    if (!TfTiskDotazUr::Open(typTisk, pocetKopii, &print, kod, nullptr, TNasTiskDotazSet(ntdPovolitNahled),
                             printerIndex))
        return false;
    print.PocetKopii = pocetKopii;
    print.PrinterIndex = printerIndex;
    print.ShowReport(typTisk, true);
    // True is kept for a change stored by the designer, so a finished print returns false just as
    // a cancelled question does.
    return false;
}

void OtevritUzivatelskeSablony(TfFormUrSeznBase &list, const TCisZaznamClass &sablony, int &idCisPrint)
{
    TSeznUzivatelskyTisk tisk(list);
    // The adapter is a local, so the window may use it only until Open returns.
    TfCisPrintSezn::Open(sablony, tisk, idCisPrint);
}

void UzivatelskyTiskSeznamu(TfFormUrSeznBase &list, Field &data)
{
    TSeznUzivatelskyTisk(list).UzivatelskyTiskSezn(data);
}

QString ChybejiciOdkazPole(const TPrintUrDataset &print)
{
    QStringList popisky;
    // An alias reads name=label and the part after the first equals sign is kept: "cena=Cena"
    // gives "Cena". An entry without the sign gives an empty label.
    for (const TFrxDBDataset &d : print.ListFrxDBDataset())
        for (const QString &alias : d.FieldAliases) popisky << alias.section(QLatin1Char('='), 1);
    if (popisky.isEmpty()) return {};
    QString chybi;
    print.Report().forEachComponent([&](ReportComponent &c) {
        // The walk is not stopped from here, so once a field is found the remaining components are
        // passed over and the first one stays the result.
        if (!chybi.isEmpty()) return;
        QString pole;
        switch (c.kind()) {
        case ReportComponentKind::Memo: pole = static_cast<const ReportMemo &>(c).dataField; break;
        case ReportComponentKind::Picture: pole = static_cast<const ReportPicture &>(c).dataField; break;
        case ReportComponentKind::RichText: pole = static_cast<const ReportRichText &>(c).dataField; break;
        default: return;
        }
        // An empty dataField means the object is not bound to a field. Letter case is ignored in
        // the comparison.
        if (!pole.isEmpty() && !popisky.contains(pole, Qt::CaseInsensitive)) chybi = pole;
    });
    return chybi;
}

void PrintSeznAfterLoadReport(TPrintUr &print, bool design, TfFormUrSeznBase &list)
{
    // Only a list print carries data sets to report; for a document print the list's value stays
    // untouched.
    if (auto *sezn = dynamic_cast<TPrintSeznUr *>(&print))
        list.SetUzivatelskyTiskDefinovaneDatasety(sezn->DefinovaneDatasety());
    const auto *dataset = dynamic_cast<const TPrintUrDataset *>(&print);
    if (design || !dataset) return;
    const QString chybi = ChybejiciOdkazPole(*dataset);
    if (!chybi.isEmpty())
        MsgBox(QStringLiteral("V tiskové sestavě je definováno pole s neexistujícím odkazem.\r\nNázev odkazu: %1"
                              "\r\n\r\nOpravte tiskovou sestavu")
                   .arg(chybi),
               MB_ICONWARNING);
}
