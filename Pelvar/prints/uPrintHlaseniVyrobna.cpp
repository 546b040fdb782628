/*
 * Looks up a plant and its production class, sums a month's production, turns figures into printed
 * text and drives the output for the reports on one plant. NastavTiskHlaseni has to run before
 * VystupHlaseni, because it settles the mode and puts copies and printer into the print object.
 */
#include "uPrintHlaseniVyrobna.h"

#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "AdoMD.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uPvrClass.h"
#include "uPvrConst.h"
#include "uPvrModul.h"
#include "uTiskDotazUr.h"

Variant TPrintHlaseniVyrobna::GetSumVyroba(int mesic) const
{
    // The class supplies the table name of the query, so the caller must have set it from the
    // plant first.
    MX_ASSERT(FVyrobaBaseClass);
    const QString sql = Format(QStringLiteral("select Sum(Vyroba) as SumVyroba from %s Where mesic=%d and rok=%d and "
                                              "KodVyrobny=%s"),
                               {FVyrobaBaseClass->GetTableName(), mesic, FRok, QuotedStr(FKodVyrobny)});
    return SelectValue(sql, QStringLiteral("SumVyroba"), PvrModulNutny().GetPripojeni().dbServer);
}

std::unique_ptr<TVyrobna> NactiVyrobnuHlaseni(const QString &kodVyrobny)
{
    if (kodVyrobny.isEmpty()) return nullptr;
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), PvrModulNutny().GetPripojeni());
    vyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(kodVyrobny)}));
    if (vyrobna->Id() < 1) return nullptr;
    return vyrobna;
}

const TVyrobaBaseClass &VyrobaClassVyrobny(const TVyrobna &vyrobna)
{
    const auto *cls = dynamic_cast<const TVyrobaBaseClass *>(&vyrobna.GetVyrobaClass());
    MX_ASSERT(cls);
    return *cls;
}

QString DruhOZEVyrobny(const TVyrobna *vyrobna)
{
    TDruhOZE druh = vyrobna ? vyrobna->DruhOZE() : ozeNull;
    // A kind above ozeBioplynova also falls back to photovoltaic, so DruhOZEText is not indexed
    // beyond that kind.
    if (druh == ozeNull || druh > ozeBioplynova) druh = ozeFotovoltaika;
    return DruhOZEText[druh];
}

QString AktualniVyrobna()
{
    const TPvrModul *pvr = PvrModul();
    if (!pvr || !pvr->mdVyrobny->Active() || pvr->mdVyrobny->IsEmpty()) return QString();
    return pvr->mdVyrobny->FieldByName(QStringLiteral("Kod"))->AsString();
}

TMesicRok PredchoziMesicHlaseni()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return PrevMesicRok(TMesicRok{uint16_t(m), uint16_t(y)});
}

QString LokalniNastaveni(const char *pole)
{
    const TPvrModul *pvr = PvrModul();
    return pvr ? pvr->Lokal(pole) : QString();
}

int LokalniNastaveniInt(const char *pole)
{
    return LokalniNastaveni(pole).toInt();
}

Currency NaMega(Currency hodnota)
{
    // Ten-thousandths of kWh divided by 1000, rounded to ten-thousandths of MWh.
    const int64_t raw = hodnota.raw();
    // Division cuts towards zero and the remainder keeps the sign of raw, so the rounding compares
    // twice its absolute value with 1000. Raw 2500 is a tie on the even 2 and stays 2, raw 3500
    // goes from 3 to 4, and raw -3500 from -3 to -4.
    int64_t podil = raw / 1000;
    const int64_t zbytek = raw % 1000;
    const int64_t dvojnasobek = 2 * (zbytek < 0 ? -zbytek : zbytek);
    if (dvojnasobek > 1000 || (dvojnasobek == 1000 && podil % 2 != 0)) podil += raw < 0 ? -1 : 1;
    return Currency::fromRaw(podil);
}

QString FormatHlaseni(Currency hodnota)
{
    return FormatCurr(QStringLiteral(",0.000"), hodnota);
}

bool NastavTiskHlaseni(TPrintUr &print, TTypTisk &typTisk, int pocetKopii)
{
    int printerIndex = GetPrinterIndexByName(QString());
    if (typTisk == ttNull) {
        TNasTiskDotazSet nastaveni = ntdPovolitNahled;
        if (IsAdminParam()) nastaveni |= ntdPovolitNavrh;
        QString kodCisPrint;
        if (!TfTiskDotazUr::Open(typTisk, pocetKopii, &print, kodCisPrint, nullptr, nastaveni, printerIndex))
            return false;
    }
    // pocetKopii is a local copy, so a number chosen in the question reaches the output only
    // through print, while typTisk goes back by reference. A refusal returns before either field
    // is stored.
    print.PocetKopii = pocetKopii;
    print.PrinterIndex = printerIndex;
    return true;
}

void VystupHlaseni(TPrintUr &print, TTypTisk typTisk)
{
    if (typTisk == ttDesign)
        print.DesignReport(false);
    else
        print.ShowReport(typTisk, true);
}
