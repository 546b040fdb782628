// The designer a print opens: a template changed in the designer is saved
// after "Zapsat změny ?" and prints with the change; the result editor
// ("Upravit výsledek") prints the edited pages through the wrapper.

#include "ExportTestSupport.h"
#include "IniFile.h"
#include "ReportDialogServices.h"
#include "ReportTestSupport.h"
#include "ReportPreviewServices.h"
#include "ReportDesignCanvas.h"
#include "ReportDesignerWindow.h"
#include "ReportResultEditor.h"
#include "ScriptedDialogService.h"
#include "ReportDesignerProperties.h"
#include "Screenshot.h"
#include "ShownWhole.h"
#include "SysUtilsMX.h"
#include "TestPaths.h"
#include "uFrxEditMemoMX.h"
#include "uPrintDesigner.h"
#include "ufrxEditExprMX.h"
#include "uPrintUr.h"
#include "uPrintUrServices.h"
#include "QtTestText.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// The overrides supply what a print asks its program for. The result editor test finds the last
// two joined in the information memo, as "Vytiskl Pelvar" followed by the note that names user
// "ADM", so a change of either text changes what that test must expect.
class DesignedPrint : public TPrintUr {
public:
    QString GetNazevApl() const override { return QStringLiteral("Pelvar"); }
    QString GetInfoProgram() const override { return qs("Vytiskl Pelvar"); }
    QString GetKodUziv() const override { return QStringLiteral("ADM"); }
};

// With zero margins and the title band first on the page, an object's place on the page equals its
// place in the band, which the result editor test relies on. "Nadpis" holds the variable [Název
// firmy] to be filled in at print time, and "frxInfoProgram" holds a "?" that gives way to the
// program's own text. The height of 18 and left of 0 are also starting values for the nudging
// test.
const char *kTemplate =
    "<report name=\"Vykaz\"><page name=\"Page1\" paperWidth=\"100\" paperHeight=\"60\" marginLeft=\"0\" marginTop=\"0\" "
    "marginRight=\"0\" marginBottom=\"0\"><reportTitle name=\"RT\" height=\"100\">"
    "<memo name=\"frxInfoProgram\" left=\"0\" top=\"60\" width=\"300\" height=\"18\">?</memo>"
    "<memo name=\"Nadpis\" left=\"0\" top=\"0\" width=\"300\" height=\"18\">Výkaz [Název firmy]</memo>"
    "</reportTitle></page></report>";

// The services a print needs here: the function that opens the designer, and the company record
// whose name replaces [Název firmy]. The tests install the result through ScopedServices before
// they create their print.
TPrintUrServices designerServices()
{
    TPrintUrServices s;
    s.Designer = OtevritNavrhar;
    s.GetAdrRec = [] {
        TAdrRec a;
        a.Nazev = qs("Malá vodní elektrárna");
        return a;
    };
    return s;
}

} // namespace

// The edit goes through the template text: the designer changes it, the question confirms it,
// DataSablona() returns it, and a second print prepares pages from it.
TEST(PrintDesigner, EditedTemplateIsSavedAndPrintsTheEdit)
{
    const ScopedServices<TPrintUrServices> services(designerServices());
    ScopedScriptedDialogs dialogs;
    DesignedPrint print;
    print.SetDataSablona(qs(kTemplate));

    QString previewText;
    // Answers are queued before the call that opens the dialogs, because DesignReport returns only
    // when they are done. They are used in order: this one for the designer, the next for the
    // question about saving.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        // A cast to a reference throws std::bad_cast if another dialog turns up, so a wrong order
        // of dialogs cannot pass as a designer that did nothing.
        auto &designer = dynamic_cast<ReportDesignerWindow &>(d);
        // The preview already shows the system variables.
        previewText = designer.previewLabel()->text();
        EXPECT_FALSE(designer.previewLabel()->pixmap().isNull());
        // setProperty works on the selected component, so the selection has to succeed first. An
        // ASSERT in here leaves only the lambda, not the test; the checks after DesignReport then
        // show that nothing was saved.
        ASSERT_TRUE(designer.selectComponent(QStringLiteral("Nadpis")));
        ASSERT_TRUE(designer.setProperty(QStringLiteral("Text"), qs("Roční výkaz – [Název firmy]")));
        designer.findChild<QAction *>(QStringLiteral("actSave"))->trigger();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // "Zapsat změny ?" Yes
    ASSERT_TRUE(print.DesignReport(false));
    EXPECT_EQ(dialogs->requests().at(0).kind, QStringLiteral("ReportDesigner"));
    EXPECT_TRUE(dialogs->requests().at(1).text.contains(qs("Zapsat změny ?")));
    EXPECT_TRUE(print.DataSablona().contains(qs("Roční výkaz")));

    // A fresh print object gets nothing but the saved text, so the new heading cannot come from
    // something the first object still holds in memory.
    DesignedPrint again;
    again.SetDataSablona(print.DataSablona());
    again.ShowReport(ttPrepare, true);
    EXPECT_TRUE(texts(again.Prepared().pages.at(0)).contains(qs("Roční výkaz – Malá vodní elektrárna")));
    EXPECT_TRUE(dialogs->allAnswered());
}

// Two ways to leave the template alone: closing it untouched, and changing it but refusing to
// save. In both DesignReport returns false and the text stays identical to the one put in.
TEST(PrintDesigner, ClosingWithoutChangesSavesNothing)
{
    const ScopedServices<TPrintUrServices> services(designerServices());
    ScopedScriptedDialogs dialogs;
    DesignedPrint print;
    print.SetDataSablona(qs(kTemplate));
    // Just one answer is queued, for the designer itself. An untouched template must close without
    // the question about saving, for which there would be no answer.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { d.findChild<QAction *>(QStringLiteral("actClose"))->trigger(); }));
    EXPECT_FALSE(print.DesignReport(false));
    EXPECT_EQ(print.DataSablona(), qs(kTemplate));
    // Changed, but "Zapsat změny ?" answered No.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &designer = dynamic_cast<ReportDesignerWindow &>(d);
        designer.selectComponent(QStringLiteral("Nadpis"));
        // The move is what makes the report count as changed, so that reject() on the next line
        // leads to the question answered below.
        designer.canvas()->moveSelected(10, 0);
        d.reject();
    }));
    // Button 1 is No here, as button 0 was Yes in the test above.
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_FALSE(print.DesignReport(false));
    EXPECT_EQ(print.DataSablona(), qs(kTemplate));
}

// "Upravit výsledek": the item moved in the result editor prints at its new
// place, and the information memo says the report was edited.
TEST(PrintDesigner, ResultEditorPrintsTheEditedPages)
{
    const ScopedServices<TPrintUrServices> services(designerServices());
    ScopedScriptedDialogs dialogs;
    DesignedPrint print;
    print.SetDataSablona(qs(kTemplate));
    // The pages are prepared first, because the result editor works on finished pages and not on
    // the template. The later call with ttDesignPreview opens these pages for editing.
    print.ShowReport(ttPrepare, true);

    QTemporaryDir dir;
    ReportPreviewServices preview;
    // Stands in for the save dialog and names a file in the temporary folder, so the export inside
    // the editor runs without a question. The lambda holds dir by reference, so dir must be
    // declared before the services and outlive them.
    preview.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("vysledek.pdf"));
    };
    const ScopedServices<ReportPreviewServices> previewServices(preview);
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &editor = dynamic_cast<ReportResultEditor &>(d);
        // Prepared items have names of their own: the template's "Nadpis" is found on the page as
        // "Nadpis_0_1".
        EXPECT_TRUE(editor.selectObject(QStringLiteral("Nadpis_0_1")));
        editor.canvas()->moveSelected(0, 30);
        EXPECT_TRUE(editor.exportReport(ReportExportFormat::Pdf));
        // Accepting hands the edited pages back to the print; the checks below read them from
        // Prepared(), not from the editor, which is closed by then.
        editor.accept();
    }));
    print.ShowReport(ttDesignPreview, false);
    EXPECT_EQ(dialogs->requests().at(0).kind, QStringLiteral("ReportResultEditor"));
    const PreparedPage &page = print.Prepared().pages.at(0);
    const PreparedItem *nadpis = findItem(page, QStringLiteral("Nadpis_0_1"));
    // The pointer is used on the next line, so a null must end the test here. The message lists
    // what the page does hold.
    ASSERT_TRUE(nadpis) << DescribePreparedPage(page).join(QLatin1Char('\n')).toStdString();
    // The memo starts at top 0 in a band at the top of a page without margins, so a move by 30
    // puts it at 30.
    EXPECT_NEAR(nadpis->rect.top(), 30, 0.5);
    EXPECT_TRUE(texts(page).contains(qs("Vytiskl Pelvar, Sestava byla upravena uživatelem \"ADM\"")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("vysledek.pdf"))));
}

namespace {

// A print that offers two functions for the formula form, one without a parameter and one with.
class FncPrint : public DesignedPrint {
public:
    FncPrint()
    {
        // Each entry is a number, a name and a description. The number comes back as typ in
        // DosaditParametrFnc, the name stands in the tree, and the description appears on the
        // form's label.
        PrintFncs() = {{0, QStringLiteral("Datum"), qs("Dnešní datum")}, {1, QStringLiteral("Suma"), qs("Součet sloupce")}};
    }
    // Called with the number of the chosen function. Number 1, Suma, gets "Castka" and ends as
    // "=Suma(Castka)"; any other number gets an empty parameter, so Datum stays a bare name.
    void DosaditParametrFnc(int typ, QString &parametr) override { parametr = typ == 1 ? QStringLiteral("Castka") : QString(); }
};

// Finds the first item with exactly this text at any depth, or null when there is none. Without
// MatchRecursive Qt would search the top level only and miss the items under a branch.
QTreeWidgetItem *child(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchRecursive | Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

TEST(FrxEditMemo, NameTextAndTheAskBeforePrintingFlag)
{
    ScopedScriptedDialogs dialogs;
    ReportMemo memo;
    memo.name = QStringLiteral("Memo1");
    // The line break is there on purpose: the form has a one-line field, and the text must appear
    // in it joined as "[A]+[B]".
    memo.text = QStringLiteral("[A]\r\n+[B]");
    // This tag is what makes the form open with the ask-before-printing box checked. Unchecking
    // the box and accepting must leave the tag empty, and ZadatPredTiskem then answers false.
    memo.tagStr = QStringLiteral("x#100");
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = dynamic_cast<TfFrxEditMemoMX &>(d);
        EXPECT_EQ(form.windowTitle(), qs("Vlastnosti prvku"));
        EXPECT_EQ(form.editText->text(), QStringLiteral("[A]+[B]"));
        EXPECT_TRUE(form.chbZadatPredTiskem->isChecked());
        EXPECT_EQ(form.labText->text(), qs("Dotaz před tiskem"));
        // While the box is checked, the name and the function button are disabled and the label
        // speaks of a question. Unchecking it switches the label back to "Text, vzorec" and
        // enables the name, which the steps below need.
        EXPECT_FALSE(form.editName->isEnabled());
        EXPECT_FALSE(form.btnVlozitFnc->isEnabled());
        form.chbZadatPredTiskem->setChecked(false);
        EXPECT_EQ(form.labText->text(), qs("Text, vzorec"));
        EXPECT_TRUE(form.editName->isEnabled());
        form.editName->clear();
        // Kontrola is called directly so that its refusal arrives as an exception in the test. The
        // empty name is tried first, while the text is still filled, so the name alone causes this
        // throw.
        EXPECT_THROW(form.Kontrola(), EErrorMX);
        form.editName->setText(QStringLiteral("frxSuma"));
        form.editText->clear();
        // A try block instead of EXPECT_THROW, because the message itself is compared. ADD_FAILURE
        // is reached only when Kontrola lets the empty text pass.
        try {
            form.Kontrola();
            ADD_FAILURE();
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), qs("Zadejte Text, vzorec"));
        }
        form.editText->setText(QStringLiteral("=[A]"));
        form.accept();
    }));
    // The memo takes the form's values when the form is accepted. After Esc, further below, the
    // call returns false and the memo keeps the text from this round.
    ASSERT_TRUE(EditMemoMX(memo, nullptr, nullptr));
    EXPECT_EQ(memo.name, QStringLiteral("frxSuma"));
    EXPECT_EQ(memo.text, QStringLiteral("=[A]"));
    EXPECT_TRUE(memo.tagStr.isEmpty());
    EXPECT_FALSE(ZadatPredTiskem(memo));

    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_FALSE(EditMemoMX(memo, nullptr, nullptr));
    EXPECT_EQ(memo.text, QStringLiteral("=[A]"));
}

// A function with a parameter comes back filled in; one without, as its
// name; a field in square brackets; nothing chosen, nothing.
TEST(FrxEditExpr, ChosenExpressions)
{
    ScopedScriptedDialogs dialogs;
    FncPrint print;
    MemTable people;
    // A row is number, name, town and amount. The field names come from the table and appear in
    // the data tree, where "Mesto" is picked below.
    fillPeople(people, {{1, "A", "B", 1}});
    print.DataSources().add(QStringLiteral("mdLide"), &people);
    // Queues the choice and then opens the form, returning the expression the form gives back. Tab
    // 0 uses the function tree and tab 1 the data tree. The description is compared only when one
    // is passed, so a null popis skips that check while "" demands an empty label.
    auto choose = [&](int tab, const char *item, const char *popis = nullptr) {
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &form = dynamic_cast<TfFrxEditExprMX &>(d);
            form.FTabs->setCurrentIndex(tab);
            QTreeWidget *tree = tab == 0 ? form.FunkceTree : form.FDataTree;
            tree->setCurrentItem(child(tree, qs(item)));
            if (popis) {
                EXPECT_EQ(form.JvLinkLabel1->text(), qs(popis));
            }
            form.accept();
        }));
        return TfFrxEditExprMX::Open(&print, nullptr);
    };
    EXPECT_EQ(choose(0, "Suma", "Součet sloupce"), QStringLiteral("=Suma(Castka)"));
    EXPECT_EQ(choose(0, "Datum", "Dnešní datum"), QStringLiteral("Datum"));
    // "Funkce" is an item of the tree but not one of the functions FncPrint offers. It has no
    // description and accepting it gives an empty expression.
    EXPECT_EQ(choose(0, "Funkce", ""), QString());
    EXPECT_EQ(choose(1, "Mesto"), QStringLiteral("[mdLide.\"Mesto\"]"));
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_EQ(TfFrxEditExprMX::Open(&print, nullptr), QString());
}

// Both forms keep their place in the print's designer settings file, each in
// its own section; the formula form comes back on the tab and item chosen last.
TEST(FrxEditExpr, FormsKeepTheirPlaceAndTheLastChoice)
{
    QTemporaryDir dir;
    // Sends the settings to a file in the temporary folder, so the test starts without stored
    // places and leaves none behind. The path must be set before a form is made, since the forms
    // take it from here.
    struct IniPrint : FncPrint {
        QString ini;
        QString GetIniFile() const override { return ini; }
    } print;
    print.ini = dir.filePath(QStringLiteral("FastReport.ini"));
    MemTable people;
    fillPeople(people, {{1, "A", "B", 1}});
    print.DataSources().add(QStringLiteral("mdLide"), &people);

    // Each case can make its form twice: once to store a place and once more to restore it. The
    // memo form is told the file through SetIniFile, the formula form is given the print.
    struct Case {
        const char *section;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    for (const Case &c : {Case{"Form4.TfFrxEditMemoMX",
                               [&] {
                                   auto f = std::make_unique<TfFrxEditMemoMX>();
                                   f->SetIniFile(print.ini);
                                   return std::unique_ptr<QDialog>(std::move(f));
                               }},
                          Case{"Form4.TfFrxEditExprMX", [&] { return std::make_unique<TfFrxEditExprMX>(&print); }}}) {
        const QString section = QString::fromLatin1(c.section);
        {
            // The inner block destroys the form before the file is opened for reading, so what the
            // form stores on hiding or on destruction is already there.
            auto form = c.make();
            form->show();
            form->resize(530, 410);
            form->hide();
        }
        IniFile ini(print.ini);
        // The defaults in these reads are chosen to fail: false, 0 and -1 are what a missing
        // section or key would give, and none of them meets its check.
        EXPECT_TRUE(ini.ReadBool(section, QStringLiteral("Visible"), false)) << c.section;
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Width"), 0), 530) << c.section;
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Height"), 0), 410) << c.section;
        EXPECT_GE(ini.ReadInteger(section, QStringLiteral("Left"), -1), 0) << c.section;
        // A new form of the same kind must come up at 530 by 410 without being resized, so the
        // size can only come from the settings file.
        auto again = c.make();
        again->show();
        EXPECT_EQ(again->size(), QSize(530, 410)) << c.section;
        again->hide();
    }

    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = dynamic_cast<TfFrxEditExprMX &>(d);
        form.FTabs->setCurrentIndex(1);
        form.FDataTree->setCurrentItem(child(form.FDataTree, QStringLiteral("Mesto")));
        form.accept();
    }));
    // The first opening makes the choice that is to be remembered. The second one selects nothing:
    // it checks that tab 1 and "Mesto" are already current, accepts, and must get the same
    // expression.
    ASSERT_EQ(TfFrxEditExprMX::Open(&print, nullptr), QStringLiteral("[mdLide.\"Mesto\"]"));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = dynamic_cast<TfFrxEditExprMX &>(d);
        EXPECT_EQ(form.FTabs->currentIndex(), 1);
        ASSERT_NE(form.FDataTree->currentItem(), nullptr);
        EXPECT_EQ(form.FDataTree->currentItem()->text(0), QStringLiteral("Mesto"));
        form.accept();
    }));
    EXPECT_EQ(TfFrxEditExprMX::Open(&print, nullptr), QStringLiteral("[mdLide.\"Mesto\"]"));
}

// The designer's "Otevřít soubor" asks through the program's dialog service.
TEST(PrintDesigner, OpeningATemplateFileGoesThroughTheDialogService)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vykaz.fr3"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kTemplate);
    // Closed before the dialog opens, so the template's text is flushed to the disk and no handle
    // on the file is left open.
    f.close();
    ScopedScriptedDialogs dialogs;
    const ReportPreviewServices services = ReportPreviewDialogServices();
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &fd = dynamic_cast<QFileDialog &>(d);
        EXPECT_EQ(fd.acceptMode(), QFileDialog::AcceptOpen);
        // Typed as a user would: the name field has the focus.
        QLineEdit *name = fd.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(file);
        // QFileDialog makes accept() protected, while in QDialog it is public. The call through
        // the base reference compiles and, being virtual, still runs the file dialog's own
        // version.
        static_cast<QDialog &>(fd).accept();
    }));
    EXPECT_EQ(services.openFileName(nullptr, qs("Otevřít sestavu"), qs("Sestava (*.fr3 *.xml)")), file);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests().last().kind, QStringLiteral("OpenFile"));
    // A cancelled dialog must give an empty string, which is how a caller tells it from a chosen
    // file.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { d.reject(); }));
    EXPECT_EQ(services.openFileName(nullptr, qs("Otevřít sestavu"), QString()), QString());
}

namespace {

// The designer's window with each page of its property editor: every
// property's caption and value stands whole, and the pages are left as
// pictures in the screenshot folder.
void showPropertyPages(ReportDesignerWindow &designer, const QString &name)
{
    designer.show();
    designer.refreshPreview();
    for (int i = 0; i < designer.propertyTabs()->count(); ++i) {
        designer.propertyTabs()->setCurrentIndex(i);
        const QString page = designer.propertyTabs()->tabText(i);
        // A tab may hold the grid inside another widget or be the grid itself. findChild looks
        // only below the widget it is called on, so the second case needs the cast that follows.
        const auto *grid = designer.propertyTabs()->currentWidget()->findChild<QTableView *>();
        if (!grid)
            grid = qobject_cast<const QTableView *>(designer.propertyTabs()->currentWidget());
        // An EXPECT together with the if below lets the loop go on to the remaining tabs when one
        // has no grid.
        EXPECT_TRUE(grid) << page.toStdString();
        if (grid) {
            EXPECT_TRUE(ColumnShownWhole(*grid, 0)) << page.toStdString();
            EXPECT_TRUE(ColumnShownWhole(*grid, 1)) << page.toStdString();
        }
        // Both parts are put in by one arg call, so a percent sign in the name or in the tab's
        // text is not taken for a place to fill.
        SaveScreenshot(designer, QStringLiteral("Designer_%1_%2").arg(name, page));
    }
    // Back to the first tab, so that a caller continues from the same state whichever number of
    // tabs was walked through.
    designer.propertyTabs()->setCurrentIndex(0);
}

// The counterpart of child() for the designer's data tree: the first exact match at any depth, or
// null.
QTreeWidgetItem *treeItem(ReportDesignerWindow &designer, const QString &text)
{
    const auto found = designer.dataTree()->findItems(text, Qt::MatchRecursive | Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// From an empty report, through the designer's own commands: a landscape
// list of people grouped by town, the town's total in the group header, the
// amounts formatted, a page footer with page numbers. Saved, loaded again and
// printed to PDF; the saved template reads back to the same text.
TEST(PrintDesigner, GroupedLandscapeListBuiltFromAnEmptyReport)
{
    const ScopedServices<TPrintUrServices> services(designerServices());
    ScopedScriptedDialogs dialogs;
    MemTable people;
    fillPeople(people, {{1, "Alena", "Brno", 1200}, {2, "Bohdan", "Praha", 300}, {3, "Cyril", "Brno", 45},
                        {4, "Dana", "Praha", 7}});
    // Grouping follows the order of the rows, so rows of one town must stand together. As entered,
    // the towns alternate Brno, Praha, Brno, Praha; sorted by town and then name they are Alena,
    // Cyril, Bohdan, Dana.
    people.SortByFields(QStringLiteral("Mesto;Nazev"));
    DesignedPrint print;
    // The name given here is the one the template uses, in the band's data set and in expressions
    // such as mdLide."Mesto".
    print.DataSources().add(QStringLiteral("mdLide"), &people);

    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &designer = dynamic_cast<ReportDesignerWindow &>(d);
        // Sets a property of whatever is selected at the moment, and names the caption when the
        // designer refuses it. The order of the steps below therefore matters: a set belongs to
        // the component last selected or last inserted.
        const auto set = [&](const char *caption, const QString &value) {
            EXPECT_TRUE(designer.setProperty(qs(caption), value)) << caption;
        };
        // The empty report starts as a new one: title, data band, page footer.
        ASSERT_TRUE(designer.selectComponent(QStringLiteral("Page1")));
        set("Orientace", qs("Na šířku"));
        set("Okraj vlevo [mm]", QStringLiteral("15"));
        ASSERT_TRUE(designer.selectComponent(QStringLiteral("ReportTitle1")));
        // The object goes into the selected band and becomes the selection itself, so the settings
        // that follow reach the new memo and not the title band.
        ASSERT_TRUE(designer.addObject(ReportComponentKind::Memo));
        set("Text", qs("Výroba podle měst"));
        set("Velikost písma", QStringLiteral("14"));
        set("Tučné", QStringLiteral("Ano"));
        set("Šířka [mm]", QStringLiteral("120"));
        set("Výška [mm]", QStringLiteral("8"));

        ASSERT_TRUE(designer.selectComponent(QStringLiteral("MasterData1")));
        set("Datová sada", QStringLiteral("mdLide"));
        ASSERT_TRUE(designer.insertFromTree(treeItem(designer, QStringLiteral("Nazev"))));
        set("Vlevo [mm]", QStringLiteral("10"));
        // The band is selected again because the first insert moved the selection to the new memo
        // for "Nazev".
        ASSERT_TRUE(designer.selectComponent(QStringLiteral("MasterData1")));
        ASSERT_TRUE(designer.insertFromTree(treeItem(designer, QStringLiteral("Castka"))));
        set("Vlevo [mm]", QStringLiteral("60"));
        set("Šířka [mm]", QStringLiteral("40"));
        set("Zarovnání", QStringLiteral("Vpravo"));
        set("Druh formátu", qs("Číslo"));
        set("Formát", QStringLiteral("#,##0.00"));
        set("Rámeček", QStringLiteral("dole"));
        set("Barva rámečku", QStringLiteral("#808080"));

        // The group around the data band, its condition, the town and its total.
        ASSERT_TRUE(designer.selectComponent(QStringLiteral("MasterData1")));
        // With the data band selected, the new group header is put around it and becomes the
        // selection, so the condition that follows goes to the group.
        ReportBand *group = designer.addBand(ReportBandType::GroupHeader);
        ASSERT_TRUE(group);
        set("Podmínka", QStringLiteral("mdLide.\"Mesto\""));
        ASSERT_TRUE(designer.insertFromTree(treeItem(designer, QStringLiteral("Mesto"))));
        set("Tučné", QStringLiteral("Ano"));
        // The sum is made from two choices: the field current in the data tree and the selected
        // band. Both have to be set before insertAggregate. Though the total stands in the group
        // header, its expression names MasterData1, the band whose rows it adds up.
        designer.dataTree()->setCurrentItem(treeItem(designer, QStringLiteral("Castka")));
        ASSERT_TRUE(designer.selectComponent(group->name));
        ReportMemo *total = designer.insertAggregate(ReportAggregateKind::Sum);
        ASSERT_TRUE(total);
        EXPECT_EQ(total->text, QStringLiteral("[SUM(mdLide.\"Castka\", MasterData1)]"));
        set("Vlevo [mm]", QStringLiteral("60"));
        set("Šířka [mm]", QStringLiteral("40"));
        set("Druh formátu", qs("Číslo"));
        set("Formát", QStringLiteral("#,##0.00"));
        set("Výplň", QStringLiteral("#e0e0e0"));

        // The page footer with its numbers.
        ASSERT_TRUE(designer.selectComponent(QStringLiteral("PageFooter1")));
        // The insert serves to place a memo in the footer; its text is replaced at once by one
        // with both the page number and the number of pages.
        ASSERT_TRUE(designer.insertFromTree(treeItem(designer, QStringLiteral("Page"))));
        set("Text", QStringLiteral("Strana [Page] z [TotalPages]"));
        set("Zarovnání", QStringLiteral("Vpravo"));
        set("Písmo", QStringLiteral("DejaVu Sans"));
        set("Barva písma", QStringLiteral("#404040"));
        showPropertyPages(designer, QStringLiteral("SkupinovySeznam"));
        designer.findChild<QAction *>(QStringLiteral("actSave"))->trigger();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // "Zapsat změny ?" Yes
    ASSERT_TRUE(print.DesignReport(false));
    const QString saved = print.DataSablona();
    // Read back, the template writes the same text again.
    EXPECT_EQ(QString::fromUtf8(ReportTemplate::fromXml(saved.toUtf8()).toXml()), saved);

    DesignedPrint again;
    // The template stores the name of the data source but not the rows, so the second print needs
    // the same table under the same name.
    again.DataSources().add(QStringLiteral("mdLide"), &people);
    again.SetDataSablona(saved);
    QTemporaryDir dir;
    // By now no scripted answer is left, so the export must run without asking. The folder is
    // given instead, and ShowReport returns the path of the file it wrote.
    again.SetShowDialogExport(false);
    again.SetDirDstExport(dir.path());
    const QString pdf = again.ShowReport(ttPDF, true);
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    // The -layout option keeps texts that stand side by side on one line, and "-" sends the output
    // to standard output. Non-breaking spaces become plain ones, so that an amount like "1 245,00"
    // can be compared with ordinary text.
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                             .replace(QChar(0xA0), QLatin1Char(' '));
    // Blank lines are dropped and runs of spaces shortened to one, so the comparison covers the
    // texts and their order but not their exact distances.
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    // The totals follow from the rows: Brno 1200 + 45 = 1245, Praha 300 + 7 = 307. Each stands
    // before its people because it is in the group header.
    EXPECT_EQ(lines, (QStringList{qs("Výroba podle měst"), qs("Brno 1 245,00"), qs("Alena 1 200,00"), qs("Cyril 45,00"),
                                  qs("Praha 307,00"), qs("Bohdan 300,00"), qs("Dana 7,00"), qs("Strana 1 z 1")}))
        << text.toStdString();
    // A4 lying: 842 points wide, 595 high.
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // A point is 1/72 inch: 297 mm / 25.4 * 72 = 841.89, and 210 mm gives 595.28. The longer side
    // comes first, so the page really is landscape.
    EXPECT_NEAR(size.captured(1).toDouble(), 841.89, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 0.5);
    SavePdfScreenshot(pdf, QStringLiteral("SkupinovySeznam"));
}

// Undo and redo walk back and forth over the edits; a copied object pastes
// beside the original under a name of its own; moves snap to the grid, and
// Ctrl with an arrow goes to the next grid line.
TEST(PrintDesigner, UndoCopyPasteGridAndNudging)
{
    ReportTemplate tpl = ReportTemplate::fromXml(kTemplate);
    ReportDesignerWindow designer(tpl, ReportDataSources(), ReportVariables());
    // Taken after the window is built, so that the comparison covers the two edits alone. The
    // designer works on tpl itself, which is why tpl.toXml() shows each step.
    const QByteArray original = tpl.toXml();
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("Nadpis")));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Tučné"), QStringLiteral("Ano")));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Vlevo [mm]"), QStringLiteral("5")));
    const QByteArray edited = tpl.toXml();
    // Two edits make two steps. Two undos must bring back the original text and a third finds
    // nothing to undo; redo behaves the same way in the other direction.
    EXPECT_TRUE(designer.undo());
    EXPECT_TRUE(designer.undo());
    EXPECT_EQ(tpl.toXml(), original);
    EXPECT_FALSE(designer.undo());
    EXPECT_TRUE(designer.redo());
    EXPECT_TRUE(designer.redo());
    EXPECT_EQ(tpl.toXml(), edited);
    EXPECT_FALSE(designer.redo());
    // Undo keeps the selection: the property editor shows the same object.
    EXPECT_EQ(designer.selection()->name, QStringLiteral("Nadpis"));

    // Copy and paste, also by the keys.
    ASSERT_TRUE(designer.copySelected());
    ReportObject *copy = designer.paste();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, QStringLiteral("Nadpis1"));
    const auto *source = tpl.findAs<ReportMemo>(QStringLiteral("Nadpis"));
    EXPECT_EQ(static_cast<ReportMemo *>(copy)->text, source->text);
    EXPECT_TRUE(static_cast<ReportMemo *>(copy)->font.bold);
    // The copy is moved by 8, two steps of the grid of 4, so it does not lie exactly over its
    // source.
    EXPECT_NEAR(copy->left, source->left + 8, 0.01);
    designer.show();
    designer.activateWindow();
    // Qt gives window shortcuts to the active window only, so the key presses have to wait until
    // the designer is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&designer));
    QTest::keyClick(designer.canvas(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(tpl.find(QStringLiteral("Nadpis2")));
    QTest::keyClick(designer.canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(tpl.find(QStringLiteral("Nadpis2")));

    // Nudging: an arrow moves by one unit, Ctrl+arrow to the next grid line, Shift+arrow resizes.
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("Nadpis1")));
    auto *o = static_cast<ReportObject *>(designer.selection());
    // Written straight into the object to start off the grid. Right gives 22, Ctrl+Right goes to
    // the next multiple of 4, which is 24, and Ctrl+Left from a grid line goes a full step back to
    // 20. Shift+Down changes the height from 18 to 19.
    o->left = 21;
    QTest::keyClick(designer.canvas(), Qt::Key_Right);
    EXPECT_EQ(o->left, 22);
    QTest::keyClick(designer.canvas(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(o->left, 24);
    QTest::keyClick(designer.canvas(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(o->left, 20);
    QTest::keyClick(designer.canvas(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(o->height, 19);
    // A drag lands on the grid; without the grid it lands where the mouse leaves it.
    const ReportDesignCanvas &canvas = *designer.canvas();
    // The drag is 13 by 7, neither a multiple of 4, so a move that ignored the grid would show.
    // The second pass starts from where the first one ended.
    for (const bool snap : {true, false}) {
        designer.setSnapToGrid(snap);
        const QRectF r = canvas.objectRect(o);
        // objectRect is in the units of the report and the mouse works in pixels, hence the zoom.
        // Rounding to whole pixels moves the drop a little, which the tolerance of 1 in the pass
        // without the grid allows for.
        const QPoint from = (r.center() * canvas.zoom()).toPoint();
        const QPoint to = ((r.center() + QPointF(13, 7)) * canvas.zoom()).toPoint();
        const double left = o->left, top = o->top;
        QTest::mousePress(designer.canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(designer.canvas(), to);
        QTest::mouseRelease(designer.canvas(), Qt::LeftButton, {}, to);
        if (snap) {
            EXPECT_EQ(std::fmod(o->left, 4), 0) << o->left;
            EXPECT_EQ(std::fmod(o->top, 4), 0) << o->top;
        } else {
            EXPECT_NEAR(o->left, left + 13, 1);
            EXPECT_NEAR(o->top, top + 7, 1);
        }
    }
    // Cut takes the object away; paste brings it back under its own name.
    ASSERT_TRUE(designer.cutSelected());
    EXPECT_FALSE(tpl.find(QStringLiteral("Nadpis1")));
    // The cut object is gone, so a band is selected to receive it. Its name has become free, and
    // the paste can use "Nadpis1" again instead of counting on.
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("RT")));
    EXPECT_EQ(designer.paste()->name, QStringLiteral("Nadpis1"));
}

// Every band kind goes where it belongs and is refused where it does not;
// a group deleted leaves its data band in its place.
TEST(PrintDesigner, EveryBandKindFromTheDesigner)
{
    ScopedScriptedDialogs dialogs;
    ReportTemplate tpl;
    ReportDesignerWindow designer(tpl, ReportDataSources(), ReportVariables());
    QStringList errors;
    ReportPreviewServices preview;
    // Refusals are collected here instead of being shown, so the test can count them and read the
    // last one.
    preview.showError = [&](QWidget *, const QString &m) { errors << m; };
    const ScopedServices<ReportPreviewServices> previewServices(preview);
    // The template starts without pages; newReport has to run before pages[0] is read on the next
    // line.
    designer.newReport();
    ReportPage &page = *tpl.pages[0];
    // The loop leaves out the report title, the data band and the page footer, which a new report
    // already has.
    for (ReportBandType t : {ReportBandType::PageHeader, ReportBandType::ColumnHeader, ReportBandType::ColumnFooter,
                             ReportBandType::ReportSummary})
        ASSERT_TRUE(designer.addBand(t)) << int(t);
    EXPECT_TRUE(page.pageHeader && page.columnHeader && page.columnFooter && page.reportSummary);

    // Header, footer, detail and child need a data band; a group footer a group.
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("PageHeader1")));
    // A page header is neither a data band nor a group, so both kinds are refused, each with its
    // own error.
    EXPECT_FALSE(designer.addBand(ReportBandType::Header));
    EXPECT_FALSE(designer.addBand(ReportBandType::GroupFooter));
    EXPECT_EQ(errors.size(), 2);
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("MasterData1")));
    ReportBand *master = tpl.findAs<ReportBand>(QStringLiteral("MasterData1"));
    ASSERT_TRUE(designer.addBand(ReportBandType::Header));
    // Adding a band selects the new one, so the data band has to be selected again before the next
    // band meant for it.
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("MasterData1")));
    ASSERT_TRUE(designer.addBand(ReportBandType::Footer));
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("MasterData1")));
    ReportBand *detail = designer.addBand(ReportBandType::DetailData);
    ASSERT_TRUE(detail);
    // Added without a new selection on purpose: the detail band just made is selected, so the
    // child belongs to it and not to the master band.
    ReportBand *child = designer.addBand(ReportBandType::Child);
    ASSERT_TRUE(child);
    EXPECT_EQ(master->header->name, QStringLiteral("Header1"));
    EXPECT_EQ(master->footer->name, QStringLiteral("Footer1"));
    ASSERT_EQ(master->details.size(), 1u);
    EXPECT_EQ(master->details[0].get(), detail);
    EXPECT_EQ(detail->child.get(), child);

    ASSERT_TRUE(designer.selectComponent(QStringLiteral("MasterData1")));
    ReportBand *group = designer.addBand(ReportBandType::GroupHeader);
    ASSERT_TRUE(group);
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Podmínka"), QStringLiteral("1")));
    ASSERT_TRUE(designer.addBand(ReportBandType::GroupFooter));
    ASSERT_EQ(page.bands.size(), 1u);
    // Comparing addresses shows that the data band itself was moved under the group, not a copy of
    // it. The master pointer therefore stays valid here, and again after the group is deleted.
    EXPECT_EQ(page.bands[0].get(), group);
    EXPECT_EQ(group->details[0].get(), master);
    EXPECT_TRUE(group->groupFooter);
    // The whole page reads back as it stands, every band in its place.
    const QByteArray xml = tpl.toXml();
    EXPECT_EQ(ReportTemplate::fromXml(xml).toXml(), xml);
    // Deleting the group keeps the data band and what hangs under it.
    ASSERT_TRUE(designer.selectComponent(group->name));
    ASSERT_TRUE(designer.deleteSelected());
    ASSERT_EQ(page.bands.size(), 1u);
    // The data band takes over the group's place on the page and still has its detail band.
    EXPECT_EQ(page.bands[0].get(), master);
    EXPECT_EQ(master->details.size(), 1u);
    // Labels on a page with columns cannot print: refused, nothing changed.
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("Page1")));
    // Two columns on the page are set first, as they are what makes three labels side by side
    // impossible. The refused value must leave the band's columns at 0.
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Sloupce"), QStringLiteral("2")));
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("MasterData1")));
    EXPECT_FALSE(designer.setProperty(QStringLiteral("Štítky vedle sebe"), QStringLiteral("3")));
    EXPECT_EQ(tpl.findAs<ReportBand>(QStringLiteral("MasterData1"))->columns, 0);
    EXPECT_TRUE(errors.last().contains(QStringLiteral("nemůže tisknout štítky"))) << errors.last().toStdString();
}

// A picture loaded from a file through "Načíst obrázek" (refused when the
// file is no picture), a table and rich text, each with its page of
// properties; the picture and every setting read back from the saved text.
TEST(PrintDesigner, PicturesTablesAndRichTextFromTheDesigner)
{
    QTemporaryDir dir;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0x40));
    const QString png = dir.filePath(QStringLiteral("razitko.png"));
    ASSERT_TRUE(image.save(png));
    const QString notPicture = dir.filePath(QStringLiteral("text.png"));
    {
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("není obrázek");
    }
    QString answer;
    QStringList errors;
    ReportPreviewServices preview;
    // Returns whatever answer holds at the time of the call, so the test chooses the next file by
    // setting the variable before it triggers the action.
    preview.openFileName = [&](QWidget *, const QString &, const QString &) { return answer; };
    preview.showError = [&](QWidget *, const QString &m) { errors << m; };
    const ScopedServices<ReportPreviewServices> previewServices(preview);

    ReportTemplate tpl = ReportTemplate::fromXml(kTemplate);
    ReportDesignerWindow designer(tpl, ReportDataSources(), ReportVariables());
    ReportVariables variables;
    variables.set(QStringLiteral("Název firmy"), Variant(qs("Malá vodní elektrárna")));
    // Gives the window the pages for its preview. It reads tpl by reference, so each call prepares
    // the template as edited so far, with the company name the heading needs.
    designer.prepare = [&] {
        auto out = std::make_shared<PreparedReport>();
        PrepareReport(tpl, ReportDataSources(), variables, ReportHooks(), *out);
        return std::shared_ptr<const PreparedReport>(out);
    };
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("RT")));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Dělit mezi stránky"), QStringLiteral("Ano")));
    showPropertyPages(designer, QStringLiteral("Pas"));
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("Page1")));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Formát papíru"), QStringLiteral("A5")));
    // Choosing a paper format also sets the size: A5 is 148 by 210 mm. The same width is checked
    // again at the end, after reading back.
    EXPECT_EQ(designer.property(QStringLiteral("Šířka papíru [mm]")), QStringLiteral("148"));
    showPropertyPages(designer, QStringLiteral("Stranka"));
    // The preview shows the whole portrait page in the room it has.
    designer.resize(1000, 620);
    designer.show();
    // Lets Qt carry out the pending resize and layout, so that the preview is fitted to the
    // label's final size.
    QCoreApplication::processEvents();
    designer.refreshPreview();
    const QSize shown = designer.previewLabel()->pixmap().size();
    // An empty picture would meet both size checks below without showing anything, so it is ruled
    // out first.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LE(shown.height(), designer.previewLabel()->contentsRect().height());
    EXPECT_LE(shown.width(), designer.previewLabel()->contentsRect().width());
    designer.hide();

    ASSERT_TRUE(designer.selectComponent(QStringLiteral("RT")));
    auto *picture = static_cast<ReportPicture *>(designer.addObject(ReportComponentKind::Picture, 200, 20));
    ASSERT_TRUE(picture);
    QAction *load = designer.findChild<QAction *>(QStringLiteral("actLoadPicture"));
    answer = notPicture;
    load->trigger();
    // The refused file leaves the picture empty and adds exactly one error, whose text names the
    // file. The same action then loads the real picture.
    EXPECT_TRUE(picture->image.isNull());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(qs("Obrázek \"%1\" nelze načíst").arg(notPicture))) << errors[0].toStdString();
    answer = png;
    load->trigger();
    EXPECT_EQ(picture->image.size(), QSize(30, 20));
    EXPECT_EQ(designer.property(QStringLiteral("Obrázek")), qs("30 × 20 bodů"));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Zachovat poměr stran"), QStringLiteral("Ne")));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Rámeček"), qs("vlevo vpravo")));
    showPropertyPages(designer, QStringLiteral("Obrazek"));

    ASSERT_TRUE(designer.selectComponent(QStringLiteral("RT")));
    ASSERT_TRUE(designer.addObject(ReportComponentKind::Table, 0, 120));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Zúžit na šířku stránky"), QStringLiteral("Ano")));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Výplň záhlaví"), QStringLiteral("#dddddd")));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Velikost písma záhlaví"), QStringLiteral("9")));
    // The frame's pen is one for the cells and the header, as it is stored.
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Šířka rámečku"), QStringLiteral("0,5")));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Barva rámečku"), QStringLiteral("#808080")));
    EXPECT_EQ(tpl.findAs<ReportTable>(QStringLiteral("Table1"))->headerStyle.frame.pen,
              tpl.findAs<ReportTable>(QStringLiteral("Table1"))->cellStyle.frame.pen);
    showPropertyPages(designer, QStringLiteral("Tabulka"));
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("RT")));
    // The title band already has its table, so a second one is refused. The band is selected again
    // after that, so the rich text goes into it.
    EXPECT_FALSE(designer.addObject(ReportComponentKind::Table, 0, 160)) << "one table a band";
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("RT")));
    ASSERT_TRUE(designer.addObject(ReportComponentKind::RichText, 0, 60));
    ASSERT_TRUE(designer.setProperty(QStringLiteral("Výplň"), QStringLiteral("#ffffe0")));
    showPropertyPages(designer, QStringLiteral("FormatovanyText"));

    // Compared first as a whole text, then value by value, because a setting lost on writing would
    // be missing from both texts and the first check alone would not notice it.
    const ReportTemplate again = ReportTemplate::fromXml(tpl.toXml());
    EXPECT_EQ(again.toXml(), tpl.toXml());
    const auto *saved = again.findAs<ReportPicture>(picture->name);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->image.pixelColor(5, 5), QColor(0x20, 0x80, 0x40));
    EXPECT_FALSE(saved->keepAspect);
    EXPECT_TRUE(saved->frame.left && saved->frame.right && !saved->frame.top);
    const auto *table = again.findAs<ReportTable>(QStringLiteral("Table1"));
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->fitWidth);
    EXPECT_EQ(table->headerStyle.fill, QColor(0xdd, 0xdd, 0xdd));
    EXPECT_EQ(table->headerStyle.font.size, 9);
    EXPECT_EQ(table->cellStyle.frame.pen.width, 0.5);
    EXPECT_TRUE(again.findAs<ReportBand>(QStringLiteral("RT"))->allowSplit);
    EXPECT_NEAR(again.pages[0]->paperWidth, 148, 0.01);
}

namespace {

// A component put back to what a new one of its kind holds, its name kept;
// a picture keeps its image, which "Načíst obrázek" loads, and an object its
// width.
void resetToNew(ReportComponent &c)
{
    // Kept aside because the assignments below replace the whole object or its settings, name
    // included, and the test later selects components by name.
    const QString name = c.name;
    // The designer makes no object 0 wide.
    auto *object = dynamic_cast<ReportObject *>(&c);
    const double width = object ? object->width : 0;
    switch (c.kind()) {
    // Only the settings part of a page or band is replaced. Assigning a whole new page or band
    // would also take away the bands and objects inside it, which the caller still has to fill in.
    case ReportComponentKind::Page: static_cast<ReportPageSettings &>(static_cast<ReportPage &>(c)) = ReportPageSettings(); break;
    case ReportComponentKind::Band: static_cast<ReportBandSettings &>(static_cast<ReportBand &>(c)) = ReportBandSettings(); break;
    case ReportComponentKind::Memo: static_cast<ReportMemo &>(c) = ReportMemo(); break;
    case ReportComponentKind::Line: static_cast<ReportLine &>(c) = ReportLine(); break;
    case ReportComponentKind::Shape: static_cast<ReportShape &>(c) = ReportShape(); break;
    case ReportComponentKind::RichText: static_cast<ReportRichText &>(c) = ReportRichText(); break;
    case ReportComponentKind::Table: static_cast<ReportTable &>(c) = ReportTable(); break;
    case ReportComponentKind::Picture: {
        auto &picture = static_cast<ReportPicture &>(c);
        // The image is copied before the picture is replaced, since the assignment would drop it
        // and no text property could bring it back.
        const QImage image = picture.image;
        picture = ReportPicture();
        picture.image = image;
        break;
    }
    }
    c.name = name;
    c.visible = true;
    if (object)
        object->width = width;
}

// Lists pages first, then the other components in the order of the walk; the check for Page keeps
// pages from being listed twice. The pointers belong to the template, so it must outlive the list.
// Two templates of the same structure give lists that match index by index.
std::vector<ReportComponent *> componentsOf(const ReportTemplate &tpl)
{
    std::vector<ReportComponent *> out;
    for (const auto &page : tpl.pages)
        out.push_back(page.get());
    tpl.forEachComponent([&](ReportComponent &c) {
        if (c.kind() != ReportComponentKind::Page)
            out.push_back(&c);
    });
    return out;
}

// Two template texts alike element by element: the same attributes and
// texts, lengths within the tenth of a millimetre the designer shows.
void expectSameTemplate(const QByteArray &expected, const QByteArray &actual)
{
    // Both texts are read in step, one token each per round. The ASSERTs stop at the first token
    // that differs in type or element name, because after it the two readers would compare things
    // that do not belong together.
    QXmlStreamReader a(expected), b(actual);
    while (!a.atEnd() && !b.atEnd()) {
        a.readNext();
        b.readNext();
        ASSERT_EQ(a.tokenType(), b.tokenType()) << a.lineNumber();
        if (a.isCharacters()) {
            // Trimmed, so that indentation and line breaks around a text do not count as a
            // difference.
            EXPECT_EQ(a.text().toString().trimmed(), b.text().toString().trimmed()) << a.lineNumber();
            continue;
        }
        if (!a.isStartElement())
            continue;
        ASSERT_EQ(a.name(), b.name()) << a.lineNumber();
        const QString where = a.name().toString() + QLatin1Char(' ') + a.attributes().value(QStringLiteral("name")).toString();
        QStringList namesA, namesB;
        for (const QXmlStreamAttribute &x : a.attributes())
            namesA << x.name().toString();
        for (const QXmlStreamAttribute &x : b.attributes())
            namesB << x.name().toString();
        // The order of attributes has no meaning in XML, so the names are sorted. This check also
        // catches an attribute present only in the second text, which the loop below, walking the
        // first, would not see.
        namesA.sort();
        namesB.sort();
        EXPECT_EQ(namesA, namesB) << where.toStdString();
        for (const QXmlStreamAttribute &x : a.attributes()) {
            const QString va = x.value().toString(), vb = b.attributes().value(x.name().toString()).toString();
            bool na = false, nb = false;
            const double da = va.toDouble(&na), db = vb.toDouble(&nb);
            // Values are compared as numbers only if both parse as such: 100 and 100.15 are alike,
            // 0 and 1 are not. Others, such as "#808080", must match as text.
            if (na && nb)
                EXPECT_NEAR(da, db, 0.2) << where.toStdString() << ' ' << x.name().toString().toStdString();
            else
                EXPECT_EQ(va, vb) << where.toStdString() << ' ' << x.name().toString().toStdString();
        }
    }
    EXPECT_FALSE(a.hasError()) << a.errorString().toStdString();
    EXPECT_FALSE(b.hasError()) << b.errorString().toStdString();
}

} // namespace

// Everything the shipped templates are made of can be made in the designer:
// each page, band and object of every shipped template, put back to a new
// one and given the values its property pages show, is the template again.
TEST(PrintDesigner, EverySettingOfTheShippedTemplatesHasItsPlaceInTheDesigner)
{
    const QDir dir(TestResourcesDir() + QStringLiteral("/sestavy"));
    const QStringList files = dir.entryList({QStringLiteral("*.fr3")});
    // Without templates the loop would check nothing and the test would pass, so an empty folder
    // ends it here.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const ReportTemplate shipped = ReportTemplate::fromFile(dir.filePath(file));
        // A copy has the same pages, bands and objects, so after the reset from[i] and to[i] are
        // still the same component in both templates.
        ReportTemplate rebuilt(shipped);
        const std::vector<ReportComponent *> from = componentsOf(shipped), to = componentsOf(rebuilt);
        ASSERT_EQ(from.size(), to.size());
        for (ReportComponent *c : to)
            resetToNew(*c);
        QStringList errors;
        ReportPreviewServices preview;
        preview.showError = [&](QWidget *, const QString &m) { errors << m; };
        const ScopedServices<ReportPreviewServices> previewServices(preview);
        ReportDesignerWindow designer(rebuilt, ReportDataSources(), ReportVariables());
        for (size_t i = 0; i < from.size(); ++i) {
            ASSERT_TRUE(designer.selectComponent(from[i]->name)) << from[i]->name.toStdString();
            // For each property that applies, the text the page shows for the shipped component is
            // typed into the reset one. Since that text is rounded for display, lengths may come
            // back slightly different, which expectSameTemplate allows for. Read-only properties
            // cannot be set and are passed over.
            for (const ReportDesignerProperty &p : ReportDesignerProperties())
                if (p.applies(*from[i]) && p.kind != ReportPropertyKind::ReadOnly) {
                    // The message ends with the last error the designer reported. With no errors
                    // the index is -1, for which value() returns an empty string instead of
                    // reading outside the list.
                    EXPECT_TRUE(designer.setProperty(p.caption, p.get(*from[i])))
                        << from[i]->name.toStdString() << ' ' << p.caption.toStdString() << ": "
                        << errors.value(errors.size() - 1).toStdString();
                }
        }
        expectSameTemplate(shipped.toXml(), rebuilt.toXml());
    }
}
