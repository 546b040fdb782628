// The print question: choices by options and saved answers, the printers,
// the answers saved per user, the template choice, and the chain of
// print-button frames.

#include "IniFile.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "uFrmBtnTisk.h"
#include "uPrintUr.h"
#include "uTiskDotazUr.h"
#include "QtTestText.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Printers for the length of a test; none by default.
struct Tiskarny {
    // The lambda keeps its own copies of the list and the index, so it stays valid after the
    // constructor's arguments are gone. Index -1 goes with the empty list: no current printer.
    explicit Tiskarny(QStringList nazvy = {}, int aktualni = -1)
    {
        services->Tiskarny = [nazvy, aktualni] { return TTiskarny{nazvy, aktualni}; };
    }
    ScopedServices<TPrintUrServices> services;
};

// Works on the TiskDotaz section of an ini file in a temporary directory. Each call opens the file
// anew, so get sees what the dialog has written meanwhile. A missing key reads as "-", which tells
// "never written" from any saved number.
struct Ini {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
    void set(const char *key, int value) { IniFile(file).WriteInteger(QStringLiteral("TiskDotaz"), qs(key), value); }
    QString get(const char *key) const { return IniFile(file).ReadString(QStringLiteral("TiskDotaz"), qs(key), qs("-")); }
};

// A print that chooses its own printer.
class TiskNaStitky : public TPrintUr {
public:
    int GetTypeDefPrinter() const override { return 2; }
    // Index 1 is returned whatever the argument, so a list of at least two printers must be in
    // place.
    int GetPrinterIndex(int) const override { return 1; }
};

class TestSablony : public TCisPrintVolba {
public:
    const TPrintUr *PrintUr() const override { return nullptr; }
    std::vector<std::pair<QString, QString>> Sablony() const override { return rows; }
    QString GetDefaultKod() const override { return vychozi; }
    // Picking also changes the list: the new row N1 is added and its code returned, so the caller
    // has to read the rows again before it can select it.
    QString Vybrat() override
    {
        rows.push_back({QStringLiteral("N1"), qs("Nová šablona")});
        return QStringLiteral("N1");
    }
    std::vector<std::pair<QString, QString>> rows{{QStringLiteral("A"), qs("Přehled")},
                                                  {QStringLiteral("B"), qs("Výkaz")}};
    QString vychozi;
};

} // namespace

TEST(TiskDotaz, WithoutPrintersPrintCannotBeChosen)
{
    Tiskarny zadne;
    TfTiskDotaz form;
    // The arguments are the preset mode, the copies, the printer index and the options.
    form.Nastavit(ttTisk, 1, 0, ntdPovolitNahled);
    EXPECT_FALSE(form.rbTiskDokl->isEnabled());
    EXPECT_EQ(form.cbPrintersDokl->count(), 0);
    EXPECT_EQ(form.cbPrintersDokl->placeholderText(), qs("<Žádná tiskárna>"));
    // Index 0 was asked for, but with an empty list the answer is -1.
    EXPECT_EQ(form.PrinterIndex(), -1);
}

// A computer without a printer never has the disabled print preselected:
// the preview when it is allowed, else the PDF export.
TEST(TiskDotaz, WithoutPrintersThePreviewOrThePdfIsPreselected)
{
    Tiskarny zadne;
    // Only a preset that means printing is replaced: ttRtf stays although the preview is allowed.
    // With neither the preview nor the export allowed nothing is left to choose and the result is
    // ttNull.
    const struct {
        TTypTisk preset;
        TNasTiskDotazSet options;
        TTypTisk choice;
    } cases[] = {
        {ttTisk, ntdPovolitNahled, ttNahled},
        {ttTiskShowDialog, ntdPovolitNahled, ttNahled},
        {ttTisk, ntdNull, ttPDF},
        {ttTisk, ntdNePovolitExport, ttNull},
        {ttRtf, ntdPovolitNahled, ttRtf},
    };
    for (const auto &c : cases) {
        TfTiskDotaz form;
        form.Nastavit(c.preset, 1, 0, c.options);
        EXPECT_FALSE(form.rbTiskDokl->isChecked()) << int(c.preset);
        EXPECT_EQ(form.TypTisk(), c.choice) << int(c.preset);
    }

    // A user's first print question (nothing saved: "TypTisk" reads as the print) offers the preview.
    Ini ini;
    ScopedScriptedDialogs dialogs;
    // Open is modal and returns only when the dialog ends, so the answer has to be queued before
    // the call.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskDotazUr &>(d);
        EXPECT_TRUE(form.rbNahled->isChecked());
        SaveScreenshot(form, "TiskDotazBezTiskarny");
        form.BtnOK->click();
    }));
    // Both the value passed in and the default for a missing key are the print, so ttNahled
    // afterwards can only come from the missing printer.
    TTypTisk typ = ttTisk;
    int kopie = 1, tiskarna = -1;
    QString kod;
    ASSERT_TRUE(TfTiskDotazUr::Open(ini.file, typ, kopie, nullptr, kod, nullptr, ntdPovolitNahled, tiskarna));
    EXPECT_EQ(typ, ttNahled);
    EXPECT_EQ(tiskarna, -1);
}

TEST(TiskDotaz, PresetModeByOptions)
{
    Tiskarny dve({QStringLiteral("HP"), QStringLiteral("Kyocera")}, 1);
    struct Case {
        TTypTisk preset;
        TNasTiskDotazSet options;
        // A pointer to member lets the table name the expected radio button before a form exists;
        // it is applied to each case's own form below.
        QRadioButton *TfTiskDotaz::*checked;
        TTypTisk choice;
    };
    const Case cases[] = {
        // Preview not allowed falls back to the print.
        {ttNahled, ntdNull, &TfTiskDotaz::rbTiskDokl, ttTisk},
        {ttNahled, ntdPovolitNahled, &TfTiskDotaz::rbNahled, ttNahled},
        {ttOpenOfficeCalc, ntdNull, &TfTiskDotaz::rbExportDokl, ttOpenOfficeCalc},
        {ttTiskShowDialog, ntdNull, &TfTiskDotaz::rbTiskDokl, ttTisk},
        {ttEmail, ntdPovolitEmail, &TfTiskDotaz::rbEmail, ttEmail},
        {ttDesignPreview, ntdPovolitUpravu, &TfTiskDotaz::rbDesignPreview, ttDesignPreview},
        {ttDesign, ntdPovolitNavrh, &TfTiskDotaz::rbNavrh, ttDesign},
    };
    for (const Case &c : cases) {
        TfTiskDotaz form;
        // Index 5 lies outside the list of two printers on purpose.
        form.Nastavit(c.preset, 2, 5, c.options);
        EXPECT_TRUE((form.*c.checked)->isChecked()) << int(c.preset);
        EXPECT_EQ(form.TypTisk(), c.choice) << int(c.preset);
    }

    TfTiskDotaz form;
    form.Nastavit(ttOpenOfficeCalc, 2, 5, ntdNull);
    EXPECT_EQ(form.cbExport->currentText(), QStringLiteral("OpenOfficeCalc"));
    EXPECT_TRUE(form.cbExport->isEnabled());
    // An export locks the copies field but keeps its number, checked as "2" below.
    EXPECT_FALSE(form.editPocetKopiiDokl->isEnabled());
    // The form is never shown here, so isVisible would be false for every control; isVisibleTo
    // tells whether the button itself is hidden. The design choice disappears, while the preview
    // and the e-mail are only disabled.
    EXPECT_FALSE(form.rbNavrh->isVisibleTo(&form));
    EXPECT_FALSE(form.rbNahled->isEnabled());
    EXPECT_FALSE(form.rbEmail->isEnabled());
    // A printer index that no longer exists is the current printer.
    EXPECT_EQ(form.PrinterIndex(), 1);
    EXPECT_EQ(form.editPocetKopiiDokl->text(), QStringLiteral("2"));
    // The export list: the nine formats in their order, PDF when nothing else is preset.
    QStringList formaty;
    for (int i = 0; i < form.cbExport->count(); ++i)
        formaty << form.cbExport->itemText(i);
    EXPECT_EQ(formaty, (QStringList{"PDF", "HTML", "RTF", "JPEG", "Excel", "OpenOfficeCalc", "OpenOfficeWriter",
                                    "Text", "CSV"}));

    TfTiskDotaz zakazany;
    // Printers exist here, yet a forbidden export preset does not fall back to the print: nothing
    // is chosen. Zero copies show as an empty field.
    zakazany.Nastavit(ttPDF, 0, 0, ntdNePovolitExport);
    EXPECT_FALSE(zakazany.rbExportDokl->isEnabled());
    EXPECT_EQ(zakazany.TypTisk(), ttNull);
    EXPECT_TRUE(zakazany.editPocetKopiiDokl->text().isEmpty());
}

TEST(TiskDotaz, OkWithoutChoiceStaysOpen)
{
    Tiskarny zadne;
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([&dialogs](QDialog &d) {
        auto &form = static_cast<TfTiskDotaz &>(d);
        // The click on OK opens the message and returns only after it is closed, so the answer to
        // the message must be queued first, from inside the answer to the form.
        dialogs->push(ScriptedAnswer::Press(0));
        form.BtnOK->click();
        EXPECT_TRUE(form.isVisible() || !form.Res());
        // The same form must still take a choice after the refusal; the second click then closes
        // it.
        form.rbNahled->setChecked(true);
        form.BtnOK->click();
    }));
    TfTiskDotaz form;
    form.Nastavit(ttPDF, 1, 0, TNasTiskDotazSet(ntdPovolitNahled) | ntdNePovolitExport);
    form.ShowModal();
    // The form itself is request 0 and the message request 1. Any other count ends the test before
    // the indexing below.
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].text, qs("Vyberte způsob tisku"));
    EXPECT_EQ(dialogs->requests()[1].icon, 48);
    EXPECT_TRUE(form.Res());
    EXPECT_EQ(form.TypTisk(), ttNahled);
}

TEST(TiskDotazUr, EnterPrintsFromTheChoicesAndEscCloses)
{
    Tiskarny dve({QStringLiteral("HP"), QStringLiteral("Kyocera")}, 0);
    Ini ini;
    ScopedScriptedDialogs dialogs;
    const struct {
        const char *name;
        // Gives the widget that receives the key. It may first switch the form to the mode its
        // case needs.
        std::function<QWidget *(TfTiskDotazUr &)> focus;
        int key;
        bool printed;
    } cases[] = {
        {"Enter on the chosen way", [](TfTiskDotazUr &f) -> QWidget * { return f.rbNahled; }, Qt::Key_Return, true},
        {"Enter in the copies", [](TfTiskDotazUr &f) -> QWidget * {
             f.rbTiskDokl->setChecked(true);
             return f.editPocetKopiiDokl;
         }, Qt::Key_Enter, true},
        {"Enter on the printers", [](TfTiskDotazUr &f) -> QWidget * {
             f.rbTiskDokl->setChecked(true);
             return f.cbPrintersDokl;
         }, Qt::Key_Return, true},
        {"Enter on Zavřít", [](TfTiskDotazUr &f) -> QWidget * { return f.BtnZavrit; }, Qt::Key_Return, false},
        {"Esc", [](TfTiskDotazUr &f) -> QWidget * { return f.rbNahled; }, Qt::Key_Escape, false},
    };
    // All cases share one ini file, so a case that printed leaves its answers as presets for the
    // next. The cases that need the print therefore check it themselves.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference is fine because the answer runs inside Open, within the same
        // pass of the loop.
        dialogs->push(ScriptedAnswer::Do([&c](QDialog &d) {
            auto &form = static_cast<TfTiskDotazUr &>(d);
            QWidget *w = c.focus(form);
            w->setFocus();
            QTest::keyClick(w, Qt::Key(c.key));
        }));
        TTypTisk typ = ttNahled;
        int kopie = 1, tiskarna = -1;
        QString kod;
        EXPECT_EQ(TfTiskDotazUr::Open(ini.file, typ, kopie, nullptr, kod, nullptr, ntdPovolitNahled, tiskarna), c.printed);
        // Proves that the dialog really opened and that no answer is left over for the next case.
        EXPECT_TRUE(dialogs->allAnswered());
    }
}

TEST(TiskDotazUr, AnswersAreSavedPerUser)
{
    Tiskarny dve({QStringLiteral("HP"), QStringLiteral("Kyocera")}, 0);
    Ini ini;
    // Mode 13 comes up as the OpenOfficeCalc export and printer index 1 as Kyocera.
    ini.set("TypTisk", 13);
    ini.set("PocetKopii", 3);
    ini.set("PrinterIndex", 1);
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskDotazUr &>(d);
        // The saved answers are preset; no template choice without a template list.
        EXPECT_TRUE(form.rbExportDokl->isChecked());
        EXPECT_EQ(form.cbExport->currentText(), QStringLiteral("OpenOfficeCalc"));
        EXPECT_EQ(form.cbPrintersDokl->currentText(), QStringLiteral("Kyocera"));
        EXPECT_FALSE(form.gbVyberNastaveni->isVisibleTo(&form));
        EXPECT_EQ(form.rbExportDokl->text(), QStringLiteral("Export:"));
        form.rbTiskDokl->setChecked(true);
        form.editPocetKopiiDokl->setText(QStringLiteral("4"));
        form.cbPrintersDokl->setCurrentIndex(0);
        form.BtnOK->click();
    }));
    // These values differ from the saved ones, so the presets checked in the dialog are known to
    // come from the file: 3 copies and mode 13 win over 1 and ttNahled.
    TTypTisk typ = ttNahled;
    int kopie = 1, tiskarna = -1;
    // Starts non-empty to show that Open clears the code when there is no template list.
    QString kod = QStringLiteral("x");
    ASSERT_TRUE(TfTiskDotazUr::Open(ini.file, typ, kopie, nullptr, kod, nullptr, ntdPovolitNahled, tiskarna));
    EXPECT_EQ(typ, ttTisk);
    EXPECT_EQ(kopie, 4);
    EXPECT_EQ(tiskarna, 0);
    EXPECT_TRUE(kod.isEmpty());
    // The print is stored as 1, replacing the 13 set above.
    EXPECT_EQ(ini.get("TypTisk"), QStringLiteral("1"));
    EXPECT_EQ(ini.get("PocetKopii"), QStringLiteral("4"));
    EXPECT_EQ(ini.get("PrinterIndex"), QStringLiteral("0"));

    // Cancelled: nothing changes.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfTiskDotazUr &>(d).BtnZavrit->click(); }));
    typ = ttNahled;
    EXPECT_FALSE(TfTiskDotazUr::Open(ini.file, typ, kopie, nullptr, kod, nullptr, ntdPovolitNahled, tiskarna));
    EXPECT_EQ(ini.get("PocetKopii"), QStringLiteral("4"));
}

TEST(TiskDotazUr, PrintWithItsOwnPrinterLeavesTheSavedPrinter)
{
    Tiskarny dve({QStringLiteral("HP"), QStringLiteral("Zebra")}, 0);
    Ini ini;
    // The saved printer is HP, while the print insists on index 1, Zebra. The dialog shows and
    // returns Zebra, but the file keeps 0 so that other prints still get the user's own printer;
    // the mode is saved as usual.
    ini.set("PrinterIndex", 0);
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskDotazUr &>(d);
        EXPECT_EQ(form.cbPrintersDokl->currentText(), QStringLiteral("Zebra"));
        form.BtnOK->click();
    }));
    TiskNaStitky stitky;
    TTypTisk typ = ttTisk;
    int kopie = 1, tiskarna = 0;
    QString kod;
    ASSERT_TRUE(TfTiskDotazUr::Open(ini.file, typ, kopie, &stitky, kod, nullptr, ntdNull, tiskarna));
    EXPECT_EQ(tiskarna, 1);
    EXPECT_EQ(ini.get("PrinterIndex"), QStringLiteral("0"));
    EXPECT_EQ(ini.get("TypTisk"), QStringLiteral("1"));
}

TEST(TiskDotazUr, NeverSavesPrepareAndReadsDefaults)
{
    Ini ini;
    // The starting values differ from all the defaults, so each must be overwritten by the read to
    // pass.
    TTypTisk typ = ttNull;
    int tiskarna = 7, kopie = 7;
    ReadNasTiskDotaz(ini.file, typ, tiskarna, kopie);
    EXPECT_EQ(typ, ttTisk);
    EXPECT_EQ(tiskarna, 0);
    EXPECT_EQ(kopie, 1);
    // Neither the prepare mode nor index -1 reaches the file, while the copies in the same call
    // do.
    WriteNasTiskDotaz(ini.file, ttPrepare, -1, 2);
    EXPECT_EQ(ini.get("TypTisk"), QStringLiteral("-"));
    EXPECT_EQ(ini.get("PrinterIndex"), QStringLiteral("-"));
    EXPECT_EQ(ini.get("PocetKopii"), QStringLiteral("2"));
    // A damaged mode reads as the print.
    ini.set("TypTisk", 99);
    ReadNasTiskDotaz(ini.file, typ, tiskarna, kopie);
    EXPECT_EQ(typ, ttTisk);
}

TEST(TiskDotazUr, TemplateChoice)
{
    Tiskarny zadne;
    TestSablony sablony;
    // B is the second row, so its preset cannot be mistaken for a fall back to the first.
    sablony.vychozi = QStringLiteral("B");
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskDotazUr &>(d);
        EXPECT_TRUE(form.gbVyberNastaveni->isVisibleTo(&form));
        EXPECT_EQ(form.KodSablony(), QStringLiteral("B"));
        // The list is opened for picking; its rows are read again.
        form.btnKodTisk->click();
        // Two rows plus the N1 added by Vybrat make three, and the returned code becomes the
        // selected one.
        EXPECT_EQ(form.dbeKodTisk->count(), 3);
        EXPECT_EQ(form.KodSablony(), QStringLiteral("N1"));
        form.rbNahled->setChecked(true);
        SaveScreenshot(form, "TiskDotazUr");
        form.BtnOK->click();
    }));
    TTypTisk typ = ttNahled;
    int kopie = 1, tiskarna = -1;
    QString kod;
    ASSERT_TRUE(TfTiskDotazUr::Open(QString(), typ, kopie, nullptr, kod, &sablony, ntdPovolitNahled, tiskarna));
    EXPECT_EQ(kod, QStringLiteral("N1"));
    EXPECT_EQ(typ, ttNahled);

    // A default that is not among the rows presets the first one.
    sablony.rows.pop_back();
    sablony.vychozi = QStringLiteral("Z");
    TfTiskDotazUr form;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfTiskDotazUr &>(d).BtnZavrit->click(); }));
    EXPECT_FALSE(TfTiskDotazUr::Open(QString(), typ, kopie, nullptr, kod, &sablony, ntdNull, tiskarna));
    // kod still held N1 from the first dialog; closing without printing empties it.
    EXPECT_TRUE(kod.isEmpty());
}

TEST(FrmBtnTisk, NetiskActivatesTheNextFrame)
{
    // The registered frames are shared by the whole process, so leftovers would shift the IDs and
    // counts below.
    TfrmBtnTisk::UnregisterAll();
    QWidget okno;
    // The frames are children of okno but live on the stack. Declared after it, they are destroyed
    // first and detach themselves; the other way round the window would delete them as its
    // children.
    TfrmBtnTisk a(&okno), b(&okno), c(&okno);
    for (TfrmBtnTisk *f : {&a, &b, &c})
        f->RegisterFrame();
    // IDs count from 0 in the order of registration, so the third frame has 2.
    EXPECT_EQ(c.ID(), 2);
    b.hide();
    EXPECT_EQ(TfrmBtnTisk::GetFrameCount(false), 3);
    // The window is never shown, yet a and c count: only a frame hidden by itself, like b, is left
    // out.
    EXPECT_EQ(TfrmBtnTisk::GetFrameCount(true), 2);

    TfrmBtnTisk::SetEnabledFirst();
    EXPECT_TRUE(a.isEnabled());
    EXPECT_FALSE(c.isEnabled());
    EXPECT_TRUE(a.GPTisk->font().bold());

    // "Tisknout" without a handler of the owner acts as "Netisknout"; the hidden frame is passed over.
    a.btnTisk->click();
    EXPECT_FALSE(a.GPTisk->font().bold());
    EXPECT_TRUE(c.isEnabled());
    EXPECT_TRUE(c.GPTisk->font().bold());

    int tisknuto = 0;
    c.OnTisk = [&tisknuto] { ++tisknuto; };
    c.editPocet->setText(QStringLiteral("3"));
    EXPECT_EQ(c.PocetKopii(), 3);
    // The letter acts as the print shortcut even inside the copies field and must not be typed
    // into it, so the text stays "3".
    QTest::keyClick(c.editPocet, Qt::Key_T);
    EXPECT_EQ(tisknuto, 1);
    EXPECT_EQ(c.editPocet->text(), QStringLiteral("3"));
    c.editPocet->clear();
    EXPECT_EQ(c.PocetKopii(), 0);
    // Has to come before the frames go out of scope, otherwise the register would keep entries for
    // destroyed frames.
    TfrmBtnTisk::UnregisterAll();
    EXPECT_EQ(TfrmBtnTisk::GetFrameCount(false), 0);
}
