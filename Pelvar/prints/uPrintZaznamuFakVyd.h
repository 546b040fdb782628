#pragma once
// The print of an issued invoice from the template "Fak.fr3": the variables
// from the invoice, its plant, its distributor and the producer's settings,
// and the template's "frx" objects shown or hidden by the kind of invoice
// and the producer's settings. An invoice paid by green bonus from 2013 on
// is refused: that bonus is claimed with the OTE statement.

#include "Currency.h"
#include "uPrintZaznamuPvr.h"
#include "uPvrClass.h"

#include <QString>
#include <memory>

class TPrintZaznamuFakVyd : public TPrintZaznamuPvr {
public:
    explicit TPrintZaznamuFakVyd(int aID);
    ~TPrintZaznamuFakVyd() override;

    void ReportBeforePrint(ReportComponent &component, const ReportPrintState &state) override;
    void AfterLoadReport(bool design) override;
    QString GetFileNameSestava() const override;
    // "Faktura_" and the invoice's number (2024/0001 as 2024_0001).
    QString GetExportFileName() const override;
    const TZaznamClass &GetMasterZaznamClass() const override { return TFakVydClass::Instance(); }

    // The billing period of a production record or invoice: "MM/YYYY" of a
    // record with a month, else the months of the plant's production rows
    // billed by the invoice number, oldest first, joined by ", "; "--" for none.
    static QString VyuctovaciObdobiText(const TVyrobaBase &zaznam);

    // The number formats of the product's prints.
    static QString FormatMnozstvi(Currency value); // two decimals, thousands separated
    static QString FormatCastka(Currency value);   // the quantity format and the currency
    static QString FormatCena(Currency value);     // three decimals, thousands separated

private:
    std::unique_ptr<TVyrobna> FVyrobna;
    TTypFaktury FTypFaktury = tfNull;
    // What the object rules need, found while the template is filled.
    bool FPlatceDPH = false;
    bool FZelenyBonus = false;
    bool FVykupPrebytku = false;
    bool FDecentralni = false;
    bool FZtrata = false;
    bool FRejstrik = false;
    TTarifniSazba FSazba = tsJednotarifni;
    QString FTel, FEmail, FTextFak;
    Currency FSazbaDPH;
};
