// The number edit of the edit form: a number typed by hand is tied to the
// series it fits, and the series button assigns a number now or at save.

#include "EditFormFixture.h"

#include "GridColumn.h"
#include "SeznGrid.h"
#include "StrUtilsMX.h"
#include "uCis.h"
#include "uCisRadaSezn.h"

#include <QTest>

using namespace editform;

namespace {

class EditCisRada : public EditFormDb {
protected:
    // The user types a number into the edit and the record is posted.
    static void typeNumber(TfDokladEdit &f, const QString &text)
    {
        // Real key events need a shown and focused edit. Selecting the old text lets the new
        // number replace it, so the helper can be called repeatedly on one form.
        f.show();
        f.editCislo->setFocus();
        f.editCislo->selectAll();
        QTest::keyClicks(f.editCislo, text);
        // The checks read the fields after this Post, when the typed text has been split and
        // matched to a series.
        f.md.Post();
    }
    static Variant field(TfDokladEdit &f, const char *name) { return f.md.FieldByName(qs(name))->Value(); }
};

} // namespace

TEST_F(EditCisRada, TypedNumberIsTiedToTheSeriesItFitsOrToNone)
{
    const int rada = addSeries({});
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});

    typeNumber(*f, qs("2013/0042"));
    EXPECT_EQ(field(*f, "Cislo").toString(), qs("2013/0042"));
    // The number fits the series, so the record takes its Id and the variable part 0042 is stored
    // as 42.
    EXPECT_EQ(field(*f, "_IdCisRady").toInt(), rada);
    EXPECT_EQ(field(*f, "CisloVar").toInt(), 42);
    EXPECT_FALSE(f->FieldCisRadaChanged());

    typeNumber(*f, qs("Rucne-7"));
    // With no series to fit, the old tie is removed, the whole text becomes the fixed part and the
    // variable part is 0. Nothing of 2013/0042 may stay behind.
    EXPECT_TRUE(field(*f, "_IdCisRady").isNull());
    EXPECT_EQ(field(*f, "CisloFix").toString(), qs("Rucne-7"));
    EXPECT_EQ(field(*f, "CisloVar").toInt(), 0);

    // 18 letters are typed and 15 are kept, in the fixed part too.
    typeNumber(*f, qs("ABCDEFGHIJKLMNOPQR"));
    EXPECT_EQ(field(*f, "Cislo").toString(), qs("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(field(*f, "CisloFix").toString(), qs("ABCDEFGHIJKLMNO")) << "cut before it is analysed";
}

TEST_F(EditCisRada, ATypedNumberThatFitsSeveralSeriesIsTiedToTheOnePickedInTheSeriesList)
{
    // The first two series share the default mask, so 2013/0042 fits both and the user has to
    // choose. The third has the mask B/@@@@, which the number does not fit.
    addSeries({});
    Rada druha;
    druha.cislo = 2;
    const int idDruhe = addSeries(druha);
    Rada jina;
    jina.cislo = 3;
    jina.maska = qs("B/@@@@");
    addSeries(jina);
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    int nabidnuto = 0;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &list = dynamic_cast<TfCisRadaSezn &>(d);
        nabidnuto = list.DataSetCis()->RecordCount();
        list.DataSetCis()->Locate(qs("Id"), Variant(idDruhe));
        list.BtnOKClick();
    }));
    typeNumber(*f, qs("2013/0042"));
    // If the list never opened, the count below would still be its initial 0 and say nothing about
    // the offer.
    ASSERT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(nabidnuto, 2) << "only the series the number fits";
    EXPECT_EQ(field(*f, "_IdCisRady").toInt(), idDruhe);
    EXPECT_EQ(field(*f, "CisloVar").toInt(), 42);
}

TEST_F(EditCisRada, SeriesButtonShowsTheNumberAtOnceOrTheSeriesNameUntilTheSave)
{
    addSeries({});
    // Both passes use one database: the first saves 2013/0001, so the second gets 2013/0002.
    for (const bool predem : {true, false}) {
        SetPridelovatCisloPredem(predem);
        auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
        dialogs->push(ScriptedAnswer::Press(0)); // the series pick: OK on the only row
        f->EditCisRadaButtonClick();
        EXPECT_TRUE(f->DataChanged());
        if (predem) {
            EXPECT_EQ(f->md.FieldByName(qs("Cislo"))->DisplayText(), qs("2013/0001"));
            EXPECT_FALSE(f->FieldCisRadaPending());
        } else {
            // Until the save the edit shows the name of the series, as no number has been assigned
            // yet.
            EXPECT_EQ(f->md.FieldByName(qs("Cislo"))->DisplayText(), qs("Řada"));
            EXPECT_TRUE(f->FieldCisRadaPending());
        }
        ASSERT_TRUE(f->DataSave(true, false));
        EXPECT_EQ(f->md.FieldByName(qs("Cislo"))->DisplayText(), predem ? qs("2013/0001") : qs("2013/0002"));
    }
}

TEST_F(EditCisRada, WithoutOpenSeriesTheChoiceRefuses)
{
    mt.Close();
    Variant id;
    EXPECT_THROW(TfFormUrEdit::VyberCisRadu(doklady, 0, id), EErrorMX);
    // The refusal leaves by an exception, and the filter set for the choice must not remain on the
    // series table.
    EXPECT_EQ(cisrada::filterLog().calls.last(), qs("Clear")) << "the filter is cleared in every case";
}

TEST_F(EditCisRada, ANewRecordPicksAmongSeveralSeriesInTheCodeListWindow)
{
    addSeries({});
    Rada druha;
    druha.cislo = 2;
    druha.maska = qs("B/@@@@");
    const int idDruhe = addSeries(druha);
    for (bool picked : {true, false}) {
        SCOPED_TRACE(picked ? "picked" : "closed");
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto *cis = dynamic_cast<TfCis *>(&d);
            // Inside the lambda a failed assertion ends only this answer, not the whole test.
            ASSERT_NE(cis, nullptr);
            EXPECT_EQ(cis->windowTitle(), qs("Zvolte číselnou řadu - ") + doklady.GetName());
            EXPECT_TRUE(cis->ReadOnlyCis());
            EXPECT_TRUE(cis->Vyber());
            const int typ = cis->DBGridEh1->FindColumn(qs("_Typ"));
            // The column may be missing; if the grid has it, it must be hidden.
            if (typ >= 0) { EXPECT_FALSE(cis->DBGridEh1->Column(typ)->Visible()); }
            if (!picked) return cis->BtnZavritVyberClick();
            cis->DataSetCis()->Locate(qs("Id"), Variant(idDruhe));
            cis->BtnOKClick();
        }));
        // Opened without the flag the other tests pass, so the choice appears during this call and
        // its answer has to be queued beforehand.
        auto f = open(-1);
        // Closing the window leaves the new record open without a series; the default turns its
        // empty Id into 0.
        EXPECT_EQ(VarToIntDef(field(*f, "_IdCisRady"), 0), picked ? idDruhe : 0);
    }
}
