/*
 * Drives the first-run wizard through its own buttons and dataset and checks the phase it lands
 * on, the dialogs it raises and the rows it leaves in the database. A test stores a plant, creates
 * the wizard at its introduction, clicks forward to the readings, enters a period and states, and
 * goes on to the printing pages. Dialogs are modal, so their scripted answers have to be queued
 * before the click that raises them. The two print hooks are static members shared by all wizards,
 * so the fixture swaps them for recorders in SetUp and puts them back in TearDown.
 */
#include "VyuctovaniFixture.h"

#include "DateTime.h"
#include "QtTestText.h"
#include "Screenshot.h"
#include "uNasPvr.h"
#include "uPrvniSpusteni.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace vyuctovani;

namespace {

// M1 and Q1 are the billing fixture's monthly and quarterly plants.
// Monthly green-bonus plant G1 on the two-tariff rate: 3.00 + 0.10, no loss, no states.
const Plant G1{"G1", voMesicni, "3", "0.1", "0", 0, 0, 0};

// Holds one wizard at a time together with what it reported outwards. The helpers dal, zpet and
// zapis dereference w, so pruvodce() has to run first. CancelLeavesNoRows does without it, because
// there the wizard is opened by its own Open().
struct PrvniSpusteniPruvodce : VyuctovaniFixture {
    std::unique_ptr<TfPrvniSpusteni> w;
    // Invoice ids handed to the two print hooks, and the page indexes on which the settings dialog
    // opened, in order of arrival.
    QList<int> faktury, vykazy, nastaveni;
    std::pair<std::function<void(int)>, std::function<void(int)>> puvodniTisk;

    // The product settings, shown modally: the page they open on, then closed.
    void nastaveniPvr()
    {
        // Queued before the button is clicked, since the click does not return until the modal
        // dialog is closed. The cast is to a reference, so a different dialog opening here throws
        // std::bad_cast instead of recording a wrong page.
        dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
            auto &n = dynamic_cast<TfNasPvr &>(d);
            nastaveni << n.PageList1->currentIndex();
            n.close();
        }));
    }

    void SetUp() override
    {
        VyuctovaniFixture::SetUp();
        ulozDistributora(14);
        platceDPH(true);
        vyrobce(QStringLiteral("Sluneční s.r.o."), QStringLiteral("Polní 7"), QStringLiteral("Třebíč"));
        // Saved before the next two lines overwrite the hooks; TearDown and the preview test need
        // the real printing functions.
        puvodniTisk = {TfPrvniSpusteni::TiskniFakturu, TfPrvniSpusteni::TiskniMesicniVykaz};
        TfPrvniSpusteni::TiskniFakturu = [this](int id) { faktury << id; };
        TfPrvniSpusteni::TiskniMesicniVykaz = [this](int id) { vykazy << id; };
    }
    void TearDown() override
    {
        // The wizard goes first, while the hooks and the base fixture it was created under still
        // exist. The hooks then have to be restored, because the recorders capture this fixture
        // and would point to a destroyed object in a later test.
        w.reset();
        TfPrvniSpusteni::TiskniFakturu = puvodniTisk.first;
        TfPrvniSpusteni::TiskniMesicniVykaz = puvodniTisk.second;
        VyuctovaniFixture::TearDown();
    }
    void vyrobce(const QString &nazev, const QString &ulice, const QString &mesto)
    {
        // Changes the producer in the module's in-memory parameters. Empty strings are accepted,
        // which is how the tests get a producer without a name or street.
        MemTable &lokal = *PvrModul()->mdParSys_Lokal;
        lokal.Edit();
        lokal.FieldByName(QStringLiteral("firma_nazev"))->SetValue(Variant(nazev));
        lokal.FieldByName(QStringLiteral("firma_ulice"))->SetValue(Variant(ulice));
        lokal.FieldByName(QStringLiteral("firma_mesto"))->SetValue(Variant(mesto));
        lokal.Post();
    }
    void vyrobna(const Plant &p, bool zelenyBonus, TTarifniSazba sazba = tsJednotarifni)
    {
        ulozVyrobnu(p);
        // ulozVyrobnu takes just the Plant, so the bonus and the tariff rate are set afterwards,
        // with true written as -1. The code is pasted into the SQL text and therefore must not
        // contain an apostrophe.
        ExecSQL(QStringLiteral("UPDATE Vyrobny SET ZelenyBonus=%1, TarifniSazba=%2 WHERE Kod='%3'")
                    .arg(zelenyBonus ? -1 : 0)
                    .arg(int(sazba))
                    .arg(QString::fromLatin1(p.kod)),
                pripojeni.dbServer);
        // The plants as a new start reads them.
        PvrModul()->mdVyrobny->SetActive(false);
        PvrModul()->mdVyrobny->SetActive(true);
    }
    TfPrvniSpusteni &pruvodce()
    {
        // On a repeated call the new wizard is constructed before the assignment destroys the old
        // one. The returned reference is valid until the next call or TearDown. The window is not
        // run modally, so the test keeps control between clicks.
        w = std::make_unique<TfPrvniSpusteni>();
        w->GotoFaze(TfPrvniSpusteni::fUvod);
        return *w;
    }
    void dal(int kolikrat = 1)
    {
        // A refused step leaves the phase as it was, and the loop does not notice it, so callers
        // check GetFaze() afterwards. From the introduction, one click reaches the producer, two
        // the plant, three the initial states and four the readings.
        for (int i = 0; i < kolikrat; ++i) w->btnNext->click();
    }
    void zpet() { w->btnPrior->click(); }
    void zapis(const QString &pole, const Variant &v)
    {
        // Writes to the dataset rather than to the edits and posts at once, so the value is
        // complete before the test reads a computed result or clicks on. The state check avoids
        // calling Edit on a record already being edited.
        DataSet &md = w->mdPruvodce;
        if (md.State() != dsEdit) md.Edit();
        md.FieldByName(pole)->SetValue(v);
        md.Post();
    }
    void obdobi(int mesic, int rok)
    {
        zapis(QStringLiteral("mesic"), Variant(mesic));
        zapis(QStringLiteral("rok"), Variant(rok));
    }
    int pocet(const char *tabulka) const
    {
        return value(QStringLiteral("select count(*) from ") + QString::fromLatin1(tabulka)).toInt();
    }
    QStringList posledniOtazky(int od)
    {
        // The request list grows through the whole test, so a caller notes its size first and
        // passes it as od to get just the texts raised since then.
        QStringList t;
        for (int i = od; i < dialogs->requests().size(); ++i) t << dialogs->requests()[i].text;
        return t;
    }
};

// One invoice row as "cislo|mesic|rok|Vyroba|Dodavka|Odber|VyrobaKumul|DodavkaKumul|CenaBDz|CenaDPHz|CenaSD|CenaKUhrade".
QString faktura(const VyuctovaniFixture &f)
{
    const QStringList r = f.rows(QStringLiteral("select cislo, mesic, rok, Vyroba, Dodavka, Odber, VyrobaKumul, "
                                                "DodavkaKumul, CenaBDz, CenaDPHz, CenaSD, CenaKUhrade from Fak"));
    // With no invoice this gives an empty string and with several the rows joined by line breaks,
    // so comparing with a single expected row also proves that there is exactly one. The tests cut
    // the result by position, so the column order matters.
    return r.size() == 1 ? r[0] : r.join(QLatin1Char('\n'));
}

// The longest path: every phase from the introduction to the contact page, with one step back to
// change a reading.
TEST_F(PrvniSpusteniPruvodce, MonthlyPlantGetsOneExampleInvoiceAlsoAfterGoingBack)
{
    vyrobna(M1, false);
    TfPrvniSpusteni &p = pruvodce();
    EXPECT_TRUE(p.JvLinkLabel1->text().contains(QStringLiteral("Uživatel: Sluneční s.r.o.")));
    EXPECT_FALSE(p.btnPrior->isEnabled());
    SaveScreenshot(p, "prvni_uvod");
    dal();
    EXPECT_EQ(p.editNazevVyrobce->text(), QStringLiteral("Sluneční s.r.o."));
    nastaveniPvr();
    p.btnNastaveniVyrobce->click();
    dal(2);
    // The initial states come from the plant.
    ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fPocStavy);
    EXPECT_EQ(VarToCurrDef(p.mdPruvodce.FieldByName(QStringLiteral("PocStav_Vyroba"))->Value(), Currency()),
              Currency(1000));
    SaveScreenshot(p, "prvni_pocstavy");
    dal();
    obdobi(3, 2025);
    EXPECT_EQ(p.labZapisujte->text(), QStringLiteral("Zapisujte stav elektroměru na konci měsíce březen"));
    zapis(QStringLiteral("Odecet_Vyroba"), Variant(Currency(2200)));
    zapis(QStringLiteral("Odecet_Dodavka"), Variant(Currency(1600)));
    zapis(QStringLiteral("Odecet_Odber"), Variant(Currency(35)));
    EXPECT_EQ(p.MesicniHodnota(kuDodavka), Currency(1100));
    // The supply reading's help beside the wizard, as its edit gets the focus.
    for (QWidget *e : p.findChildren<QWidget *>())
        if (e->property("kumulUdaj") == QVariant(int(kuDodavka))) {
            // Sent directly to the edit, so the help text is already updated when the next
            // expectation reads it and the test does not depend on the window being active.
            QFocusEvent fokus(QEvent::FocusIn);
            QApplication::sendEvent(e, &fokus);
            break;
        }
    EXPECT_TRUE(p.FazePopisLabel().contains(qs("čtyřkvadrantového")));
    SaveScreenshot(p, "prvni_vyroba");
    dal();
    ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fTiskFaktury) << otazky();
    EXPECT_EQ(pocet("Vyroba"), 0) << "a monthly plant's month is its invoice";
    // Month 1200, supply 1100, loss round(2 % × 1100) = 22; base 3.525 × 1078 = 3799.95,
    // VAT 21 % of it 797.99 (total to the haler 4597.94), to pay to 0.50: 4598.
    // Numbered by the new database's invoice series: year of issue and sequence.
    EXPECT_EQ(faktura(*this), QStringLiteral("2025/0001|3|2025|1200|1100|15|1200|1100|3799,95|797,99|4597,94|4598"))
        << faktura(*this).toStdString();
    // Issue and tax dates are the last day of the billed month, and the invoice is due 21 days
    // later: 31 March gives 21 April.
    EXPECT_EQ(value(QStringLiteral("select dVystav from Fak")).toDateTime(), EncodeDate(2025, 3, 31));
    EXPECT_EQ(value(QStringLiteral("select dZdan from Fak")).toDateTime(), EncodeDate(2025, 3, 31));
    EXPECT_EQ(value(QStringLiteral("select dSplat from Fak")).toDateTime(), EncodeDate(2025, 4, 21));
    EXPECT_EQ(rows(QStringLiteral("select PocStav_Vyroba, PocStav_Dodavka, PocStav_Odber from Vyrobny")),
              QStringList{QStringLiteral("1000|500|20")});
    const int prvni = p.IdFakVyd();
    // For a monthly plant the base record is the invoice itself; the quarterly test shows the same
    // method returning the id of the month's row.
    EXPECT_EQ(p.IdVyrobaBase(), prvni);
    p.btnTiskFaktury->click();
    EXPECT_EQ(faktury, QList<int>{prvni});

    // Back to the readings and forward again: the example is replaced, not added.
    zpet();
    ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fVyroba);
    zapis(QStringLiteral("Odecet_Dodavka"), Variant(Currency(1500)));
    dal();
    ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fTiskFaktury) << otazky();
    // The id changes although the number stays the same: the old row is replaced by a new one, not
    // updated.
    EXPECT_NE(p.IdFakVyd(), prvni);
    // Supply 1000, loss 20; base 3.525 × 980 = 3454.5, VAT 725.445 to the even haler
    // 725.44, total 4179.94, to pay 4180. The replaced example's number is taken
    // again: the series of tax documents keeps no gap.
    EXPECT_EQ(faktura(*this), QStringLiteral("2025/0001|3|2025|1200|1000|15|1200|1000|3454,5|725,44|4179,94|4180"))
        << faktura(*this).toStdString();

    dal();
    EXPECT_EQ(p.btnTiskVykazu->text(), QStringLiteral("Tisk měsíčního výkazu"));
    p.btnTiskVykazu->click();
    EXPECT_EQ(vykazy, QList<int>{p.IdFakVyd()});
    dal();
    ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fPripominka);
    SaveScreenshot(p, "prvni_pripominka");
    nastaveniPvr();
    p.btnAno->click();
    // Page 0 was opened from the producer phase and page 6 from the reminder.
    EXPECT_EQ(nastaveni, (QList<int>{0, 6}));
    p.btnNe->click();
    EXPECT_EQ(p.GetFaze(), TfPrvniSpusteni::fKontakt);
    EXPECT_TRUE(p.labKontakt->text().contains(QStringLiteral("mailto:")));
    SaveScreenshot(p, "prvni_kontakt");
    EXPECT_TRUE(dialogs->allAnswered());
    // The two settings dialogs are the sole requests, so neither creating the invoice nor
    // replacing it asked anything.
    EXPECT_EQ(dialogs->requests().size(), 2) << otazky();
}

TEST_F(PrvniSpusteniPruvodce, QuarterlyPlantGetsAMonthAndOneInvoiceCarryingIt)
{
    vyrobna(Q1, false);
    pruvodce();
    dal(4);
    obdobi(2, 2025);
    // Readings left at 0 become the example: 100 produced and, without the bonus, 100 supplied.
    EXPECT_EQ(w->MesicniHodnota(kuVyroba), Currency(100));
    EXPECT_EQ(w->MesicniHodnota(kuDodavka), Currency(100));
    EXPECT_EQ(w->MesicniHodnota(kuOdber), Currency());
    // The message about a single monthly billing comes up during the next click, so its answer is
    // queued here.
    dialogs->push(ScriptedAnswer::Press(0));
    dal();
    ASSERT_EQ(w->GetFaze(), TfPrvniSpusteni::fTiskFaktury) << otazky();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(dialogs->requests()[0].text.contains(QStringLiteral("pouze s jedním měsíčním vyúčtováním")));

    // Base 2.80 × 100 = 280, VAT 58.80, to pay 339 (338.80 to 0.50).
    const QString cislo = faktura(*this).section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(faktura(*this).section(QLatin1Char('|'), 3), QStringLiteral("100|100|0|100|100|280|58,8|338,8|339"));
    EXPECT_EQ(value(QStringLiteral("select dSplat from Fak")).toDateTime(), Date() + 21);
    // Unlike a monthly plant, the month has its own row here, tied to the invoice by the number in
    // cFak.
    EXPECT_EQ(rows(QStringLiteral("select mesic, rok, Vyroba, Dodavka, cFak from Vyroba")),
              QStringList{QStringLiteral("2|2025|100|100|") + cislo});
    EXPECT_EQ(TFakVydClass::Instance().GetTypFaktury(w->IdFakVyd()), tfKumulovana);

    // Going back and forward again leaves one month and one invoice.
    zpet();
    // The plant starts at 50000, so this reading makes 200 produced instead of the example 100.
    zapis(QStringLiteral("Odecet_Vyroba"), Variant(Currency(50200)));
    // Replacing the example raises the message again, so it needs a second answer.
    dialogs->push(ScriptedAnswer::Press(0));
    dal();
    ASSERT_EQ(w->GetFaze(), TfPrvniSpusteni::fTiskFaktury) << otazky();
    EXPECT_EQ(pocet("Fak"), 1);
    EXPECT_EQ(rows(QStringLiteral("select Vyroba, cFak from Vyroba")),
              QStringList{QStringLiteral("200|") + faktura(*this).section(QLatin1Char('|'), 0, 0)});
    // One row is left and its id is the one the wizard holds, so the base id moved along with the
    // replacement.
    EXPECT_EQ(rows(QStringLiteral("select Id from Vyroba")), QStringList{QString::number(w->IdVyrobaBase())});
}

TEST_F(PrvniSpusteniPruvodce, GreenBonusSkipsTheInvoicePrintAndOffersTheOteStatement)
{
    vyrobna(G1, true, tsDvoutarifni);
    pruvodce();
    dal(4);
    obdobi(1, 2025);
    // With the bonus the example supply is 50.
    EXPECT_EQ(w->MesicniHodnota(kuDodavka), Currency(50));
    // One click goes from the readings straight to the statement, with no invoice print phase
    // between.
    dal();
    ASSERT_EQ(w->GetFaze(), TfPrvniSpusteni::fTiskVykazu) << otazky();
    EXPECT_EQ(w->btnTiskVykazu->text(), QStringLiteral("Výkaz OTE"));
    SaveScreenshot(*w, "prvni_ote");
    // 3.10 × 50 supplied + 3.00 × (100 − 50) own use = 305; VAT 64.05; to pay 369.
    EXPECT_EQ(rows(QStringLiteral("select Dodavka, DodavkaNT, DodavkaNTKumul, ZelenyBonus, CenaBDz, CenaSD, "
                                  "CenaKUhrade from Fak")),
              QStringList{QStringLiteral("50|50|50|True|305|369,05|369")});
    // Back from the statement passes the invoice print too.
    zpet();
    EXPECT_EQ(w->GetFaze(), TfPrvniSpusteni::fVyroba);
}

TEST_F(PrvniSpusteniPruvodce, ThePrintButtonsPreviewTheExampleDocuments)
{
    // Undoes the recorders from SetUp, so the buttons run the real printing and open a preview.
    TfPrvniSpusteni::TiskniFakturu = puvodniTisk.first;
    TfPrvniSpusteni::TiskniMesicniVykaz = puvodniTisk.second;
    // A null title marks a page that is not checked for that plant.
    struct Case {
        const Plant &vyrobna;
        bool zelenyBonus;
        const char *nahledFaktury; // nullptr: no invoice print page
        const char *nahledVykazu;
    };
    const Case cases[] = {{M1, false, "Faktura - ", nullptr}, {G1, true, nullptr, "Výkaz OTE - "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vyrobna.kod);
        ExecSQL(QStringLiteral("DELETE FROM Vyrobny"), pripojeni.dbServer);
        vyrobna(c.vyrobna, c.zelenyBonus);
        pruvodce();
        dal(4);
        obdobi(1, 2025);
        dal();
        // Clicks a print button, closes the preview with Esc and returns the title of the first
        // dialog raised by the click. If none opened the result is empty, and the caller's
        // startsWith check fails.
        auto nahled = [this](QPushButton *b) {
            const int od = int(dialogs->requests().size());
            dialogs->push(ScriptedAnswer::Esc());
            b->click();
            EXPECT_TRUE(dialogs->allAnswered()) << otazky();
            return od < dialogs->requests().size() ? dialogs->requests()[od].title : QString();
        };
        if (c.nahledFaktury) {
            ASSERT_EQ(w->GetFaze(), TfPrvniSpusteni::fTiskFaktury) << otazky();
            EXPECT_TRUE(nahled(w->btnTiskFaktury).startsWith(QString::fromUtf8(c.nahledFaktury))) << otazky();
        }
        if (c.nahledVykazu) {
            ASSERT_EQ(w->GetFaze(), TfPrvniSpusteni::fTiskVykazu) << otazky();
            EXPECT_TRUE(nahled(w->btnTiskVykazu).startsWith(QString::fromUtf8(c.nahledVykazu))) << otazky();
        }
        // The wizard is dropped before its invoice is deleted. Clearing Fak is enough for the next
        // case, as both plants are monthly and leave no row in Vyroba.
        w.reset();
        ExecSQL(QStringLiteral("DELETE FROM Fak"), pripojeni.dbServer);
    }
}

TEST_F(PrvniSpusteniPruvodce, RefusalsKeepTheWizardAndCreateNothing)
{
    // One change to an otherwise acceptable readings page, and a part of the message it must
    // cause.
    struct Case {
        const char *jak;
        std::function<void(PrvniSpusteniPruvodce &)> zmena;
        const char *chyba;
    };
    const Case cases[] = {
        {"no month", [](PrvniSpusteniPruvodce &t) { t.zapis(QStringLiteral("mesic"), Variant::null()); },
         "Zadejte měsíc vyúčtování"},
        {"no year", [](PrvniSpusteniPruvodce &t) { t.zapis(QStringLiteral("rok"), Variant::null()); },
         "Zadejte rok vyúčtování"},
        {"no supply at purchase prices",
         [](PrvniSpusteniPruvodce &t) { t.zapis(QStringLiteral("Odecet_Dodavka"), Variant(Currency())); },
         "Není zadaná žádná dodávka elektřiny"},
        {"reading below the initial state",
         [](PrvniSpusteniPruvodce &t) { t.zapis(QStringLiteral("Odecet_Vyroba"), Variant(Currency(900))); },
         "Výroba nemůže být záporná"},
    };
    vyrobna(M1, false);
    for (const Case &c : cases) {
        // A new wizard for each case, so a value spoiled by the previous one does not carry over.
        // The period is not entered, so the month and year are those the wizard offers.
        pruvodce();
        dal(4);
        ASSERT_EQ(w->GetFaze(), TfPrvniSpusteni::fVyroba);
        // For example, the last case reads 900 against an initial state of 1000, which makes a
        // production of -100.
        c.zmena(*this);
        const int od = int(dialogs->requests().size());
        dialogs->push(ScriptedAnswer::Press(0));
        dal();
        EXPECT_EQ(w->GetFaze(), TfPrvniSpusteni::fVyroba) << c.jak;
        EXPECT_TRUE(posledniOtazky(od).join(QLatin1Char('\n')).contains(QString::fromUtf8(c.chyba)))
            << c.jak << ": " << otazky();
        EXPECT_EQ(pocet("Fak") + pocet("Vyroba"), 0) << c.jak;
        // -1 means that the wizard holds no invoice.
        EXPECT_EQ(w->IdFakVyd(), -1) << c.jak;
    }

    // A producer without a name cannot pass to the plant.
    vyrobce(QString(), QString(), QString());
    pruvodce();
    dialogs->push(ScriptedAnswer::Press(0));
    // The first click reaches the producer phase and the second is refused there, so one answer is
    // enough.
    dal(2);
    EXPECT_EQ(w->GetFaze(), TfPrvniSpusteni::fVyrobce);
    EXPECT_EQ(dialogs->requests().back().text, QStringLiteral("Zadejte název výrobce"));
    // The phase asks for the name: typed there, it is the producer's.
    ASSERT_FALSE(w->editNazevVyrobce->isReadOnly());
    w->editNazevVyrobce->setText(QStringLiteral("  Mlýn Pod Skalou "));
    dal();
    EXPECT_EQ(w->GetFaze(), TfPrvniSpusteni::fVyrobna) << otazky();
    // The spaces typed around the name are trimmed before it is stored. The query below checks
    // that it also reached the database, in a single Cis row, and not just the module's memory.
    EXPECT_EQ(PvrModul()->GetAdrRec().Nazev, QStringLiteral("Mlýn Pod Skalou"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from Cis where Data like '%Mlýn Pod Skalou%'")).toInt(), 1);
    // Once given, the name is changed in the producer's settings only.
    zpet();
    EXPECT_TRUE(w->editNazevVyrobce->isReadOnly());
}

TEST_F(PrvniSpusteniPruvodce, CancelLeavesNoRows)
{
    vyrobna(Q1, false);
    // Open() blocks until the wizard closes, so the whole course is scripted in advance and runs
    // inside it. The allAnswered check below matters: had no dialog appeared, the expectations in
    // this script would not have run at all.
    dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
        auto &p = dynamic_cast<TfPrvniSpusteni &>(d);
        for (int i = 0; i < 4; ++i) p.btnNext->click();
        EXPECT_EQ(p.GetFaze(), TfPrvniSpusteni::fVyroba);
        p.btnStorno->click();
    }));
    TfPrvniSpusteni::Open();
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(pocet("Fak") + pocet("Vyroba"), 0);
}

TEST_F(PrvniSpusteniPruvodce, APlantWithoutNameOrAddressTakesTheProducers)
{
    struct Case {
        const char *ulice, *mesto, *adresa;
    };
    // The second case has no street, and the address must then be the town alone, without a
    // leading comma.
    const Case cases[] = {{"Polní 7", "Třebíč", "Polní 7, Třebíč"}, {"", "Třebíč", "Třebíč"}};
    vyrobna(M1, false);
    for (const Case &c : cases) {
        // Covers both forms of a missing value, NULL and an empty string, and also clears what the
        // previous case filled in.
        ExecSQL(QStringLiteral("UPDATE Vyrobny SET Nazev=NULL, AdresaVyrobny=''"), pripojeni.dbServer);
        vyrobce(QStringLiteral("Sluneční s.r.o."), QString::fromUtf8(c.ulice), QString::fromUtf8(c.mesto));
        pruvodce();
        // The values are already in the database on arrival at the plant phase, before anything is
        // confirmed there.
        dal(2);
        ASSERT_EQ(w->GetFaze(), TfPrvniSpusteni::fVyrobna) << otazky();
        EXPECT_EQ(rows(QStringLiteral("select Nazev, AdresaVyrobny from Vyrobny")),
                  QStringList{QStringLiteral("Sluneční s.r.o.|") + QString::fromUtf8(c.adresa)});
    }
    // A plant with its own name and address keeps them.
    ExecSQL(QStringLiteral("UPDATE Vyrobny SET Nazev='Mlýn', AdresaVyrobny='U splavu 1'"), pripojeni.dbServer);
    pruvodce();
    dal(2);
    EXPECT_EQ(rows(QStringLiteral("select Nazev, AdresaVyrobny from Vyrobny")),
              QStringList{QStringLiteral("Mlýn|U splavu 1")});
}

} // namespace
