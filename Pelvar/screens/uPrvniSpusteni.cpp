/*
 * Guides the user through a first setup: producer, plant, initial meter states and one month's
 * readings, from which it stores an example invoice to print. The input lives in the single row of
 * mdPruvodce, whose change handlers keep the month's values and the hint current. SetFaze drives
 * the sequence: moving forward, it does a phase's work before the page changes, so a raised error
 * leaves the user where he was. Leaving the plant phase loads the plant's code, billing mode,
 * tariff and period, which the later steps rely on. The ids kept after a commit serve the print
 * buttons and let a repeated pass replace the earlier example.
 */
#include "uPrvniSpusteni.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DBNumberEdit.h"
#include "Field.h"
#include "Format.h"
#include "FormatSettings.h"
#include "MemTable.h"
#include "SignalGuard.h"
#include "uDPHStore.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "dbUtilsMX.h"
#include "SysUtilsMX.h"
#include "uCisRada.h"
#include "uCisRadaMaska.h"
#include "uDBEls.h"
#include "uFormUrEdit.h"
#include "uFakVydSezn.h"
#include "uFrmVyroba.h"
#include "uNasPvr.h"
#include "uPvrCisClass.h"
#include "uPvrEditUtils.h"
#include "uPvrModul.h"
#include "uTabVCLPvr.h"
#include "uVyrobnaSezn.h"
#include "uZapisVyuctovani.h"
#include "uZaznamTransakce.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Both prints go through replaceable function slots taking the invoice id; volat tells the user
// when a slot is empty instead of calling it.
std::function<void(int)> TfPrvniSpusteni::TiskniFakturu = [](int id) { TfFakVydSezn::TiskniFakturu(id); };
std::function<void(int)> TfPrvniSpusteni::TiskniMesicniVykaz = [](int id) { TfFakVydSezn::TiskniMesicniVykaz(id); };

namespace {

// Each prefix joined with a name from KumulUdajPole gives a column of mdPruvodce, so a reading has
// three columns: initial state, meter reading and their difference. The plant record uses the same
// "PocStav_" spelling for its own initial states.
const QString kPocStav = QStringLiteral("PocStav_");
const QString kOdecet = QStringLiteral("Odecet_");
const QString kMesic = QStringLiteral("Mesic_");

// One row of the phases' tables: the reading's type, which indexes the edit arrays and
// KumulUdajPole, and its UTF-8 label.
struct Udaj {
    TTypKumulUdaj typ;
    const char *caption;
};
// In the order shown.
constexpr Udaj Udaje[] = {
    {kuVyroba, "Svorková výroba elektřiny:"},
    {kuTechnologickaSpotreba, "Technologická vlastní spotřeba elektřiny:"},
    {kuDodavka, "Dodávka elektřiny do distribuční soustavy:"},
    {kuOdber, "Odběr elektřiny z distribuční soustavy:"},
};

// The example month when the user leaves a reading at 0.
const Currency PrikladVyroba(100);
// With the green bonus half of the 100 produced is supplied, otherwise all of it.
const Currency PrikladDodavkaBonus(50);
const Currency PrikladDodavkaVykup(100);

// The text is always parsed as rich text, so a caller that inserts stored values must escape them
// first.
QLabel *text(QWidget *parent, const QString &html)
{
    auto *l = new QLabel(html, parent);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    return l;
}

// Binds a number edit to one column of the source. The object name is "edit" plus the field name,
// so it stays unique as long as a field is shown once; a read-only edit also hides its button.
DBNumberEdit *cisloEdit(QWidget *parent, DataSource &source, const QString &field, bool readOnly)
{
    auto *e = new DBNumberEdit(parent);
    e->setObjectName(QStringLiteral("edit") + field);
    e->SetDataSource(&source);
    e->SetDataField(field);
    e->SetReadOnly(readOnly);
    e->GetEditButton(0)->SetVisible(!readOnly);
    e->setMinimumWidth(110);
    return e;
}

QPushButton *tlacitko(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The page gets a vertical layout at once because pridat, pridatTlacitko and konec cast
// page->layout() to QVBoxLayout without checking. The page's index in the stack is its phase
// number, so the order of the calls matters.
QWidget *stranka(QStackedWidget *pages, const QString &name)
{
    auto *w = new QWidget(pages);
    w->setObjectName(name);
    new QVBoxLayout(w);
    pages->addWidget(w);
    return w;
}

// Works only on a page made by stranka, whose layout is known to be a QVBoxLayout.
void pridat(QWidget *page, QWidget *w)
{
    static_cast<QVBoxLayout *>(page->layout())->addWidget(w);
}

// A button at its own width on the left.
void pridatTlacitko(QWidget *page, QPushButton *b)
{
    auto *radek = new QHBoxLayout;
    radek->addWidget(b);
    radek->addStretch();
    static_cast<QVBoxLayout *>(page->layout())->addLayout(radek);
}

// The stretch takes the spare height and keeps the content at the top, so it has to be added after
// the page's last widget.
void konec(QWidget *page)
{
    static_cast<QVBoxLayout *>(page->layout())->addStretch();
}

TPripojeni pripojeni()
{
    return PvrModulNutny().GetPripojeni();
}

// With an empty code nothing is loaded, and the caller gets a new record instead of a null
// pointer. Callers therefore test Id() < 1 to learn that there is no such plant.
std::unique_ptr<TVyrobna> nactiVyrobnu(const QString &kod)
{
    auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), pripojeni());
    if (!kod.isEmpty()) v->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(kod)}));
    return v;
}

// The code of the plants table's current row; empty without plants.
QString kodAktualniVyrobny()
{
    DataSet *vyrobny = PvrModulNutny().mdVyrobny;
    if (!vyrobny || !vyrobny->Active() || vyrobny->IsEmpty()) return {};
    return vyrobny->FieldByName(QStringLiteral("Kod"))->AsString();
}

// Without any invoice series the example takes the next number of the
// invoices' usual form "#/rr" (counter / year), counted from the stored ones.
void cisloBezRady(TFakVyd &fak, TDateTime datum)
{
    // The fixed part of the number is found by formatting counter 1 for the date and decoding the
    // result; the decoded counter itself is not used.
    const QString maska = QStringLiteral("#/rr");
    QString pevna;
    int promenna = 0;
    TCisRadaMaska::DecodeCislo(maska, TCisRadaMaska::FormatCislo(maska, 1, 0, datum, 0), promenna, pevna);
    // The highest stored counter with the same fixed part decides: with 7 stored the new number is
    // 8, and with no invoice the query's null becomes 0 and the number 1.
    const int posledni = VarToIntDef(
        SelectFirstValue(Format(QStringLiteral("select max(CisloVar) from Fak where CisloFix=%s"), {QuotedStr(pevna)}),
                         fak.GetPripojeni().dbServer),
        0);
    // The text, fixed part and counter are set together because the next search for the highest
    // counter reads the two stored parts, not the text.
    fak.SetCislo(TCisRadaMaska::FormatCislo(maska, posledni + 1, 0, datum, 0));
    fak.SetCisloFix(pevna);
    fak.SetCisloVar(posledni + 1);
}

// Reads the plants again (the plant's editor may have added or renamed
// one), staying on the plant that was current.
void obnovitVyrobny()
{
    TAdoMD *vyrobny = PvrModulNutny().mdVyrobny;
    // The code has to be read before the table is closed, since closing it loses the current row.
    const QString kod = kodAktualniVyrobny();
    vyrobny->SetActive(false);
    vyrobny->SetActive(true);
    if (!kod.isEmpty()) vyrobny->Locate(QStringLiteral("Kod"), Variant(kod), {});
}

// Text made only of spaces counts as empty, as null does.
bool jePrazdny(const Variant &v)
{
    return v.isClear() || VarToStr(v).trimmed().isEmpty();
}
} // namespace

TfPrvniSpusteni::TfPrvniSpusteni()
{
    setObjectName(QStringLiteral("fPrvniSpusteni"));
    setWindowTitle(QStringLiteral("Průvodce nastavení programu"));

    // The wizard's data: period, initial states, readings and month's values.
    mdPruvodce.AddField(QStringLiteral("mesic"), ftInteger);
    // All columns are added before CreateDataSet. Besides month and year there are twelve, three
    // prefixes for each of the four readings.
    mdPruvodce.AddField(QStringLiteral("rok"), ftInteger);
    for (const Udaj &u : Udaje)
        for (const QString &prefix : {kPocStav, kOdecet, kMesic})
            // Quantities in kWh, not money.
            mdPruvodce.AddField(prefix + KumulUdajPole[u.typ], ftCurrency)->SetDisplayFormat(QStringLiteral(",0.####"));
    mdPruvodce.CreateDataSet();
    mdPruvodce.Append();
    // The readings start at 0 rather than null. The change handlers are not installed yet, so this
    // first fill triggers no recalculation.
    for (const Udaj &u : Udaje)
        for (const QString &prefix : {kPocStav, kOdecet, kMesic}) pole(prefix, u.typ)->SetValue(Variant(Currency()));
    // The month before the current one is offered, as its closing readings can already be known.
    const TMesicRok predchozi = PredchoziMesic();
    mdPruvodce.FieldByName(QStringLiteral("mesic"))->SetValue(Variant(int(predchozi.Mesic)));
    mdPruvodce.FieldByName(QStringLiteral("rok"))->SetValue(Variant(int(predchozi.Rok)));
    mdPruvodce.Post();
    NaplnMesice(mdMesic);

    const QIcon tisk = TabVCLUr() ? TabVCLUr()->ImageList16.value(TtabVCLPvr::oTisk) : QIcon();

    // Introduction.
    QWidget *p = stranka(PGFaze, QStringLiteral("spUvod"));
    // The caption is kept as a template with %s because ukazVyrobce formats it again whenever the
    // producer's name may have changed.
    FJvLinkLabel1Caption = QStringLiteral(
        "<b>Průvodce nastavení programu PELVAR</b><p>Uživatel: %s<p>"
        "Průvodce vás provede prvním nastavením programu: zapíšete údaje výrobce a výrobny, počáteční stavy "
        "elektroměru a stavy na konci jednoho měsíce. Z nich program vytvoří ukázkovou výrobu a fakturu, "
        "které si můžete prohlédnout a vytisknout.");
    JvLinkLabel1 = text(p, FJvLinkLabel1Caption);
    JvLinkLabel1->setObjectName(QStringLiteral("JvLinkLabel1"));
    pridat(p, JvLinkLabel1);
    konec(p);

    // The producer.
    p = stranka(PGFaze, QStringLiteral("spVyrobce"));
    pridat(p, text(p, QStringLiteral("Stiskněte tlačítlo pro další nastavení jako je <b>zápis adresy</b>, <b>čísla "
                                     "licence</b> a jiné nastavení výrobce.")));
    {
        auto *radek = new QHBoxLayout;
        radek->addWidget(new QLabel(QStringLiteral("Název výrobce:"), p));
        editNazevVyrobce = new QLineEdit(p);
        editNazevVyrobce->setObjectName(QStringLiteral("editNazevVyrobce"));
        // Read-only until ukazVyrobce decides: it opens the edit only while the producer has no
        // name.
        editNazevVyrobce->setReadOnly(true);
        radek->addWidget(editNazevVyrobce, 1);
        static_cast<QVBoxLayout *>(p->layout())->addLayout(radek);
    }
    btnNastaveniVyrobce = tlacitko(p, "btnNastaveniVyrobce", QStringLiteral("Nastavení výrobce"));
    pridatTlacitko(p, btnNastaveniVyrobce);
    konec(p);

    // The plant.
    p = stranka(PGFaze, QStringLiteral("spVyrobna"));
    pridat(p, text(p, QStringLiteral("Stiskněte tlačítlo nastavení pro zápis údajů o <b>výrobně</b>, <b>režimu "
                                     "výkupu</b>, <b>výkupní cenu</b> a jiné nastavení výrobny.")));
    btnNastaveniVyrobny = tlacitko(p, "btnNastaveniVyrobny", QStringLiteral("Nastavení výrobny"));
    pridatTlacitko(p, btnNastaveniVyrobny);
    konec(p);

    auto kwh = [](QWidget *parent) { return new QLabel(QStringLiteral("[kWh]"), parent); };

    // Initial meter states.
    p = stranka(PGFaze, QStringLiteral("spPocStavy"));
    {
        auto *gb = new QGroupBox(QStringLiteral("Počáteční stavy"), p);
        gb->setObjectName(QStringLiteral("gbPocStavy"));
        auto *gl = new QGridLayout(gb);
        int r = 0;
        for (const Udaj &u : Udaje) {
            // The edits are indexed by reading type, not by position, so the order of Udaje
            // affects only the layout.
            editPocStav[u.typ] = cisloEdit(gb, dsPruvodce, kPocStav + KumulUdajPole[u.typ], false);
            gl->addWidget(new QLabel(QString::fromUtf8(u.caption), gb), r, 0);
            gl->addWidget(editPocStav[u.typ], r, 1);
            gl->addWidget(kwh(gb), r++, 2);
        }
        // The empty column after the units takes the spare width and keeps the edits beside their
        // labels.
        gl->setColumnStretch(3, 1);
        pridat(p, gb);
    }
    konec(p);

    // The month's readings.
    p = stranka(PGFaze, QStringLiteral("spVyroba"));
    {
        auto *gb = new QGroupBox(QStringLiteral("Aktuální výroba za "), p);
        gb->setObjectName(QStringLiteral("gbVyroba"));
        auto *vl = new QVBoxLayout(gb);
        auto *obdobi = new QHBoxLayout;
        elsMesic = NovyLookupMesice(gb, dsPruvodce, dsMesic);
        editRok = NovyEditRoku(gb, dsPruvodce);
        editRok->setMaximumWidth(90);
        obdobi->addWidget(new QLabel(QStringLiteral("Měsíc:"), gb));
        obdobi->addWidget(elsMesic);
        obdobi->addWidget(new QLabel(QStringLiteral("rok"), gb));
        obdobi->addWidget(editRok);
        obdobi->addStretch();
        vl->addLayout(obdobi);
        // Another template: ukazMesic puts the month's name in and sets the label, which stays
        // blank until the constructor calls it near its end.
        FZapisujteCaption = QStringLiteral("Zapisujte stav elektroměru na konci měsíce %s");
        labZapisujte = new QLabel(gb);
        labZapisujte->setObjectName(QStringLiteral("labZapisujte"));
        vl->addWidget(labZapisujte);
        auto *gl = new QGridLayout;
        // Row 0 holds the headings over the two number columns, 1 and 3, so the readings begin at
        // row 1.
        gl->addWidget(new QLabel(QStringLiteral("Stav elektroměru"), gb), 0, 1, Qt::AlignHCenter);
        gl->addWidget(new QLabel(QStringLiteral("Měsíční hodnota"), gb), 0, 3, Qt::AlignHCenter);
        int r = 1;
        for (const Udaj &u : Udaje) {
            editOdecet[u.typ] = cisloEdit(gb, dsPruvodce, kOdecet + KumulUdajPole[u.typ], false);
            // The month's value is read-only because prepocetMesice derives it from the reading
            // and the initial state; a typed value would be overwritten at the next change.
            editMesic[u.typ] = cisloEdit(gb, dsPruvodce, kMesic + KumulUdajPole[u.typ], true);
            gl->addWidget(new QLabel(QString::fromUtf8(u.caption), gb), r, 0);
            gl->addWidget(editOdecet[u.typ], r, 1);
            gl->addWidget(kwh(gb), r, 2);
            gl->addWidget(editMesic[u.typ], r, 3);
            gl->addWidget(kwh(gb), r++, 4);
        }
        gl->setColumnStretch(5, 1);
        vl->addLayout(gl);
        pridat(p, gb);
    }
    konec(p);

    // The prints.
    p = stranka(PGFaze, QStringLiteral("spTiskFaktury"));
    pridat(p, text(p, QStringLiteral("Stiskněte tlačítlo pro náhled nebo tisk <b>faktury.</b>")));
    btnTiskFaktury = tlacitko(p, "btnTiskFaktury", QStringLiteral("Tisk faktury"));
    btnTiskFaktury->setIcon(tisk);
    pridatTlacitko(p, btnTiskFaktury);
    konec(p);
    p = stranka(PGFaze, QStringLiteral("spTiskVykazu"));
    pridat(p, text(p, QStringLiteral("Stiskněte tlačítlo pro náhled nebo tisk <b>měsíčního výkazu.</b>")));
    btnTiskVykazu = tlacitko(p, "btnTiskVykazu", QStringLiteral("Tisk měsíčního výkazu"));
    btnTiskVykazu->setIcon(tisk);
    pridatTlacitko(p, btnTiskVykazu);
    konec(p);

    // The invoice reminder.
    p = stranka(PGFaze, QStringLiteral("spPripominka"));
    {
        auto *gb = new QGroupBox(QStringLiteral("Připomínání fakturace"), p);
        gb->setObjectName(QStringLiteral("gbPripominka"));
        auto *vl = new QVBoxLayout(gb);
        vl->addWidget(text(gb, QStringLiteral("Server Pelvar  Vám může pravidelně zasílat e-maily s připomenutím, že "
                                              "nastal čas vystavit faktury.")));
        vl->addWidget(text(gb, QStringLiteral("Přejete si nyní spustit nastavit upozorňování?")));
        auto *hl = new QHBoxLayout;
        btnAno = tlacitko(gb, "btnAno", QStringLiteral("Ano"));
        btnAno->setDefault(true);
        btnNe = tlacitko(gb, "btnNe", QStringLiteral("Ne"));
        hl->addWidget(btnAno);
        hl->addWidget(btnNe);
        hl->addStretch();
        vl->addLayout(hl);
        pridat(p, gb);
    }
    konec(p);

    // Contact.
    p = stranka(PGFaze, QStringLiteral("spKontakt"));
    {
        const TPvrNastaveni nas = PvrNastaveni();
        // Both settings are escaped because they go into markup as text and as link targets. The
        // two-argument arg() replaces both markers in one pass, so a "%2" inside the first value
        // would stay as it is.
        labKontakt = text(
            p, QStringLiteral("<b>Kontaktujte nás</b><p>Máte-li k programu připomínku, námět na vylepšení nebo "
                              "dotaz, napište nám na <a href=\"mailto:%1\">%1</a>.<p>Novinky, návody a odpovědi na "
                              "časté dotazy najdete na našich stránkách <a href=\"%2\">%2</a>.<p>Děkujeme, že "
                              "používáte program Pelvar.")
                   .arg(nas.EmailInfo.toHtmlEscaped(), nas.WebAdresa.toHtmlEscaped()));
        labKontakt->setObjectName(QStringLiteral("labKontakt"));
        // QLabel does not open links by itself unless told to, so a click on either link arrives
        // here and goes through OpenSafeUrl.
        QObject::connect(labKontakt, &QLabel::linkActivated, this, Guarded([](const QString &odkaz) { OpenSafeUrl(odkaz); }));
        pridat(p, labKontakt);
    }
    konec(p);

    // Buttons.
    QObject::connect(btnNastaveniVyrobce, &QPushButton::clicked, this, Guarded([this] {
        TfNasPvr::OpenNasPvr(TfNasPvr::spVyrobce, true);
        // The name may have been entered in the settings just closed, so the introduction, the
        // edit and its read-only state are refreshed.
        ukazVyrobce();
    }));
    QObject::connect(btnNastaveniVyrobny, &QPushButton::clicked, this, Guarded([] {
        TfVyrobnaSezn::OpenVyrobna();
        obnovitVyrobny();
    }));
    // The id is read at the time of the click, so after a repeated pass both print buttons use the
    // newest example.
    QObject::connect(btnTiskFaktury, &QPushButton::clicked, this,
                     Guarded([this] { volat(TiskniFakturu, FIdFakVyd); }));
    QObject::connect(btnTiskVykazu, &QPushButton::clicked, this,
                     Guarded([this] { volat(TiskniMesicniVykaz, FIdFakVyd); }));
    QObject::connect(btnAno, &QPushButton::clicked, this,
                     Guarded([] { TfNasPvr::OpenNasPvr(TfNasPvr::spNotifikace, true); }));
    // Declining presses the Next button, so it takes the same way through SetFaze as a normal step
    // forward.
    QObject::connect(btnNe, &QPushButton::clicked, this, Guarded([this] { btnNext->click(); }));

    // The month's values follow the states and readings; the hint follows the month.
    for (const Udaj &u : Udaje) {
        // The handlers go only on initial states and readings. The month columns have none, so the
        // values prepocetMesice writes there do not start another recalculation.
        for (const QString &prefix : {kPocStav, kOdecet}) pole(prefix, u.typ)->OnChange = [this](Field &) {
            prepocetMesice();
        };
        for (DBNumberEdit *e : {editPocStav[u.typ], editOdecet[u.typ]}) {
            // The type travels as a property, which lets one event filter find the right hint for
            // every edit.
            e->setProperty("kumulUdaj", int(u.typ));
            e->installEventFilter(this);
        }
    }
    mdPruvodce.FieldByName(QStringLiteral("mesic"))->OnChange = [this](Field &) { ukazMesic(); };
    // Setting the month earlier in the constructor ran no handler, so the hint needs this first
    // call.
    ukazMesic();

    // The captions follow the order in which the pages were added; a phase inserted in one place
    // must be inserted in the other and in GetFazeImageIndex as well.
    SetFazeStr({QStringLiteral("Úvod"), QStringLiteral("Parametry výrobce"), QStringLiteral("Parametry výrobny"),
                QStringLiteral("Zápis počátečních stavů"), QStringLiteral("Zápis vyúčtování"),
                QStringLiteral("Tisk faktury"), QStringLiteral("Tisk měsíčního výkazu"),
                QStringLiteral("Připomenutí fakturace"), QStringLiteral("Námět")});
    resize(760, 500);
}

TfPrvniSpusteni::~TfPrvniSpusteni()
{
    // The controls go before the datasets they show.
    DeleteChildWidgets(PGFaze);
}

void TfPrvniSpusteni::Open()
{
    TfPrvniSpusteni wizard;
    // The first phase is set before the window is shown, because ShowModal returns only when the
    // wizard is closed.
    wizard.GotoFaze(fUvod);
    wizard.ShowModal();
}

int TfPrvniSpusteni::GetFazeImageIndex(int faze) const
{
    // One image index per phase, in page order. A number outside the phases gives -1.
    static constexpr int obrazky[PocetFazi] = {6, 3, 3, 4, 4, 7, 7, 8, 8};
    return faze >= 0 && faze < PocetFazi ? obrazky[faze] : -1;
}

// Shows the hint of the edit that gets the focus. Widgets without the property are ignored, and
// the event is passed on to the base class either way, so focus handling is not disturbed.
bool TfPrvniSpusteni::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const QVariant typ = watched->property("kumulUdaj");
        if (typ.isValid()) SetFazePopisLabel(KumulUdajHint[size_t(typ.toInt())]);
    }
    return TfPvrPruvodce::eventFilter(watched, event);
}

// Finds a column by prefix and type. The names must match those built in the constructor, where
// the columns are created.
Field *TfPrvniSpusteni::pole(const QString &prefix, TTypKumulUdaj typ) const
{
    return mdPruvodce.FieldByName(prefix + KumulUdajPole[typ]);
}

// A cleared edit leaves null, which counts as 0 here, so calculations and checks need not treat
// the two apart.
Currency TfPrvniSpusteni::hodnota(const QString &prefix, TTypKumulUdaj typ) const
{
    return VarToCurrDef(pole(prefix, typ)->Value(), Currency());
}

// Leaves the row in edit so that several values can be written in a series; the caller ends it
// with ulozitRadek. When called from a change handler the row is normally in edit already, and a
// second Edit is avoided.
void TfPrvniSpusteni::zapsat(const QString &prefix, TTypKumulUdaj typ, Currency value)
{
    if (mdPruvodce.State() != dsEdit) mdPruvodce.Edit();
    pole(prefix, typ)->SetValue(Variant(value));
}

// Does nothing when no edit is open, so it may be called at the start of a step as well as at its
// end.
void TfPrvniSpusteni::ulozitRadek()
{
    if (mdPruvodce.State() == dsEdit) mdPruvodce.Post();
}

// The difference is not cut off at zero: a state of 1250 and a reading of 1350 give 100, but a
// reading of 1200 gives -50, which is passed to the sign check in kontrolaVyroby.
Currency TfPrvniSpusteni::MesicniHodnota(TTypKumulUdaj typ) const
{
    return hodnota(kOdecet, typ) - hodnota(kPocStav, typ);
}

void TfPrvniSpusteni::prepocetMesice()
{
    // Every reading is recalculated whichever column changed; only values that differ are written,
    // so untouched columns cause no needless updates.
    for (const Udaj &u : Udaje) {
        Field *f = pole(kMesic, u.typ);
        const Currency v = MesicniHodnota(u.typ);
        if (VarToCurrDef(f->Value(), Currency()) != v) zapsat(kMesic, u.typ, v);
    }
}

void TfPrvniSpusteni::ukazMesic()
{
    // An empty or impossible month leaves the name blank. The names are indexed from 0, so month 3
    // takes element 2.
    const int mesic = VarToIntDef(mdPruvodce.FieldByName(QStringLiteral("mesic"))->Value(), 0);
    const QString nazev = mesic >= 1 && mesic <= 12 ? FormatSettings().LongMonthNames.value(mesic - 1) : QString();
    labZapisujte->setText(Format(FZapisujteCaption, {nazev}));
}

void TfPrvniSpusteni::ukazVyrobce()
{
    const QString nazev = PvrModulNutny().NazevVyrobce();
    // The label shows rich text and needs the name escaped; the line edit below shows plain text
    // and takes it as stored.
    JvLinkLabel1->setText(Format(FJvLinkLabel1Caption, {nazev.toHtmlEscaped()}));
    editNazevVyrobce->setText(nazev);
    // A producer without a name is asked for it here; a name once given is
    // changed in the producer's settings.
    editNazevVyrobce->setReadOnly(!Trim(nazev).isEmpty());
}

// The name typed in the producer phase goes to the producer's settings.
void TfPrvniSpusteni::ulozitNazevVyrobce()
{
    // A read-only edit means the producer already had a name, so there is nothing typed to store.
    if (editNazevVyrobce->isReadOnly()) return;
    const QString nazev = Trim(editNazevVyrobce->text());
    if (nazev.isEmpty() || nazev == PvrModulNutny().NazevVyrobce()) return;
    MemTable &lokal = *PvrModulNutny().mdParSys_Lokal;
    // An edit or insert already open on the settings is continued rather than started again; Post
    // then stores its pending changes together with the name.
    if (lokal.State() != dsEdit && lokal.State() != dsInsert) lokal.Edit();
    lokal.FieldByName(QStringLiteral("firma_nazev"))->SetAsString(nazev);
    lokal.Post();
}

void TfPrvniSpusteni::volat(const std::function<void(int)> &akce, int argument)
{
    if (!akce) {
        MsgBox(QStringLiteral("Tato funkce zatím není k dispozici."), MB_ICONINFORMATION);
        return;
    }
    akce(argument);
}

// The only plant takes the producer's name and address where it has none.
void TfPrvniSpusteni::doplnitVyrobnu()
{
    TPvrModul &pvr = PvrModulNutny();
    // With several plants it cannot be told which one belongs at the producer's address, so none
    // is filled in.
    if (pvr.mdVyrobny->RecordCount() != 1) return;
    auto vyrobna = nactiVyrobnu(kodAktualniVyrobny());
    if (vyrobna->Id() < 1) return;
    const TAdrRec adr = pvr.GetAdrRec();
    bool zmena = false;
    // Name and address are tested separately, so a plant that has one of them keeps it and
    // receives only the other.
    if (jePrazdny(vyrobna->GetVariantValue(TVyrobna::iNazev))) {
        vyrobna->SetStringValue(TVyrobna::iNazev, adr.Nazev);
        zmena = true;
    }
    if (jePrazdny(vyrobna->GetVariant(QStringLiteral("AdresaVyrobny")))) {
        // The comma is added only after a street; without one the address is just the town.
        QString adresa = adr.ulice;
        if (!adresa.isEmpty()) adresa += QStringLiteral(", ");
        vyrobna->SetVariant(QStringLiteral("AdresaVyrobny"), Variant(adresa + adr.mesto));
        zmena = true;
    }
    // An unchanged plant is not posted. After a change the table is read again so that it shows
    // the new name and address.
    if (zmena) {
        vyrobna->Post();
        obnovitVyrobny();
    }
}

void TfPrvniSpusteni::nactiParametryVyrobny()
{
    // The plant current in the table when its phase is left becomes the wizard's plant; all later
    // steps find it by this code.
    FKodVyrobny = kodAktualniVyrobny();
    auto vyrobna = nactiVyrobnu(FKodVyrobny);
    if (vyrobna->Id() < 1) {
        FZelenyBonus = true;
        FTarifniSazba = tsJednotarifni;
        // Nothing can be billed without a plant.
        RaiseError(QStringLiteral("Není zadána žádná výrobna. Zadejte ji tlačítkem <b>Nastavení výrobny</b>."));
    }
    // A plant with no billing mode stored is treated as a green bonus one.
    const Variant bonus = vyrobna->GetVariantValue(TVyrobna::iZelenyBonus);
    FZelenyBonus = bonus.isClear() ? true : bonus.toBool();
    // Null and 0 both mean not set: the tariff then falls back to single tariff and, below, the
    // billing period to monthly.
    const int sazba = VarToIntDef(vyrobna->GetVariant(QStringLiteral("TarifniSazba")), 0);
    FTarifniSazba = sazba == 0 ? tsJednotarifni : TTarifniSazba(sazba);
    const int obdobi = VarToIntDef(vyrobna->GetVariantValue(TVyrobna::iVyuctovaciObdobi), 0);
    FVyuctovaciObdobi = obdobi == 0 ? voMesicni : TVyuctovaciObdobi(obdobi);
}

// The initial states start as the plant keeps them, so passing the phase
// never overwrites what the plant's editor stored.
void TfPrvniSpusteni::predvyplnitStavy()
{
    // Once per plant: what the user typed stays when he comes back.
    if (FKodVyrobny == FKodPredvyplneno) return;
    // Only the last plant is remembered. Going from plant A to B and back to A fills the states
    // from A's record again, while returning to the same plant keeps what was typed.
    FKodPredvyplneno = FKodVyrobny;
    auto vyrobna = nactiVyrobnu(FKodVyrobny);
    if (vyrobna->Id() < 1) return;
    const TKumulUdaje stavy = vyrobna->GetPocStav();
    // Each write also recalculates the month. With a reading still at 0, a state of 1250 shows
    // -1250 for a moment, until prikladOdectu fills the reading in when the phase is left.
    for (const Udaj &u : Udaje) zapsat(kPocStav, u.typ, stavy[u.typ]);
    ulozitRadek();
}

// Readings left at 0 become an example month on top of the initial states:
// 100 produced, 50 or 100 supplied, nothing consumed.
void TfPrvniSpusteni::prikladOdectu()
{
    ulozitRadek();
    // Consumption and own technological use get a reading equal to the initial state, so their
    // month's value comes out as 0.
    for (TTypKumulUdaj k : {kuOdber, kuTechnologickaSpotreba})
        if (hodnota(kOdecet, k) == Currency()) zapsat(kOdecet, k, hodnota(kPocStav, k));
    // Only a reading of exactly 0 is replaced, so typed ones survive a repeated pass. With a state
    // of 1250 the example reading is 1350, a month of 100.
    if (hodnota(kOdecet, kuVyroba) == Currency())
        zapsat(kOdecet, kuVyroba, hodnota(kPocStav, kuVyroba) + PrikladVyroba);
    // The supply depends on FZelenyBonus, so nactiParametryVyrobny must have run before: a state
    // of 800 becomes 850 with the green bonus and 900 without it.
    if (hodnota(kOdecet, kuDodavka) == Currency())
        zapsat(kOdecet, kuDodavka,
               hodnota(kPocStav, kuDodavka) + (FZelenyBonus ? PrikladDodavkaBonus : PrikladDodavkaVykup));
    ulozitRadek();
}

void TfPrvniSpusteni::kontrolaVyroby()
{
    // The row is posted first so that the checks work on stored values. Each failure raises an
    // error, which stops SetFaze before anything is written to the database.
    ulozitRadek();
    if (VarToIntDef(mdPruvodce.FieldByName(QStringLiteral("mesic"))->Value(), 0) == 0)
        RaiseError(QStringLiteral("Zadejte měsíc vyúčtování"));
    if (VarToIntDef(mdPruvodce.FieldByName(QStringLiteral("rok"))->Value(), 0) == 0)
        RaiseError(QStringLiteral("Zadejte rok vyúčtování"));
    // Without the green bonus the supply is what gets billed, so a zero reading is refused. The
    // example fills it in, so this concerns a user who cleared it.
    if (!FZelenyBonus && hodnota(kOdecet, kuDodavka) == Currency())
        RaiseError(QStringLiteral("Není zadaná žádná dodávka elektřiny do distribuční sítě v režimu výkupních cen "
                                  "přímého prodeje"));
    // The sign check needs both the meter readings and the month's differences, since a positive
    // reading can still give a negative month.
    TKumulUdaje odecty{}, mesicni{};
    for (const Udaj &u : Udaje) {
        odecty[u.typ] = hodnota(kOdecet, u.typ);
        mesicni[u.typ] = MesicniHodnota(u.typ);
    }
    TfZapisVyuctovani::KontrolaZnamenek(odecty, mesicni);
}

// Serves the invoice and the production record alike through their common base. The month's value
// goes into the cumulative column too, so a reading 100 above its initial state stores 100 in
// both.
void TfPrvniSpusteni::naplnitHodnoty(TVyrobaBase &zaznam) const
{
    zaznam.SetKodVyrobny(FKodVyrobny);
    for (const Udaj &u : Udaje) {
        const Variant v(MesicniHodnota(u.typ));
        zaznam.SetVariant(KumulUdajPole[u.typ], v);
        zaznam.SetVariant(KumulUdajPole[u.typ] + QStringLiteral("Kumul"), v);
    }
    // A two-tariff plant's example supply is all low tariff.
    if (FTarifniSazba == tsDvoutarifni) {
        // The low tariff supply equals the whole supply, which leaves nothing for the high tariff.
        const Variant v(MesicniHodnota(kuDodavka));
        zaznam.SetVariant(KumulUdajPole[kuDodavkaNT], v);
        zaznam.SetVariant(KumulUdajPole[kuDodavkaNT] + QStringLiteral("Kumul"), v);
    }
}

void TfPrvniSpusteni::dokoncitFakturu(TFakVyd &fak)
{
    const int mesic = fak.GetIntegerValue(TVyrobaBase::imesic);
    // The invoice is dated on the last day of its month, for example 31 March with the due date 21
    // days later, on 21 April. An invoice without a valid month takes today's date.
    const TDateTime datum = mesic >= 1 && mesic <= 12 ? LastDayOfMonth(MesicRokToDate(fak.MesicRok())) : Date();
    fak.SetDateTimeValue(TFakVyd::idVystav, datum);
    fak.SetVariant(QStringLiteral("dSplat"), Variant::fromDateTime(datum + 21));
    // The plant is set before its default values are taken, and those before PrepocetCena, which
    // calculates the price from what the invoice holds by then and from the VAT valid on the issue
    // date.
    fak.SetKodVyrobny(FKodVyrobny);
    fak.SetDefaultValuesVyrobna(FKodVyrobny);
    auto dph = TZaznamDPHPvrClass::Instance().Create(fak.GetPripojeni());
    fak.PrepocetCena(static_cast<TZaznamDPH &>(*dph).GetDPH(datum, nullptr, true));
    Variant idRady = Variant::null();
    TfFormUrEdit::VyberCisRadu(TFakVydClass::Instance(), 0, idRady);
    const int rada = VarToIntDef(idRady, 0);
    // The series is remembered because smazatPriklad has to return the number to the same one; 0
    // means the number was made by cisloBezRady and there is no series to correct.
    FIdCisRadyPrikladu = rada;
    if (rada > 0) fak.SetCisloZRady(rada);
    else cisloBezRady(fak, datum);
}

// The example records of an earlier pass go, the invoice first: deleting it
// releases the production month it billed.
void TfPrvniSpusteni::smazatPriklad()
{
    const TPripojeni p = pripojeni();
    auto smazat = [&p](const TZaznamClass &cls, int id) {
        // The ids are not positive before the first example exists, so the first pass deletes
        // nothing.
        if (id > 0) cls.Delete(nullptr, IntegerArray{id}, p, false, tsdSmazat, {}, false, 0, QString());
    };
    // The example's number goes back to the series, so the invoice that
    // replaces it takes it again and the series keeps no gap: a cleared
    // counter is counted again from the stored invoices.
    std::unique_ptr<TFakVyd> priklad;
    // The invoice is loaded before it is deleted because PostCislo below still needs the record
    // once its row is gone.
    if (FIdFakVyd > 0 && FIdCisRadyPrikladu > 0) {
        priklad = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), p);
        priklad->Load(FIdFakVyd);
    }
    smazat(TFakVydClass::Instance(), FIdFakVyd);
    if (priklad)
        TFakVydClass::Instance().GetCisRadaClass()->PostCislo(*priklad, FIdCisRadyPrikladu, 0, 0, p);
    // In the monthly case both ids name the same record, which has just been deleted with the
    // invoice. Only a separately stored production record is left to delete here.
    if (FPrikladVyroba) smazat(TVyrobaClass::Instance(), FIdVyrobaBase_AktualStav);
}

void TfPrvniSpusteni::vytvoritPriklad()
{
    const TPripojeni p = pripojeni();
    // Null becomes 0 in either part, and CheckMesicRok judges the period before the transaction
    // begins or anything is deleted.
    const TMesicRok obdobi{uint16_t(VarToIntDef(mdPruvodce.FieldByName(QStringLiteral("mesic"))->Value(), 0)),
                           uint16_t(VarToIntDef(mdPruvodce.FieldByName(QStringLiteral("rok"))->Value(), 0))};
    CheckMesicRok(obdobi, true);
    const bool mesicni = FVyuctovaciObdobi == voMesicni;
    // The message comes before the transaction, so the database is not held while the user reads
    // it.
    if (!mesicni)
        MsgBox(QStringLiteral("<b>Pro tento příklad bude faktura vystavena pouze s jedním měsíčním "
                              "vyúčtováním</b><br>Později fakturu smažte a přidejte další výrobu"),
               MB_ICONINFORMATION);

    // All or nothing: a failure leaves neither half of the example nor a changed plant.
    TUrTransLevel transakce;
    transakce.Begin(p.dbServer, QStringLiteral("TfPrvniSpusteni.Priklad"));
    // The old example goes inside the transaction, so when the new one fails the old one stays.
    // Going first, it also frees its month and its number for the replacement.
    smazatPriklad();

    auto vyrobna = nactiVyrobnu(FKodVyrobny);
    if (vyrobna->Id() < 1) RaiseError(QStringLiteral("Výrobna \"%1\" nebyla nalezena.").arg(FKodVyrobny));
    // The states typed in the wizard are written back to the plant; predvyplnitStavy took them
    // from there, so untouched ones return unchanged.
    for (const Udaj &u : Udaje)
        vyrobna->SetVariant(QStringLiteral("PocStav_") + KumulUdajPole[u.typ], Variant(hodnota(kPocStav, u.typ)));
    vyrobna->Post();

    int idVyroba = -1, idFak = -1;
    // A plant billed monthly gets a single record that is both production and invoice. Any other
    // period needs a production record for the month and an invoice that bills it.
    if (mesicni) {
        auto fak = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), p);
        fak->SetDefaultValues();
        // The period is set before dokoncitFakturu, which derives the issue date from the month.
        fak->SetMesicRok(obdobi);
        naplnitHodnoty(*fak);
        dokoncitFakturu(*fak);
        // The date of taxable supply is set equal to the issue date that dokoncitFakturu has just
        // stored.
        fak->SetVariantValue(TFakVyd::idZdan, fak->GetVariantValue(TFakVyd::idVystav));
        fak->Post();
        idVyroba = idFak = fak->Id();
    } else {
        auto vyroba = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), p);
        vyroba->SetDefaultValues();
        vyroba->SetMesicRok(obdobi);
        naplnitHodnoty(*vyroba);
        vyroba->Post();
        idVyroba = vyroba->Id();

        auto fak = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), p);
        fak->SetDefaultValues();
        naplnitHodnoty(*fak);
        dokoncitFakturu(*fak);
        fak->Post();
        idFak = fak->Id();

        // The production record is loaded again and then given the invoice's number, which ties
        // the two together. This can only come last, as the number is not known until the invoice
        // is completed.
        vyroba->Load(idVyroba);
        vyroba->SetStringValue(TVyroba::icFak, fak->Cislo());
        vyroba->Post();
    }
    transakce.Commit();
    // The ids change only after the commit. An error before it leaves them on the earlier example,
    // which the undone transaction has kept.
    FIdVyrobaBase_AktualStav = idVyroba;
    FIdFakVyd = idFak;
    FPrikladVyroba = !mesicni;
}

void TfPrvniSpusteni::SetFaze(int indexAktual, int indexNext, bool aNext)
{
    // Next on the last phase has no page to go to; it reports success and closes the wizard.
    if (aNext && indexAktual == fKontakt && indexNext >= PocetFazi) {
        SetRes(true);
        close();
        return;
    }
    // Any other step outside the pages, such as going back from the first one, is ignored.
    if (indexNext < 0 || indexNext >= PGFaze->count()) return;

    if (indexNext == fUvod || indexNext == fVyrobce) ukazVyrobce();
    // The typed name has to be stored before the next check, which reads it from the settings and
    // would otherwise refuse a name just entered.
    if (aNext && indexAktual == fVyrobce) ulozitNazevVyrobce();
    if (aNext && indexNext == fVyrobna && Trim(PvrModulNutny().NazevVyrobce()).isEmpty())
        RaiseError(QStringLiteral("Zadejte název výrobce"));
    // Work on leaving a phase forward is done before the page changes, so a
    // refusal or a failure keeps the wizard where it was.
    if (aNext && indexAktual == fVyrobna) {
        // The parameters come first: predvyplnitStavy uses the plant code they load, and a missing
        // plant raises an error before any state is touched.
        nactiParametryVyrobny();
        predvyplnitStavy();
    }
    if (aNext && indexAktual == fPocStavy) prikladOdectu();
    if (aNext && indexAktual == fVyroba) {
        // The check must pass before vytvoritPriklad, which begins by deleting the previous
        // example.
        kontrolaVyroby();
        vytvoritPriklad();
    }

    TfPvrPruvodce::SetFaze(indexAktual, indexNext, aNext);

    // Done after the page change, so the plant's phase is already shown when its missing name and
    // address are filled in.
    if (aNext && indexNext == fVyrobna) doplnitVyrobnu();
    // The green bonus has no invoice print: its page is passed either way.
    if (indexNext == fTiskFaktury && FZelenyBonus) {
        // The step continues in the direction the user was going, so going back from the statement
        // does not bounce him forward again. The nested move handles the page it reaches, hence
        // the return.
        if (aNext) NextFaze();
        else PriorFaze();
        return;
    }
    // The button's caption is set on each arrival, because the user may have gone back and chosen
    // a plant with the other billing mode.
    if (indexNext == fTiskVykazu)
        btnTiskVykazu->setText(FZelenyBonus ? QStringLiteral("Výkaz OTE") : QStringLiteral("Tisk měsíčního výkazu"));
}
