// Short help of the edit forms and the wizard base: the help files (the
// user's copy read first and the only one written), texts of frames, the
// panel's fit, and the wizard's phase flow.

#include "EditFormFixture.h"

#include "AppUtilsMX.h"
#include "Win1250.h"
#include "uUrPruvodce.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace editform;

namespace {

// The file is closed when f goes out of scope, so its content is written out before a form reads
// it.
void writeWin1250(const QString &path, const QString &xml)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToWin1250(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\" standalone=\"yes\"?>") + xml));
}

// A file that cannot be opened reads as an empty text.
QString readWin1250(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? FromWin1250(f.readAll()) : QString();
}

// Answers the help-text editor with a new text.
ScriptedAnswer typeHelp(const QString &text)
{
    // The text is captured by value, because the answer runs later, when the dialog opens.
    return ScriptedAnswer::Do([text](QDialog &d) {
        d.findChild<QPlainTextEdit *>(QStringLiteral("Memo"))->setPlainText(text);
        d.accept();
    });
}

// The user's copy has the name of the shipped file with a U added and lies in the same folder.
class KratkyPopis : public EditFormDb {
protected:
    QString shipped() const { return dir.filePath(qs("PopisEditorPvr.xml")); }
    QString user() const { return dir.filePath(qs("PopisEditorPvrU.xml")); }
};

} // namespace

TEST_F(KratkyPopis, UserCopyIsReadFirstAndTheOnlyOneWritten)
{
    writeWin1250(shipped(), qs("<root><TfDokladEdit><editCislo>Číslo dokladu</editCislo></TfDokladEdit></root>"));
    writeWin1250(user(), qs("<root><TfDokladEdit><editCislo>Moje číslo</editCislo></TfDokladEdit></root>"));
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    ASSERT_NE(f->KratkyPopis(), nullptr);
    bool fromForm = false;
    // Both files hold a text for the same control, and the one from the user's copy wins.
    EXPECT_EQ(f->KratkyPopis()->GetKratkyPopisText(f->editCislo, fromForm), qs("Moje číslo"));

    f->show();
    f->KratkyPopis()->ActiveControlChanged(f->editCislo);
    EXPECT_EQ(f->KratkyPopis()->CurrentText(), qs("Moje číslo"));
    dialogs->push(typeHelp(qs("Číslo řady <b>přidělí</b> program")));
    f->KratkyPopis()->UpravitKratkyPopisClick();
    EXPECT_EQ(f->KratkyPopis()->CurrentText(), qs("Číslo řady <b>přidělí</b> program"));
    // The edit must reach the user's file and leave the shipped one as it was, so that a later
    // removal of the copy can bring the original text back.
    EXPECT_TRUE(readWin1250(user()).contains(qs("přidělí")));
    EXPECT_TRUE(readWin1250(user()).contains(qs("OwnerForm=\"0\"")));
    EXPECT_TRUE(readWin1250(shipped()).contains(qs("Číslo dokladu")));
    EXPECT_FALSE(readWin1250(shipped()).contains(qs("přidělí")));

    // Without the user's copy the shipped texts come back at the next start.
    QFile::remove(user());
    // Reset drops the texts held in memory; without it the deleted file could still show through.
    EditorHelp().Reset();
    auto g = open(-1, {faefNeptatSeNaCiselnouRadu});
    EXPECT_EQ(g->KratkyPopis()->GetKratkyPopisText(g->editCislo, fromForm), qs("Číslo dokladu"));
}

TEST_F(KratkyPopis, AControlInAFrameShowsTheFormsTextElseTheFramesSharedOne)
{
    // A control in a frame is looked up under the frame's name, an underscore and its own name.
    // The form's section is tried first and the frame's shared section second. Here editObec has a
    // text in both and gets the form's, while editUlice has only the shared one; fromForm tells
    // which was used.
    writeWin1250(shipped(), qs("<root><frmAdresa><frmAdresa_editUlice>Ulice</frmAdresa_editUlice>"
                               "<frmAdresa_editObec>Obec</frmAdresa_editObec></frmAdresa>"
                               "<TfDokladEdit><frmAdresa_editObec>Obec dokladu</frmAdresa_editObec></TfDokladEdit>"
                               "</root>"));
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    auto *frame = new QWidget(f->tsZakladni);
    frame->setObjectName(qs("frmAdresa"));
    // This property, together with the object name, marks a plain widget as a frame.
    frame->setProperty("urFrame", true);
    auto *ulice = new QLineEdit(frame);
    ulice->setObjectName(qs("editUlice"));
    auto *obec = new QLineEdit(frame);
    obec->setObjectName(qs("editObec"));
    bool fromForm = true;
    EXPECT_EQ(f->KratkyPopis()->GetKratkyPopisText(ulice, fromForm), qs("Ulice"));
    EXPECT_FALSE(fromForm);
    EXPECT_EQ(f->KratkyPopis()->GetKratkyPopisText(obec, fromForm), qs("Obec dokladu"));
    EXPECT_TRUE(fromForm);

    // "Ne": the edited shared text becomes this form's own.
    f->show();
    f->KratkyPopis()->ActiveControlChanged(ulice);
    dialogs->push(typeHelp(qs("Ulice dokladu")));
    // A second dialog follows the editor, because the text being edited is shared; button 1
    // declines the change for all forms.
    dialogs->push(ScriptedAnswer::Press(1));
    f->KratkyPopis()->UpravitKratkyPopisClick();
    EXPECT_EQ(dialogs->requests().last().text, qs("Má být krátká nápověda změněna ve všech formulářích ?"));
    EXPECT_EQ(f->KratkyPopis()->GetKratkyPopisText(ulice, fromForm), qs("Ulice dokladu"));
    EXPECT_TRUE(fromForm);
    // The shared text stays as it was, so other forms with this frame are not affected.
    EXPECT_EQ(EditorHelp().Text(qs("frmAdresa"), qs("frmAdresa_editUlice")), qs("Ulice"));
}

TEST_F(KratkyPopis, AFormTooWideForTheWorkAreaGetsNoPanel)
{
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    // The form alone takes up the whole width of the work area, so no room is left for a panel
    // beside it.
    f->resize(QApplication::primaryScreen()->availableGeometry().width(), 400);
    EXPECT_EQ(TKratkyPopisPanel::Attach(f.get()), nullptr);
}

namespace {

// A wizard of three pages that counts its initialisations and can be told to refuse leaving a
// phase.
class TfTestPruvodce : public TfUrPruvodce {
public:
    TfTestPruvodce()
    {
        for (const char *name : {"tsVyrobna", "tsObdobi", "tsOdecty"}) {
            auto *page = new QWidget(PGFaze);
            page->setObjectName(QString::fromLatin1(name));
            PGFaze->addWidget(page);
        }
    }
    int inits = 0;
    // The starting value matches no phase, so nothing is refused until a test sets it.
    int refuseLeaving = -99; // a phase whose check fails
    // The name forms the key of the help texts: TfTestPruvodce_1 belongs to phase 1.
    QString ClassName() const override { return QStringLiteral("TfTestPruvodce"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetFazeImageIndex(int faze) const override { return faze; }
    void SetFaze(int indexAktual, int indexNext, bool aNext) override
    {
        // Returning without calling the base keeps the current phase. Only steps forward are
        // checked, so going back is always possible from here.
        if (aNext && indexAktual == refuseLeaving) return;
        TfUrPruvodce::SetFaze(indexAktual, indexNext, aNext);
    }

protected:
    void AfterShowInit() override
    {
        ++inits;
        TfUrPruvodce::AfterShowInit();
    }
};

class Pruvodce : public EditFormDb {};

} // namespace

TEST_F(Pruvodce, PhaseFlowCaptionsAndButtons)
{
    TfTestPruvodce w;
    // The names belong to the class rather than to w, and the title and phase label take them by
    // index when a phase is entered.
    TfUrPruvodce::SetFazeStr({qs("Výrobna"), qs("Období"), qs("Odečty")});
    w.setWindowTitle(qs("Nová výroba"));
    w.GotoFaze(0);
    EXPECT_EQ(w.GetFaze(), 0);
    EXPECT_FALSE(w.btnPrior->isEnabled());
    EXPECT_EQ(w.windowTitle(), qs("Nová výroba - Výrobna"));
    // The caption without the phase is kept apart; otherwise each step would append another phase
    // name to the title.
    EXPECT_EQ(w.InternalCaption(), qs("Nová výroba"));
    EXPECT_EQ(w.labAktualniFazeQueloVer02->text(), qs("Výrobna"));

    w.btnNext->click();
    EXPECT_EQ(w.GetFaze(), 1);
    EXPECT_TRUE(w.btnPrior->isEnabled());
    EXPECT_EQ(w.windowTitle(), qs("Nová výroba - Období"));

    w.refuseLeaving = 1;
    w.btnNext->click();
    EXPECT_EQ(w.GetFaze(), 1) << "the descendant's check keeps the phase";
    w.refuseLeaving = -99;
    w.NextFaze();
    EXPECT_EQ(w.GetFaze(), 2);
    // Called directly, SetFaze can be given any index. The pages are 0 to 2, so a request for 3 is
    // ignored.
    w.SetFaze(2, 3, true);
    EXPECT_EQ(w.GetFaze(), 2) << "no page 3";
    w.btnPrior->click();
    EXPECT_EQ(w.GetFaze(), 1);

    // With no names the title has no suffix. This also clears the shared names for the tests that
    // follow.
    TfUrPruvodce::SetFazeStr({});
    w.GotoFaze(0);
    EXPECT_EQ(w.windowTitle(), qs("Nová výroba"));
}

TEST_F(Pruvodce, DeferredInitialisationRunsOnceAfterTheFirstShow)
{
    TfTestPruvodce w;
    w.show();
    // Showing only schedules the initialisation; it runs when events are processed. Hiding and
    // showing again must not repeat it.
    EXPECT_EQ(w.inits, 0);
    QApplication::processEvents();
    EXPECT_EQ(w.inits, 1);
    EXPECT_TRUE(w.Inicializovano());
    w.hide();
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.inits, 1);
}

TEST_F(Pruvodce, HelpTextsPerPhaseAreRewrittenOnlyInTheUserCopy)
{
    const QString shipped = dir.filePath(qs("PopisPruvodcePvr.xml"));
    const QString user = dir.filePath(qs("PopisPruvodcePvrU.xml"));
    // The markup is escaped in the file, so the XML parser returns it as plain text and the label
    // receives real bold tags.
    writeWin1250(shipped, qs("<root><TfTestPruvodce_1>Zvolte &lt;b&gt;měsíc&lt;/b&gt;</TfTestPruvodce_1></root>"));
    TfTestPruvodce w;
    w.GotoFaze(0);
    // Phase 0 has no help text, so the title of the box is empty too and no heading stands over
    // nothing.
    EXPECT_EQ(w.FazePopisLabel(), QString());
    EXPECT_EQ(w.bgFazePopis->title(), QString());
    w.GotoFaze(1);
    EXPECT_EQ(w.FazePopisLabel(), qs("Zvolte <b>měsíc</b>"));
    EXPECT_EQ(w.bgFazePopis->title(), qs("Nápověda"));

    dialogs->push(typeHelp(qs("Měsíc výroby")));
    // The edit applies to the current phase, here 1, and is shown at once as well as saved.
    w.sbUpravitPopisClick();
    EXPECT_EQ(w.FazePopisLabel(), qs("Měsíc výroby"));
    EXPECT_TRUE(readWin1250(user).contains(qs("Měsíc výroby")));
    EXPECT_FALSE(readWin1250(shipped).contains(qs("Měsíc výroby")));
}

// The help panel breaks lines between words: its text is as wide as the
// longest word, in bold, so no word is cut off.
TEST_F(Pruvodce, HelpPanelHoldsItsLongestWordWhole)
{
    TfTestPruvodce w;
    w.show();
    w.SetFazePopisLabel(qs("Údaj opište ze <b>čtyřkvadrantového elektroměru.</b> Registr: 2.8.0"));
    QApplication::processEvents();
    // The word is measured in bold, as it is displayed; the ordinary font would give too small a
    // width.
    QFont bold = w.LinkLabelFazePopis->font();
    bold.setBold(true);
    EXPECT_GE(w.LinkLabelFazePopis->contentsRect().width(), QFontMetrics(bold).horizontalAdvance(qs("čtyřkvadrantového")));
    // A short text keeps the designed width.
    w.SetFazePopisLabel(qs("Zvolte <b>měsíc</b>"));
    // The designed width is the lower limit, scaled with the screen's DPI, so a long text set
    // earlier does not leave the panel wide.
    EXPECT_EQ(w.findChild<QWidget *>(qs("spQueloVer02"))->minimumWidth(), ScaleByDPI(170));
}
