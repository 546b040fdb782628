// The notification editor, its show options and the central settings form,
// over a record class whose central settings live in a memory table.
#include "ChildControls.h"
#include "JclSimpleXMLMX.h"
#include "MemTable.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "UrSaveFixture.h"
#include "uUrColorCombo.h"
#include "uUrServices.h"
#include "uUrUpzn.h"
#include "uUrUpznEdit.h"
#include "uUrUpznForm.h"
#include "uUrUpznNasCentral.h"
#include "uUrUpznNasZobrazit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace urtest;

namespace {

// Gives each test two fresh memory tables with one row each, and helpers that turn a notification
// into XML and back. The record class cls is a shared instance, but the central settings it reads
// sit in nas, so they do not carry over from one test to the next.
struct UpznEdit : ::testing::Test {
    MemTable nas; // the shared settings row with the central settings
    // Stands for the record being edited. Its State shows whether the editor has put the record
    // into edit mode.
    MemTable master;
    const TZaznamClass &cls = TZakazkaClass::Instance();
    // Declared after nas and therefore destroyed before it, which matters because the callback set
    // in SetUp reads nas.
    ScopedServices<TUrServices> services;

    void SetUp() override
    {
        nas.AddField(QStringLiteral("Upzn"), ftWideMemo);
        nas.CreateDataSet();
        // The field needs a current row to be read from or written to. The text starts empty, and
        // a test that does not call central() leaves the editor to open on such empty settings.
        nas.AppendRecord({Variant(QString())});
        services->upznNasCentralField = [this] { return nas.FieldByName(QStringLiteral("Upzn")); };
        master.AddField(QStringLiteral("Upzn"), ftWideMemo);
        master.CreateDataSet();
        master.AppendRecord({Variant(QString())});
    }

    static QString xml(const TUpznNas &n)
    {
        TJclSimpleXMLMX doc;
        // SaveToXml is given an existing root element to fill, so the root is named here first.
        doc.Root().Name = QStringLiteral("Upzn");
        n.SaveToXml(doc.Root());
        return doc.SaveToString();
    }
    // The counterpart of xml(), used to look into the text an editor returns; the caller owns the
    // result.
    static std::unique_ptr<TUpznNas> read(const QString &text)
    {
        auto n = std::make_unique<TUpznNas>();
        TJclSimpleXMLMX doc;
        doc.LoadFromString(text);
        n->LoadFromXml(doc.Root());
        return n;
    }
    // Stores central settings in which just this one option is chosen by the test and the rest
    // keep their defaults. It replaces what was stored before.
    void central(bool listovani)
    {
        TUpznNasCentral c;
        c.ZobrazitUpozorneni->ListovaniEvidence = listovani;
        cls.SetUpznNasCentral(c);
    }
};

} // namespace

TEST_F(UpznEdit, TheEditorRoundTripsANotificationAndMarksTheRecordEdited)
{
    // The central option is off and the individual one is switched on later, so the value read
    // back shows which of the two was used.
    central(false);
    TUpznNas n;
    n.Text = QStringLiteral("Revize elektroměru\nv březnu");
    n.Url = QStringLiteral("https://example.invalid/revize");
    n.NastaveniVzhleduTextu.ColorText = clRed;
    n.NastaveniVzhleduTextu.ColorBackground = 0x123456; // not in the list: its own entry
    n.NastaveniVzhleduTextu.Bold = true;

    TfrmUrUpznEdit f;
    f.Init(cls, &master, xml(n));
    // Filling the controls in Init must not count as a change by the user, or opening the editor
    // would already put the record into edit mode.
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(master.State(), dsBrowse);
    EXPECT_EQ(f.editText->toPlainText(), n.Text);
    EXPECT_EQ(f.editColorText->Color(), clRed);
    EXPECT_EQ(f.EditColorBackground->Color(), TColor(0x123456));
    EXPECT_TRUE(f.chbBold->isChecked());
    // Not individual: the central options, read only.
    EXPECT_FALSE(f.chbNasZobrazitIndividual->isChecked());
    EXPECT_FALSE(f.FfrmUrUpznNasZobrazit->isEnabled());
    EXPECT_FALSE(f.FfrmUrUpznNasZobrazit->chbListovaniEvidence->isChecked());

    // Individual options: the frame opens, the record goes into edit.
    f.chbNasZobrazitIndividual->setChecked(true);
    EXPECT_TRUE(f.FfrmUrUpznNasZobrazit->isEnabled());
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(master.State(), dsEdit);
    f.FfrmUrUpznNasZobrazit->chbListovaniEvidence->setChecked(true);
    // The spaces around the address are deliberate; GetXml is expected to trim them.
    f.editUrl->setText(QStringLiteral("  https://example.invalid/jinam  "));

    const std::unique_ptr<TUpznNas> back = read(f.GetXml());
    EXPECT_EQ(back->Text, n.Text);
    EXPECT_EQ(back->Url, QStringLiteral("https://example.invalid/jinam"));
    EXPECT_EQ(back->NastaveniVzhleduTextu.ColorText, clRed);
    EXPECT_EQ(back->NastaveniVzhleduTextu.ColorBackground, TColor(0x123456));
    EXPECT_TRUE(back->NastaveniVzhleduTextu.Bold);
    EXPECT_TRUE(back->ZobrazitUpozorneniIndividual);
    EXPECT_TRUE(back->ZobrazitUpozorneni->ListovaniEvidence);

    // Unchecking goes back to the central options; no text stores nothing.
    f.chbNasZobrazitIndividual->setChecked(false);
    // The individual choice was on, so an unchecked box here means that the frame has been loaded
    // again from the central settings.
    EXPECT_FALSE(f.FfrmUrUpznNasZobrazit->chbListovaniEvidence->isChecked());
    f.editText->setPlainText(QStringLiteral("   "));
    // Text made of spaces counts as no text. The result is then an empty string, although the
    // address and the colours are still filled in.
    EXPECT_EQ(f.GetXml(), QString());
}

TEST_F(UpznEdit, TheCentralFormStoresOnlyAfterOK)
{
    // Starts with the option on, so that switching it off after OK is a visible change.
    central(true);
    {
        // Storno: nothing stored.
        ScopedScriptedDialogs dialogs;
        // The central form is itself the dialog, so it is reached by a cast and not searched for
        // as a child control.
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &form = static_cast<TfUrUpznNasCentral &>(d);
            // OK stays disabled until something is changed, and the width until the fixed size is
            // chosen with rbPevna.
            EXPECT_FALSE(form.btnOK->isEnabled());
            EXPECT_FALSE(form.editWidth->isEnabled());
            form.rbPevna->setChecked(true);
            form.btnStorno->click();
        }));
        EXPECT_FALSE(TfUrUpznNasCentral::Open(cls));
        TUpznNasCentral c;
        cls.GetUpznNasCentral(c);
        // The fixed size was picked before Storno, so finding the previous type shows that the
        // choice was dropped.
        EXPECT_EQ(c.VelikostOkna.TypVelikostOkna, voVarianbilni);
    }
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfUrUpznNasCentral &>(d);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Centrální nastavení upozorňovacích textů"));
        form.rbPevna->setChecked(true);
        EXPECT_TRUE(form.editWidth->isEnabled());
        EXPECT_TRUE(form.btnOK->isEnabled());
        form.editWidth->setValue(500); // beyond the range
        form.editHeight->setValue(120);
        form.FfrmUrUpznNasZobrazit->chbListovaniEvidence->setChecked(false);
        form.btnOK->click();
    }));
    EXPECT_TRUE(TfUrUpznNasCentral::Open(cls));
    TUpznNasCentral c;
    cls.GetUpznNasCentral(c);
    EXPECT_EQ(c.VelikostOkna.TypVelikostOkna, voPevna);
    // The entered 500 is over the limit and is stored as MaxWidth, while 120 is within the range
    // and is stored as entered.
    EXPECT_EQ(c.VelikostOkna.Width, TVelikostOkna::MaxWidth);
    EXPECT_EQ(c.VelikostOkna.Height, 120);
    EXPECT_FALSE(c.ZobrazitUpozorneni->ListovaniEvidence);
}

TEST_F(UpznEdit, TheEditorOnItsOwnGivesTheNewDocumentAfterOK)
{
    // The same string goes in and comes out of Open in both rounds. Storno is played first, and
    // the text is read after the OK round.
    QString upzn;
    for (bool ok : {false, true}) {
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Do([ok](QDialog &d) {
            // The editor is a frame inside a host dialog, so it is searched for there, and the
            // host is what gets accepted or rejected.
            auto *f = FindChildControl<TfrmUrUpznEdit>(d);
            // A failed assertion leaves just this callback, not the test around it.
            ASSERT_NE(f, nullptr);
            f->editText->setPlainText(QStringLiteral("Nový text"));
            if (ok) SaveScreenshot(d, "upzn-edit");
            ok ? d.accept() : d.reject();
        }));
        EXPECT_EQ(TfrmUrUpznEdit::Open(upzn, cls), ok);
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].title, QString::fromUtf8("Text k upozornění"));
    }
    EXPECT_EQ(read(upzn)->Text, QString::fromUtf8("Nový text"));
}

TEST_F(UpznEdit, TheShortLayoutEditsTheRestInTheFullEditor)
{
    central(false);
    TUpznNas n;
    n.Text = QStringLiteral("Kontrola střídače");
    TfrmUrUpznEdit frame;
    // The short layout is chosen before Init loads the notification.
    frame.SetZkracenaVerze(true);
    frame.Init(cls, &master, xml(n));
    // The frame is not shown in this test, so isVisible() would be false for each group.
    // isHidden() tells which groups were hidden on purpose.
    EXPECT_FALSE(frame.gbText->isHidden());
    EXPECT_FALSE(frame.gbVice->isHidden());
    EXPECT_TRUE(frame.gbVzhled->isHidden());
    EXPECT_TRUE(frame.gbZobrazit->isHidden());

    // Storno has to come first: after OK the frame stays modified, and the check that Storno
    // changes nothing could no longer pass.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Storno");
        ScopedScriptedDialogs dialogs;
        QString shownText;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto *full = FindChildControl<TfrmUrUpznEdit>(d);
            ASSERT_NE(full, nullptr);
            EXPECT_FALSE(full->ZkracenaVerze());
            EXPECT_FALSE(full->gbVzhled->isHidden());
            shownText = full->editText->toPlainText();
            full->chbBold->setChecked(true);
            full->editUrl->setText(QStringLiteral("https://example.invalid/stridac"));
            ok ? d.accept() : d.reject();
        }));
        // The click returns after the scripted dialog has been answered, so the values collected
        // in the callback can be checked right below.
        frame.btnZobrazitVice->click();
        EXPECT_EQ(shownText, n.Text) << "the full editor opens on the frame's notification";
        EXPECT_EQ(frame.Modified(), ok);
        EXPECT_EQ(frame.chbBold->isChecked(), ok);
    }
    EXPECT_EQ(master.State(), dsEdit);
    const std::unique_ptr<TUpznNas> stored = read(frame.GetXml());
    // The full editor changed the bold flag and the address; the text it was opened with must come
    // back unchanged beside them.
    EXPECT_EQ(stored->Text, n.Text);
    EXPECT_TRUE(stored->NastaveniVzhleduTextu.Bold);
    EXPECT_EQ(stored->Url, QStringLiteral("https://example.invalid/stridac"));
}

namespace {
// A window that shows what the list-browsing option allows.
class ListovaniUpznForm : public TfUrUpznForm {
public:
    // Receives the settings that hold for the notification, individual or central, and lets a
    // single option decide.
    bool ZobrazitUpozorneni(const TZobrazitUpozorneni &settings) const override { return settings.ListovaniEvidence; }
};
} // namespace

TEST_F(UpznEdit, TheWindowTakesTheShowSettingsAndTheCentralSize)
{
    TUpznNasCentral c;
    c.ZobrazitUpozorneni->ListovaniEvidence = false;
    c.VelikostOkna.TypVelikostOkna = voPevna;
    c.VelikostOkna.Width = 150;
    c.VelikostOkna.Height = 120;
    cls.SetUpznNasCentral(c);
    TUpznNas n;
    n.Text = QStringLiteral("Výměna střídače");
    n.Url = QStringLiteral("https://example.invalid/stridac");
    n.KodIcona = QStringLiteral("VAR");
    n.NastaveniVzhleduTextu.ColorText = clRed;
    n.NastaveniVzhleduTextu.Bold = true;
    // The notification's own option is on but its individual flag is not set, so the central
    // value, which is off, has to win. Setting the flag further down turns the result round.
    n.ZobrazitUpozorneni->ListovaniEvidence = true;

    const ListovaniUpznForm okno;
    // Starts as true so that the expected false must have been written by the call.
    bool show = true;
    TUpznFormParam p;
    okno.UpznFormParamLoadFromXml(xml(n), cls, show, p);
    EXPECT_FALSE(show) << "the central settings hold while the notification has no individual ones";
    EXPECT_EQ(p.Text, n.Text);
    EXPECT_EQ(p.Attachment, n.Url);
    EXPECT_EQ(p.KodIkona, QStringLiteral("VAR"));
    EXPECT_EQ(p.FontColor, clRed);
    EXPECT_TRUE(p.Bold);
    EXPECT_EQ(p.VelikostOkna.TypVelikostOkna, voPevna);
    EXPECT_EQ(p.VelikostOkna.Width, 150);
    EXPECT_EQ(p.VelikostOkna.Height, 120);

    n.ZobrazitUpozorneniIndividual = true;
    okno.UpznFormParamLoadFromXml(xml(n), cls, show, p);
    EXPECT_TRUE(show);
    // The base window shows no notification of its own accord.
    const TfUrUpznForm zakladni;
    zakladni.UpznFormParamLoadFromXml(xml(n), cls, show, p);
    EXPECT_FALSE(show);
    // No notification: the defaults.
    okno.UpznFormParamLoadFromXml(QString(), cls, show, p);
    // The same p still held the previous notification, so an empty text shows that the call resets
    // it and does not merely skip it.
    EXPECT_TRUE(p.Text.isEmpty());
    EXPECT_EQ(p.BckColor, TColor(0x00E7A67B));
    EXPECT_EQ(p.FontColor, TUpznNas().NastaveniVzhleduTextu.ColorText);
}
