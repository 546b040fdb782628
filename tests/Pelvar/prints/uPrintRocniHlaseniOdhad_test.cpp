#include "HlaseniFixture.h"

#include "DBNumberEdit.h"
#include "uInputRocniHlaseniOdhad.h"
#include "uPrintRocniHlaseniOdhad.h"
#include "uDBEls.h"
#include "uFormUrSezn.h"
#include "uVyberVyrobny.h"

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

struct RocniHlaseni : HlaseniFixture {
    void SetUp() override
    {
        HlaseniFixture::SetUp();
        vyrobna(u("MVE2"), u("MVE Mlýn"), "80");
        vyrobna(u("FVE1"), u("FVE Týn"), "9.8", 2, u("28000001"), 22000, 0);
        // Five months: 5 000 kWh produced, 301 consumed, 4 500.5 supplied.
        for (const char *v : {"1000", "900", "1100", "1000.4", "999.6"}) vyroba(u("FVE1"), 4, 2024, v, "60.2", "900.1");
    }
    static QString text(DBNumberEdit *e) { return e->text(); }
};

TEST_F(RocniHlaseni, EstimateFromTheRecordedMonths)
{
    const std::optional<TOdhadRocni> odhad = OdhadRocniVyroby(u("FVE1"));
    ASSERT_TRUE(odhad);
    EXPECT_EQ(odhad->Vyroba, 12000);
    // 301 / 5 * 12 = 722.4 -> 722; 4500.5 is 4500 whole kWh (ties to even) -> 10 800.
    EXPECT_EQ(odhad->TechSpotreba, 722);
    EXPECT_EQ(odhad->Dodavka, 10800);
    EXPECT_FALSE(OdhadRocniVyroby(u("MVE2")));
    EXPECT_FALSE(OdhadRocniVyroby(u("nic")));
}

TEST_F(RocniHlaseni, DialogProposesNextYearAndReplacesTheProposalsWithThePlant)
{
    dnes(2025, 3, 4);
    TfInputRocniHlaseniOdhad f;
    EXPECT_EQ(f.Rok(), 2026);
    EXPECT_EQ(f.KodVyrobny(), u("FVE1")); // the plants table's current row
    EXPECT_EQ(f.Odhad().Vyroba, 12000);
    EXPECT_EQ(f.Odhad().TechSpotreba, 722);

    // A plant without rows keeps what the edits hold.
    f.SetKodVyrobny(u("MVE2"));
    EXPECT_EQ(f.Odhad().Vyroba, 12000);
    vyroba(u("MVE2"), 1, 2024, "100", "10", "50");
    f.SetKodVyrobny(u("FVE1"));
    f.SetKodVyrobny(u("MVE2"));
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
    ASSERT_EQ(f.KodVyrobny(), u("FVE1"));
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
        f.SetKodVyrobny(u("FVE1"));
        f.elsVyrobna->SetReadOnly(c.readOnly);
        QString naCem;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &list = dynamic_cast<TfFormUrSezn &>(d);
            naCem = list.AdoMd()->FieldByName(QStringLiteral("Kod"))->AsString();
            if (!c.pick) return d.reject();
            ASSERT_TRUE(list.AdoMd()->Locate(QStringLiteral("Kod"), Variant(u("MVE2"))));
            d.accept();
        }));
        VybratVyrobnu(*f.elsVyrobna);
        ASSERT_TRUE(dialogs->allAnswered()) << otazky();
        EXPECT_EQ(naCem, u("FVE1")) << "the list opens at the current plant";
        EXPECT_EQ(f.KodVyrobny(), u(c.vysledek));
    }
}

TEST_F(RocniHlaseni, ReportPrintsPlantAndEstimates)
{
    TPrintRocniHlaseniOdhad p;
    p.SetKodVyrobny(u("FVE1"));
    p.SetRok(2026);
    p.FVyroba = 12000;
    p.FTechSpotreba = 722;
    const QString text = pdf(p, u("rocni"));
    EXPECT_TRUE(text.contains(u("na rok 2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("Instalovaný výkon \\[kW\\]\\s+9,8\\n")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("předávacím místě \\[kV\\]\\s+22,000")))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("Fotovoltaická elektrárna"))) << text.toStdString(); // an empty kind
    EXPECT_TRUE(text.contains(QRegularExpression(u("Svorková výroba elektřiny\\s+12000")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("odečtu technologické vlastní spotřeby\\s+11278"))))
        << text.toStdString();
    // The supply was left empty.
    EXPECT_TRUE(text.contains(QRegularExpression(u("distribuční soustavy\\s+0\\n")))) << text.toStdString();
    for (const char *s : {"Solární Týn s.r.o.", "FVE Týn", "Týn nad Vltavou FVE1", "111234567", "Jana Dvořáková"})
        EXPECT_TRUE(text.contains(u(s))) << s;
}
} // namespace
