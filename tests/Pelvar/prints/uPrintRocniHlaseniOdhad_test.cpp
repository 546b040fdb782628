/*
 * Checks the yearly estimate from its calculation through the input dialog to the printed form.
 * OdhadRocniVyroby scales the recorded rows of a plant to twelve months, the dialog proposes those
 * figures whenever the chosen plant has any, and the print takes the year and the figures from its
 * caller. The calculation is tested on its own first, and the dialog tests then rely on the same
 * recorded rows.
 */
#include "HlaseniFixture.h"

#include "DBNumberEdit.h"
#include "uInputRocniHlaseniOdhad.h"
#include "uPrintRocniHlaseniOdhad.h"
#include "uDBEls.h"
#include "uFormUrSezn.h"
#include "uVyberVyrobny.h"
#include "QtTestText.h"

namespace {

// MVE2 starts without any record and FVE1 with five rows, so both outcomes of the estimate are at
// hand.
struct RocniHlaseni : HlaseniFixture {
    void SetUp() override
    {
        HlaseniFixture::SetUp();
        vyrobna(qs("MVE2"), qs("MVE Mlýn"), "80");
        vyrobna(qs("FVE1"), qs("FVE Týn"), "9.8", 2, qs("28000001"), 22000, 0);
        // Five months: 5 000 kWh produced, 301 consumed, 4 500.5 supplied.
        for (const char *v : {"1000", "900", "1100", "1000.4", "999.6"}) vyroba(qs("FVE1"), 4, 2024, v, "60.2", "900.1");
    }
    static QString text(DBNumberEdit *e) { return e->text(); }
};

TEST_F(RocniHlaseni, EstimateFromTheRecordedMonths)
{
    const std::optional<TOdhadRocni> odhad = OdhadRocniVyroby(qs("FVE1"));
    ASSERT_TRUE(odhad);
    EXPECT_EQ(odhad->Vyroba, 12000);
    // 301 / 5 * 12 = 722.4 -> 722; 4500.5 is 4500 whole kWh (ties to even) -> 10 800.
    EXPECT_EQ(odhad->TechSpotreba, 722);
    EXPECT_EQ(odhad->Dodavka, 10800);
    // An empty result means there is nothing to estimate from, for a known plant without rows as
    // well as for an unknown code.
    EXPECT_FALSE(OdhadRocniVyroby(qs("MVE2")));
    EXPECT_FALSE(OdhadRocniVyroby(qs("nic")));
}

TEST_F(RocniHlaseni, DialogProposesNextYearAndReplacesTheProposalsWithThePlant)
{
    dnes(2025, 3, 4);
    TfInputRocniHlaseniOdhad f;
    EXPECT_EQ(f.Rok(), 2026);
    EXPECT_EQ(f.KodVyrobny(), qs("FVE1")); // the plants table's current row
    EXPECT_EQ(f.Odhad().Vyroba, 12000);
    EXPECT_EQ(f.Odhad().TechSpotreba, 722);

    // A plant without rows keeps what the edits hold.
    f.SetKodVyrobny(qs("MVE2"));
    EXPECT_EQ(f.Odhad().Vyroba, 12000);
    vyroba(qs("MVE2"), 1, 2024, "100", "10", "50");
    // MVE2 was already chosen when its row was added, so the plant is changed away and back to
    // have the proposals worked out again.
    f.SetKodVyrobny(qs("FVE1"));
    f.SetKodVyrobny(qs("MVE2"));
    // One row is scaled by twelve: 100, 10 and 50 kWh give 1200, 120 and 600.
    EXPECT_EQ(f.Odhad().Vyroba, 1200);
    EXPECT_EQ(f.Odhad().TechSpotreba, 120);
    EXPECT_EQ(f.Odhad().Dodavka, 600);

    f.SetKodVyrobny(QString());
    dialogs->push(ScriptedAnswer::Press(0));
    f.btnOK->click();
    EXPECT_FALSE(f.Res());
    EXPECT_TRUE(otazky().find("Zadejte výrobnu") != std::string::npos) << otazky();
}

// The plant lookup's "…" opens the plants list at the current plant and takes
// the one picked; a read-only lookup or a cancelled list keeps its plant.
TEST_F(RocniHlaseni, EllipsisPicksThePlantFromThePlantsList)
{
    TfInputRocniHlaseniOdhad f;
    ASSERT_EQ(f.KodVyrobny(), qs("FVE1"));
    const struct {
        const char *name;
        bool pick, readOnly;
        const char *vysledek;
    } cases[] = {
        {"picked", true, false, "MVE2"},
        {"cancelled", false, false, "FVE1"},
        {"read-only", true, true, "FVE1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves MVE2 behind, so each pass starts again from FVE1.
        f.SetKodVyrobny(qs("FVE1"));
        f.elsVyrobna->SetReadOnly(c.readOnly);
        QString naCem;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &list = dynamic_cast<TfFormUrSezn &>(d);
            naCem = list.AdoMd()->FieldByName(QStringLiteral("Kod"))->AsString();
            if (!c.pick) return d.reject();
            // Moves the list's current row; accepting the list then takes the plant of that row.
            ASSERT_TRUE(list.AdoMd()->Locate(QStringLiteral("Kod"), Variant(qs("MVE2"))));
            d.accept();
        }));
        VybratVyrobnu(*f.elsVyrobna);
        // The list opens for a read-only lookup as well; only the pick is not taken over.
        ASSERT_TRUE(dialogs->allAnswered()) << otazky();
        EXPECT_EQ(naCem, qs("FVE1")) << "the list opens at the current plant";
        EXPECT_EQ(f.KodVyrobny(), qs(c.vysledek));
    }
}

TEST_F(RocniHlaseni, ReportPrintsPlantAndEstimates)
{
    TPrintRocniHlaseniOdhad p;
    p.SetKodVyrobny(qs("FVE1"));
    p.SetRok(2026);
    p.FVyroba = 12000;
    // The supply is deliberately not set: it prints as 0 and does not stop the report.
    p.FTechSpotreba = 722;
    const QString text = pdf(p, qs("rocni"));
    EXPECT_TRUE(text.contains(qs("na rok 2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(qs("Instalovaný výkon \\[kW\\]\\s+9,8\\n")))) << text.toStdString();
    // The plant's voltage is stored as 22000 and printed in kV, hence 22,000.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("předávacím místě \\[kV\\]\\s+22,000")))) << text.toStdString();
    EXPECT_TRUE(text.contains(qs("Fotovoltaická elektrárna"))) << text.toStdString(); // an empty kind
    EXPECT_TRUE(text.contains(QRegularExpression(qs("Svorková výroba elektřiny\\s+12000")))) << text.toStdString();
    // Production less own technological consumption: 12000 - 722 = 11278.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("odečtu technologické vlastní spotřeby\\s+11278"))))
        << text.toStdString();
    // The supply was left empty.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("distribuční soustavy\\s+0\\n")))) << text.toStdString();
    for (const char *s : {"Solární Týn s.r.o.", "FVE Týn", "Týn nad Vltavou FVE1", "111234567", "Jana Dvořáková"})
        EXPECT_TRUE(text.contains(qs(s))) << s;
}
} // namespace
