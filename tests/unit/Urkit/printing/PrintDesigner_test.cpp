// The designer a print opens: a template changed in the designer is saved
// after "Zapsat změny ?" and prints with the change; the result editor
// ("Upravit výsledek") prints the edited pages through the wrapper.

#include "IniFile.h"
#include "ReportDialogServices.h"
#include "ReportTestSupport.h"
#include "ReportPreviewServices.h"
#include "ReportDesignCanvas.h"
#include "ReportDesignerWindow.h"
#include "ReportResultEditor.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "uFrxEditMemoMX.h"
#include "uPrintDesigner.h"
#include "ufrxEditExprMX.h"
#include "uPrintUr.h"
#include "uPrintUrServices.h"
#include "QtTestText.h"

#include <QAction>
#include <QFileDialog>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QTemporaryDir>

namespace {

class DesignedPrint : public TPrintUr {
public:
    QString GetNazevApl() const override { return QStringLiteral("Pelvar"); }
    QString GetInfoProgram() const override { return qs("Vytiskl Pelvar"); }
    QString GetKodUziv() const override { return QStringLiteral("ADM"); }
};

const char *kTemplate =
    "<report name=\"Vykaz\"><page name=\"Page1\" paperWidth=\"100\" paperHeight=\"60\" marginLeft=\"0\" marginTop=\"0\" "
    "marginRight=\"0\" marginBottom=\"0\"><reportTitle name=\"RT\" height=\"100\">"
    "<memo name=\"frxInfoProgram\" left=\"0\" top=\"60\" width=\"300\" height=\"18\">?</memo>"
    "<memo name=\"Nadpis\" left=\"0\" top=\"0\" width=\"300\" height=\"18\">Výkaz [Název firmy]</memo>"
    "</reportTitle></page></report>";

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

TEST(PrintDesigner, EditedTemplateIsSavedAndPrintsTheEdit)
{
    const ScopedServices<TPrintUrServices> services(designerServices());
    ScopedScriptedDialogs dialogs;
    DesignedPrint print;
    print.SetDataSablona(qs(kTemplate));

    QString previewText;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &designer = dynamic_cast<ReportDesignerWindow &>(d);
        // The preview already shows the system variables.
        previewText = designer.previewLabel()->text();
        EXPECT_FALSE(designer.previewLabel()->pixmap().isNull());
        ASSERT_TRUE(designer.selectComponent(QStringLiteral("Nadpis")));
        ASSERT_TRUE(designer.setProperty(QStringLiteral("Text"), qs("Roční výkaz – [Název firmy]")));
        designer.findChild<QAction *>(QStringLiteral("actSave"))->trigger();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // "Zapsat změny ?" Yes
    ASSERT_TRUE(print.DesignReport(false));
    EXPECT_EQ(dialogs->requests().at(0).kind, QStringLiteral("ReportDesigner"));
    EXPECT_TRUE(dialogs->requests().at(1).text.contains(qs("Zapsat změny ?")));
    EXPECT_TRUE(print.DataSablona().contains(qs("Roční výkaz")));

    DesignedPrint again;
    again.SetDataSablona(print.DataSablona());
    again.ShowReport(ttPrepare, true);
    EXPECT_TRUE(texts(again.Prepared().pages.at(0)).contains(qs("Roční výkaz – Malá vodní elektrárna")));
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST(PrintDesigner, ClosingWithoutChangesSavesNothing)
{
    const ScopedServices<TPrintUrServices> services(designerServices());
    ScopedScriptedDialogs dialogs;
    DesignedPrint print;
    print.SetDataSablona(qs(kTemplate));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { d.findChild<QAction *>(QStringLiteral("actClose"))->trigger(); }));
    EXPECT_FALSE(print.DesignReport(false));
    EXPECT_EQ(print.DataSablona(), qs(kTemplate));
    // Changed, but "Zapsat změny ?" answered No.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &designer = dynamic_cast<ReportDesignerWindow &>(d);
        designer.selectComponent(QStringLiteral("Nadpis"));
        designer.canvas()->moveSelected(10, 0);
        d.reject();
    }));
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
    print.ShowReport(ttPrepare, true);

    QTemporaryDir dir;
    ReportPreviewServices preview;
    preview.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("vysledek.pdf"));
    };
    const ScopedServices<ReportPreviewServices> previewServices(preview);
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &editor = dynamic_cast<ReportResultEditor &>(d);
        EXPECT_TRUE(editor.selectObject(QStringLiteral("Nadpis_0_1")));
        editor.canvas()->moveSelected(0, 30);
        EXPECT_TRUE(editor.exportReport(ReportExportFormat::Pdf));
        editor.accept();
    }));
    print.ShowReport(ttDesignPreview, false);
    EXPECT_EQ(dialogs->requests().at(0).kind, QStringLiteral("ReportResultEditor"));
    const PreparedPage &page = print.Prepared().pages.at(0);
    const PreparedItem *nadpis = findItem(page, QStringLiteral("Nadpis_0_1"));
    ASSERT_TRUE(nadpis) << DescribePreparedPage(page).join(QLatin1Char('\n')).toStdString();
    EXPECT_NEAR(nadpis->rect.top(), 30, 0.5);
    EXPECT_TRUE(texts(page).contains(qs("Vytiskl Pelvar, Sestava byla upravena uživatelem \"ADM\"")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("vysledek.pdf"))));
}

namespace {

class FncPrint : public DesignedPrint {
public:
    FncPrint()
    {
        PrintFncs() = {{0, QStringLiteral("Datum"), qs("Dnešní datum")}, {1, QStringLiteral("Suma"), qs("Součet sloupce")}};
    }
    void DosaditParametrFnc(int typ, QString &parametr) override { parametr = typ == 1 ? QStringLiteral("Castka") : QString(); }
};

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
    memo.text = QStringLiteral("[A]\r\n+[B]");
    memo.tagStr = QStringLiteral("x#100");
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = dynamic_cast<TfFrxEditMemoMX &>(d);
        EXPECT_EQ(form.windowTitle(), qs("Vlastnosti prvku"));
        EXPECT_EQ(form.editText->text(), QStringLiteral("[A]+[B]"));
        EXPECT_TRUE(form.chbZadatPredTiskem->isChecked());
        EXPECT_EQ(form.labText->text(), qs("Dotaz před tiskem"));
        EXPECT_FALSE(form.editName->isEnabled());
        EXPECT_FALSE(form.btnVlozitFnc->isEnabled());
        form.chbZadatPredTiskem->setChecked(false);
        EXPECT_EQ(form.labText->text(), qs("Text, vzorec"));
        EXPECT_TRUE(form.editName->isEnabled());
        form.editName->clear();
        EXPECT_THROW(form.Kontrola(), EErrorMX);
        form.editName->setText(QStringLiteral("frxSuma"));
        form.editText->clear();
        try {
            form.Kontrola();
            ADD_FAILURE();
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), qs("Zadejte Text, vzorec"));
        }
        form.editText->setText(QStringLiteral("=[A]"));
        form.accept();
    }));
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
    fillPeople(people, {{1, "A", "B", 1}});
    print.DataSources().add(QStringLiteral("mdLide"), &people);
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
    struct IniPrint : FncPrint {
        QString ini;
        QString GetIniFile() const override { return ini; }
    } print;
    print.ini = dir.filePath(QStringLiteral("FastReport.ini"));
    MemTable people;
    fillPeople(people, {{1, "A", "B", 1}});
    print.DataSources().add(QStringLiteral("mdLide"), &people);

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
            auto form = c.make();
            form->show();
            form->resize(530, 410);
            form->hide();
        }
        IniFile ini(print.ini);
        EXPECT_TRUE(ini.ReadBool(section, QStringLiteral("Visible"), false)) << c.section;
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Width"), 0), 530) << c.section;
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Height"), 0), 410) << c.section;
        EXPECT_GE(ini.ReadInteger(section, QStringLiteral("Left"), -1), 0) << c.section;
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
        static_cast<QDialog &>(fd).accept();
    }));
    EXPECT_EQ(services.openFileName(nullptr, qs("Otevřít sestavu"), qs("Sestava (*.fr3 *.xml)")), file);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests().last().kind, QStringLiteral("OpenFile"));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { d.reject(); }));
    EXPECT_EQ(services.openFileName(nullptr, qs("Otevřít sestavu"), QString()), QString());
}
