/*
 * Checks the production record's edit form: the link between a month's value and its cumulative
 * value, presets, the tariff panel, and what a save refuses or merely warns about. A test stores
 * earlier months with ulozMesic, opens a hidden-style form with otevri, types through zadej and
 * reads back through hodnota. Answers to dialogs are queued in dialogs before the call that raises
 * them, in the order the windows come. The requests already answered stay listed, so indexes into
 * them count from the start of the test.
 */
#include "VyuctovaniFixture.h"

#include "EditButton.h"

using namespace vyuctovani;

namespace {

struct VyrobaEdit : VyuctovaniFixture {
    void SetUp() override
    {
        // The base set-up comes first; Q1 is then stored, because ulozMesic and otevri both refer
        // to the plant by that code.
        VyuctovaniFixture::SetUp();
        ulozVyrobnu(Q1);
    }
    // Writes a month directly through the record class, so no form computes anything: the
    // cumulative value is whatever the caller passes, and supply gets the same two figures as
    // production. Month and year are narrowed to 16 bits without a check. The returned id lets a
    // test reopen this very record.
    int ulozMesic(int mesic, int rok, int vyroba, int kumul)
    {
        auto r = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), pripojeni);
        // Defaults go in before the test's own values, which would otherwise be overwritten by
        // them.
        r->SetDefaultValues();
        r->SetKodVyrobny(QStringLiteral("Q1"));
        r->SetMesicRok(TMesicRok{uint16_t(mesic), uint16_t(rok)});
        r->SetVariant(QStringLiteral("Vyroba"), Variant(Currency(vyroba)));
        r->SetVariant(QStringLiteral("VyrobaKumul"), Variant(Currency(kumul)));
        r->SetVariant(QStringLiteral("Dodavka"), Variant(Currency(vyroba)));
        r->SetVariant(QStringLiteral("DodavkaKumul"), Variant(Currency(kumul)));
        r->Post();
        return r->Id();
    }
    // The record with the id, or a new one of Q1 (with the wizard's presets when given).
    std::unique_ptr<TfVyrobaEdit> otevri(int id, const std::optional<TPrednastaveniVyroby> &prednastaveni = {})
    {
        TFormUrEditOpen args;
        args.Id = id;
        args.Style = fsHidden;
        args.Pripojeni = pripojeni;
        args.Flags = TFormUrEditFlags{faefEditMode};
        // The form is built here rather than by the opening call, so that the plant code and the
        // presets are in it before OpenCreated runs.
        auto form = std::make_unique<TfVyrobaEdit>(args.Flags);
        form->PrednastavitKodVyrobny(QStringLiteral("Q1"));
        if (prednastaveni) form->Prednastavit(*prednastaveni);
        // Ownership passes into OpenCreated and comes back as a base pointer. The cast down relies
        // on getting back the same form that was built above.
        std::unique_ptr<TfVyrobaEdit> f(static_cast<TfVyrobaEdit *>(TfFormUrEdit::OpenCreated(std::move(form), args)));
        // Shown, as the user has it: the base shows a hidden form before its warnings.
        f->show();
        return f;
    }
};

TEST_F(VyrobaEdit, MonthAndCumulativeValuesFollowEachOther)
{
    // January gives February a previous month to build on: its cumulative 1200 is the base of the
    // sums below.
    ulozMesic(1, 2025, 1200, 1200);
    auto f = otevri(-1);
    zadej(*f, "rok", Variant(2025));
    zadej(*f, "mesic", Variant(2));
    ASSERT_TRUE(f->Frame()->PredchoziKumulUdajeExists());
    // Typing the month's value moves the cumulative one: 1200 + 100 = 1300.
    zadej(*f, "Vyroba", Variant(Currency(100)));
    EXPECT_EQ(hodnota(*f, "VyrobaKumul"), Currency(1300));
    // The other direction: 1500 − 1200 = 300 for the month.
    zadej(*f, "VyrobaKumul", Variant(Currency(1500)));
    EXPECT_EQ(hodnota(*f, "Vyroba"), Currency(300));

    // A gap in the months: no previous values, each edit on its own.
    zadej(*f, "mesic", Variant(4));
    // March has no record, so April finds nothing to build on, although January exists.
    EXPECT_FALSE(f->Frame()->PredchoziKumulUdajeExists());
    zadej(*f, "Vyroba", Variant(Currency(50)));
    // Still the 1500 typed for February: without previous values an edit of the month leaves the
    // cumulative field alone.
    EXPECT_EQ(hodnota(*f, "VyrobaKumul"), Currency(1500));

    // The first month of another year builds on zeros.
    zadej(*f, "rok", Variant(2026));
    zadej(*f, "mesic", Variant(1));
    ASSERT_TRUE(f->Frame()->PredchoziKumulUdajeExists());
    zadej(*f, "Vyroba", Variant(Currency(70)));
    // 0 + 70; the 1200 of January 2025 does not carry over into the new year.
    EXPECT_EQ(hodnota(*f, "VyrobaKumul"), Currency(70));
}

// The billing-entry wizard's presets go into the new record as typed values
// would: the cumulative values follow January's (1 200 kWh), a preset 0 is
// written, and the record counts as changed.
TEST_F(VyrobaEdit, WizardPresetsGoIntoTheNewRecordAsTyped)
{
    ulozMesic(1, 2025, 1200, 1200);
    TPrednastaveniVyroby p;
    p.KodVyrobny = QStringLiteral("Q1");
    p.Obdobi = TMesicRok{2, 2025};
    // Supply is present in the map with the value zero, which is different from leaving it out.
    p.Hodnoty = {{kuVyroba, Currency(100)}, {kuDodavka, Currency()}};
    auto f = otevri(-1, p);
    const DataSet &md = *f->Master();
    EXPECT_EQ(md.FieldByName(QStringLiteral("mesic"))->AsInteger(), 2);
    EXPECT_EQ(md.FieldByName(QStringLiteral("rok"))->AsInteger(), 2025);
    EXPECT_EQ(hodnota(*f, "Vyroba"), Currency(100));
    EXPECT_EQ(hodnota(*f, "VyrobaKumul"), Currency(1300));
    // The field itself is asked for null, because the point is a written 0 as against an empty
    // field.
    EXPECT_FALSE(md.FieldByName(QStringLiteral("Dodavka"))->IsNull());
    // 1200 from January plus the preset 0.
    EXPECT_EQ(hodnota(*f, "DodavkaKumul"), Currency(1200));
    EXPECT_TRUE(f->DataChanged());
}

// A two-tariff plant's supply is typed in the tariff panel: its two parts add
// up to the supply, and the other side follows the previous month's
// cumulative supply (1 200 kWh in January).
TEST_F(VyrobaEdit, TwoTariffSupplyComesFromThePanel)
{
    ulozMesic(1, 2025, 1200, 1200);
    // Picks the supply's month and cumulative editors, so that both get the same checks before and
    // after the tariff changes.
    const auto tlacitka = [](TfVyrobaEdit &f) {
        TfrmVyroba &r = *f.Frame();
        return std::array<DBNumberEdit *, 2>{r.editMesic[kuDodavka], r.editKumul[kuDodavka]};
    };
    {
        // The inner scope destroys this form before the plant's tariff is changed; the form opened
        // afterwards meets the new tariff.
        auto f = otevri(-1);
        for (DBNumberEdit *e : tlacitka(*f)) {
            EXPECT_FALSE(e->isReadOnly()) << "a single-tariff supply is typed in place";
            EXPECT_FALSE(e->GetEditButton(1)->Visible());
        }
    }
    ExecSQL(QStringLiteral("UPDATE Vyrobny SET TarifniSazba = 2 WHERE Kod = 'Q1'"), pripojeni.dbServer);
    auto f = otevri(-1);
    zadej(*f, "rok", Variant(2025));
    zadej(*f, "mesic", Variant(2));
    ASSERT_TRUE(f->Frame()->PredchoziKumulUdajeExists());
    for (DBNumberEdit *e : tlacitka(*f)) {
        EXPECT_TRUE(e->isReadOnly()) << "the supply is the sum of its tariff parts";
        EXPECT_TRUE(e->GetEditButton(1)->Visible());
    }
    TfrmVyroba &r = *f->Frame();
    // Each case clicks the button of one side: kumul picks the side, nt and vt are the fields
    // typed there, and the last two numbers are the supply expected on both sides. The second case
    // runs on the same form, over the values left by the first.
    const struct {
        const char *name;
        bool kumul;
        const char *nt, *vt;
        int dodavka, dodavkaKumul;
    } panely[] = {
        // The month's parts: 300 + 200; the cumulative supply 1 200 + 500.
        {"month", false, "DodavkaNT", "DodavkaVT", 500, 1700},
        // The cumulative parts: 1 000 + 900; the month's supply 1 900 − 1 200.
        {"from the start of the year", true, "DodavkaNTKumul", "DodavkaVTKumul", 700, 1900},
    };
    for (const auto &p : panely) {
        SCOPED_TRACE(p.name);
        QWidget *focused = nullptr;
        bool mesicPovolen = false, kumulPovolen = false;
        // The script runs while the panel is open, during the click below. Focus and enabled
        // states exist only then, so they are copied out into locals and compared after the panel
        // has closed.
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            focused = d.focusWidget();
            mesicPovolen = r.editMesic[kuDodavkaNT]->isEnabled() && r.editMesic[kuDodavkaVT]->isEnabled();
            kumulPovolen = r.editKumul[kuDodavkaNT]->isEnabled() && r.editKumul[kuDodavkaVT]->isEnabled();
            zadej(*f, p.nt, Variant(Currency(p.kumul ? 1000 : 300)));
            zadej(*f, p.vt, Variant(Currency(p.kumul ? 900 : 200)));
            d.accept();
        }));
        (p.kumul ? r.editKumul : r.editMesic)[kuDodavka]->GetEditButton(1)->Click();
        // Stops here if the panel never came up; the captured values would then be just their
        // initial ones.
        ASSERT_TRUE(dialogs->allAnswered()) << otazky();
        EXPECT_EQ(dialogs->requests().last().title, qs("Dvoutarifní sazba"));
        // Focus starts on the NT part of the side whose button was clicked.
        EXPECT_EQ(focused, (p.kumul ? r.editKumul : r.editMesic)[kuDodavkaNT]);
        // Only the clicked side's pair can be typed into; the other pair is locked.
        EXPECT_EQ(mesicPovolen, !p.kumul);
        EXPECT_EQ(kumulPovolen, p.kumul);
        EXPECT_EQ(hodnota(*f, "Dodavka"), Currency(p.dodavka));
        EXPECT_EQ(hodnota(*f, "DodavkaKumul"), Currency(p.dodavkaKumul));
    }
}

TEST_F(VyrobaEdit, SecondRecordOfAMonthIsRefusedButTheRecordItselfIsNot)
{
    // The id is kept because the second half opens this same record again.
    const int leden = ulozMesic(1, 2025, 1200, 1200);
    auto f = otevri(-1);
    zadej(*f, "rok", Variant(2025));
    zadej(*f, "mesic", Variant(1));
    zadej(*f, "Vyroba", Variant(Currency(10)));
    zadej(*f, "Dodavka", Variant(Currency(10)));
    dialogs->push(ScriptedAnswer::Press(0)); // save?
    dialogs->push(ScriptedAnswer::Press(0)); // the messages
    // After both answers the save ends in EAbort rather than in a false result, which is what a
    // plain No gives.
    EXPECT_THROW(f->DataSave(true, true), EAbort);
    EXPECT_TRUE(dialogs->requests().last().text.contains(qs("Na tento měsíc již existuje zapsaná výroba pro výrobnu \"Q1\"")))
        << otazky();

    // Opened by its own id, January must not count as its own duplicate, or an existing record
    // could not be saved again.
    auto g = otevri(leden);
    EXPECT_FALSE(g->Frame()->DuplicitniVyrobaMesic());
    EXPECT_TRUE(g->elsVyrobna->ReadOnly());
    EXPECT_TRUE(g->editFak->ReadOnly());
}

TEST_F(VyrobaEdit, SupplyWarningsAndNoSaveRunsNoWizard)
{
    auto f = otevri(-1);
    zadej(*f, "rok", Variant(2025));
    zadej(*f, "mesic", Variant(3));
    zadej(*f, "Vyroba", Variant(Currency(10)));
    // Supply 20 against production 10 is what brings up the warning later on.
    zadej(*f, "Dodavka", Variant(Currency(20)));
    dialogs->push(ScriptedAnswer::Press(1)); // save? No
    EXPECT_FALSE(f->DataSave(true, true));
    // A single request also shows that the supply warning is not reached when the user declines to
    // save.
    EXPECT_EQ(dialogs->requests().size(), 1) << "no wizard after No";
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyroba")).toInt(), 0);

    // A warning is no error: accepted, the record is saved and the wizard offers the prints.
    dialogs->push(ScriptedAnswer::Press(0)); // save? Yes
    dialogs->push(ScriptedAnswer::Press(0)); // the warning: OK
    ukonceni();
    EXPECT_TRUE(f->DataSave(true, true)) << otazky();
    // Index 2, since the list goes on from the refused attempt: 0 is the first save question, 1
    // the second, 2 the warning.
    EXPECT_TRUE(dialogs->requests()[2].text.contains(qs("Dodáváte do distribuční sítě více jak vyrábíte"))) << otazky();
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyroba")).toInt(), 1);
    ASSERT_EQ(nabidky.size(), 1u);
    // March closes a quarter, so the quarterly report is offered; a production record brings no
    // invoice to print.
    EXPECT_TRUE(nabidky[0].ctvrtletni);
    EXPECT_FALSE(nabidky[0].faktura);
}

TEST_F(VyrobaEdit, InvoiceButtonOpensTheBillingInvoice)
{
    const int id = ulozMesic(1, 2025, 1200, 1200);
    auto f = otevri(id);
    // ulozMesic ties the month to no invoice, so the click must end in an exception with advice
    // for the user. Returning normally counts as a failure.
    try {
        f->editFakButtonClick();
        ADD_FAILURE() << "no invoice to open";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), qs("<b>Fakturu nelze přidělit dodatečně.</b><br>Zadejte novou fakturu v seznamu faktur. "
                                  "Výroba se vám do faktury automaticky přiřadí"));
    }
}

} // namespace
