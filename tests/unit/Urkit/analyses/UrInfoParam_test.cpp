/*
 * Tests the dialog that picks a breakdown interval and the parameter form of an analysis that
 * opens it. Answers for modal dialogs are queued first and are played while the call under test
 * runs, so they must stand in the order in which the dialogs appear. The results are then read
 * from the caller's variable, the form's fields or the recorded requests.
 */
#include "AnalysisFixture.h"

#include "DBDateEdit.h"
#include "uInputValueMX.h"
#include "uUrInfoParam.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

TEST(VyberRozepsani, PresetsEnablesAndReturnsTheChoice)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        auto &f = dynamic_cast<TfVyberRozepsani &>(dialog);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Vyberte délku intervalu rozepsání"));
        // The radio buttons are ordered like the TTypRozepsani values, so an enum value serves
        // directly as a button index.
        EXPECT_EQ(f.RadioGroup1->ItemIndex(), int(trJine));
        EXPECT_EQ(f.seDni->value(), 1) << "Dni 0 opens as 1";
        EXPECT_TRUE(f.seDni->isEnabled());
        f.RadioGroup1->Button(trTydny)->click();
        EXPECT_FALSE(f.seDni->isEnabled());
        // The number of days is editable just for spans of N days: choosing weeks locks it and
        // coming back unlocks it.
        f.RadioGroup1->Button(trJine)->click();
        EXPECT_TRUE(f.seDni->isEnabled());
        f.seDni->setValue(14);
        f.BtnOK->click();
    }));
    TRozepsani r{trJine, 0};
    EXPECT_TRUE(TfVyberRozepsani::VyberRozepsani(r));
    EXPECT_EQ(r.Typ, trJine);
    EXPECT_EQ(r.Dni, 14);

    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        auto &f = dynamic_cast<TfVyberRozepsani &>(dialog);
        EXPECT_FALSE(f.seDni->isEnabled());
        f.RadioGroup1->Button(trRoky)->click();
        f.BtnZrusit->click();
    }));
    // Another kind is chosen before the cancel, so unchanged values show that the dialog writes to
    // the caller's variable on OK alone.
    TRozepsani kept{trMesice, 5};
    EXPECT_FALSE(TfVyberRozepsani::VyberRozepsani(kept));
    EXPECT_EQ(kept.Typ, trMesice);
    EXPECT_EQ(kept.Dni, 5);
}

namespace {

// Represents an analysis that requires a filter; the base form does not ask for one.
class TFiltrParam : public TfUrInfoParam {
public:
    bool PouzitFiltr() const override { return true; }
};

} // namespace

TEST(UrInfoParam, KindsOfQuantityAndBreakdownText)
{
    TfUrInfoParam f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Parametry analýzy"));
    f.SetTypVelicinyAnalyzy(tvaStavova);
    EXPECT_EQ(f.PageList->currentWidget(), f.tsStavova);
    f.SetTypVelicinyAnalyzy(tvaTokova);
    EXPECT_EQ(f.PageList->currentWidget(), f.tsTokova);
    f.SetTypVelicinyAnalyzy(tvaNull);
    EXPECT_TRUE(f.PageList->isHidden());
    EXPECT_THROW(f.SetTypVelicinyAnalyzy(static_cast<TTypVelicinyAnalyzy>(9)), Exception);

    ScopedScriptedDialogs dialogs;
    // Must be queued before the button is clicked, since the click opens the interval dialog and
    // waits for it.
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        auto &v = dynamic_cast<TfVyberRozepsani &>(dialog);
        v.RadioGroup1->Button(trCtvrtleti)->click();
        v.BtnOK->click();
    }));
    f.btnRozepsani->Click();
    EXPECT_EQ(f.FRozepsani.Typ, trCtvrtleti);
    EXPECT_EQ(f.edRozepsani->text(), QStringLiteral("po čtvrletích"));
}

TEST(UrInfoParam, OkChecksTheDateAndTheFilter)
{
    const struct {
        bool filtr;
        const char *kod;
        bool datum;
        TTypVelicinyAnalyzy typ;
        const char *message; // empty: accepted
    } cases[] = {
        {false, "", true, tvaTokova, ""},
        {false, "", false, tvaTokova, "Zadejte prosím datum."},
        {false, "", false, tvaStavova, "Zadejte prosím datum."},
        {true, "", true, tvaStavova, "Zadejte prosím filtr."},
        {true, "F1", false, tvaStavova, "Zadejte prosím datum."},
        {true, "F1", true, tvaStavova, ""},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TfUrInfoParam> f(c.filtr ? new TFiltrParam : new TfUrInfoParam);
        f->SetTypVelicinyAnalyzy(c.typ);
        f->FKodFiltru = QLatin1String(c.kod);
        // A null value stands for a date the user has cleared.
        if (!c.datum) f->deDatum->SetValue(Variant::null());
        ScopedScriptedDialogs dialogs;
        const bool refused = *c.message != 0;
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click(); }));
        if (refused) {
            dialogs->push(ScriptedAnswer::Press(0)); // the warning
            // A refused OK leaves the form open, so it has to be cancelled for ShowModal to
            // return.
            dialogs->push(ScriptedAnswer::Do([](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("BtnZrusit"))->click(); }));
        }
        const int result = f->ShowModal();
        EXPECT_EQ(result, refused ? QDialog::Rejected : QDialog::Accepted) << c.message;
        if (refused) {
            // The form and the warning are the two requests, which puts the warning at index 1.
            // The final cancel acts on the form that is still open.
            ASSERT_EQ(dialogs->requests().size(), 2);
            EXPECT_EQ(dialogs->requests()[1].text, QString::fromUtf8(c.message));
            EXPECT_EQ(dialogs->requests()[1].icon, 48);
        }
    }
}

TEST(UrInfoParam, FilterEditShowsOnlyForAnalysesWithAFilter)
{
    TfUrInfoParam plain;
    // The same choice is clicked in both forms, so the difference in the filter edit comes from
    // PouzitFiltr.
    plain.rgZahrnout->Button(1)->click();
    EXPECT_TRUE(plain.edFiltr->isHidden());
    TFiltrParam filtered;
    filtered.rgZahrnout->Button(1)->click();
    EXPECT_FALSE(filtered.edFiltr->isHidden());
}
