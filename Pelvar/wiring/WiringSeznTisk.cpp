#include "WiringSeznTisk.h"

#include "AdoMD.h"
#include "SeznTiskDokladu.h"
#include "SeznUzivatelskyTisk.h"
#include "UrFormsServices.h"
#include "uCisTiskSeznNas.h"
#include "uCisZaznam.h"
#include "uTiskSeznamu.h"
#include "uTiskUrSeznNas.h"
#include "uTiskUrSeznSpol.h"

#include <QDateTime>
#include <QDir>

namespace {

bool jeVyber(const QString &name)
{
    return name.compare(QLatin1String("_vyber"), Qt::CaseInsensitive) == 0;
}

// The columns a list's own settings start from: the definitions always
// shown or shown by default, in definition order.
StringArray VychoziSloupce(const TFieldDefsMXArray &defs)
{
    StringArray names;
    for (const TFieldDefMX &d : defs)
        if ((d.AlwaysVisible || (d.DefaultField && d.Visible)) && !jeVyber(d.FieldName)) names << d.FieldName;
    return names;
}

// A code list keeps its settings; each print starts in their dialog.
QString TiskCiselniku(const TSeznTiskPozadavek &p)
{
    MX_ASSERT(p.Nastaveni && p.Data);
    std::shared_ptr<TTiskSeznNas> &nas = *p.Nastaveni;
    if (!nas) {
        nas = TTiskSeznNas::Create(nullptr, p.OwnerName, p.FieldDefsMX);
        nas->Nadpis = p.Caption;
        nas->PopisDat.clear();
        for (const QString &name : p.SloupceMrizky)
            if (IndexOfFieldDef(name, p.FieldDefsMX) >= 0) nas->FieldNamesMaster << name;
    }
    if (!TfTiskUrSeznNas::OpenTiskUrSeznNas(0, *nas, p.Pripojeni, TTiskSeznOptions(tsoNazevReadOnly) | tsoNepovolitTiskSouctu))
        return {};
    TTiskSeznamuData data;
    data.Tabulka = p.Data;
    data.Grid = p.Grid;
    return TiskSeznamuUr(*nas, data);
}

QString TiskSeznamu(const TSeznTiskPozadavek &p)
{
    if (p.Rezim == TSeznTiskRezim::Ciselnik) return TiskCiselniku(p);
    // By stored settings: the user's own default ones, or named ones chosen from their code list.
    const bool vyberSloupcu = p.Rezim == TSeznTiskRezim::VyberSloupcu || p.Rezim == TSeznTiskRezim::ZDefinic;
    const TCisZaznamClass *cis = vyberSloupcu ? p.CisTiskClass : nullptr;
    const auto vytvorit = [&p, cis] {
        return p.Trida.Create ? p.Trida.Create(cis, p.OwnerName, p.FieldDefsMX)
                              : TTiskSeznNas::Create(cis, p.OwnerName, p.FieldDefsMX);
    };
    std::unique_ptr<TTiskSeznNas> nas;
    if (p.Rezim == TSeznTiskRezim::ZDefinic) {
        MX_ASSERT(cis != nullptr);
        nas = TfCisTiskSeznNas::Vybrat(*cis, vytvorit, p.Pripojeni, p.PopisDat);
        if (!nas) return {};
    } else {
        nas = vytvorit();
        nas->TiskSoucty = true;
        nas->Nadpis = p.Caption;
        nas->PopisDat = p.PopisDat != p.Caption ? p.PopisDat : QString();
        if (vyberSloupcu) {
            nas->FieldNamesMaster = VychoziSloupce(p.FieldDefsMX);
            nas->SetFieldNamesDetail(VychoziSloupce(nas->FieldDefsMXDetail()));
            int id = 0;
            if (!EditTiskSeznNas(*nas, UrAktualniKodUziv(), {}, id, true, p.Pripojeni, p.PopisDat)) return {};
        } else {
            nas->FieldNamesMaster = p.SloupceMrizky;
        }
    }

    const TDotazTiskVyberZaznamu vyber = p.Dotaz(true);
    StringArray &sloupce = nas->FieldNamesMaster;
    if (vyber == dtvzOznaceny || (vyberSloupcu && p.MaOznacene && vyber == dtvzVse))
        sloupce.removeIf(jeVyber);
    // Printing every row by stored settings shows which are marked, first.
    if (vyberSloupcu && p.MaOznacene && vyber == dtvzVse) sloupce.prepend(QStringLiteral("_Vyber"));

    const std::unique_ptr<TAdoMD> tabulka =
        vyberSloupcu && p.TabulkaNastaveni ? p.TabulkaNastaveni(vyber, sloupce) : p.Kopie(vyber, p.FieldDefsMX);
    TTiskSeznamuData data;
    data.Tabulka = tabulka.get();
    data.PouzeOznacene = vyber == dtvzOznaceny;
    data.MaOznacene = p.MaOznacene;
    data.Grid = p.Grid;
    // The detail table: for the detail part's rows in the list's table, or
    // for the detail columns printed in bands under each row.
    std::unique_ptr<TAdoMD> detail;
    const TTiskSeznNasDetail &detailniRadky = nas->TiskSeznNasDetail();
    if (p.Detail && !detailniRadky.FieldNames.isEmpty())
        detail = p.Detail(detailniRadky.FieldDefsMX, data.MasterFields, data.DetailFields);
    else if (p.Detail && !nas->FieldNamesDetail().isEmpty())
        detail = p.Detail(nas->FieldDefsMXDetail(), data.MasterFields, data.DetailFields);
    data.Detail = detail.get();
    switch (p.Rezim) {
    case TSeznTiskRezim::Excel:
    case TSeznTiskRezim::Word: {
        // A file of its own for the desktop's application to open.
        const QString soubor = QDir::temp().filePath(
            QStringLiteral("Seznam_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmsszzz")));
        return TiskSeznamuUr(*nas, data, p.Rezim == TSeznTiskRezim::Excel ? ttExcel : ttRtf, soubor);
    }
    default: return TiskSeznamuUr(*nas, data);
    }
}

} // namespace

void ProvideSeznTisk(TUrFormsServices &forms)
{
    forms.TiskSeznamu = TiskSeznamu;
    forms.UzivatelskeSablony = OtevritUzivatelskeSablony;
    forms.UzivatelskyTisk = UzivatelskyTiskSeznamu;
    forms.TiskDokladu = TiskDokladuSeznamu;
}
