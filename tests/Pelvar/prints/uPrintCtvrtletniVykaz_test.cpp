#include "HlaseniFixture.h"

#include "Exception.h"
#include "uPrintCtvrtletniVykaz.h"

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

struct CtvrtletniVykaz : HlaseniFixture {
    void SetUp() override
    {
        HlaseniFixture::SetUp();
        vyrobna(u("FVE1"), u("FVE Týn"), "1234.5");
        // February has no row: 12 345.6789 kWh in January, 1 234 567.85 kWh in March.
        vyroba(u("FVE1"), 1, 2024, "12345.6789");
        vyroba(u("FVE1"), 3, 2024, "1234567.85");
        vyroba(u("FVE1"), 4, 2024, "999");
    }
    std::unique_ptr<TPrintCtvrtletniVykaz> vykaz(const QString &kod, int ctvrtleti, int rok)
    {
        auto p = std::make_unique<TPrintCtvrtletniVykaz>();
        p->SetKodVyrobny(kod);
        p->SetCtvrtleti(ctvrtleti);
        p->SetRok(rok);
        return p;
    }
};

TEST_F(CtvrtletniVykaz, MissingMonthWarnsOncePrintsZeroAndFiguresInMWh)
{
    dialogs->push(ScriptedAnswer::Press(0)); // go on despite the missing month
    auto p = vykaz(u("FVE1"), 1, 2024);
    const QString text = pdf(*p, u("ctvrtletni"));

    ASSERT_EQ(dialogs->requests().size(), 1) << otazky();
    EXPECT_EQ(dialogs->requests()[0].text, u("V měsíci únor není zadané vyúčtování"));
    EXPECT_TRUE(text.contains(u("1. čtvrtletí roku 2024"))) << text.toStdString();
    // kWh / 1000 kept to four decimals (ties to even), printed with three:
    // 12.3456789 -> 12.3457 -> 12,346; 1234.56785 -> 1234.5678 -> 1 234,568;
    // the total 1246.9135289 -> 1246.9135 -> 1 246,914. 1234.5 kW is 1.2345 MW -> 1,234.
    EXPECT_TRUE(text.contains(QRegularExpression(u("1\\. měsíc\\s+1,234\\s+12,346")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("2\\. měsíc\\s+0,000\\s+0,000")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("3\\. měsíc\\s+1,234\\s+1 234,568")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("Celkem za čtvrtletí\\s+1,234\\s+1 246,914")))) << text.toStdString();
    for (const char *s : {"FVE1", "Týn nad Vltavou", "Distribuce Jih, a.s.", "111234567", "Jižní Čechy", "Jana Dvořáková"})
        EXPECT_TRUE(text.contains(u(s))) << s << "\n" << text.toStdString();
}

TEST_F(CtvrtletniVykaz, DecliningTheWarningPrintsNothing)
{
    dialogs->push(ScriptedAnswer::Press(1));
    auto p = vykaz(u("FVE1"), 1, 2024);
    p->SetShowDialogExport(false);
    p->SetDirDstExport(root);
    EXPECT_THROW(p->ShowReport(ttPDF, true), EAbort);
    EXPECT_TRUE(QDir(root).entryList({u("*.pdf")}).isEmpty());
}

TEST_F(CtvrtletniVykaz, EmptyQuarterOfAPlantWithoutDistributor)
{
    vyrobna(u("MVE2"), u("MVE Mlýn"), "80", 2, u("99999999"));
    dialogs->push(ScriptedAnswer::Press(0)); // the distributor message
    dialogs->push(ScriptedAnswer::Press(0)); // the three missing months
    auto p = vykaz(u("MVE2"), 2, 2024);
    const QString text = pdf(*p, u("ctvrtletni_prazdny"));

    const QStringList otazky = texty();
    ASSERT_EQ(otazky.size(), 2);
    EXPECT_TRUE(otazky[0].contains(u("Distributor nebyl nalezen."))) << otazky[0].toStdString();
    EXPECT_TRUE(otazky[1].contains(u("V měsíci duben není zadané vyúčtování\nV měsíci květen není zadané vyúčtování\n"
                                     "V měsíci červen není zadané vyúčtování")))
        << otazky[1].toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("Provozovatel distribuční soustavy\\s+--")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("Celkem za čtvrtletí\\s+0,080\\s+0,000")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u("1\\. měsíc\\s+0,000\\s+0,000")))) << text.toStdString();
}

TEST_F(CtvrtletniVykaz, PlantCodeIsQuotedData)
{
    vyrobna(u("X' OR '1'='1"), u("Uvozovky"), "10");
    vyroba(u("X' OR '1'='1"), 7, 2024, "500");
    auto p = vykaz(u("X' OR '1'='1"), 3, 2024);
    dialogs->push(ScriptedAnswer::Press(0)); // August and September are missing
    p->ShowReport(ttPrepare, true);
    EXPECT_EQ(promenna(*p, "Vyroba01"), u("0,500"));
    EXPECT_EQ(promenna(*p, "VyrobaCelkem"), u("0,500"));
}

// The quarter before today's, in the period dialog in quarters.
TEST_F(CtvrtletniVykaz, InputObdobiPresetsThePreviousQuarter)
{
    struct Case {
        int rok, mesic, den;
        TDateTime od, doo;
    };
    const Case cases[] = {
        {2025, 1, 15, EncodeDate(2024, 10, 1), EncodeDate(2024, 12, 31)},
        {2025, 5, 2, EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31)},
        {2025, 12, 31, EncodeDate(2025, 7, 1), EncodeDate(2025, 9, 30)},
    };
    for (const Case &c : cases) {
        dnes(c.rok, c.mesic, c.den);
        dialogs->push(stisknout("BtnOK"));
        TObdobi obdobi;
        ASSERT_TRUE(TPrintCtvrtletniVykaz::InputObdobi(obdobi)) << c.mesic;
        EXPECT_EQ(obdobi.Odd, c.od) << c.mesic;
        EXPECT_EQ(int(obdobi.Dod), int(c.doo)) << c.mesic;
        EXPECT_EQ(obdobi.Typ, toCtvrtleti);
    }
}

TEST_F(CtvrtletniVykaz, FromTheMainWindowAsksQuarterThenPlantThenTheOutput)
{
    vyrobna(u("MVE2"), u("MVE Mlýn"), "80");
    dnes(2025, 1, 10);
    dialogs->push(stisknout("BtnOK")); // Q4 2024
    dialogs->push(ScriptedAnswer::Esc()); // the plant choice refused
    TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz();
    ASSERT_EQ(dialogs->requests().size(), 2) << otazky();
    EXPECT_EQ(dialogs->requests()[1].title, u("Čtvrtletní výkaz"));
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(CtvrtletniVykaz, WithoutPlantsFromTheMainWindowFails)
{
    exec(u("delete from Vyrobny"));
    PvrModulNutny().mdVyrobny->Close();
    PvrModulNutny().mdVyrobny->Open();
    dialogs->push(stisknout("BtnOK"));
    try {
        TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u("Není definovaná žádná výrobna"));
    }
}
} // namespace
