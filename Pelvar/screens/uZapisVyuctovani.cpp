/*
 * Leads the user through plant, period and meter readings, then opens a production or invoice
 * editor preset with the result. SetFaze drives it: leaving the plant phase loads FVyrobna,
 * leaving the period phase may offer a new purchase price and works out the starting meter states,
 * and leaving the readings phase checks them. The readings phase is skipped when the mode and
 * plant need no readings or no reading panel is switched on. The month's quantities are derived
 * from the text of the edits and FCelkoveStavyElektomeru, so the starting states must be computed
 * before they are used. Finishing just closes the wizard with a positive result; Open then builds
 * the editor while the wizard object and its plant are still alive.
 */
#include "uZapisVyuctovani.h"

#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DBNumberEdit.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uDBEls.h"
#include "uFakVydEdit.h"
#include "uFrmVyroba.h"
#include "uPvrEditUtils.h"
#include "uPvrModul.h"
#include "uPvrVyber.h"
#include "uUrEvUtils.h"
#include "uUrPripojeni.h"
#include "uVyrobaEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QEvent>
#include <QVBoxLayout>

namespace {
// Phase indexes, equal to the order in which the constructor adds the pages to PGFaze, to the
// captions given to SetFazeStr and to the entries of GetFazeImageIndex. A new phase has to be put
// into all of them at the same place.
enum { fVyrobna, fObdobi, fStavy };

// Ties a quantity to its group box, its edits and the local setting that shows it. The suffix
// completes three object names: "Vyroba" gives editVyroba, editStavMesicVyroba and
// editPocStavVyroba.
struct Panel {
    TTypKumulUdaj typ;
    const char *name;
    const char *suffix;
    const char *caption;
    const char *nastaveni;
};
// In the order shown.
constexpr Panel Panely[] = {
    {kuVyroba, "panelVyroba", "Vyroba", "Svorková výroba elektřiny:", "ZapisVyuc_DotazVyroba"},
    {kuTechnologickaSpotreba, "panelTechSpotreba", "TechSpotreba", "Technologická vlastní spotřeba elektřiny:",
     "ZapisVyuc_DotazTechSpotreba"},
    {kuDodavka, "panelDodavka", "Dodavka", "Dodávka elektřiny do distribuční soustavy:", "ZapisVyuc_DotazDodavka"},
    {kuOdber, "panelOdber", "Odber", "Odběr elektřiny z distribuční soustavy:", "ZapisVyuc_DotazOdber"},
};

// A closed or empty settings table, a missing column and a null value all count as switched off,
// so the panel stays hidden.
bool nastaveni(const char *pole)
{
    MemTable *lokal = PvrModulNutny().mdParSys_Lokal;
    if (!lokal->Active() || lokal->IsEmpty()) return false;
    const Field *f = lokal->FindField(QString::fromLatin1(pole));
    return f && !f->IsNull() && f->AsBoolean();
}

bool nejakeNastaveni()
{
    for (const Panel &p : Panely)
        if (nastaveni(p.nastaveni)) return true;
    return false;
}

DBNumberEdit *cisloEdit(QWidget *parent, const QString &name, bool readOnly)
{
    auto *e = new DBNumberEdit(parent);
    e->setObjectName(name);
    e->SetReadOnly(readOnly);
    e->GetEditButton(0)->SetVisible(!readOnly);
    e->setMinimumWidth(110);
    return e;
}

// Shows whole numbers with thousands separated. The rounding is for display alone, as
// MesicniHodnota calculates from the reading and not from this text.
QString textStavu(Currency value)
{
    return FormatCurr(QStringLiteral(",0"), value);
}
} // namespace

TfZapisVyuctovani::TfZapisVyuctovani(bool zapsatVyrobu) : FZapsatVyrobu(zapsatVyrobu)
{
    setObjectName(QStringLiteral("fZapisVyuctovani"));
    setWindowTitle(QStringLiteral("Zápis vyúčtování"));
    // The wizard only moves forward.
    btnPrior->setVisible(false);
    NaplnMesice(mdMesic);

    // Phase 0: the plant.
    auto *pVyrobna = new QWidget(PGFaze);
    auto *vl = new QVBoxLayout(pVyrobna);
    auto *gbVyrobna = new QGroupBox(QStringLiteral("Vyberte výrobnu"), pVyrobna);
    auto *gl = new QHBoxLayout(gbVyrobna);
    elsVyrobna = new TDBEls(gbVyrobna);
    elsVyrobna->setObjectName(QStringLiteral("elsVyrobna"));
    elsVyrobna->SetListSource(&dsVyrobny);
    elsVyrobna->SetKeyField(QStringLiteral("Kod"));
    elsVyrobna->SetListField(QStringLiteral("Kod;nazev"));
    elsVyrobna->SetKeyFieldEditInfo(QStringLiteral("nazev"));
    elsVyrobna->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) {
        RunGuarded([this] {
            QString kod = VarToStr(elsVyrobna->KeyValue());
            if (VyberVyrobnu(kod) && !elsVyrobna->ReadOnly()) {
                // The list is reloaded before the key is set, so that the picked code is looked up
                // among current rows.
                if (mdVyrobny) mdVyrobny->Refresh();
                elsVyrobna->SetKeyValue(Variant(kod));
            }
        });
    };
    gl->addWidget(new QLabel(QStringLiteral("Výrobna:"), gbVyrobna));
    gl->addWidget(elsVyrobna, 1);
    vl->addWidget(gbVyrobna);
    vl->addStretch();
    PGFaze->addWidget(pVyrobna);

    // Phase 1: month and year.
    auto *pObdobi = new QWidget(PGFaze);
    auto *ol = new QVBoxLayout(pObdobi);
    auto *gbObdobi = new QGroupBox(QStringLiteral("Vyúčtování za "), pObdobi);
    auto *gol = new QHBoxLayout(gbObdobi);
    elsMesic = new TDBEls(gbObdobi);
    elsMesic->setObjectName(QStringLiteral("elsMesic"));
    elsMesic->SetListSource(&dsMesic);
    elsMesic->SetKeyField(QStringLiteral("kod"));
    elsMesic->SetListField(QStringLiteral("nazev"));
    elsMesic->setMinimumWidth(140);
    editRok = cisloEdit(gbObdobi, QStringLiteral("editRok"), false);
    editRok->GetEditButton(0)->SetVisible(false);
    editRok->AddEditButton(EditButtonStyle::UpDown)->OnClick = [this](bool up) {
        // An empty or unreadable year steps from the year of the previous month. The clamp holds
        // the buttons at the ends: up from 2050 stays 2050, down from 2000 stays 2000.
        const int rok = VarToIntDef(editRok->Value(), PredchoziMesic().Rok);
        editRok->SetValue(Variant(std::clamp(rok + (up ? 1 : -1), 2000, 2050)));
    };
    editRok->setMaximumWidth(90);
    gol->addWidget(new QLabel(QStringLiteral("Měsíc:"), gbObdobi));
    gol->addWidget(elsMesic);
    gol->addWidget(new QLabel(QStringLiteral("rok:"), gbObdobi));
    gol->addWidget(editRok);
    gol->addStretch();
    ol->addWidget(gbObdobi);
    ol->addStretch();
    PGFaze->addWidget(pObdobi);

    // Phase 2: the meter readings.
    auto *pStavy = new QWidget(PGFaze);
    auto *sl = new QVBoxLayout(pStavy);
    auto *hlavicka = new QGridLayout;
    auto *hKon = new QLabel(QStringLiteral("Kon. stav elektroměru"), pStavy);
    hKon->setToolTip(QStringLiteral("Konečný stav elektroměru"));
    auto *hPoc = new QLabel(QStringLiteral("Poč. stav elektroměru"), pStavy);
    hPoc->setToolTip(QStringLiteral("Počáteční stav elektroměru"));
    hlavicka->addWidget(hKon, 0, 0, Qt::AlignHCenter);
    hlavicka->addWidget(new QLabel(QStringLiteral("Měsíční hodnota"), pStavy), 0, 1, Qt::AlignHCenter);
    hlavicka->addWidget(hPoc, 0, 2, Qt::AlignHCenter);
    sl->addLayout(hlavicka);
    // All four panels and their edits are created even when their setting is off, because
    // spocitejPocatecniStavy and kontrolaZnamenek use the edits without asking whether they are
    // shown. The fifth slot of the arrays stays null.
    for (const Panel &p : Panely) {
        auto *w = new QGroupBox(QString::fromUtf8(p.caption), pStavy);
        w->setObjectName(QString::fromLatin1(p.name));
        auto *pl = new QGridLayout(w);
        const QString suffix = QString::fromLatin1(p.suffix);
        editOdecet[p.typ] = cisloEdit(w, QStringLiteral("edit") + suffix, false);
        editStavMesic[p.typ] = cisloEdit(w, QStringLiteral("editStavMesic") + suffix, true);
        editPocStav[p.typ] = cisloEdit(w, QStringLiteral("editPocStav") + suffix, true);
        pl->addWidget(editOdecet[p.typ], 0, 0);
        pl->addWidget(editStavMesic[p.typ], 0, 1);
        pl->addWidget(editPocStav[p.typ], 0, 2);
        panel[p.typ] = w;
        const TTypKumulUdaj typ = p.typ;
        // The month's value follows each change of the reading's text. The quantity is captured by
        // value, since the handler outlives the loop.
        QObject::connect(editOdecet[typ], &QLineEdit::textChanged, this, Guarded([this, typ] { ukazMesicniHodnotu(typ); }));
        editOdecet[typ]->installEventFilter(this);
        // eventFilter recognises a reading edit by this property and takes from it the index of
        // the hint.
        editOdecet[typ]->setProperty("kumulUdaj", int(typ));
        w->setVisible(nastaveni(p.nastaveni));
        sl->addWidget(w);
    }
    sl->addStretch();
    PGFaze->addWidget(pStavy);

    const TMesicRok predchozi = PredchoziMesic();
    elsMesic->SetKeyValue(Variant(int(predchozi.Mesic)));
    editRok->SetValue(Variant(int(predchozi.Rok)));
    SetFazeStr({QStringLiteral("Výrobna"), QStringLiteral("Období"), QStringLiteral("Stavy elektroměru")});
    resize(720, 460);
}

// Members are destroyed before the QWidget base deletes its remaining children, so without this
// step the controls would outlive mdMesic, mdVyrobny and their data sources.
TfZapisVyuctovani::~TfZapisVyuctovani()
{
    // The controls go before the datasets they show.
    DeleteChildWidgets(PGFaze);
}

int TfZapisVyuctovani::GetFazeImageIndex(int faze) const
{
    static constexpr int obrazky[] = {6, 10, 6};
    return faze >= 0 && faze < 3 ? obrazky[faze] : -1;
}

// Objects without the kumulUdaj property are passed over, and the event goes on to the base in
// either case, so focus handling isn't changed.
bool TfZapisVyuctovani::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const QVariant typ = watched->property("kumulUdaj");
        if (typ.isValid()) SetFazePopisLabel(KumulUdajHint[size_t(typ.toInt())]);
    }
    return TfPvrPruvodce::eventFilter(watched, event);
}

void TfZapisVyuctovani::NactiVyrobny()
{
    // The statement already ends with its order by, so the condition for production mode is merged
    // in by AddSqlWhere instead of being appended.
    QString sql = QStringLiteral("select id, Kod, nazev, VyuctovaciObdobi \nfrom vyrobny\norder by Kod");
    // A monthly plant's production is entered with its invoice.
    if (FZapsatVyrobu) sql = AddSqlWhere(sql, Format(QStringLiteral("where VyuctovaciObdobi<>%d"), {int(voMesicni)}));
    mdVyrobny = UrOpenQuery(PvrModulNutny().GetPripojeni().dbServer, sql);
    dsVyrobny.SetDataSet(mdVyrobny.get());
    if (mdVyrobny->IsEmpty())
        RaiseError(FZapsatVyrobu ? QStringLiteral("Neexistuje výrobna s jiným než měsíčním vyúčtováním")
                                 : QStringLiteral("Neexistuje žádná výrobna"));
    mdVyrobny->First();
    elsVyrobna->SetKeyValue(mdVyrobny->FieldByName(QStringLiteral("Kod"))->Value());
}

// Loads the full plant record by the chosen code. The old record is dropped first, so a failed
// creation leaves no plant behind instead of the previous one. An id below 1 after Load means that
// no row matched.
void TfZapisVyuctovani::nactiVyrobnu()
{
    const QString kod = VarToStr(elsVyrobna->KeyValue());
    if (kod.isEmpty()) RaiseError(QStringLiteral("Zadejte výrobnu"));
    FVyrobna.reset();
    FVyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), PvrModulNutny().GetPripojeni());
    FVyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(kod)}));
    MX_ASSERT_MSG(FVyrobna->Id() >= 1, QStringLiteral("Výrobna %1 nenalezena").arg(kod));
}

// In invoice mode the answer depends on the loaded plant and is false until there is one.
bool TfZapisVyuctovani::StavyPotrebne() const
{
    return FZapsatVyrobu || (FVyrobna && FVyrobna->VyuctovaciObdobi() == voMesicni);
}

// Parses the text on display, so a value still being typed counts too. Ordinary and non-breaking
// spaces are removed and a decimal comma becomes a point: "12 345,5" is read as 12345.5. Text that
// can't be parsed, including an empty edit, gives 0.
Currency TfZapisVyuctovani::Odecet(TTypKumulUdaj typ) const
{
    Currency c;
    const QString text = editOdecet[typ]->text().remove(QChar(0x00A0)).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    return Currency::tryFromDecimalText(text, c) ? c : Currency();
}

// A typed 0 can't be told from an empty edit; both count as not entered.
bool TfZapisVyuctovani::OdecetZadan(TTypKumulUdaj typ) const
{
    return Odecet(typ) != Currency();
}

// Reading minus starting state: 1400 entered against a start of 1250 gives 150. With an empty edit
// the result is the negative starting state, here -1250, which is why callers also look at the
// reading itself.
Currency TfZapisVyuctovani::MesicniHodnota(TTypKumulUdaj typ) const
{
    return Odecet(typ) - FCelkoveStavyElektomeru[typ];
}

void TfZapisVyuctovani::ukazMesicniHodnotu(TTypKumulUdaj typ)
{
    editStavMesic[typ]->setText(textStavu(MesicniHodnota(typ)));
}

// The starting state is the plant's own initial state plus the total that the production class
// returns for the chosen year and month: 1000 and 250 give 1250. The sum is rebuilt from
// GetPocStav on each call, so repeated calls don't add up. FVyrobna must be loaded and the period
// filled in.
void TfZapisVyuctovani::spocitejPocatecniStavy()
{
    const int mesic = VarToIntDef(elsMesic->KeyValue(), 0);
    const int rok = VarToIntDef(editRok->Value(), 0);
    FCelkoveStavyElektomeru = FVyrobna->GetPocStav();
    const auto &cls = static_cast<const TVyrobaBaseClass &>(FVyrobna->GetVyrobaClass());
    for (TTypKumulUdaj k : {kuVyroba, kuDodavka, kuOdber, kuTechnologickaSpotreba})
        FCelkoveStavyElektomeru[k] += cls.GetCelkovyStavElektomeru(FVyrobna->Kod(), k, rok, mesic);
    for (const Panel &p : Panely) {
        editPocStav[p.typ]->setText(textStavu(FCelkoveStavyElektomeru[p.typ]));
        // Needed although the reading hasn't changed, because textChanged doesn't fire when the
        // starting state alone moves.
        ukazMesicniHodnotu(p.typ);
    }
}

void TfZapisVyuctovani::kontrolaZnamenek()
{
    TKumulUdaje odecty{}, mesicni{};
    for (TTypKumulUdaj k : {kuVyroba, kuDodavka, kuOdber}) {
        odecty[k] = Odecet(k);
        mesicni[k] = MesicniHodnota(k);
    }
    KontrolaZnamenek(odecty, mesicni);
}

void TfZapisVyuctovani::KontrolaZnamenek(const TKumulUdaje &odecty, const TKumulUdaje &mesicni)
{
    const struct {
        TTypKumulUdaj typ;
        const char *radek;
    } kontroly[] = {{kuVyroba, "<b>Výroba nemůže být záporná</b><br>"},
                    {kuDodavka, "<b>Dodávka nemůže být záporná</b><br>"},
                    {kuOdber, "<b>Odběr nemůže být záporný</b><br>"}};
    // With a start of 1250, a reading of 1200 gives -50 and is refused. An empty reading gives
    // -1250 but passes, because the reading must be above 0; this also lets hidden panels through.
    // The first quantity that fails ends the check.
    for (const auto &k : kontroly)
        if (odecty[k.typ] > Currency() && mesicni[k.typ] < Currency())
            RaiseError(QString::fromUtf8(k.radek) +
                       QStringLiteral("Zadali jste chybný stav elektroměru, případně zkontrolujte údaje z předcházejícího "
                                      "měsíce nebo počátační stav elektroměru"));
}

// Offers the regulator's price for a photovoltaic plant in invoice mode, as long as the chosen
// year has no invoice yet. The price is looked up by the year the plant was put into operation,
// its rounded output and its green bonus setting; the chosen year decides about the offer and
// appears in the question.
void TfZapisVyuctovani::nabidkaCenyEru()
{
    if (FZapsatVyrobu || FVyrobna->DruhOZE() != ozeFotovoltaika) return;
    const int rok = VarToIntDef(editRok->Value(), 0);
    if (TFakVydClass::Instance().PocetFakVRoce(rok) > 0) return;
    Currency cena;
    try {
        // Rounded before the conversion to int, which would otherwise just cut off the fraction.
        const Currency vykon = RoundByMode(zzaokKoruna, tzaokAritmeticky, FVyrobna->GetCurrencyValue(TVyrobna::iVykon));
        cena = TVyrobnaClass::Instance().GetVykupniCenaEru(FVyrobna->RokUvedeniDoProvozu(), int(vykon.toDouble()),
                                                           FVyrobna->ZelenyBonus());
    } catch (const std::exception &) {
        // An unreachable price server gives no offer.
        return;
    }
    const Currency stavajici = FVyrobna->GetCurrencyValue(TVyrobna::iVykupniCena);
    // No question is asked when there is no positive price or the plant already has it.
    if (cena <= Currency() || cena == stavajici) return;
    const int odpoved = UserDialog(
        Format(QStringLiteral("Na rok %0:d byla zjištěna výkupní cena <b>%1:s Kč</b><br>Aktuální přednastavená cena v "
                              "programu Pelar je <b>%2:s Kč</b><br><br>Mohu zapsat novou cenu <b>%1:s Kč</b> do "
                              "nastavení výrobny ?"),
               {rok, CurrToStr(cena), CurrToStr(stavajici)}),
        QStringLiteral("Výkupní cena"), {QStringLiteral("Zapsat"), QStringLiteral("Ponechat stávající")}, false,
        MB_ICONINFORMATION);
    // Index 0 is the first button, "Zapsat"; any other answer leaves the plant's record untouched.
    if (odpoved == 0) {
        FVyrobna->SetCurrencyValue(TVyrobna::iVykupniCena, cena);
        FVyrobna->Post();
    }
}

// Closes the wizard without opening anything itself; Open reads the result after ShowModal
// returns.
void TfZapisVyuctovani::dokoncit()
{
    SetRes(true);
    accept();
}

// Runs the work tied to leaving a phase before the base switches the page. An error raised here
// skips the base call, so the user stays on the phase and can correct the entry. An indexAktual of
// -1 is the start, when no phase has been shown.
void TfZapisVyuctovani::SetFaze(int indexAktual, int indexNext, bool aNext)
{
    if (indexAktual == -1 && aNext && mdVyrobny && mdVyrobny->RecordCount() == 1) {
        // One plant: the plant phase is never seen.
        nactiVyrobnu();
        // The base is told that the plant phase is being left, as if the user had confirmed it.
        // The plant is loaded beforehand because the period phase relies on FVyrobna.
        TfPvrPruvodce::SetFaze(fVyrobna, fObdobi, true);
        return;
    }
    if (aNext && indexAktual == fVyrobna) nactiVyrobnu();
    if (aNext && indexAktual == fObdobi) {
        if (elsMesic->KeyValue().isClear() || VarToIntDef(elsMesic->KeyValue(), 0) == 0)
            RaiseError(QStringLiteral("Zadejte měsíc vyúčtování"));
        if (VarToIntDef(editRok->Value(), 0) == 0) RaiseError(QStringLiteral("Zadejte rok vyúčtování"));
        // Comes before the test for readings, so that the offer is also made when the wizard ends
        // here.
        nabidkaCenyEru();
        if (!StavyPotrebne() || !nejakeNastaveni()) {
            dokoncit();
            return;
        }
        spocitejPocatecniStavy();
    }
    if (aNext && indexAktual == fStavy) {
        kontrolaZnamenek();
        dokoncit();
        return;
    }
    TfPvrPruvodce::SetFaze(indexAktual, indexNext, aNext);
}

// The plants are read before the first phase is entered, as SetFaze decides by their count whether
// to skip the plant phase. The result tells that the wizard finished, not that the new record was
// saved in the editor.
bool TfZapisVyuctovani::Open(bool zapsatVyrobu)
{
    TfZapisVyuctovani wizard(zapsatVyrobu);
    wizard.NactiVyrobny();
    wizard.GotoFaze(fVyrobna);
    wizard.ShowModal();
    if (!wizard.Res()) return false;
    wizard.otevritEditor();
    return true;
}

// Requires a loaded plant. Without needed readings just the plant's code is passed on and the
// period keeps its default.
TPrednastaveniVyroby TfZapisVyuctovani::Prednastaveni() const
{
    TPrednastaveniVyroby p;
    p.KodVyrobny = FVyrobna->Kod();
    if (StavyPotrebne()) {
        p.Obdobi = TMesicRok{uint16_t(VarToIntDef(elsMesic->KeyValue(), 0)), uint16_t(VarToIntDef(editRok->Value(), 0))};
        // By now the wizard is closed, so isVisible would be false for each panel; isVisibleTo
        // asks whether the panel would show along with the wizard. Quantities without a reading
        // are left out and not passed as a negative value.
        for (TTypKumulUdaj k : {kuVyroba, kuTechnologickaSpotreba, kuDodavka, kuOdber})
            if (panel[k]->isVisibleTo(this) && OdecetZadan(k)) p.Hodnoty.emplace_back(k, MesicniHodnota(k));
    }
    return p;
}

// Builds the editor that the production class names for this mode, hands it the presets before it
// is opened, and shows it as an application-modal window. The id of -1 asks for a new record, and
// fsHidden keeps the form off the screen until ShowModal.
void TfZapisVyuctovani::otevritEditor()
{
    TFormUrEditOpen args;
    args.Id = -1;
    args.Style = fsHidden;
    args.Pripojeni = PvrModulNutny().GetPripojeni();
    args.Flags = TFormUrEditFlags{faefEditMode};
    // The editor writes the presets into the new record before anyone sees it.
    const TPrednastaveniVyroby prednastaveni = Prednastaveni();
    std::unique_ptr<TfFormUrEdit> form;
    switch (TVyrobaBaseClass::GetUrFormClass(FVyrobna->GetVyrobaClass(), FZapsatVyrobu)) {
    case ufvVyrobaEdit: {
        auto f = std::make_unique<TfVyrobaEdit>(args.Flags);
        f->Prednastavit(prednastaveni);
        // Ownership passes into OpenCreated and the returned form is taken back here, so the
        // editor is freed when this method ends.
        form.reset(TfFormUrEdit::OpenCreated(std::move(f), args));
        break;
    }
    case ufvFakVydEdit: {
        auto f = std::make_unique<TfFakVydEdit>(args.Flags);
        f->Prednastavit(prednastaveni);
        form.reset(TfFormUrEdit::OpenCreated(std::move(f), args));
        // When the invoice editor reports that there is no production, it is destroyed without
        // having been shown; Open still returns true.
        if (static_cast<TfFakVydEdit &>(*form).ZadnaVyroba()) return;
        break;
    }
    }
    // Reached without a form when the class names another kind of editor or the opening returned
    // none.
    if (!form) RaiseUnexpected();
    form->setWindowModality(Qt::ApplicationModal);
    form->ShowModal();
}
