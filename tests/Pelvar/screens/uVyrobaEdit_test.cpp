#include "VyuctovaniFixture.h"

using namespace vyuctovani;

namespace {

struct VyrobaEdit : VyuctovaniFixture {
    void SetUp() override
    {
        VyuctovaniFixture::SetUp();
        ulozVyrobnu(Q1);
    }
    int ulozMesic(int mesic, int rok, int vyroba, int kumul)
    {
        auto r = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), pripojeni);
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
    std::unique_ptr<TfVyrobaEdit> otevri(int id)
    {
        TFormUrEditOpen args;
        args.Id = id;
        args.Style = fsHidden;
        args.Pripojeni = pripojeni;
        args.Flags = TFormUrEditFlags{faefEditMode};
        auto form = std::make_unique<TfVyrobaEdit>(args.Flags);
        form->PrednastavitKodVyrobny(QStringLiteral("Q1"));
        std::unique_ptr<TfVyrobaEdit> f(static_cast<TfVyrobaEdit *>(TfFormUrEdit::OpenCreated(std::move(form), args)));
        // Shown, as the user has it: the base shows a hidden form before its warnings.
        f->show();
        return f;
    }
};

TEST_F(VyrobaEdit, MonthAndCumulativeValuesFollowEachOther)
{
    ulozMesic(1, 2025, 1200, 1200);
    auto f = otevri(-1);
    zadej(*f, "rok", Variant(2025));
    zadej(*f, "mesic", Variant(2));
    ASSERT_TRUE(f->Frame()->PredchoziKumulUdajeExists());
    zadej(*f, "Vyroba", Variant(Currency(100)));
    EXPECT_EQ(hodnota(*f, "VyrobaKumul"), Currency(1300));
    zadej(*f, "VyrobaKumul", Variant(Currency(1500)));
    EXPECT_EQ(hodnota(*f, "Vyroba"), Currency(300));

    // A gap in the months: no previous values, each edit on its own.
    zadej(*f, "mesic", Variant(4));
    EXPECT_FALSE(f->Frame()->PredchoziKumulUdajeExists());
    zadej(*f, "Vyroba", Variant(Currency(50)));
    EXPECT_EQ(hodnota(*f, "VyrobaKumul"), Currency(1500));

    // The first month of another year builds on zeros.
    zadej(*f, "rok", Variant(2026));
    zadej(*f, "mesic", Variant(1));
    ASSERT_TRUE(f->Frame()->PredchoziKumulUdajeExists());
    zadej(*f, "Vyroba", Variant(Currency(70)));
    EXPECT_EQ(hodnota(*f, "VyrobaKumul"), Currency(70));
}

TEST_F(VyrobaEdit, SecondRecordOfAMonthIsRefusedButTheRecordItselfIsNot)
{
    const int leden = ulozMesic(1, 2025, 1200, 1200);
    auto f = otevri(-1);
    zadej(*f, "rok", Variant(2025));
    zadej(*f, "mesic", Variant(1));
    zadej(*f, "Vyroba", Variant(Currency(10)));
    zadej(*f, "Dodavka", Variant(Currency(10)));
    dialogs->push(ScriptedAnswer::Press(0)); // save?
    dialogs->push(ScriptedAnswer::Press(0)); // the messages
    EXPECT_THROW(f->DataSave(true, true), EAbort);
    EXPECT_TRUE(dialogs->requests().last().text.contains(qs("Na tento měsíc již existuje zapsaná výroba pro výrobnu \"Q1\"")))
        << otazky();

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
    zadej(*f, "Dodavka", Variant(Currency(20)));
    dialogs->push(ScriptedAnswer::Press(1)); // save? No
    EXPECT_FALSE(f->DataSave(true, true));
    EXPECT_EQ(dialogs->requests().size(), 1) << "no wizard after No";
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyroba")).toInt(), 0);

    // A warning is no error: accepted, the record is saved and the wizard offers the prints.
    dialogs->push(ScriptedAnswer::Press(0)); // save? Yes
    dialogs->push(ScriptedAnswer::Press(0)); // the warning: OK
    ukonceni();
    EXPECT_TRUE(f->DataSave(true, true)) << otazky();
    EXPECT_TRUE(dialogs->requests()[2].text.contains(qs("Dodáváte do distribuční sítě více jak vyrábíte"))) << otazky();
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyroba")).toInt(), 1);
    ASSERT_EQ(nabidky.size(), 1u);
    EXPECT_TRUE(nabidky[0].ctvrtletni);
    EXPECT_FALSE(nabidky[0].faktura);
}

TEST_F(VyrobaEdit, InvoiceButtonOpensTheBillingInvoice)
{
    const int id = ulozMesic(1, 2025, 1200, 1200);
    auto f = otevri(id);
    try {
        f->editFakButtonClick();
        ADD_FAILURE() << "no invoice to open";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), qs("<b>Fakturu nelze přidělit dodatečně.</b><br>Zadejte novou fakturu v seznamu faktur. "
                                  "Výroba se vám do faktury automaticky přiřadí"));
    }
}

} // namespace
