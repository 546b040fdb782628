// The documents behind a record list's rows printed from its "Tisk dokladu"
// button: which records, the print question with the list's document
// templates, several documents exported into one folder, one document with
// its own file dialog, the designer for the administrator holding Shift, and
// the print class a list prints its documents with.

#include "SeznTiskFixture.h"

#include "AppUtilsMX.h"
#include "PathEdit.h"
#include "Screenshot.h"
#include "SeznTiskDokladu.h"
#include "SysUtilsMX.h"
#include "uInputDir.h"
#include "uPrintUrServices.h"
#include "uPrintZaznamuUr.h"
#include "uTiskUr.h"

#include <QDir>
#include <QLabel>
#include <QScopeGuard>

using namespace sezntisk;

namespace {

// This one value ties three places together: the class of the templates, GetTypAgSablony of the
// order, and the TypAg column of the rows SetUp inserts. They must agree for the print question to
// offer those rows.
constexpr int TypAgSablonDokladu = 33;

// The document templates of orders.
class TSablonyDokladuClass : public TZaznamClassOf<TSablonyDokladuClass, TCisZaznamClass, TCisZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TSablonyDokladu"); }
    QString GetName() const override { return u("Šablony dokladů"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override { return TypAgSablonDokladu; }
    // The codes SetUp inserts, "001" and "002", have exactly this length.
    int GetPocetZnakuKod() const override { return 3; }
};

// An order as a document: its templates, the default one kept here, and its print.
class TZakazkaDoklad : public urtest::TZakazka, public IVychoziSablonaZaznamu, public ITiskZaznamu {
public:
    using TZakazka::TZakazka;
    // Static, so a default chosen through one record holds for all of them and outlives a test;
    // SetUp puts it back to "002".
    static inline QString vychozi;
    int GetTypAgSablony() const override { return TypAgSablonDokladu; }
    QString GetVychoziKodSablony() const override { return vychozi; }
    void SetVychoziKodSablony(const QString &kod) override { vychozi = kod; }
    std::unique_ptr<TPrintUr> CreatePrintZaznamu(int id) const override;
};
// Takes the tables and fields of the order's class but creates TZakazkaDoklad records, which is
// how the list reaches the default template and the print.
class TZakazkaDokladClass : public TZaznamClassOf<TZakazkaDokladClass, urtest::TZakazkaClass, TZakazkaDoklad> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaDoklad"); }
    // A printed field needs the width the order's class leaves out.
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TZakazkaClass::GetFieldDefsMX();
        // Only the copy in defs is changed, so the order's own class keeps its definitions for the
        // other tests.
        for (TFieldDefMX &d : defs)
            if (d.FieldName == QStringLiteral("Nazev")) d.Width = 10;
        return defs;
    }
};
class TPrintZakazky : public TPrintZaznamuUr {
public:
    using TPrintZaznamuUr::TPrintZaznamuUr;
    // The print reads its orders through this class and not the plain order class, so that Nazev
    // comes with the width set above.
    const TZaznamClass &GetMasterZaznamClass() const override { return TZakazkaDokladClass::Instance(); }
};
// Defined down here because make_unique needs TPrintZakazky complete, and that class in turn needs
// TZakazkaDokladClass.
std::unique_ptr<TPrintUr> TZakazkaDoklad::CreatePrintZaznamu(int id) const
{
    return std::make_unique<TPrintZakazky>(id);
}

// The orders list whose "Tisk dokladu" prints with the print question.
class TZakazkaDokladySezn : public reclist::TZakazkaSezn {
public:
    explicit TZakazkaDokladySezn(QWidget *owner = nullptr) : TZakazkaSezn(owner)
    {
        // With -1 no record is named: the list takes the current one, or asks which when some are
        // marked. A caller that passes an id, as the designer test does, gets no such question.
        SetTiskDokladuClick([this] { TiskDokladu(-1, ttTiskShowDialog); });
    }
    // The list asks for this on each call, so a test can switch it while the list is open. Null
    // means a list without document templates. SetUp restores it, since being static it outlives
    // the test.
    static inline const TZaznamClass *sablony = &TZakazkaDokladClass::Instance();
    // Each call replaces the value, so it holds the ids of the last print only and stays empty
    // while no print has got as far as the hook.
    IntegerArray pred; // what BeforeTiskDokladu was given
    const TZaznamClass *CisPrintZaznamuClass() const override { return sablony; }
    void BeforeTiskDokladu(const IntegerArray &ids) override { pred = ids; }
};
class TZakazkaDokladySeznClass
    : public TfFormUrSeznClassOf<TZakazkaDokladySeznClass, TfFormUrSeznClass, TZakazkaDokladySezn> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaDokladySezn"); }
};

// A template of one line: the marker and the order's name.
QString sablonaDokladu(const char *znacka)
{
    // Two substitutions at different times: arg() puts the marker in for %1 now, and the bracketed
    // field is filled when the report is printed. With "Vzor A" and the order Bravo the page reads
    // "Vzor A Bravo", which tells both the template and the record.
    return u(R"(<report name="Doklad"><page name="Page1" paper="A4">)"
             R"(<reportTitle name="RT" height="24"><memo name="M" left="0" top="0" width="500" height="20">)"
             R"(%1 [Zakazka."Nazev"]</memo></reportTitle></page></report>)")
        .arg(u(znacka));
}

ScriptedAnswer napisAdresar(const QString &dir)
{
    // The folder is captured by value because the answer runs later, when the dialog opens. The
    // cast to a reference throws if some other dialog comes up instead.
    return ScriptedAnswer::Do([dir](QDialog &dialog) {
        auto &f = dynamic_cast<TfInputDir &>(dialog);
        EXPECT_EQ(f.Label1->text(), u("Adresář exportu"));
        EXPECT_EQ(f.windowTitle(), u("Tisk"));
        f.de1->SetValue(Variant(dir));
        f.BitBtn2->click();
    });
}

// Adds two order templates and the document classes to the list fixture, and replaces the save
// dialog with a function that records the call. The tests queue their dialog answers first and
// then start the print.
class TiskDokladuDb : public SeznTiskDb {
protected:
    ScopedServices<TPrintUrServices> printServices;
    int sablonaA = -1, sablonaB = -1;
    QStringList ulozeni; // save dialogs asked

    void SetUp() override
    {
        // The base goes first: the inserts below use its database and the hook its preview
        // services.
        SeznTiskDb::SetUp();
        RegisterUrClass(TSablonyDokladuClass::Instance());
        RegisterUrClass(TZakazkaDokladClass::Instance());
        TZakazkaDoklad::vychozi = QStringLiteral("002");
        TZakazkaDokladySezn::sablony = &TZakazkaDokladClass::Instance();
        const auto vlozit = [this](const char *kod, const char *nazev, const char *znacka) {
            // The first arg() fills %1 and %2 together, the next ones %3 and %4. The template text
            // goes in last, so nothing in it can be taken for a place still to be filled.
            ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, EditMode, Data) VALUES (%1, %2, %3, 0, %4)")
                        .arg(QuotedStr(QString::fromLatin1(kod)), QuotedStr(u(nazev)))
                        .arg(TypAgSablonDokladu)
                        .arg(QuotedStr(sablonaDokladu(znacka))),
                    &db);
            // The highest Id is the row just inserted, as nothing else adds to Cis in between.
            return SelectFirstValue(QStringLiteral("select max(Id) from Cis"), &db).toInt();
        };
        sablonaA = vlozit("001", "Zakázkový list", "Vzor A");
        sablonaB = vlozit("002", "Potvrzení zakázky", "Vzor B");
        preview->saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) {
            ulozeni << pdf;
            return pdf;
        };
    }
    TfFormUrSezn &makeDoklady() { return make<TZakazkaDokladySeznClass>(); }
    // Valid only after makeDoklady(); a list opened by plain make() is not of this type.
    TZakazkaDokladySezn &doklady() { return static_cast<TZakazkaDokladySezn &>(*list); }
    // The print question answered with an export to PDF, with the template of kod when given.
    void pushExportPdf(const char *kod = nullptr)
    {
        // A failed ASSERT leaves only this lambda, not the test, so callers check allAnswered()
        // and the results themselves.
        dialogs->push(ScriptedAnswer::Do([this, kod](QDialog &d) {
            auto *form = dynamic_cast<TfTiskDotazUr *>(&d);
            ASSERT_TRUE(form) << "asked instead: " << dialogs->requests().last().text.toStdString();
            EXPECT_TRUE(form->gbVyberNastaveni->isVisibleTo(form));
            EXPECT_EQ(form->KodSablony(), QStringLiteral("002")) << "the default template first";
            // The combo box is searched by the code kept as item data, not by the shown name.
            if (kod) form->dbeKodTisk->setCurrentIndex(form->dbeKodTisk->findData(QString::fromLatin1(kod)));
            SaveScreenshot(*form, "tisk_dokladu_dotaz");
            form->rbExportDokl->setChecked(true);
            form->cbExport->setCurrentIndex(0);
            form->BtnOK->click();
        }));
    }
    int idZakazky(const QString &jmeno)
    {
        return SelectFirstValue(QStringLiteral("select Id from Zakazka where Nazev=%1").arg(QuotedStr(jmeno)), &db).toInt();
    }
};

} // namespace

TEST_F(TiskDokladuDb, ButtonAndMenuItemShowOnlyWithAnAction)
{
    make();
    EXPECT_FALSE(list->MaTiskDokladu());
    EXPECT_FALSE(list->mTiskDokladu->isVisible());
    // isVisibleTo() leaves out whether the panel itself is on screen; isVisible() would be false
    // for anything in a hidden panel.
    EXPECT_FALSE(list->gbTiskDokl->isVisibleTo(list->panelTisk));
    EXPECT_EQ(list->DefaultPrintButton(), list->btnAktualniSeznam);
    FreeSezn(list);

    makeDoklady();
    EXPECT_TRUE(list->mTiskDokladu->isVisible());
    EXPECT_TRUE(list->mTiskDokladuOddelovac->isVisible());
    EXPECT_TRUE(list->gbTiskDokl->isVisibleTo(list->panelTisk));
    EXPECT_EQ(list->DefaultPrintButton(), list->btnTiskDokl);
    EXPECT_EQ(list->labTiskDokl->text(), u("Náhled, tisk, odeslat e-mailem, export PDF, HTML, RTF"));
    // The item names the current order by its number.
    list->LocateZaznam(QStringLiteral("Nazev"), Variant(QStringLiteral("Charlie")));
    EXPECT_EQ(list->mTiskDokladu->text(), u("Tisk dokladu \"Z0003\""));
    EXPECT_EQ(list->mTisk->menu()->actions().first(), list->mTiskDokladu);
    // The print page opens on the document button.
    dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
        EXPECT_EQ(d.focusWidget(), list->btnTiskDokl);
        SaveScreenshot(d, "tisk_dokladu_stranka");
        d.reject();
    }));
    list->ShowPrintPage();
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(TiskDokladuDb, OneDocumentExportsThroughItsFileDialogWithTheChosenTemplate)
{
    makeDoklady();
    list->LocateZaznam(QStringLiteral("Nazev"), Variant(QStringLiteral("Bravo")));
    // Not the default "002", so "Vzor A" in the PDF shows that the choice in the question was
    // used.
    pushExportPdf("001");
    list->mTiskDokladu->trigger();
    ASSERT_TRUE(dialogs->allAnswered());
    // No question which records without marks, and no message after one file.
    EXPECT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(ulozeni.size(), 1);
    EXPECT_EQ(doklady().pred, IntegerArray{idZakazky(u("Bravo"))});
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u("Vzor A Bravo"))) << text.toStdString();
}

TEST_F(TiskDokladuDb, MarkedDocumentsExportIntoOneFolder)
{
    makeDoklady();
    mark({"Alfa", "Charlie", "Echo"});
    const QString folder = dir.filePath(QStringLiteral("doklady"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The answers are queued in the order the dialogs come: which records, print question, folder,
    // closing message. Press counts buttons from 0, so 1 is the second one.
    dialogs->push(ScriptedAnswer::Press(1)); // "Označené záznamy"
    pushExportPdf();
    dialogs->push(napisAdresar(folder));
    dialogs->push(ScriptedAnswer::Press(1)); // "Otevři adresář"
    list->btnTiskDokl->click();
    ASSERT_TRUE(dialogs->allAnswered());

    const DialogRequest &otazka = dialogs->requests().first();
    EXPECT_EQ(otazka.text, u("Tisk dokladu"));
    EXPECT_EQ(otazka.title, u("Tisk"));
    EXPECT_EQ(otazka.buttons, (QStringList{u("Aktuální záznam"), u("Označené záznamy"), u("&Storno")}));
    const DialogRequest &konec = dialogs->requests().last();
    EXPECT_EQ(konec.text, u("<b>Export byl dokončen.</b><br>Adresář: %1/").arg(folder));
    EXPECT_EQ(konec.title, u("Export"));
    EXPECT_EQ(konec.buttons, (QStringList{u("OK"), u("Otevři adresář")}));
    EXPECT_EQ(otevreno, QStringList{folder + QLatin1Char('/')});
    EXPECT_TRUE(ulozeni.isEmpty()) << "no file dialog per document";

    // One file per document, each with the default template.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(files.size(), 3) << files.join(QLatin1Char(',')).toStdString();
    QStringList vytisteno;
    for (const QString &f : files) {
        const QString text = pdfText(QDir(folder).filePath(f));
        // A file adds each name that follows the default template's marker, so a page reading
        // "Vzor B Echo" adds Echo. An order exported twice would appear twice and fail the
        // comparison; the sort makes the order of the files irrelevant.
        for (const QString &j : Jmena)
            if (text.contains(u("Vzor B ") + j)) vytisteno << j;
    }
    vytisteno.sort();
    EXPECT_EQ(vytisteno, (QStringList{u("Alfa"), u("Charlie"), u("Echo")}));
    // All three ids came in one call; a call for each document would have left a single id here.
    EXPECT_EQ(doklady().pred.size(), 3);
}

TEST_F(TiskDokladuDb, CancelledOrMissingRecordPrintsNothing)
{
    // "Storno" in the question which records.
    makeDoklady();
    // A single mark is enough to bring up the question which records.
    mark({"Alfa"});
    dialogs->push(ScriptedAnswer::Press(2));
    list->btnTiskDokl->click();
    ASSERT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(doklady().pred.isEmpty());

    // An empty list has no record to print.
    ExecSQL(QStringLiteral("DELETE FROM Zakazka"), &db);
    // The open list was loaded before the delete, so a new one is made to read the empty table.
    FreeSezn(list);
    makeDoklady();
    *dialogs = ScriptedDialogService();
    dialogs->push(ScriptedAnswer::Press(0));
    list->btnTiskDokl->click();
    ASSERT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(dialogs->requests().first().text, u("Není žádný záznam"));
    EXPECT_EQ(dialogs->requests().first().icon, MB_ICONWARNING);
}

TEST_F(TiskDokladuDb, ShiftOpensTheTemplateInTheDesignerAndStoresItsChange)
{
    // Stands in for the designer window: it renames the report, which can be found in the stored
    // data later, and returns true to report a change, which leads to the question whether to
    // save.
    printServices->Designer = [](TTiskMX &tisk, const TReportDesignerOptions &) {
        tisk.Report().name = QStringLiteral("Upraveno");
        return true;
    };
    makeDoklady();
    const int id = idZakazky(u("Delta"));
    {
        // The administrator holds Shift while the print starts.
        const QStringList args = ProgramArguments();
        SetProgramArguments({QStringLiteral("admin")});
        SetModifierKeyQuery([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
        // Puts back the arguments and the key query even if the print throws, so that later tests
        // do not run as an administrator holding Shift. args is declared before the guard and so
        // still exists when it runs.
        const auto restore = qScopeGuard([&args] {
            SetProgramArguments(args);
            SetModifierKeyQuery([] { return Qt::KeyboardModifiers(); });
        });
        dialogs->push(ScriptedAnswer::Press(0)); // "Zapsat změny ?"
        // A PDF export is asked for on purpose: Shift has to win over it. The template opened is
        // sablonaB, the default.
        list->TiskDokladu(id, ttPDF);
    }
    ASSERT_TRUE(dialogs->allAnswered());
    const QString data = VarToStr(SelectFirstValue(QStringLiteral("select Data from Cis where Id=%1").arg(sablonaB), &db));
    EXPECT_TRUE(data.contains(QStringLiteral("Upraveno"))) << data.toStdString();
    EXPECT_FALSE(QFile::exists(pdf)) << "the designer instead of the export";
    // Sorted by descending Id, so the first value is the newest log entry of that template.
    const QString zmena = VarToStr(
        SelectFirstValue(QStringLiteral("select Zmena from Log where IdRec=%1 order by Id desc").arg(sablonaB), &db));
    EXPECT_TRUE(zmena.startsWith(QStringLiteral("Data"))) << zmena.toStdString();
    EXPECT_EQ(VarToStr(SelectFirstValue(QStringLiteral("select Data from Cis where Id=%1").arg(sablonaA), &db)),
              sablonaDokladu("Vzor A"));
}

TEST_F(TiskDokladuDb, PrintClassFollowsTheTemplateList)
{
    makeDoklady();
    const int id = idZakazky(u("Echo"));
    // The template list's record class names the print.
    std::unique_ptr<TPrintUr> print = PrintZaznamuClass(*list)(id);
    EXPECT_TRUE(dynamic_cast<TPrintZakazky *>(print.get()));
    // Without a template list: a record print of the list's class.
    TZakazkaDokladySezn::sablony = nullptr;
    print = PrintZaznamuClass(*list)(id);
    auto *zaznamu = dynamic_cast<TPrintZaznamuUr *>(print.get());
    ASSERT_TRUE(zaznamu);
    EXPECT_FALSE(dynamic_cast<TPrintZakazky *>(print.get()));
    // Comparing addresses is enough, as Instance() gives one shared object for each class.
    EXPECT_EQ(&zaznamu->GetMasterZaznamClass(), &urtest::TZakazkaClass::Instance());
    EXPECT_EQ(zaznamu->ID(), id);
    // A template list whose records name no print is an unexpected value.
    TZakazkaDokladySezn::sablony = &urtest::TZakazkaClass::Instance();
    // The exception comes while the factory is being chosen, before any id is given.
    EXPECT_THROW(PrintZaznamuClass(*list), Exception);
}
