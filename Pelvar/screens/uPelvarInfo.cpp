/*
 * Evaluates one plant over a period, either its production or its profit, by giving the analysis
 * engine the columns, the pieces of the SQL query and the calculations on the loaded rows. The
 * parameters come first, with a default plant and then a dialog. Vykonat loads the plant before
 * the engine runs, because the queried table, the visible columns and the period filter depend on
 * it. The query fills the stored columns; a pass over the rows then writes the period, and for the
 * profit a second pass writes the money. Both evaluations read the parameters through
 * InfoParamsPvr().
 */
#include "uPelvarInfo.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "MemTable.h"
#include "StringFunctions.h"
#include "uFakVydEdit.h"
#include "uFormUrEdit.h"
#include "uInfoResultsPvr.h"
#include "uPvrClass.h"
#include "uPvrInfoParam.h"
#include "uPvrModul.h"
#include "uPvrPole.h"
#include "uVyrobaEdit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScopeGuard>

namespace {

struct Sloupec {
    TPvrPole Pole;
    // Zero leaves the column's DisplayWidth alone; a positive value is a minimum that a longer
    // title line can widen.
    int Sirka; // display width in pixels
};

using namespace pvrpole;
// Shared by the quantity and money columns that are shown and summed; helper columns such as
// VykupniCena go without it.
constexpr uint16_t Mnozstvi = ppVisible | ppSuma;

// The columns of both evaluations; the consumption columns' visibility
// follows the plant and the settings.
const Sloupec SloupceVyroby[] = {
    {{.Name = "Id", .Type = ftAutoInc}, 0},
    {{.Name = "Mesic", .Type = ftInteger, .Label = "Vyúčtování|Měsíc", .Flags = ppDefault | ppVzdy}, 60},
    {{.Name = "Rok", .Type = ftInteger, .Label = "Vyúčtování|Rok", .Flags = ppDefault | ppVzdy}, 60},
    {{.Name = "_MesicRokStr", .Type = ftString, .Width = 10, .Label = "Období", .Flags = ppVisible | ppVzdy | ppVpravo},
     80},
    // The chart's categories: the month's name and year ("leden 2012").
    {{.Name = "_MesicRok", .Type = ftDateTime, .Label = "Období", .Format = "mmmm yyyy"}, 0},
    {{.Name = "Vyroba", .Type = ftCurrency, .Label = "Svorková výroba|[kWh]", .Flags = Mnozstvi | ppDefault, .Format = ",0"},
     80},
    {{.Name = "Dodavka", .Type = ftCurrency, .Label = "Dodávka elektřiny|[kWh]", .Flags = Mnozstvi | ppDefault,
      .Format = ",0"},
     80},
    {{.Name = "Odber", .Type = ftCurrency, .Label = "Odběr elektřiny|[kWh]", .Flags = Mnozstvi | ppDefault,
      .Format = ",0"},
     70},
    {{.Name = "TechnologickaSpotreba", .Type = ftCurrency, .Label = "Technologická spotřeba", .Flags = Mnozstvi,
      .Format = ",0"},
     80},
    {{.Name = "SpotrebaVlastni", .Type = ftCurrency, .Label = "Spotřeba elektřiny|Z vlastní výroby", .Flags = Mnozstvi,
      .Format = ",0"},
     80},
    {{.Name = "SpotrebaCelkem", .Type = ftCurrency, .Label = "Spotřeba elektřiny|Celková konečná spotřeba",
      .Flags = Mnozstvi, .Format = ",0"},
     80},
};

// The money columns of the profit evaluation; the blank after a one-letter
// word is a no-break space, so it never ends a title line.
const Sloupec SloupceZisku[] = {
    {{.Name = "Fakturovano", .Type = ftCurrency, .Label = "Fakturováno za\u00A0dodávku|[Kč]",
      .Flags = Mnozstvi | ppDefault, .Format = ",0.00"},
     80},
    {{.Name = "Nakup", .Type = ftCurrency, .Label = "Nákup od\u00A0distributora|[Kč]", .Flags = Mnozstvi,
      .Format = ",0.00"},
     80},
    {{.Name = "UsporaSpotreba", .Type = ftCurrency, .Label = "Úspora za\u00A0vlastní spotřebu|[Kč]", .Flags = Mnozstvi,
      .Format = ",0.00"},
     80},
    {{.Name = "FakturovanoAUspora", .Type = ftCurrency, .Label = "Fakturováno a\u00A0úspora|[Kč]",
      .Flags = Mnozstvi | ppDefault, .Format = ",0.00"},
     80},
    {{.Name = "VykupniCena", .Type = ftCurrency}, 0},
    {{.Name = "dVystav", .Type = ftDateTime}, 0},
    {{.Name = "TransformacniZtrata", .Type = ftCurrency}, 0},
};

// The grid does not wrap its titles: a column is at least as wide as the
// longest line of its title.
int sirkaTitulku(const QString &label)
{
    const QFontMetrics metrics(QApplication::font());
    int sirka = 0;
    // Each part between the bars is a line of its own, so "Odběr elektřiny|[kWh]" needs the wider
    // of its two parts, not their sum.
    for (const QString &radek : label.split(QLatin1Char('|'))) sirka = std::max(sirka, metrics.horizontalAdvance(radek));
    return sirka + 14;
}

// Appends without clearing, so a second table of columns can follow the first. OrderIndex is the
// array's size after the append: the eleven columns of SloupceVyroby take 1 to 11, and
// Fakturovano, added by the next call, gets 12.
void pridejSloupce(TFieldDefsMXArray &defs, std::span<const Sloupec> sloupce)
{
    for (const Sloupec &s : sloupce) {
        AppendPvrPole(defs, std::span(&s.Pole, 1));
        TFieldDefMX &d = defs.back();
        d.OrderIndex = static_cast<int>(defs.size());
        if (s.Sirka > 0) d.DisplayWidth = std::max(s.Sirka, sirkaTitulku(d.DisplayLabel));
    }
}

// A name that is not among the definitions is ignored silently, so call this only after the
// columns were added.
void nastavViditelnost(TFieldDefsMXArray &defs, const char *name, bool visible)
{
    const int i = IndexOfFieldDef(QLatin1String(name), defs);
    if (i >= 0) defs[size_t(i)].Visible = visible;
}

// Whether the producer's settings ask for the technological consumption.
bool technologickaSpotreba()
{
    // The setting counts as off when the module is missing, its table is closed or empty, or the
    // field is absent or null; the column then stays hidden.
    const TPvrModul *pvr = PvrModul();
    MemTable *lokal = pvr ? pvr->mdParSys_Lokal : nullptr;
    if (!lokal || !lokal->Active() || lokal->IsEmpty()) return false;
    const Field *f = lokal->FindField(QStringLiteral("ZapisVyuc_DotazTechSpotreba"));
    return f && !f->IsNull() && f->AsBoolean();
}

// Year and month as one number that sorts by time: 15 March 2012 gives 2012 * 100 + 3 = 201203.
// The day is dropped.
int mesicRok(TDateTime datum)
{
    int rok = 0, mesic = 0, den = 0;
    DecodeDate(datum, rok, mesic, den);
    return rok * 100 + mesic;
}

// A null amount counts as zero, so a row with gaps still gets its calculated columns.
Currency castka(MemTable &table, const char *name)
{
    const Field *f = table.FieldByName(QLatin1String(name));
    return f->IsNull() ? Currency() : f->AsCurrency();
}

} // namespace

// ---------------------------------------------------------------- TInfoFunkcePvr

const TfFormUrSeznBaseClass &TInfoFunkcePvr::ResultFormClass() const
{
    return TfInfoResultsPvrClass::Instance();
}

void TInfoFunkcePvr::InitResultForm(TfInfoResults &form)
{
    // The parameters are set before the base initialisation, so they are already in place while it
    // runs. A result form of another class is left without them.
    if (auto *pvr = dynamic_cast<TfInfoResultsPvr *>(&form)) pvr->FInfoParams = InfoParamsPvr();
    TInfoFunkce::InitResultForm(form);
}

QString TInfoFunkcePvr::GetDetailCaption() const
{
    return QStringLiteral("Období: ") + ObdobiCaption(InfoParamsPvr().Obdobi);
}

// ---------------------------------------------------------------- THodnoceniBase

THodnoceniBase::THodnoceniBase() = default;
THodnoceniBase::~THodnoceniBase() = default;

bool THodnoceniBase::ZadatParametry()
{
    TInfoParamsPvr &params = InfoParamsPvr();
    // A plant that is already chosen is kept; otherwise the first one by code is preset. The
    // result is true in either case, as the dialog that decides whether to go on is called by the
    // derived classes.
    if (params.KodVyrobny.isEmpty()) {
        const QString sql = QStringLiteral("SELECT Kod FROM %1 ORDER BY Kod").arg(TVyrobnaClass::Instance().GetTableName());
        params.KodVyrobny = VarToStr(SelectFirstValue(sql, PvrModulNutny().GetPripojeni().dbServer));
    }
    return true;
}

bool THodnoceniBase::Dialog(TVlastnostiParams zobrazeni)
{
    TNastaveniParams nastaveni;
    nastaveni.TypVeliciny = tvaTokova;
    nastaveni.Zobrazeni = zobrazeni;
    return TfPvrInfoParam::GetParams(InfoParamsPvr(), nastaveni);
}

void THodnoceniBase::Vykonat()
{
    // The plant must exist before the engine runs: GetFrom and GetWhere use FVyrobna without
    // checking it for null. A new record replaces that of the previous run.
    FVyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), PvrModulNutny().GetPripojeni());
    FVyrobna->Load(-1, QStringLiteral("Kod = ") + QuotedStr(InfoParamsPvr().KodVyrobny));
    TInfoFunkcePvr::Vykonat();
}

// False before the run and also when no plant was found, which shows as an Id below 1.
bool THodnoceniBase::ZelenyBonus() const
{
    return FVyrobna && FVyrobna->Id() >= 1 && FVyrobna->ZelenyBonus();
}

void THodnoceniBase::PrepareFieldDefs()
{
    // Clearing keeps a repeated preparation from doubling the columns. The visibility is set last,
    // as it needs the definitions to exist.
    FieldDefs.clear();
    pridejSloupce(FieldDefs, SloupceVyroby);
    nastavViditelnost(FieldDefs, "SpotrebaVlastni", ZelenyBonus());
    nastavViditelnost(FieldDefs, "SpotrebaCelkem", ZelenyBonus());
    nastavViditelnost(FieldDefs, "TechnologickaSpotreba", technologickaSpotreba());
}

void THodnoceniBase::InitResultGrid(TfInfoResults &results)
{
    TInfoFunkcePvr::InitResultGrid(results);
    results.InitGraf(QStringLiteral("_MesicRok"), true, {QStringLiteral("Mesic"), QStringLiteral("Rok")});
    results.SetPovolitRozepsani(false);
    results.SetPovolitOtevreni(true);
    // The list may outlive the evaluation (embedded), so the row's kind is kept by value.
    const bool faktury = RadkyFaktur();
    // The Id belongs to the table the rows were read from, so the editor has to match it: the
    // invoice editor for invoice rows, the production editor otherwise.
    results.OnOpenRecord = [faktury](TfInfoResults &r) {
        TFormUrEditOpen args;
        args.Id = r.AdoMd()->FieldByName(QStringLiteral("Id"))->AsInteger();
        args.Style = fsShowModal;
        args.Pripojeni = PvrModulNutny().GetPripojeni();
        if (faktury)
            TfFormUrEdit::OpenForm<TfFakVydEdit>(args);
        else
            TfFormUrEdit::OpenForm<TfVyrobaEdit>(args);
    };
}

void THodnoceniBase::LoadResults(TfInfoResults &results)
{
    TInfoFunkcePvr::LoadResults(results);
    // The cast in the callback relies on the table passed to it being the TAdoMD given here.
    OpenSqlTable(*results.AdoMd(), [&results](MemTable &table, const QString &select) {
        QString text = select;
        results.BeforeOpenTable(static_cast<TAdoMD &>(table), text);
    });
}

QString THodnoceniBase::GetSelect() const
{
    // The aliases must match the names in SloupceVyroby. With Vyroba 1000, Dodavka 700 and Odber
    // 200, own consumption is 1000 - 700 = 300 and total consumption is 1000 + 200 - 700 = 500.
    return QStringLiteral("Id, Mesic, Rok, Vyroba, Dodavka, Odber, TechnologickaSpotreba, Vyroba - Dodavka AS "
                          "SpotrebaVlastni, ((Vyroba + Odber) - Dodavka)  AS SpotrebaCelkem");
}

// Both ends are inclusive and count as whole months: a period from 15 November 2011 to 10 February
// 2012 becomes 201111 to 201202, so all of November and February belongs to it.
QString THodnoceniBase::WhereMesicRok(const QString &table) const
{
    const TObdobi &obdobi = InfoParamsPvr().Obdobi;
    return QStringLiteral("%1.Rok*100 + %1.mesic >= %2  and %1.Rok*100 + %1.mesic <= %3")
               .arg(table)
               .arg(mesicRok(obdobi.Odd))
               .arg(mesicRok(obdobi.Dod)) +
           QStringLiteral(" and ") +
           QStringLiteral("%1.KodVyrobny = %2").arg(table, QuotedStr(InfoParamsPvr().KodVyrobny));
}

QString THodnoceniBase::GetWhere() const
{
    return WhereMesicRok(FVyrobna->GetVyrobaClass().GetTableName());
}

QString THodnoceniBase::GetOrderBy() const
{
    return QStringLiteral("Rok, Mesic");
}

void THodnoceniBase::AfterLoadResults(MemTable &table)
{
    Field *rok = table.FieldByName(QStringLiteral("Rok"));
    Field *mesic = table.FieldByName(QStringLiteral("Mesic"));
    Field *mesicRokStr = table.FieldByName(QStringLiteral("_MesicRokStr"));
    Field *mesicRokPole = table.FieldByName(QStringLiteral("_MesicRok"));
    // Only the profit evaluation defines this column, so it may be missing here; hence FindField
    // and the null check below.
    Field *vystaveno = table.FindField(QStringLiteral("dVystav"));
    const DisableControls vypnuto(table);
    for (table.First(); !table.Eof(); table.Next()) {
        table.Edit();
        // A row with neither a year nor an issue date keeps both period columns as they were
        // loaded.
        if (rok->AsInteger() <= 0) {
            // An invoice over several months has no month of its own: its issue date stands for it.
            if (vystaveno && !vystaveno->IsNull()) {
                mesicRokPole->SetAsDateTime(vystaveno->AsDateTime());
                mesicRokStr->SetAsString(DateToStr(vystaveno->AsDateTime()));
            }
        } else {
            // The first day stands for the whole month, and the clamp keeps the month valid for
            // EncodeDate. Year 2012 with month 3 gives 1 March 2012 and the text "2012/03"; the
            // text uses the stored month, not the clamped one.
            mesicRokPole->SetAsDateTime(EncodeDate(rok->AsInteger(), std::clamp(mesic->AsInteger(), 1, 12), 1));
            mesicRokStr->SetAsString(
                QStringLiteral("%1/%2").arg(rok->AsInteger()).arg(mesic->AsInteger(), 2, 10, QLatin1Char('0')));
        }
        table.Post();
    }
}

// ---------------------------------------------------------------- THodnoceniVyroby

QString THodnoceniVyroby::GetFrom() const
{
    return FVyrobna->GetVyrobaClass().GetTableName();
}

bool THodnoceniVyroby::ZadatParametry()
{
    if (!THodnoceniBase::ZadatParametry()) return false;
    return Dialog(vpVyrobna);
}

bool THodnoceniVyroby::RadkyFaktur() const
{
    // Compares addresses, not names: the rows are invoices when the plant's production class is
    // the very object that TFakVydClass::Instance() returns.
    return &FVyrobna->GetVyrobaClass() == &TFakVydClass::Instance();
}

// ---------------------------------------------------------------- THodnoceniZisku

QString THodnoceniZisku::GetFrom() const
{
    return TFakVydClass::Instance().GetTableName();
}

bool THodnoceniZisku::ZadatParametry()
{
    if (!THodnoceniBase::ZadatParametry()) return false;
    // The consumption price is asked for only here, because the purchase and the savings are
    // valued with it.
    return Dialog(vpVyrobna | vpCenaSpotreba);
}

void THodnoceniZisku::PrepareFieldDefs()
{
    // The base has to come first, since it clears the array.
    THodnoceniBase::PrepareFieldDefs();
    pridejSloupce(FieldDefs, SloupceZisku);
}

QString THodnoceniZisku::GetSelect() const
{
    // These three are inputs for AfterLoadResults and stay hidden. The four money columns are not
    // selected, as they are calculated after loading.
    return THodnoceniBase::GetSelect() + QStringLiteral(", VykupniCena, dVystav, TransformacniZtrata");
}

QString THodnoceniZisku::GetWhere() const
{
    // The base condition names the plant's own production table, so for monthly billing that must
    // be the invoice table read by GetFrom.
    if (FVyrobna->VyuctovaciObdobi() == voMesicni) return THodnoceniBase::GetWhere();
    const TInfoParamsPvr &params = InfoParamsPvr();
    // Other invoices may span several months and have no month of their own, so the issue date
    // decides, with both ends included. The prefix fak has to match the table name from GetFrom.
    return QStringLiteral("fak.dVystav>=%1 and fak.dVystav<=%2")
               .arg(DateToSQL(TypDB, false, params.Obdobi.Odd), DateToSQL(TypDB, false, params.Obdobi.Dod)) +
           QStringLiteral(" and ") + QStringLiteral("fak.KodVyrobny = %1").arg(QuotedStr(params.KodVyrobny));
}

// With Vyroba 1000, Dodavka 700, Odber 200, a loss of 14, VykupniCena 2 and a consumption price of
// 4, a purchase price invoices (700 - 14) * 2 = 1372 and the green bonus (1000 - 14) * 2 = 1972.
// Nakup is 200 * 4 = 800 and the saving is 300 * 4 = 1200.
void THodnoceniZisku::AfterLoadResults(MemTable &table)
{
    THodnoceniBase::AfterLoadResults(table);
    const Currency cenaSpotreba = InfoParamsPvr().CenaSpotreba;
    // As the invoice counts it: the green bonus pays the whole production, a
    // purchase price only what was supplied; both less the transformation
    // loss of the supply stored on the invoice.
    const char *placeno = ZelenyBonus() ? "Vyroba" : "Dodavka";
    const DisableControls vypnuto(table);
    for (table.First(); !table.Eof(); table.Next()) {
        table.Edit();
        const Currency ztrata =
            TFakVyd::TransformacniZtrata(castka(table, "Dodavka"), castka(table, "TransformacniZtrata"));
        // The loss is taken off the quantity before the price is applied, so it must be in the
        // same unit as the supply. A null price gives zero.
        const Currency fakturovano = (castka(table, placeno) - ztrata) * castka(table, "VykupniCena");
        const Currency uspora = (castka(table, "Vyroba") - castka(table, "Dodavka")) * cenaSpotreba;
        table.FieldByName(QStringLiteral("Fakturovano"))->SetAsCurrency(fakturovano);
        table.FieldByName(QStringLiteral("Nakup"))->SetAsCurrency(castka(table, "Odber") * cenaSpotreba);
        table.FieldByName(QStringLiteral("UsporaSpotreba"))->SetAsCurrency(uspora);
        // The purchase is not deducted here: in the purchase-price example the sum is 1372 + 1200
        // = 2572, and the 800 appears only in Nakup.
        table.FieldByName(QStringLiteral("FakturovanoAUspora"))->SetAsCurrency(uspora + fakturovano);
        table.Post();
    }
}
