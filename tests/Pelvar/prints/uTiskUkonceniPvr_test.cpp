// The end-of-production wizard's print buttons reach the product's prints
// as the program wires them: each opens the preview of the right document.

#include "TiskFixture.h"

#include "PvrScreensServices.h"
#include "uTiskDotazUr.h"

#include <QRadioButton>

using namespace tisk;

TEST_F(TiskFixture, EndOfProductionWizardPreviewsTheRightDocument)
{
    // Three plants cover the choices: a monthly one, one with green bonus and a quarterly one. The
    // first two are billed by invoices, while the quarterly one has just a production record.
    Vyrobna mesicni;
    ulozVyrobnu(mesicni);
    Vyrobna zelena;
    zelena.kod = "ZB1";
    zelena.zelenyBonus = true;
    ulozVyrobnu(zelena);
    Vyrobna ctvrtletni;
    ctvrtletni.kod = "Q1";
    ctvrtletni.obdobi = voCtvrtletni;
    ulozVyrobnu(ctvrtletni);
    ulozDistributoraSAdresou();
    // One month record is reused and only its plant code changes, so the supply of 100 kWh is the
    // same in all three documents.
    Mesic m;
    m.dodavka = "100";
    const int faktura = ulozFakturu(QStringLiteral("F1"), m);
    m.kodVyrobny = "ZB1";
    const int zelenaFaktura =
        ulozFakturu(QStringLiteral("F2"), m, [](TFakVyd &f) { f.SetBooleanValue(TFakVyd::iZelenyBonus, true); });
    m.kodVyrobny = "Q1";
    const int vyroba = ulozVyrobu(m);

    // The same button, MesicniVykaz, must open different documents: the OTE statement for the
    // green bonus invoice, the production statement for the other two records. The id alone does
    // not say which table it belongs to, so the faktura flag goes with it.
    const struct {
        TTiskUkonceni co;
        int id;
        bool faktura;
        const char *nahled; // the preview's title, or the error
    } cases[] = {
        {TTiskUkonceni::Faktura, faktura, true, "Faktura - "},
        {TTiskUkonceni::MesicniVykaz, faktura, true, "Měsíční výkaz o výrobě - "},
        {TTiskUkonceni::MesicniVykaz, zelenaFaktura, true, "Výkaz OTE - "},
        {TTiskUkonceni::MesicniVykaz, vyroba, false, "Měsíční výkaz o výrobě - "},
        {TTiskUkonceni::VykazSpotreba, vyroba, false, "Měsíční výkaz o spotřebě - "},
    };
    // The print function is a hook that the program has to fill in; without it the calls below
    // could not run.
    ASSERT_TRUE(PvrScreensServices().TiskUkonceni);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nahled);
        TTiskUkonceniArgs a;
        a.Tisk = c.co;
        // Output 2 goes straight to the preview, so exactly one dialog may appear for each case.
        a.Vystup = 2;
        a.Id = c.id;
        a.Faktura = c.faktura;
        const qsizetype pred = dialogs->requests().size();
        // The answer is queued before the call because the preview opens, and has to be closed,
        // while the call is still running.
        dialogs->push(ScriptedAnswer::Esc());
        const QString chyba = errorOf([&] { PvrScreensServices().TiskUkonceni(a); });
        EXPECT_TRUE(chyba.isEmpty()) << chyba.toStdString();
        ASSERT_EQ(dialogs->requests().size(), pred + 1);
        EXPECT_EQ(dialogs->requests().back().kind, QStringLiteral("ReportPreview"));
        EXPECT_TRUE(dialogs->requests().back().title.startsWith(qs(c.nahled))) << dialogs->requests().back().title.toStdString();
    }
}

// A list's print asks the print question first: the output chosen there is
// made, and cancelling it makes none.
TEST_F(TiskFixture, ListPrintAsksThePrintQuestionFirst)
{
    Vyrobna vyrobna;
    ulozVyrobnu(vyrobna);
    ulozDistributoraSAdresou();
    Mesic m;
    m.dodavka = "100";
    TTiskUkonceniArgs a;
    a.Tisk = TTiskUkonceni::Faktura;
    // Output 3 brings up the print question before anything is made.
    a.Vystup = 3;
    a.Id = ulozFakturu(QStringLiteral("F1"), m);
    a.Faktura = true;

    // Answers are used in the order they are queued: this one serves the question and picks the
    // preview, the next one closes the preview that follows.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &dotaz = dynamic_cast<TfTiskDotazUr &>(d);
        EXPECT_TRUE(dotaz.rbNahled->isEnabled());
        EXPECT_FALSE(dotaz.gbVyberNastaveni->isVisibleTo(&dotaz)) << "no template choice";
        dotaz.rbNahled->setChecked(true);
        dotaz.BtnOK->click();
    }));
    dialogs->push(ScriptedAnswer::Esc());
    const QString chyba = errorOf([&] { PvrScreensServices().TiskUkonceni(a); });
    EXPECT_TRUE(chyba.isEmpty()) << chyba.toStdString();
    // Both answers must be used up, which proves that the question and the preview each appeared.
    ASSERT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(dialogs->requests().back().kind, QStringLiteral("ReportPreview"));
    EXPECT_TRUE(dialogs->requests().back().title.startsWith(qs("Faktura - ")));

    const qsizetype pred = dialogs->requests().size();
    dialogs->push(ScriptedAnswer::Esc());
    // Cancelling the question ends the call with EAbort, so a caller must expect that exception
    // and not take it for a failed print.
    EXPECT_THROW(PvrScreensServices().TiskUkonceni(a), EAbort) << "cancelled silently";
    EXPECT_EQ(dialogs->requests().size(), pred + 1) << "the question only";
}
