/*
 * Checks how a period of a chosen kind (day, week, month, quarter, year, free range or everything)
 * turns into a first and a last date, and how the dialog lets the user pick one. The plain
 * functions are compared with tables of expected dates. The dialog tests run with the clock fixed
 * and queue their scripted answers before calling VyberObdobi, because that call returns only
 * after the dialog has been answered. On OK the chosen period is written into the caller's
 * TObdobi; on cancel the caller's values stay.
 */
#include "DBDateEdit.h"
#include "ObdobiLogic.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "uDBEls.h"
#include "uInputValueMX.h"
#include "uObdobi.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {
// Gives a date with no time of day, so that period bounds can be compared with it directly.
TDateTime d(int y, int m, int day)
{
    return EncodeDate(y, m, day);
}

// A cast to a reference throws when the dialog is of another type. A script that meets the wrong
// dialog therefore fails at once and does not read foreign memory.
TfObdobi &periodForm(QDialog &dialog)
{
    return dynamic_cast<TfObdobi &>(dialog);
}

// Today is Wednesday 13 February 2013 for the dialog.
class ObdobiDialog : public ::testing::Test {
protected:
    // The dialog's starting values come from the current date, so the clock has to be set before a
    // test creates the form.
    void SetUp() override { SetNowProvider([] { return EncodeDateTime(2013, 2, 13, 10, 0, 0, 0); }); }
    // The provider is global. An empty one is set again so that the fixed date does not reach
    // tests outside this fixture.
    void TearDown() override { SetNowProvider({}); }
    // Answers are used in the order they were pushed. The object is created anew for each test, so
    // no answer is carried over to the next one.
    ScopedScriptedDialogs dialogs;
};
} // namespace

TEST(ObdobiLogic, PeriodsOfEachKind)
{
    // One case: the period a function returned, then the first day, last day and kind expected of
    // it. The text in what names the row when a check fails.
    struct Row {
        const char *what;
        TObdobi got;
        TDateTime odd, dod;
        TTypObdobi typ;
    };
    // Weeks run from Monday to Sunday and may cross a year. 1 January 2015 is a Thursday, so its
    // week starts on 29 December 2014; 3 January 2021 is a Sunday and closes the week begun on 28
    // December 2020. Adding 0.75 to a date means 18:00, which a day period must drop. A free range
    // is not sorted: 2 May to 1 April stays that way round.
    const Row rows[] = {
        {"day, time of day dropped", ObdobiDen(d(2013, 2, 13) + 0.75), d(2013, 2, 13), d(2013, 2, 13), toDen},
        {"week of a Wednesday", ObdobiTyden(d(2013, 2, 13)), d(2013, 2, 11), d(2013, 2, 17), toTyden},
        {"week of its Sunday", ObdobiTyden(d(2013, 2, 17)), d(2013, 2, 11), d(2013, 2, 17), toTyden},
        {"ISO week across the new year", ObdobiTyden(d(2015, 1, 1)), d(2014, 12, 29), d(2015, 1, 4), toTyden},
        {"Sunday week back into the old year", ObdobiTyden(d(2021, 1, 3)), d(2020, 12, 28), d(2021, 1, 3), toTyden},
        {"leap February", ObdobiMesic(2, 2012), d(2012, 2, 1), d(2012, 2, 29), toMesic},
        {"plain February", ObdobiMesic(2, 2013), d(2013, 2, 1), d(2013, 2, 28), toMesic},
        {"leap century February", ObdobiMesic(2, 2000), d(2000, 2, 1), d(2000, 2, 29), toMesic},
        {"December", ObdobiMesic(12, 2013), d(2013, 12, 1), d(2013, 12, 31), toMesic},
        {"first quarter", ObdobiCtvrtleti(1, 2013), d(2013, 1, 1), d(2013, 3, 31), toCtvrtleti},
        {"fourth quarter", ObdobiCtvrtleti(4, 2013), d(2013, 10, 1), d(2013, 12, 31), toCtvrtleti},
        {"year", ObdobiRok(2013), d(2013, 1, 1), d(2013, 12, 31), toRok},
        {"range kept in its order", ObdobiJine(d(2013, 5, 2), d(2013, 4, 1)), d(2013, 5, 2), d(2013, 4, 1), toJine},
        {"everything, open end", ObdobiVse(), d(1990, 1, 1), d(9999, 12, 31), toVse},
    };
    for (const Row &r : rows) {
        EXPECT_DOUBLE_EQ(r.got.Odd, r.odd) << r.what;
        EXPECT_DOUBLE_EQ(r.got.Dod, r.dod) << r.what;
        EXPECT_EQ(r.got.Typ, r.typ) << r.what;
    }
    // March is the last month of the first quarter and October the first of the fourth, so both
    // checks sit at the edge of a quarter.
    EXPECT_EQ(CtvrtletiOf(d(2013, 3, 15)), 1);
    EXPECT_EQ(CtvrtletiOf(d(2013, 10, 1)), 4);
}

// A single kind other than toVse overrides the rest: it alone is enabled and selected, whatever
// the preset kind and the flag say. With toVse there is no such limit, and the flag decides just
// whether everything is offered. A preset kind that cannot be selected falls back to toDen.
TEST(ObdobiLogic, KindsTheDialogOffers)
{
    using K = std::array<bool, 7>;
    // The positions follow the values of TTypObdobi: place 4 is toRok and place 6 is toVse. A
    // change in the order of that enum has to be repeated here.
    const K all{true, true, true, true, true, true, true};
    const K allButVse{true, true, true, true, true, true, false};
    const K onlyRok{false, false, false, false, true, false, false};
    struct Row {
        const char *what;
        TTypObdobi typ;
        bool povolitVse;
        TTypObdobi jediny;
        K povoleno;
        TTypObdobi opensOn;
    };
    // The value 9 lies beyond the seven kinds, as a damaged stored setting might. It must open on
    // a day and must not be used as an index.
    const Row rows[] = {
        {"everything allowed", toMesic, true, toVse, all, toMesic},
        {"everything allowed and preset", toVse, true, toVse, all, toVse},
        {"everything not allowed", toMesic, false, toVse, allButVse, toMesic},
        {"preset everything not allowed opens on a day", toVse, false, toVse, allButVse, toDen},
        {"single kind", toMesic, true, toRok, onlyRok, toRok},
        {"single kind also without everything", toVse, false, toRok, onlyRok, toRok},
        {"damaged kind opens on a day", static_cast<TTypObdobi>(9), true, toVse, all, toDen},
    };
    for (const Row &r : rows) {
        const TObdobiDruhy got = ObdobiDruhy(r.typ, r.povolitVse, r.jediny);
        EXPECT_EQ(got.Povoleno, r.povoleno) << r.what;
        EXPECT_EQ(got.Typ, r.opensOn) << r.what;
    }
}

// The default has to cover any ordinary record, so the bounds are checked as limits: it starts in
// 1990 or earlier and ends no sooner than the last day of 2100.
TEST(DefaultObdobiTest, EverythingKeepsRecordsOfAnyLaterYear)
{
    TObdobi o;
    DefaultObdobi(o);
    EXPECT_EQ(o.Typ, toVse);
    EXPECT_LE(o.Odd, d(1990, 1, 1));
    EXPECT_GE(o.Dod, d(2100, 12, 31));
}

TEST_F(ObdobiDialog, OnlyTheSelectedKindsEditorShows)
{
    // The form is built directly here, without VyberObdobi, and so panelVyber is still hidden.
    // When VyberObdobi opens the form, the panel is shown.
    TfObdobi form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vyberte období"));
    EXPECT_TRUE(form.panelVyber->isHidden());
    // The editor for a kind stands at the index equal to that kind's value, because the loops
    // below use the same number for the button and the editor.
    const QWidget *editors[] = {form.DateEdit1,       form.panelTyden, form.panelMesic, form.panelCtvrtleti,
                                form.DBNumberEditEh3, form.panelOdDo,  form.labelVse};
    for (int kind = toDen; kind <= toVse; ++kind) {
        form.RadioGroup1->Button(kind)->click();
        for (int other = toDen; other <= toVse; ++other)
            EXPECT_EQ(editors[other]->isVisible(), other == kind) << kind << " " << other;
    }
    // Created on today: its day, week, month, quarter and year.
    EXPECT_EQ(form.DBEls1->KeyValue(), Variant(2));
    // The edit holds the month's number as its key, and EditInfo beside it shows the name that
    // belongs to the number.
    EXPECT_EQ(form.DBEls1->EditInfo()->text(), QStringLiteral("únor"));
    EXPECT_EQ(form.DBEls2->KeyValue(), Variant(1));
    EXPECT_EQ(form.DBNumberEditEh3->value(), 2013);
    EXPECT_EQ(form.DBNumberEditEh3->minimum(), 2000);
    EXPECT_EQ(form.DBNumberEditEh3->maximum(), 2050);
    form.RadioGroup1->Button(toTyden)->click();
    // The week is the one around the fixed today: Wednesday 13 February gives Monday 11 to Sunday
    // 17.
    const TObdobi week = form.GetObdobi();
    EXPECT_DOUBLE_EQ(week.Odd, d(2013, 2, 11));
    EXPECT_DOUBLE_EQ(week.Dod, d(2013, 2, 17));
    form.RadioGroup1->Button(toVse)->click();
    EXPECT_DOUBLE_EQ(form.GetObdobi().Dod, d(9999, 12, 31));
}

TEST_F(ObdobiDialog, PresetQuarterShowsItsQuarterAndConfirms)
{
    // A preset date need not be the first day of its quarter. 15 March selects quarter 1 of 2013;
    // after the script picks 4, the result is widened to 1 October to 31 December.
    TObdobi o{d(2013, 3, 15), d(2013, 3, 15), toCtvrtleti};
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfObdobi &f = periodForm(dialog);
        EXPECT_FALSE(f.panelVyber->isHidden());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Čtvrtletí výkazu"));
        EXPECT_EQ(f.DBEls2->KeyValue(), Variant(1));
        EXPECT_EQ(f.DBNumberEditEh2->value(), 2013);
        EXPECT_TRUE(f.DBEls2->hasFocus());
        f.DBEls2->SetKeyValue(Variant(4));
        f.BtnOK->click();
    }));
    ASSERT_TRUE(VyberObdobi(o, true, QStringLiteral("Čtvrtletí výkazu")));
    EXPECT_DOUBLE_EQ(o.Odd, d(2013, 10, 1));
    EXPECT_DOUBLE_EQ(o.Dod, d(2013, 12, 31));
    EXPECT_EQ(o.Typ, toCtvrtleti);
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(ObdobiDialog, CancelAndEscLeaveTheDates)
{
    // Three ways of leaving without a choice: the second button, Esc and the window's close box.
    // Each must return false and leave dates and kind as they were.
    for (const ScriptedAnswer &answer : {ScriptedAnswer::Press(1), ScriptedAnswer::Esc(), ScriptedAnswer::CloseBox()}) {
        TObdobi o{d(2012, 5, 1), d(2012, 5, 31), toMesic};
        dialogs->push(answer);
        EXPECT_FALSE(VyberObdobi(o));
        EXPECT_DOUBLE_EQ(o.Odd, d(2012, 5, 1));
        EXPECT_DOUBLE_EQ(o.Dod, d(2012, 5, 31));
        EXPECT_EQ(o.Typ, toMesic);
    }
    // Counted after the loop, this shows that each of the three calls did open a dialog and use up
    // its answer.
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(ObdobiDialog, EverythingNotAllowedOpensOnADay)
{
    // The default period is of the kind everything, which this call does not allow. The dialog
    // opens on a day and takes the start of the old period, 1 January 1990, as that day.
    TObdobi o;
    DefaultObdobi(o);
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfObdobi &f = periodForm(dialog);
        EXPECT_EQ(f.Typ(), toDen);
        EXPECT_FALSE(f.RadioGroup1->Button(toVse)->isEnabled());
        EXPECT_TRUE(f.RadioGroup1->Button(toMesic)->isEnabled());
        EXPECT_DOUBLE_EQ(f.DateEdit1->Value().toDateTime(), d(1990, 1, 1));
        f.BtnOK->click();
    }));
    ASSERT_TRUE(VyberObdobi(o, false));
    EXPECT_EQ(o.Typ, toDen);
    EXPECT_DOUBLE_EQ(o.Odd, d(1990, 1, 1));
    EXPECT_DOUBLE_EQ(o.Dod, d(1990, 1, 1));
}

TEST_F(ObdobiDialog, SingleKindGivesAWholeYear)
{
    // No preset date: the single kind is still the one selected.
    TObdobi o;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfObdobi &f = periodForm(dialog);
        // The single kind is enforced by disabling the other buttons, so the user cannot leave
        // toRok.
        for (int kind = toDen; kind <= toVse; ++kind)
            EXPECT_EQ(f.RadioGroup1->Button(kind)->isEnabled(), kind == toRok) << kind;
        EXPECT_EQ(f.Typ(), toRok);
        EXPECT_TRUE(f.DBNumberEditEh3->isVisible());
        f.DBNumberEditEh3->setValue(2014);
        f.BtnOK->click();
    }));
    ASSERT_TRUE(VyberObdobi(o, false, QString(), toRok));
    EXPECT_DOUBLE_EQ(o.Odd, d(2014, 1, 1));
    EXPECT_DOUBLE_EQ(o.Dod, d(2014, 12, 31));
    EXPECT_EQ(o.Typ, toRok);
}

TEST_F(ObdobiDialog, PresetYearOutsideTheEditorsRangeStays)
{
    // The year editor normally runs from 2000 to 2050. A preset 1995 must survive an immediate OK;
    // if it were clamped, the period would silently move to 2000.
    TObdobi o{d(1995, 6, 1), d(1995, 6, 1), toRok};
    dialogs->push(ScriptedAnswer::Press(0));
    ASSERT_TRUE(VyberObdobi(o));
    EXPECT_DOUBLE_EQ(o.Odd, d(1995, 1, 1));
}

TEST_F(ObdobiDialog, ARangeNeedsBothDates)
{
    // Three answers serve two dialogs. The first empties the end date and clicks OK, which brings
    // up a message; the second closes the message; the third finds the period dialog still open,
    // fills in the date and confirms.
    TObdobi o{d(2013, 1, 5), d(2013, 1, 20), toJine};
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfObdobi &f = periodForm(dialog);
        EXPECT_DOUBLE_EQ(f.DateEdit4->Value().toDateTime(), d(2013, 1, 20));
        f.DateEdit4->SetValue(Variant::null());
        f.BtnOK->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // the message
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfObdobi &f = periodForm(dialog);
        EXPECT_TRUE(f.isVisible());
        // OK is disabled once a click is accepted. After a refused one it must work again, or the
        // user could not correct the date and go on.
        EXPECT_TRUE(f.BtnOK->isEnabled());
        f.DateEdit4->SetValue(Variant::fromDateTime(d(2013, 1, 25)));
        f.BtnOK->click();
    }));
    ASSERT_TRUE(VyberObdobi(o));
    // Request 0 is the period dialog and request 1 the message opened on top of it.
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Zadejte datum."));
    EXPECT_DOUBLE_EQ(o.Odd, d(2013, 1, 5));
    EXPECT_DOUBLE_EQ(o.Dod, d(2013, 1, 25));
}

TEST_F(ObdobiDialog, OkClickedTwiceConfirmsOnce)
{
    TObdobi o{d(2013, 2, 1), d(2013, 2, 1), toDen};
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfObdobi &f = periodForm(dialog);
        // The first click disables the button, and Qt ignores a click on a disabled button. The
        // second therefore cannot confirm again.
        f.BtnOK->click();
        EXPECT_FALSE(f.BtnOK->isEnabled());
        f.BtnOK->click();
    }));
    EXPECT_TRUE(VyberObdobi(o));
    EXPECT_EQ(dialogs->requests().size(), 1);
}

// A month opens on its month and year, under the caller's caption, with the
// Czech captions and the month's name standing whole.
TEST_F(ObdobiDialog, AMonthShowsItsNameAndYearWhole)
{
    TObdobi o{d(2013, 3, 15), d(2013, 3, 15), toMesic};
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfObdobi &f = periodForm(dialog);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Období pro \"Datum\""));
        EXPECT_EQ(f.Typ(), toMesic);
        // The edit itself shows the key 3 and the name stands in EditInfo, so both have to be
        // checked for clipped text.
        EXPECT_EQ(f.DBEls1->text(), QStringLiteral("3"));
        EXPECT_EQ(f.DBEls1->EditInfo()->text(), QStringLiteral("březen"));
        EXPECT_EQ(f.DBNumberEditEh1->value(), 2013);
        EXPECT_TRUE(TextShownWhole(*f.DBEls1));
        EXPECT_TRUE(TextShownWhole(*f.DBEls1->EditInfo()));
        EXPECT_TRUE(TextShownWhole(*f.DBNumberEditEh1));
        EXPECT_FALSE(f.DateEdit1->isVisible()) << "only the month's editors show";
        EXPECT_TRUE(CaptionsShownWhole(f));
        SaveScreenshot(f, "obdobi");
        // The dialog is left by rejecting it, which is why VyberObdobi is expected to return false
        // below.
        dialog.reject();
    }));
    EXPECT_FALSE(VyberObdobi(o, true, QStringLiteral("Období pro \"Datum\"")));
    EXPECT_TRUE(dialogs->allAnswered());
}
