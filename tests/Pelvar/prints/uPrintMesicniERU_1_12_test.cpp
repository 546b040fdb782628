/*
 * Checks the monthly statement in two layers: the print itself, read back from its PDF text and
 * report variables, and the input dialog that chooses plant, month and year. The print tests set
 * the parameters directly, while the dialog tests press OK and look at Res(), at the recorded
 * messages and at a counter standing in for the regional settings. Changed settings or plant data
 * have to be stored before the print or the dialog is created, as the tests here do.
 */
#include "HlaseniFixture.h"

#include "DBNumberEdit.h"
#include "uDBEls.h"
#include "uHlaseniServices.h"
#include "uInputMesicniERU_1_12.h"
#include "uPrintMesicniERU_1_12.h"
#include "QtTestText.h"

namespace {

// One plant and a single recorded month, May 2024; any other month of that year is an empty one.
struct MesicniERU : HlaseniFixture {
    void SetUp() override
    {
        HlaseniFixture::SetUp();
        vyrobna(qs("FVE1"), qs("FVE Týn"), "1234.5", 2, qs("28000001"), 22000, 2);
        // 2 000 123.45 kWh produced, 1 500.4 kWh consumed, 1 998 000.5 kWh supplied.
        vyroba(qs("FVE1"), 5, 2024, "2000123.45", "1500.4", "1998000.5");
    }
    // Plant and year are fixed, so a test chooses only between the recorded month and an empty
    // one.
    std::unique_ptr<TPrintMesicniERU_1_12> vykaz(int mesic)
    {
        auto p = std::make_unique<TPrintMesicniERU_1_12>();
        p->SetKodVyrobny(qs("FVE1"));
        p->SetMesic(mesic);
        p->SetRok(2024);
        return p;
    }
};

TEST_F(MesicniERU, MonthFiguresAndPlantOnTheForm)
{
    auto p = vykaz(5);
    const QString text = pdf(*p, qs("eru"));
    // 2000.12345 MWh -> 2000.1234 (tie to even) -> 2 000,123; 1.5004 -> 1,500;
    // 1998.0005 -> 1 998,000 (tie to even at the third decimal).
    EXPECT_TRUE(text.contains(QRegularExpression(qs("2 000,123\\s+1,500\\s+1 998,000")))) << text.toStdString();
    for (const char *s : {"5/2024", "Solární Týn s.r.o.", "FVE Týn", "Vodní elektrárna", "Jihočeský", "Jižní Čechy", "111234567"})
        EXPECT_TRUE(text.contains(qs(s))) << s << "\n" << text.toStdString();
}

// Unlike the quarterly statement, a month without a record prints zeros without asking anything.
TEST_F(MesicniERU, EmptyMonthPrintsZeros)
{
    auto p = vykaz(6);
    const QString text = pdf(*p, qs("eru_prazdny"));
    EXPECT_TRUE(text.contains(QRegularExpression(qs("0,000\\s+0,000\\s+0,000")))) << text.toStdString();
    EXPECT_TRUE(dialogs->requests().isEmpty()) << otazky();
}

// Power and production stand only in the producer's region column.
TEST_F(MesicniERU, RegionColumn)
{
    struct Case {
        int idKraje;
        const char *kraj;
    };
    // Regions run from 1 to 14. The cases take one inside, the upper end, and the values just
    // outside both ends, for which the name and all fourteen columns stay empty.
    for (const Case c : {Case{3, "Jihočeský"}, Case{14, "Moravskoslezský"}, Case{0, ""}, Case{15, ""}}) {
        nastaveni("firma_IdKraje", Variant(c.idKraje));
        auto p = vykaz(5);
        p->ShowReport(ttPrepare, true);
        EXPECT_EQ(promenna(*p, "kraj"), qs(c.kraj));
        // All columns are checked in each case, so a figure that strays into a second region is
        // found too.
        for (int kraj = 1; kraj <= 14; ++kraj) {
            const bool tady = kraj == c.idKraje;
            EXPECT_EQ(promenna(*p, QStringLiteral("InstalovanyVykon_%1").arg(kraj).toUtf8()),
                      tady ? qs("1,234") : QString())
                << c.idKraje << " " << kraj;
            // The thousands are separated by a no-break space in the variable, hence the escape.
            EXPECT_EQ(promenna(*p, QStringLiteral("Vyroba_%1").arg(kraj).toUtf8()), tady ? qs("2\u00a0000,123") : QString())
                << c.idKraje << " " << kraj;
        }
    }
}

// Adds a replacement for the service that opens the regional settings: it only counts its calls,
// so no settings window has to be answered.
struct InputMesicniERU : MesicniERU {
    int nastaveniKraje = 0;
    std::unique_ptr<ScopedServices<THlaseniServices>> hlaseni;
    void SetUp() override
    {
        MesicniERU::SetUp();
        hlaseni = std::make_unique<ScopedServices<THlaseniServices>>();
        (*hlaseni)->NastaveniKraje = [this] { ++nastaveniKraje; };
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the handler points into this fixture and goes
        // while the base is still standing.
        hlaseni.reset();
        MesicniERU::TearDown();
    }
};

// On 1 January the previous month lies in the previous year, so both month and year have to step
// back.
TEST_F(InputMesicniERU, PresetsCurrentPlantAndPreviousMonth)
{
    dnes(2025, 1, 1);
    TfInputMesicniERU_1_12 f;
    EXPECT_EQ(f.KodVyrobny(), qs("FVE1"));
    EXPECT_EQ(f.Mesic(), 12);
    EXPECT_EQ(f.Rok(), 2024);
    EXPECT_EQ(f.windowTitle(), qs("Měsíční výkaz ERÚ"));
}

TEST_F(InputMesicniERU, RequiredFieldsKeepTheDialogOpen)
{
    struct Case {
        const char *kod;
        int mesic, rok;
        const char *chyba;
    };
    // Each case leaves out exactly one field, so the message must name that one.
    for (const Case c : {Case{"", 5, 2024, "Zadejte výrobnu"}, Case{"FVE1", 0, 2024, "Zadejte měsíc vyúčtování"},
                         Case{"FVE1", 5, 0, "Zadejte rok vyúčtování"}}) {
        TfInputMesicniERU_1_12 f;
        f.SetKodVyrobny(qs(c.kod));
        f.SetMesic(c.mesic);
        if (c.rok) f.SetRok(c.rok);
        else f.editRok->SetValue(Variant::null());
        dialogs->push(ScriptedAnswer::Press(0));
        f.btnOK->click();
        EXPECT_FALSE(f.Res()) << c.chyba;
        ASSERT_FALSE(dialogs->requests().isEmpty());
        EXPECT_TRUE(dialogs->requests().back().text.contains(qs(c.chyba))) << dialogs->requests().back().text.toStdString();
    }
}

// Under 500 kW the user is asked; "&Storno" leaves the dialog open.
TEST_F(InputMesicniERU, SmallPlantAsksBeforeTheReport)
{
    struct Case {
        const char *vykon;
        bool pta;
    };
    // The limit itself is large enough: 499.99 asks, 500 goes through.
    for (const Case c : {Case{"499.99", true}, Case{"500", false}}) {
        exec(Format(qs("update Vyrobny set Vykon=%s where Kod='FVE1'"), {QString::fromLatin1(c.vykon)}));
        // Both passes share one list of requests, so the count is compared with the state before
        // the click.
        const qsizetype pred = dialogs->requests().size();
        TfInputMesicniERU_1_12 f;
        f.SetKodVyrobny(qs("FVE1"));
        // Queued only where a question is due; the request count below shows that the other case
        // asks nothing.
        if (c.pta) dialogs->push(ScriptedAnswer::Press(1)); // &Storno
        f.btnOK->click();
        EXPECT_EQ(f.Res(), !c.pta) << c.vykon;
        ASSERT_EQ(dialogs->requests().size(), pred + (c.pta ? 1 : 0)) << otazky();
        if (c.pta) {
            EXPECT_EQ(dialogs->requests().back().text, qs("Pro výrobnu s výkonem 499,99 [KWh] není třeba výkaz tisknout."));
            EXPECT_EQ(dialogs->requests().back().buttons, QStringList({qs("Pokračovat"), qs("&Storno")}));
        }
    }
}

TEST_F(InputMesicniERU, ProducerWithoutRegionIsSentToTheSettings)
{
    // Above the 500 kW limit, so the question about small plants stays away and the only request
    // is the one about the region.
    exec(qs("update Vyrobny set Vykon=600 where Kod='FVE1'"));
    nastaveni("firma_IdKraje", Variant(0));
    TfInputMesicniERU_1_12 f;
    dialogs->push(ScriptedAnswer::Press(0));
    f.btnOK->click();
    // The missing region does not hold the dialog back: it is told, the settings are opened once,
    // and OK still succeeds.
    EXPECT_TRUE(f.Res());
    EXPECT_EQ(nastaveniKraje, 1);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(dialogs->requests()[0].text.startsWith(qs("<b>Chybí nastavení kraje</b>")));
}
} // namespace
