/*
 * Checks the quarterly production statement by printing it and reading back its PDF text, its
 * report variables and the dialogs it raised. A test first queues one scripted answer for each
 * dialog it expects, in the order they will open, then runs the print and compares the recorded
 * requests. The answers must therefore be queued before the call that needs them, since the
 * dialogs open inside it. The prints are either set up directly with plant, quarter and year, or
 * started through the static entry points that ask for the missing parts or receive them as
 * arguments.
 */
#include "HlaseniFixture.h"

#include "Exception.h"
#include "ObdobiLogic.h"
#include "PvrScreensServices.h"
#include "SysUtilsMX.h"
#include "uPrintCtvrtletniVykaz.h"
#include "QtTestText.h"
#include "ReportDesignerWindow.h"

#include <QAction>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// One plant with three recorded months: the first quarter has a gap in February and the second
// holds April alone, so both complete and missing figures can be reached by choosing the quarter.
struct CtvrtletniVykaz : HlaseniFixture {
    void SetUp() override
    {
        HlaseniFixture::SetUp();
        vyrobna(qs("FVE1"), qs("FVE Týn"), "1234.5");
        // February has no row: 12 345.6789 kWh in January, 1 234 567.85 kWh in March.
        vyroba(qs("FVE1"), 1, 2024, "12345.6789");
        vyroba(qs("FVE1"), 3, 2024, "1234567.85");
        // April lies outside the first quarter; were it counted, the total of 1 246,914 MWh
        // expected there would grow by 0.999.
        vyroba(qs("FVE1"), 4, 2024, "999");
    }
    // Builds a print with all three parameters set, so that showing it asks for neither period nor
    // plant. The caller owns the object and may prepare, print or design it.
    std::unique_ptr<TPrintCtvrtletniVykaz> vykaz(const QString &kod, int ctvrtleti, int rok)
    {
        auto p = std::make_unique<TPrintCtvrtletniVykaz>();
        p->SetKodVyrobny(kod);
        p->SetCtvrtleti(ctvrtleti);
        p->SetRok(rok);
        return p;
    }
};

// Follows one print from raw kWh to the formatted MWh columns. A missing month is reported once
// and then printed as a row of zeros instead of being dropped.
TEST_F(CtvrtletniVykaz, MissingMonthWarnsOncePrintsZeroAndFiguresInMWh)
{
    dialogs->push(ScriptedAnswer::Press(0)); // go on despite the missing month
    auto p = vykaz(qs("FVE1"), 1, 2024);
    const QString text = pdf(*p, qs("ctvrtletni"));

    // ASSERT rather than EXPECT, because the next line indexes the first request.
    ASSERT_EQ(dialogs->requests().size(), 1) << otazky();
    EXPECT_EQ(dialogs->requests()[0].text, qs("V měsíci únor není zadané vyúčtování"));
    EXPECT_TRUE(text.contains(qs("1. čtvrtletí roku 2024"))) << text.toStdString();
    // kWh / 1000 kept to four decimals (ties to even), printed with three:
    // 12.3456789 -> 12.3457 -> 12,346; 1234.56785 -> 1234.5678 -> 1 234,568;
    // the total 1246.9135289 -> 1246.9135 -> 1 246,914. 1234.5 kW is 1.2345 MW -> 1,234.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("1\\. měsíc\\s+1,234\\s+12,346")))) << text.toStdString();
    // The row of a missing month loses its power too: 0,000 stands where the recorded months show
    // 1,234.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("2\\. měsíc\\s+0,000\\s+0,000")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(qs("3\\. měsíc\\s+1,234\\s+1 234,568")))) << text.toStdString();
    // The power in the total row is that of the plant, 1,234, and not the sum of the months, which
    // would be about 2,469.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("Celkem za čtvrtletí\\s+1,234\\s+1 246,914")))) << text.toStdString();
    for (const char *s : {"Solární Týn s.r.o.", "Na Výsluní 7, 37501 Týn nad Vltavou", "FVE1", "Týn nad Vltavou", "Distribuce Jih, a.s.", "111234567", "Jižní Čechy", "Jana Dvořáková"})
        EXPECT_TRUE(text.contains(qs(s))) << s << "\n" << text.toStdString();
}

// The second button of the warning refuses the print, which reaches the caller as EAbort and not
// as a normal return.
TEST_F(CtvrtletniVykaz, DecliningTheWarningPrintsNothing)
{
    dialogs->push(ScriptedAnswer::Press(1));
    auto p = vykaz(qs("FVE1"), 1, 2024);
    // With the export dialog off and root as the target folder, a finished PDF would appear in
    // root, so the empty listing below shows that nothing was written.
    p->SetShowDialogExport(false);
    p->SetDirDstExport(root);
    EXPECT_THROW(p->ShowReport(ttPDF, true), EAbort);
    EXPECT_TRUE(QDir(root).entryList({qs("*.pdf")}).isEmpty());
}

// A plant whose distributor cannot be found, in a quarter without a single record: both are only
// warnings, and the form still prints.
TEST_F(CtvrtletniVykaz, EmptyQuarterOfAPlantWithoutDistributor)
{
    // The last argument is a distributor number for which the print finds no distributor.
    vyrobna(qs("MVE2"), qs("MVE Mlýn"), "80", 2, qs("99999999"));
    dialogs->push(ScriptedAnswer::Press(0)); // the distributor message
    dialogs->push(ScriptedAnswer::Press(0)); // the three missing months
    auto p = vykaz(qs("MVE2"), 2, 2024);
    const QString text = pdf(*p, qs("ctvrtletni_prazdny"));

    // The local list hides the fixture's otazky() for the rest of this test, so the failure
    // messages below use its entries.
    const QStringList otazky = texty();
    ASSERT_EQ(otazky.size(), 2);
    EXPECT_TRUE(otazky[0].contains(qs("Distributor nebyl nalezen."))) << otazky[0].toStdString();
    // All missing months share one message, one line for each and in calendar order, so a single
    // answer covers them.
    EXPECT_TRUE(otazky[1].contains(qs("V měsíci duben není zadané vyúčtování\nV měsíci květen není zadané vyúčtování\n"
                                     "V měsíci červen není zadané vyúčtování")))
        << otazky[1].toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(qs("Provozovatel distribuční soustavy\\s+--")))) << text.toStdString();
    // The total row shows the plant's 80 kW as 0,080 MW although the three month rows carry zero
    // power; the total does not depend on the months having records.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("Celkem za čtvrtletí\\s+0,080\\s+0,000")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(qs("1\\. měsíc\\s+0,000\\s+0,000")))) << text.toStdString();
}

// The apostrophes in this code would end an SQL string early if they were put into a statement
// unescaped. The July row must be found again under exactly this code.
TEST_F(CtvrtletniVykaz, PlantCodeIsQuotedData)
{
    vyrobna(qs("X' OR '1'='1"), qs("Uvozovky"), "10");
    vyroba(qs("X' OR '1'='1"), 7, 2024, "500");
    auto p = vykaz(qs("X' OR '1'='1"), 3, 2024);
    dialogs->push(ScriptedAnswer::Press(0)); // August and September are missing
    // Preparing is enough here: the figures are read from the report's variables, without making a
    // PDF.
    p->ShowReport(ttPrepare, true);
    // The number in the variable counts months within the quarter, so 01 is July here. 500 kWh
    // gives 0,500 MWh.
    EXPECT_EQ(promenna(*p, "Vyroba01"), qs("0,500"));
    EXPECT_EQ(promenna(*p, "VyrobaCelkem"), qs("0,500"));
}

// The quarter before today's, in the period dialog in quarters.
TEST_F(CtvrtletniVykaz, InputObdobiPresetsThePreviousQuarter)
{
    struct Case {
        int rok, mesic, den;
        TDateTime od, doo;
    };
    // January falls back into the last quarter of the year before; 2 May lies in the second
    // quarter and gives the first; 31 December still belongs to the fourth and gives the third.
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
        // The end is compared as a whole day number, so a time of day kept in its fraction does
        // not matter; the start must match exactly.
        EXPECT_EQ(int(obdobi.Dod), int(c.doo)) << c.mesic;
        EXPECT_EQ(obdobi.Typ, toCtvrtleti);
    }
}

// Refusing the plant ends the call quietly: no exception leaves it and no third dialog follows.
TEST_F(CtvrtletniVykaz, FromTheMainWindowAsksQuarterThenPlantThenTheOutput)
{
    vyrobna(qs("MVE2"), qs("MVE Mlýn"), "80");
    dnes(2025, 1, 10);
    dialogs->push(stisknout("BtnOK")); // Q4 2024
    dialogs->push(ScriptedAnswer::Esc()); // the plant choice refused
    TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz();
    ASSERT_EQ(dialogs->requests().size(), 2) << otazky();
    EXPECT_EQ(dialogs->requests()[1].title, qs("Čtvrtletní výkaz"));
    EXPECT_TRUE(dialogs->allAnswered());
}

// The end-of-production wizard's call: the quarter and year of the period's
// first day, in the mode given, without the print question.
TEST_F(CtvrtletniVykaz, PrintsTheQuarterOfThePeriodsFirstDay)
{
    const QString soubor = root + qs("vykaz.pdf");
    // Replaces the choice of the file name with a fixed path. The lambda holds soubor by
    // reference, so it must not be called once this test has returned.
    reportPreview->saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return soubor; };
    dialogs->push(ScriptedAnswer::Press(0)); // February is missing
    TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz(ttPDF, 1, qs("FVE1"),
                                               ObdobiJine(EncodeDate(2024, 2, 10), EncodeDate(2024, 8, 1)));
    EXPECT_EQ(dialogs->requests().size(), 1) << otazky();
    const QString text = pdfText(soubor);
    EXPECT_TRUE(text.contains(qs("1. čtvrtletí roku 2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(qs("Celkem za čtvrtletí\\s+1,234\\s+1 246,914")))) << text.toStdString();
}

// The end-of-production wizard's button: the quarter holding the record's
// month; a record of no single month (month 0) asks for the quarter first.
TEST_F(CtvrtletniVykaz, EndOfProductionWizardPrintsTheRecordsQuarter)
{
    TTiskUkonceniArgs a;
    a.Tisk = TTiskUkonceni::CtvrtletniVykaz;
    // This output value leads to the preview, seen below as the second request.
    a.Vystup = 2;
    a.KodVyrobny = qs("FVE1");
    // March lies in the first quarter, so the February warning shows that the right quarter was
    // taken.
    a.Mesic = 3;
    a.Rok = 2024;
    dialogs->push(ScriptedAnswer::Press(0)); // February is missing
    dialogs->push(ScriptedAnswer::Esc());    // the preview
    PvrScreensServices().TiskUkonceni(a);
    ASSERT_EQ(dialogs->requests().size(), 2) << otazky();
    EXPECT_EQ(dialogs->requests()[0].text, qs("V měsíci únor není zadané vyúčtování"));
    EXPECT_EQ(dialogs->requests()[1].kind, qs("ReportPreview"));
    EXPECT_TRUE(dialogs->requests()[1].title.startsWith(qs("Čtvrtletní výkaz ERÚ 1-12 - ")));

    a.Mesic = 0;
    dialogs->push(ScriptedAnswer::Esc()); // the quarter refused
    EXPECT_THROW(PvrScreensServices().TiskUkonceni(a), EAbort);
    // Requests add up over the whole test: the two from the first call plus the period question,
    // with nothing asked after the refusal.
    ASSERT_EQ(dialogs->requests().size(), 3) << otazky();
    EXPECT_EQ(dialogs->requests()[2].kind, qs("Obdobi"));
}

// The print question offers the preview always and the design only to the
// program started with the "admin" switch.
TEST_F(CtvrtletniVykaz, DesignOnlyWithTheAdminSwitch)
{
    for (const bool admin : {false, true}) {
        SetProgramArguments(admin ? QStringList{qs("admin")} : QStringList{});
        // Both flags start with the opposite of what is expected, so the test also fails if the
        // scripted step never runs.
        bool navrh = !admin, nahled = false;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            // isVisibleTo tells whether the button would show together with its dialog, whatever
            // the dialog's own state on the screen.
            navrh = d.findChild<QRadioButton *>(qs("rbNavrh"))->isVisibleTo(&d);
            nahled = d.findChild<QRadioButton *>(qs("rbNahled"))->isEnabled();
            // Closes the question, so the call returns without choosing an output.
            d.findChild<QPushButton *>(qs("BtnZavrit"))->click();
        }));
        // ttNull leaves the output open, which is what brings up the print question.
        TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz(ttNull, 0, qs("FVE1"), ObdobiCtvrtleti(1, 2024));
        EXPECT_EQ(navrh, admin);
        EXPECT_TRUE(nahled);
        EXPECT_TRUE(dialogs->allAnswered());
    }
}

// A report made anew in the designer ("Nová sestava") carries the program's
// information text and prints. Deleted, the text is named at "Uložit"; the
// report stored all the same stops at the preview's print button with a
// Czech message naming the text, without the program's source lines.
TEST_F(CtvrtletniVykaz, ANewReportFromTheDesignerPrintsAndAMissingTextIsNamed)
{
    SetProgramArguments({qs("admin")});
    // Queues one designer session: the given edit, then the save action. It opens nothing itself;
    // DesignReport does that later.
    const auto design = [&](const std::function<void(ReportDesignerWindow &)> &edit) {
        // The edit is captured by copy, because the step runs after design() has returned and its
        // parameter is gone.
        dialogs->push(ScriptedAnswer::Do([edit](QDialog &d) {
            auto &designer = dynamic_cast<ReportDesignerWindow &>(d);
            edit(designer);
            designer.findChild<QAction *>(qs("actSave"))->trigger();
        }));
    };
    design([](ReportDesignerWindow &designer) {
        designer.findChild<QAction *>(qs("actNew"))->trigger();
        // A failed ASSERT leaves only this lambda; the save action is still triggered afterwards.
        ASSERT_TRUE(designer.selectComponent(qs("ReportTitle1")));
        ASSERT_TRUE(designer.addObject(ReportComponentKind::Memo));
        // The bracketed name is an expression, replaced in print by the producer's name: "Nový
        // výkaz Solární Týn s.r.o.".
        ASSERT_TRUE(designer.setProperty(qs("Text"), qs("Nový výkaz [Název firmy]")));
        ASSERT_TRUE(designer.setProperty(qs("Šířka [mm]"), qs("150")));
    });
    dialogs->push(ScriptedAnswer::Press(0)); // "Zapsat změny ?"
    ASSERT_TRUE(vykaz(qs("FVE1"), 1, 2024)->DesignReport(false)) << otazky();

    dialogs->push(ScriptedAnswer::Press(0)); // February is missing
    auto p = vykaz(qs("FVE1"), 1, 2024);
    const QString text = pdf(*p, qs("novy_vykaz"));
    EXPECT_TRUE(text.contains(qs("Nový výkaz Solární Týn s.r.o."))) << text.toStdString();
    // The test never added this text, so it must come from the new report itself.
    EXPECT_TRUE(text.contains(p->GetInfoProgram())) << text.toStdString();

    // The text deleted: named at "Uložit", stored knowingly.
    design([](ReportDesignerWindow &designer) {
        ASSERT_TRUE(designer.selectComponent(qs("frxInfoProgram")));
        ASSERT_TRUE(designer.deleteSelected());
    });
    QStringList chybi;
    // Runs while the designer is saving: reads the names of the reported problems from the first
    // column, then chooses to store the report regardless.
    dialogs->push(ScriptedAnswer::Do([&chybi](QDialog &check) {
        auto *table = check.findChild<QTableWidget *>(qs("tblProblems"));
        ASSERT_NE(table, nullptr);
        for (int r = 0; r < table->rowCount(); ++r)
            chybi << table->item(r, 0)->text();
        check.findChild<QPushButton *>(qs("btnSaveAnyway"))->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // "Zapsat změny ?"
    ASSERT_TRUE(vykaz(qs("FVE1"), 1, 2024)->DesignReport(false)) << otazky();
    EXPECT_EQ(chybi, QStringList{qs("frxInfoProgram")});
    // The check opens from within the designer and the question about writing the changes comes
    // last, so the check is the last but one.
    EXPECT_EQ(dialogs->requests()[dialogs->requests().size() - 2].kind, qs("ReportExpressionCheck"));

    // Later indexes count from here: +0 is the February warning, +1 the preview, +2 the error.
    const qsizetype before = dialogs->requests().size();
    dialogs->push(ScriptedAnswer::Press(0)); // February is missing
    // The error opens while the print action is still running, so its answer has to be queued
    // after this step; only then is the preview closed.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        d.findChild<QAction *>(qs("actPrint"))->trigger();
        d.reject();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // the error
    auto q = vykaz(qs("FVE1"), 1, 2024);
    // The failure is told in a dialog and does not leave ShowReport as an exception; BylPrint then
    // tells that nothing was printed.
    q->ShowReport(ttNahled, true);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    const QString chyba = qs("Poškozená tisková sestava: chybí v ní text \"frxInfoProgram\" (údaj o programu, který "
                             "sestavu vytiskl). Vložte ho v návrhu sestavy, nejlépe do zápatí stránky.");
    ASSERT_GE(dialogs->requests().size(), before + 3) << otazky();
    EXPECT_EQ(dialogs->requests()[before + 2].text, chyba) << otazky();
    EXPECT_FALSE(q->BylPrint());
}

// The quarter is asked for first; the lack of plants shows only afterwards, as an exception.
TEST_F(CtvrtletniVykaz, WithoutPlantsFromTheMainWindowFails)
{
    exec(qs("delete from Vyrobny"));
    // The rows were deleted behind the open table's back, so it is closed and opened again to read
    // the empty state.
    PvrModulNutny().mdVyrobny->Close();
    PvrModulNutny().mdVyrobny->Open();
    dialogs->push(stisknout("BtnOK"));
    try {
        TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), qs("Není definovaná žádná výrobna"));
    }
}
} // namespace
