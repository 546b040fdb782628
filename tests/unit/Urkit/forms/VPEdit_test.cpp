// The dialog "Volný údaj": which inputs each kind of field offers and the
// defaults a change of kind brings, the checks of OK, the refused change of
// a stored field's kind, and the copy written back only on OK.

#include "VPFixture.h"

#include "AdoMD.h"
#include "Field.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "uVPEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace vptest;

namespace {

// Runs the modal dialog without a user. The constructor sets up the shared definitions that
// VPClass() returns and the destructor frees them, so no definition passes from one test to the
// next.
struct VPEdit : ::testing::Test {
    ScopedScriptedDialogs dialogs;
    TVPClass vps; // the definitions being edited (the list dialog's copy)

    VPEdit()
    {
        TVPClass::SetTypTab(4);
        CreateVPClass();
    }
    ~VPEdit() override { FreeVPClass(); }

    // Opens the dialog on vp; `inside` acts as the user, then OK or Esc.
    bool open(TVPZaznam &vp, bool newRecord, bool povolitZmenuTypu, const std::function<void(TfVPEdit &)> &inside,
              bool ok = true)
    {
        // The answer holds inside and ok by reference, so the dialog has to run within OpenVP,
        // before this function returns.
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &f = static_cast<TfVPEdit &>(d);
            inside(f);
            if (ok) f.btnOK->click();
            // Ends a dialog that OK has refused or that was never confirmed; it would otherwise
            // stay open and OpenVP would not return. After an accepted OK the dialog is already
            // hidden, so the accepted result stands.
            if (f.isVisible()) f.reject();
        }));
        return TfVPEdit::OpenVP(vp, vps, newRecord, povolitZmenuTypu, nullptr, qs("Volné údaje - Výrobny"));
    }
    // The entry is found by its data, the number of the kind as text, so the order of the entries
    // in the combo box does not matter.
    static void chooseType(TfVPEdit &f, TTypVP typ) { f.cbTypVP->setCurrentIndex(f.cbTypVP->findData(QString::number(typ))); }
    // Text of the latest dialog request, or an empty string when there was none, because last()
    // must not be called on an empty list.
    QString lastText()
    {
        return dialogs->requests().isEmpty() ? QString() : dialogs->requests().last().text;
    }
};

} // namespace

// Each case starts from the same text field and changes its kind in the open dialog. For vpCis the
// length goes from 30 to 50 and the unit is cleared; for vpNumber the length drops to 0 and "ks"
// stays; vpDate loses both.
TEST_F(VPEdit, EachKindOffersItsInputsAndBringsItsDefaults)
{
    struct Case {
        TTypVP typ;
        bool decimals, length, unit, codeList;
        const char *unitLabel;
        int lengthAfter;        // a text field of 30 characters with the unit "ks" changed to this kind
        const char *unitAfter;
    };
    const Case cases[] = {
        {vpNumber, true, false, true, false, "Jednotka:", 0, "ks"},
        {vpDate, false, false, false, false, "Jednotka:", 0, ""},
        {vpBool, false, false, false, false, "Jednotka:", 0, ""},
        {vpCis, false, true, false, true, "Jednotka:", 50, ""},
        {vpProc, true, false, false, false, "Jednotka:", 0, "ks"},
        {vpCurrency, true, false, true, false, "Kód měny:", 0, "ks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(TypVPNazev[size_t(c.typ)].toStdString());
        TVPZaznam vp;
        vp.SetTypTabAg(Vyrobny);
        vp.SetTypVP(vpString);
        vp.SetDelka(30);
        vp.SetJednotka(qs("ks"));
        ASSERT_TRUE(open(vp, true, true, [&](TfVPEdit &f) {
            // The state for a text field is checked first, so the checks after chooseType prove a
            // switch and not just the state at opening.
            EXPECT_TRUE(f.editPocetZnaku->isEnabled());
            EXPECT_FALSE(f.editPocetDM->isEnabled());
            EXPECT_TRUE(f.btnCis->isHidden());
            f.editNazev->setText(qs("Údaj"));
            chooseType(f, c.typ);
            EXPECT_EQ(f.editPocetDM->isEnabled(), c.decimals);
            EXPECT_EQ(f.editPocetZnaku->isEnabled(), c.length);
            EXPECT_EQ(f.editJednotka->isEnabled(), c.unit);
            // isHidden reads the button's own flag, so the result does not depend on whether its
            // parents are on screen.
            EXPECT_EQ(!f.btnCis->isHidden(), c.codeList);
            EXPECT_EQ(f.labJednotka->text(), qs(c.unitLabel));
            // The label is compared with the dialog's own record, since vp still holds the old
            // values until OK writes them back.
            EXPECT_EQ(f.labNazevPoleVP->text(), qs("(%1)").arg(f.FVPZaznam->NazevPoleVP()));
            SaveScreenshot(f, qs("vp-edit-%1").arg(int(c.typ)));
        }));
        EXPECT_EQ(vp.TypVP(), c.typ);
        EXPECT_EQ(vp.Nazev(), qs("Údaj"));
        EXPECT_EQ(vp.Delka(), c.lengthAfter);
        EXPECT_EQ(vp.Jednotka(), qs(c.unitAfter));
        // The field got a free column of its kind.
        const TVPRozsah rozsah = VPRozsah(c.typ);
        EXPECT_GE(vp.CisloVP(), rozsah.Od);
        EXPECT_LE(vp.CisloVP(), rozsah.Do);
    }
}

TEST_F(VPEdit, OkNamesEveryMissingInputAndKeepsTheDialogOpen)
{
    struct Case {
        const char *name;
        std::function<void(TfVPEdit &)> fill;
        QStringList errors;
    };
    const auto field = [](const char *label) { return qs("Není zapsané pole: \"%1\"").arg(qs(label)); };
    // The record has no name at the start, so setting the length to 0 gives two errors in the
    // order of the list. In the second case the length stays 30 and only the name is reported,
    // because blanks count as empty. The third becomes a number, whose length is not asked for.
    const Case cases[] = {
        {"an empty name and no length", [](TfVPEdit &f) { f.editPocetZnaku->setValue(0); },
         {field("Uživatelský název pole:"), field("Počet znaků:")}},
        {"a name of blanks", [](TfVPEdit &f) { f.editNazev->setText(qs("   ")); },
         {field("Uživatelský název pole:")}},
        {"a number needs no length",
         [](TfVPEdit &f) {
             f.editNazev->setText(qs("Výkon"));
             chooseType(f, vpNumber);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVPZaznam vp;
        vp.SetTypTabAg(Vyrobny);
        vp.SetTypVP(vpString);
        vp.SetDelka(30);
        QStringList chyby;
        bool stillOpen = false;
        // ok is false for open because the lambda clicks OK itself; only there can it see whether
        // the dialog is still open right after the click.
        const bool ok = open(vp, true, true, [&](TfVPEdit &f) {
            c.fill(f);
            chyby = f.Chyby();
            // The answer is queued only when a validation window will come. Without errors no
            // window takes it, and it would be left over for the dialog of a later case.
            if (!chyby.isEmpty()) dialogs->push(ScriptedAnswer::Esc()); // the validation window
            f.btnOK->click();
            stillOpen = f.isVisible();
        }, false);
        EXPECT_EQ(chyby, c.errors);
        EXPECT_EQ(stillOpen, !c.errors.isEmpty());
        EXPECT_EQ(ok, c.errors.isEmpty());
        if (!c.errors.isEmpty()) {
            EXPECT_TRUE(lastText().contains(c.errors.first())) << lastText().toStdString();
            EXPECT_EQ(vp.Nazev(), QString()) << "nothing written back";
        }
    }
}

TEST_F(VPEdit, ACodeListLongerThanItsFieldIsRefused)
{
    TVPZaznam vp;
    vp.SetTypTabAg(Vyrobny);
    vp.SetTypVP(vpCis);
    vp.SetNazev(qs("Střecha"));
    vp.SetDelka(50);
    vp.SetNazevPoleVP(vps);
    TAdoMD &items = *vp.DataSetVP();
    items.Open();
    // The second code has 12 characters and the first 3. A length of 10 is therefore too short for
    // one of them, while 12 fits exactly and must be accepted.
    for (const char *kod : {"JIH", "SEVEROVYCHOD"}) {
        items.Append();
        items.FieldByName(qs("Kod"))->SetAsString(qs(kod));
        items.FieldByName(qs("Nazev"))->SetAsString(qs(kod).toLower());
        items.Post();
    }
    QStringList withTen, withTwelve;
    // OK is never clicked here, so open rejects the dialog and returns false; the errors are kept
    // in outer variables and compared afterwards.
    ASSERT_FALSE(open(vp, false, true, [&](TfVPEdit &f) {
        EXPECT_FALSE(f.btnCis->isHidden());
        f.editPocetZnaku->setValue(10);
        withTen = f.Chyby();
        f.editPocetZnaku->setValue(12);
        withTwelve = f.Chyby();
    }, false));
    EXPECT_EQ(withTen, QStringList{qs("V číselníku byl nalezen kód delší než počet znaků pole.")});
    EXPECT_TRUE(withTwelve.isEmpty());
}

// Each block edits its own copy of the stored record, so a change made in one block cannot reach
// the next, and column keeps the name to compare with.
TEST_F(VPEdit, AStoredFieldChangesItsKindOnlyWhereAllowed)
{
    TVPZaznam &stored = pridej(*VPClass(), Vyrobny, vpString, qs("Revize"), 20);
    const QString column = stored.NazevPoleVP();

    {
        SCOPED_TRACE("not allowed: the kind goes back and the user is told where to change it");
        TVPZaznam vp;
        vp.Assign(stored);
        TTypVP shown = vpNull;
        ASSERT_FALSE(open(vp, false, false, [&](TfVPEdit &f) {
            // The message opens while chooseType is still running, so its answer has to be queued
            // before the kind is changed.
            dialogs->push(ScriptedAnswer::Press(0)); // the error message
            chooseType(f, vpDate);
            // Read once the message is closed, when the combo box must be back on the old kind.
            // shown starts as vpNull, so a lambda that did not run would be noticed.
            shown = TTypVP(f.cbTypVP->currentData().toString().toInt());
        }, false));
        EXPECT_EQ(shown, vpString);
        EXPECT_TRUE(lastText().contains(qs("Změna typu není povolena."))) << lastText().toStdString();
        EXPECT_EQ(vp.TypVP(), vpString);
        EXPECT_EQ(vp.NazevPoleVP(), column);
    }
    {
        SCOPED_TRACE("allowed: a new column of the new kind, the old one remembered for the values");
        TVPZaznam vp;
        vp.Assign(stored);
        ASSERT_TRUE(open(vp, false, true, [&](TfVPEdit &f) { chooseType(f, vpDate); }));
        EXPECT_EQ(vp.TypVP(), vpDate);
        EXPECT_EQ(vp.PuvodniNazevPoleVP(), column);
        EXPECT_NE(vp.NazevPoleVP(), column);
        EXPECT_GE(vp.CisloVP(), VPRozsah(vpDate).Od);
    }
    {
        SCOPED_TRACE("cancel writes nothing back");
        TVPZaznam vp;
        vp.Assign(stored);
        // Name and kind are both changed in the dialog and then rejected, so a write made before
        // OK would show in one of the three values below.
        ASSERT_FALSE(open(vp, false, true, [&](TfVPEdit &f) {
            f.editNazev->setText(qs("Jiný"));
            chooseType(f, vpNumber);
        }, false));
        EXPECT_EQ(vp.Nazev(), qs("Revize"));
        EXPECT_EQ(vp.TypVP(), vpString);
        EXPECT_EQ(vp.NazevPoleVP(), column);
    }
}
