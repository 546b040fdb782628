// The end-of-production wizard's print buttons reach the product's prints
// as the program wires them: each opens the preview of the right document.

#include "TiskFixture.h"

#include "uUkonceniVyroby.h"

using namespace tisk;

TEST_F(TiskFixture, EndOfProductionWizardPreviewsTheRightDocument)
{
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
    Mesic m;
    m.dodavka = "100";
    const int faktura = ulozFakturu(QStringLiteral("F1"), m);
    m.kodVyrobny = "ZB1";
    const int zelenaFaktura =
        ulozFakturu(QStringLiteral("F2"), m, [](TFakVyd &f) { f.SetBooleanValue(TFakVyd::iZelenyBonus, true); });
    m.kodVyrobny = "Q1";
    const int vyroba = ulozVyrobu(m);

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
        {TTiskUkonceni::CtvrtletniVykaz, vyroba, false, "Tisk není v této instalaci k dispozici."},
    };
    ASSERT_TRUE(TfUkonceniVyroby::Tiskarna());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nahled);
        TTiskUkonceniArgs a;
        a.Tisk = c.co;
        a.Vystup = 2;
        a.Id = c.id;
        a.Faktura = c.faktura;
        const qsizetype pred = dialogs->requests().size();
        if (c.co != TTiskUkonceni::CtvrtletniVykaz) dialogs->push(ScriptedAnswer::Esc());
        const QString chyba = errorOf([&] { TfUkonceniVyroby::Tiskarna()(a); });
        if (c.co == TTiskUkonceni::CtvrtletniVykaz) {
            EXPECT_TRUE(chyba.endsWith(qs(c.nahled))) << chyba.toStdString();
            continue;
        }
        EXPECT_TRUE(chyba.isEmpty()) << chyba.toStdString();
        ASSERT_EQ(dialogs->requests().size(), pred + 1);
        EXPECT_EQ(dialogs->requests().back().kind, QStringLiteral("ReportPreview"));
        EXPECT_TRUE(dialogs->requests().back().title.startsWith(qs(c.nahled))) << dialogs->requests().back().title.toStdString();
    }
}
