// The template list windows on a real product database: the templates of a
// class listed with their marks, the computer's default chosen in the window
// and printed to PDF, the rights of templates, system templates kept from
// changes without a copy or the manager password, the list-template editor
// storing the designed template and its settings, and a template read from
// its record XML file.

#include "CisPrintFixture.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "ExportTestSupport.h"
#include "Screenshot.h"
#include "SeznGrid.h"
#include "uCisEditBase.h"
#include "uCisPrintSeznEdit.h"
#include "uCisPrintZaznamu.h"
#include "uUrXML.h"
#include "ReportDesignerWindow.h"
#include "ReportUnits.h"
#include "uPrintDesigner.h"
#include "uPrintUrServices.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace cisprint;

namespace {

struct RecordTemplates : CisPrintDb {
    void SetUp() override
    {
        CisPrintDb::SetUp();
        otevritDb({{"001", "Karta výrobny", TypAgSablonVyroben, sablona("Karta: [Vyrobny.\"Nazev\"]")},
                   {"002", "Štítek výrobny", TypAgSablonVyroben, sablona("Štítek [Vyrobny.\"Kod\"]")},
                   {"*01", "Originální karta", TypAgSablonVyroben, sablona("Originál")},
                   {"001", "Jiný druh", TypAgSablonSeznamu, sablona("Seznam")}});
    }
    std::unique_ptr<TfCisPrintZaznamu> openList()
    {
        auto f = std::make_unique<TfCisPrintZaznamu>(TVyrobnaTiskClass::Instance());
        f->InitSablony(qs("Výrobny"), QString());
        return f;
    }
    static bool locate(TfCisPrintBase &f, const char *kod)
    {
        return f.DataSetCis()->Locate(qs("Kod"), Variant(qs(kod)));
    }
};

// The number of pixels of a colour close to c in the cell of the row and column.
int pixelsIn(TSeznGrid &grid, int row, const QString &field, QColor c)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, grid.FindColumn(field)));
    const QImage image = grid.viewport()->grab(cell).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 && std::abs(p.blue() - c.blue()) < 60)
                ++n;
        }
    return n;
}

} // namespace

// Only the class's own kind is listed; the system template is marked in red
// in its code column; "Nastavit výchozí" asks, stores the code for this
// computer and marks the row in blue.
TEST_F(RecordTemplates, TheWindowListsTheKindMarksRowsAndChoosesTheDefault)
{
    auto f = openList();
    DataSet *ds = f->DataSetCis();
    ASSERT_EQ(ds->RecordCount(), 3);
    EXPECT_FALSE(f->actTisk->isVisible()) << "templates have no list print";
    f->SetNasCisPrint(tncpBtnTiskNotVisible);
    EXPECT_FALSE(f->btnTisk->isVisibleTo(f.get()));
    EXPECT_TRUE(f->BtnVychoziTisk->isVisible());

    ASSERT_TRUE(locate(*f, "*01"));
    const int system = ds->RecNo() - 1;
    EXPECT_EQ(f->ZnackaRadku(system, qs("Kod")), qs("<Originál>"));
    EXPECT_EQ(f->ZnackaRadku(system, qs("Nazev")), QString());

    yesAnswer = false;
    locate(*f, "002");
    f->BtnVychoziTiskClick();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(qs("<b>Nastavit tiskovou šablonu \"Štítek výrobny\" jako výchozí ?</b>")))
        << questions[0].toStdString();
    EXPECT_EQ(TCisPrintZaznamuClass::GetDefaultKod(qs("TVyrobnaTisk")), QString());

    yesAnswer = true;
    f->BtnVychoziTiskClick();
    EXPECT_EQ(TCisPrintZaznamuClass::GetDefaultKod(qs("TVyrobnaTisk")), qs("002"));
    const int row = ds->RecNo() - 1;
    EXPECT_EQ(f->ZnackaRadku(row, qs("Nazev")), qs("<Výchozí>"));
    EXPECT_EQ(TfCisPrintZaznamu::GetDefaultKod(TVyrobnaTiskClass::Instance()), qs("002"));

    // Marks in their colours on rows that are not selected.
    locate(*f, "001");
    f->resize(640, 300);
    f->show();
    QApplication::processEvents();
    EXPECT_GT(pixelsIn(*f->DBGridEh1, row, qs("Nazev"), Qt::blue), 5);
    EXPECT_GT(pixelsIn(*f->DBGridEh1, system, qs("Kod"), Qt::red), 5);
    EXPECT_EQ(pixelsIn(*f->DBGridEh1, row, qs("Kod"), Qt::red), 0);
    SaveScreenshot(*f, "cis_print_zaznamu");
}

// The computer's default template prints the record: the PDF read back
// shows that template filled with the record.
TEST_F(RecordTemplates, TiskPrintsTheRecordWithTheDefaultTemplateToPdf)
{
    QTemporaryDir out;
    struct Case {
        const char *vychozi;
        const char *expected;
        const char *absent;
    };
    for (const Case &c : {Case{"002", "Štítek V-07", "Karta"}, Case{"001", "Karta: Mlýn Štěpánov", "Štítek"}}) {
        TCisPrintZaznamuClass::SetDefaultKod(qs("TVyrobnaTisk"), qs(c.vychozi));
        saveAs = out.filePath(qs("vyrobna_%1.pdf").arg(qs(c.vychozi)));
        TCisPrintZaznamuClass::Tisk(TVyrobnaTiskClass::Instance(), plantId, 1, ttPDF);
        ASSERT_TRUE(QFile::exists(saveAs)) << c.vychozi;
        const QString text = runTool(qs("pdftotext"), {qs("-layout"), saveAs, qs("-")});
        EXPECT_TRUE(text.contains(qs(c.expected))) << text.toStdString();
        EXPECT_FALSE(text.contains(qs(c.absent))) << text.toStdString();
    }
}

// "Tisk" checks a listed template's right (refused without a checker) and
// previews the template; an unlisted one previews for everybody.
TEST_F(RecordTemplates, TiskChecksTheTemplatesRightBeforeThePreview)
{
    auto f = openList();
    TKodCisPristupy pristupy;
    TKodCisPristupClass::AddPristup(qs("*01"), 9, pristupy);
    f->SetKodCisPristupy(pristupy);

    locate(*f, "*01");
    EXPECT_TRUE(errorOf([&] { f->BtnTiskClick(); }).endsWith(qs(": K této operaci nemáte oprávnění.")));
    EXPECT_TRUE(scripted->requests().isEmpty()) << "nothing previewed";

    QList<int> asked;
    (**services).pristupProcedure = [&](int pravo, const QString &, int, TDateTime, bool, const QString &, bool, bool) {
        asked << pravo;
    };
    scripted->push(ScriptedAnswer::Esc());
    f->BtnTiskClick();
    EXPECT_EQ(asked, QList<int>{9});
    ASSERT_EQ(scripted->requests().size(), 1);
    EXPECT_EQ(scripted->requests().last().kind, qs("ReportPreview"));

    locate(*f, "001");
    scripted->push(ScriptedAnswer::Esc());
    f->BtnTiskClick();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(scripted->requests().size(), 2);
}

// A system template: "Vytvořit kopii" opens a new row copied from it,
// "Zadat heslo" edits it after the manager's check, closing opens nothing;
// deleting it needs the password, an ordinary row is asked about.
TEST_F(RecordTemplates, SystemTemplatesNeedACopyOrTheManagerPassword)
{
    auto f = openList();
    locate(*f, "*01");
    struct Case {
        int answer;
        bool opens;
        int newRows;
        int mngr;
    };
    int opened = 0;
    for (const Case &c : {Case{-1, false, 0, 0}, Case{0, true, 1, 0}, Case{1, true, 0, 1}}) {
        dialogs.clear();
        mngrChecks.clear();
        dialogAnswer = c.answer;
        locate(*f, "*01");
        const int before = cisCount(TypAgSablonVyroben);
        if (c.opens)
            scripted->push(ScriptedAnswer::Do([&, c](QDialog &d) {
                auto &e = dynamic_cast<TfCisEditBase &>(d);
                ++opened;
                if (c.newRows) {
                    EXPECT_EQ(e.mdCis.FieldByName(qs("Nazev"))->AsString(), qs("Originální karta - Kopie"));
                    EXPECT_EQ(e.mdCis.FieldByName(qs("Kod"))->AsString(), qs("003"));
                    EXPECT_EQ(e.mdCis.FieldByName(qs("Data"))->AsString(), sablona("Originál"));
                    setField(e.mdCis, "Nazev", Variant(qs("Moje karta")));
                } else {
                    EXPECT_FALSE(e.ReadOnly());
                    e.SBEditClick();
                    setField(e.mdCis, "Pozn", Variant(qs("heslem")));
                }
                e.DataSave(true, true);
                e.close();
            }));
        if (c.opens)
            f->DataEdit();
        else
            EXPECT_THROW(f->DataEdit(), EAbort);
        ASSERT_EQ(dialogs.size(), 1) << c.answer;
        EXPECT_TRUE(dialogs[0].contains(qs("Tisková šablona je systémová a nelze ji upravit.")));
        EXPECT_EQ(cisCount(TypAgSablonVyroben), before + c.newRows);
        EXPECT_EQ(mngrChecks.size(), c.mngr);
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(pvrText(qs("SELECT Data FROM Cis WHERE Nazev = 'Moje karta'")), sablona("Originál"));
    EXPECT_EQ(pvrText(qs("SELECT Pozn FROM Cis WHERE Kod = '*01'")), qs("heslem"));

    // Deleting: closing the question keeps the row, the password deletes it.
    dialogs.clear();
    mngrChecks.clear();
    dialogAnswer = -1;
    locate(*f, "*01");
    f->DBNavigatorV1ClickDelete();
    EXPECT_TRUE(dialogs.value(0).contains(qs("nelze ji smazat.")));
    EXPECT_EQ(pvrValue(qs("SELECT COUNT(*) FROM Cis WHERE Kod = '*01'")).toInt(), 1);
    dialogAnswer = 0;
    f->DBNavigatorV1ClickDelete();
    EXPECT_EQ(mngrChecks, QStringList{qs("mngr")});
    EXPECT_EQ(pvrValue(qs("SELECT COUNT(*) FROM Cis WHERE Kod = '*01'")).toInt(), 0);

    // An ordinary template is asked about and goes from the table.
    locate(*f, "002");
    scripted->push(ScriptedAnswer::Press(0));
    f->DBNavigatorV1ClickDelete();
    EXPECT_EQ(lastText(), qs("Smazat záznam ?"));
    EXPECT_EQ(pvrValue(qs("SELECT COUNT(*) FROM Cis WHERE Kod = '002' AND TypAg = 1042")).toInt(), 0);
}

// Open picks a template for the print question (no preview with "Tisk"
// hidden); the question's template choice lists the kind and its default.
TEST_F(RecordTemplates, OpenPicksATemplateForThePrintQuestion)
{
    TCisPrintZaznamuClass::SetDefaultKod(qs("TVyrobnaTisk"), qs("002"));
    TCisPrintZaznamuVolba volba(TVyrobnaTiskClass::Instance());
    const auto rows = volba.Sablony();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::make_pair(qs("*01"), qs("Originální karta")));
    EXPECT_EQ(volba.GetDefaultKod(), qs("002"));
    ASSERT_NE(volba.PrintUr(), nullptr);

    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfCisPrintZaznamu &>(d);
        EXPECT_EQ(f.DataSetCis()->FieldByName(qs("Kod"))->AsString(), qs("002")) << "starts on the default";
        EXPECT_EQ(f.windowTitle(), qs("Výrobny"));
        f.DataSetCis()->Locate(qs("Kod"), Variant(qs("001")));
        f.btnVyberTisk->click();
    }));
    EXPECT_EQ(volba.Vybrat(), qs("001"));
    EXPECT_EQ(scripted->requests().size(), 1) << "no preview";

    // Closed without a pick.
    scripted->push(ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfCisPrintBase &>(d).btnZavritTisk->click(); }));
    EXPECT_EQ(volba.Vybrat(), QString());
}

// A template row written to its record XML file comes back as its template
// text; a missing file gives nothing; damaged or foreign files are refused
// naming what is wrong.
TEST_F(RecordTemplates, GetSestavaReadsTheTemplateOfARecordXmlFile)
{
    const TCisSablonyVyrobenClass &cls = TCisSablonyVyrobenClass::Instance();
    auto radek = cls.Create(pvr->GetPripojeni());
    radek->Load(pvrValue(qs("SELECT Id FROM Cis WHERE Kod = '001' AND TypAg = 1042")).toInt());
    const QString file = ExportZaznamXml(*radek);
    const auto removeFile = qScopeGuard([&] { QFile::remove(file); });
    EXPECT_EQ(TCisPrintZaznamuClass::GetSestava(file, cls), sablona("Karta: [Vyrobny.\"Nazev\"]"));
    EXPECT_EQ(TCisPrintZaznamuClass::GetSestava(root + qs("neni.xml"), cls), QString());

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    f.close();
    const QString damaged = root + qs("poskozena.xml");
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(xml.left(xml.size() / 2));
    d.close();
    EXPECT_TRUE(errorOf([&] { TCisPrintZaznamuClass::GetSestava(damaged, cls); })
                    .startsWith(qs("EUrError: Chyba při importu XML: ")));

    // A row of the list templates is no plant template.
    auto cizi = TCisSablonySeznamuClass::Instance().Create(pvr->GetPripojeni());
    cizi->Load(pvrValue(qs("SELECT Id FROM Cis WHERE TypAg = 1043")).toInt());
    const QString foreign = ExportZaznamXml(*cizi);
    const auto removeForeign = qScopeGuard([&] { QFile::remove(foreign); });
    EXPECT_EQ(errorOf([&] { TCisPrintZaznamuClass::GetSestava(foreign, cls); }),
              qs("EUrError: Soubor není očekávaného typu \"Šablony výroben\""));
}

namespace {

struct ListTemplates : CisPrintDb {
    FakeSezn sezn;
    void SetUp() override
    {
        CisPrintDb::SetUp();
        otevritDb({{"001", "Přehled", TypAgSablonSeznamu, sablona("Přehled")},
                   {"*01", "Originál", TypAgSablonSeznamu, sablona("Originál")}});
    }
    std::unique_ptr<TfCisPrintSezn> openList()
    {
        auto f = std::make_unique<TfCisPrintSezn>(TCisSablonySeznamuClass::Instance(), sezn);
        f->InitSablony(qs("Tiskové šablony"), QString());
        return f;
    }
    QString data1(const char *nazev)
    {
        return pvrText(qs("SELECT Data1 FROM Cis WHERE TypAg = 1043 AND Nazev = '%1'").arg(qs(nazev)));
    }
};

} // namespace

// A new template: the designer runs over the list with the chosen records
// and without a question, the template and the settings are stored with the
// row, and the list's menu is rebuilt; a row whose settings were not touched
// keeps "Data1" empty.
TEST_F(ListTemplates, TheEditorStoresTheDesignedTemplateAndItsSettings)
{
    auto f = openList();
    sezn.navrh = sablona("Navrženo");
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &e = dynamic_cast<TfCisPrintSeznEdit &>(d);
        EXPECT_EQ(e.windowTitle(), qs("Nastavení tiskové šablony"));
        EXPECT_EQ(e.cbDotazovatNaTiskAZ->currentText(), qs("Před tiskem zobrazit dotaz"));
        setField(e.mdCis, "Nazev", Variant(qs("Jen aktuální")));
        setField(e.mdCis, "_DotazovatNaTiskAZ", Variant(dtazAktualni));
        setField(e.mdCis, "_ZobrazitVMenu", Variant(true));
        e.btnUpravaSestavy->click();
        e.DataSave(true, true);
        e.close();
    }));
    f->DBNavigatorV1ClickInsert();
    EXPECT_EQ(sezn.calls, (QStringList{qs("navrh:2:1"), qs("menu")}));
    EXPECT_EQ(pvrText(qs("SELECT Data FROM Cis WHERE Nazev = 'Jen aktuální'")), sablona("Navrženo"));
    EXPECT_EQ(Data1ToNastaveniSablonySezn(data1("Jen aktuální")), (TNastaveniSablonySezn{dtazAktualni, true}));
    EXPECT_EQ(pvrText(qs("SELECT Kod FROM Cis WHERE Nazev = 'Jen aktuální'")), qs("002"));

    // Reopened, the editor shows the stored settings.
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &e = dynamic_cast<TfCisPrintSeznEdit &>(d);
        EXPECT_EQ(e.cbDotazovatNaTiskAZ->currentText(), qs("Vytisknout aktuální záznam"));
        EXPECT_TRUE(e.chbZobrazitVMenu->isChecked());
        e.close();
    }));
    f->DataEdit();

    sezn.calls.clear();
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &e = dynamic_cast<TfCisPrintSeznEdit &>(d);
        setField(e.mdCis, "Nazev", Variant(qs("Bez nastavení")));
        e.DataSave(true, true);
        e.close();
    }));
    f->DBNavigatorV1ClickInsert();
    EXPECT_EQ(data1("Bez nastavení"), QString());
    EXPECT_EQ(Data1ToNastaveniSablonySezn(data1("Bez nastavení")), TNastaveniSablonySezn{});

    // Deleting rebuilds the menu too.
    sezn.calls.clear();
    f->DataSetCis()->Locate(qs("Nazev"), Variant(qs("Bez nastavení")));
    scripted->push(ScriptedAnswer::Press(0));
    f->DBNavigatorV1ClickDelete();
    EXPECT_EQ(sezn.calls, QStringList{qs("menu")});
    EXPECT_EQ(data1("Bez nastavení"), QString());
    EXPECT_EQ(cisCount(TypAgSablonSeznamu), 3);

    f->resize(640, 300);
    SaveScreenshot(*f, "cis_print_sezn");
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        d.resize(640, 420);
        SaveScreenshot(d, "cis_print_sezn_edit");
        d.close();
    }));
    f->DataEdit();
    EXPECT_TRUE(scripted->allAnswered());
}

// The template's editor opened from its code list, its name typed anew and
// Esc pressed: "Uložit záznam?" answered "Storno" keeps the editor with the
// typed name, "Ne" leaves the row as it was, "Ano" stores the name.
TEST_F(ListTemplates, EscAfterAChangeInTheEditorAsksWhetherToSave)
{
    auto f = openList();
    struct Kolo {
        int odpoved; // "Ano", "Ne", "Storno"
        const char *ulozeno;
    };
    for (const Kolo k : {Kolo{2, "Přehled"}, Kolo{1, "Přehled"}, Kolo{0, "Souhrn vyroben"}}) {
        SCOPED_TRACE(k.odpoved);
        ASSERT_TRUE(f->DataSetCis()->Locate(qs("Kod"), Variant(qs("001"))));
        bool poEscOtevreno = false;
        QString poEscNazev;
        scripted->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &e = dynamic_cast<TfCisPrintSeznEdit &>(d);
            e.activateWindow();
            QApplication::processEvents();
            QTest::mouseClick(e.EditNazev, Qt::LeftButton);
            e.EditNazev->selectAll();
            QTest::keyClicks(e.EditNazev, qs("Souhrn vyroben"));
            QTest::keyClick(e.EditNazev, Qt::Key_Tab);
            QTest::keyClick(e.focusWidget(), Qt::Key_Escape);
            poEscOtevreno = e.isVisible();
            poEscNazev = e.EditNazev->text();
            if (e.isVisible()) e.BtnClose->click();
        }));
        scripted->push(ScriptedAnswer::Press(k.odpoved));
        if (k.odpoved == 2) scripted->push(ScriptedAnswer::Press(1));
        f->DataEdit();
        ASSERT_TRUE(scripted->allAnswered());
        EXPECT_EQ(poEscOtevreno, k.odpoved == 2);
        if (k.odpoved == 2) EXPECT_EQ(poEscNazev, qs("Souhrn vyroben"));
        EXPECT_EQ(pvrText(qs("SELECT Nazev FROM Cis WHERE TypAg = 1043 AND Kod = '001'")), qs(k.ulozeno));
    }
}

// A picked template prints through the list and is remembered; "Tisk"
// prints the current one; the designer's change is written to the row.
TEST_F(ListTemplates, PickedTemplatesPrintThroughTheList)
{
    int id = -1;
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfCisPrintSezn &>(d);
        EXPECT_EQ(f.windowTitle(), qs("Tiskové šablony"));
        f.DataSetCis()->Locate(qs("Kod"), Variant(qs("001")));
        f.BtnOKClick();
    }));
    ASSERT_TRUE(TfCisPrintSezn::Open(TCisSablonySeznamuClass::Instance(), sezn, id));
    EXPECT_EQ(id, pvrValue(qs("SELECT Id FROM Cis WHERE Kod = '001' AND TypAg = 1043")).toInt());
    EXPECT_EQ(sezn.calls, QStringList{qs("tisk:001")});

    auto f = openList();
    f->DataSetCis()->Locate(qs("Kod"), Variant(qs("*01")));
    f->BtnTiskClick();
    EXPECT_EQ(sezn.calls.last(), qs("tisk:*01"));

    // Designed from the window: "Zapsat změny ?" was the list's to ask; the row is written.
    sezn.navrh = sablona("Upraveno");
    f->Print(f->DataSetCis()->FieldByName(qs("Data")), true, false);
    EXPECT_EQ(sezn.calls.last(), qs("navrh:0:0"));
    EXPECT_EQ(pvrText(qs("SELECT Data FROM Cis WHERE Kod = '*01' AND TypAg = 1043")), sablona("Upraveno"));
}

namespace {

// A template that sets something of every kind the format has, each away
// from its default.
QString bohataSablona()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return qs(R"(<report name="Bohatá">
 <page name="Page1" paperWidth="215.9" paperHeight="279.4" orientation="landscape" marginLeft="12.5" marginTop="8" marginRight="11" marginBottom="9" titleBeforeHeader="false" columns="2" columnWidth="300" columnGap="12">
  <reportTitle name="Titul" height="40" stretch="true" keepTogether="true" allowSplit="true" startNewPage="true" visible="false">
   <memo name="M1" left="3" top="4" width="200" height="20" stretch="grow" shift="overlap" tagStr="#100" fontName="DejaVu Serif" fontSize="11.5" bold="true" italic="true" underline="true" strikeOut="true" fontColor="#123456" frame="left bottom" frameColor="#654321" frameWidth="1.5" frameStyle="dashDot" fill="#80ff0000" hAlign="justify" vAlign="bottom" wordWrap="false" autoWidth="true" expressions="false" hideZeros="true" formatKind="numeric" format="#,##0.000" paddingX="3" paddingY="2.5" lineSpacing="1">[Text] &amp; "uvozovky"
druhý řádek</memo>
   <line name="L1" left="0" top="30" width="-40" height="5" stretch="max" shift="never" color="#00ff00" lineWidth="2" lineStyle="dot"/>
   <rect name="R1" left="210" width="30" height="30" shape="roundRectangle" color="#0000ff" lineWidth="3" lineStyle="dash" fill="#ffff00" cornerRadius="4"/>
   <picture name="P1" left="250" width="40" height="30" stretched="false" keepAspect="false" center="true" autoSize="true" frame="all" frameColor="#111111">)") + QString::fromLatin1(png.toBase64()) + qs(R"(</picture>
   <richText name="RT1" left="300" width="100" height="30" frame="top" fill="#eeeeee" expressions="false">{\rtf1\ansi [pole]\par}</richText>
  </reportTitle>
  <pageHeader name="Hlavicka" height="20" printOnFirstPage="false" printOnLastPage="false"/>
  <columnHeader name="SloupecH" height="10"/>
  <groupHeader name="Skupina" condition="Vyrobny.&quot;Kod&quot;" height="20" reprintOnNewPage="true">
   <masterData name="Data" dataSet="Vyrobny" filter="Vyrobny.&quot;Id&quot; &gt; 0" height="22">
    <header name="DataH" height="18" reprintOnNewPage="true"/>
    <table name="T1" width="280" height="20" fontSize="8" headerFontName="DejaVu Sans" headerFontSize="9" headerItalic="true" frame="false" frameColor="#999999" frameWidth="0.5" fill="#fafafa" headerFill="#dddddd" hAlign="right" headerHAlign="left" showHeader="false" columnWidth="60" rowHeight="14" headerHeight="16" paddingX="1" paddingY="0.5" lineSpacing="0" wordWrap="false" fitWidth="true"/>
    <child name="DataDite" height="12"/>
    <detailData name="Detail" dataSet="Vyrobny" masterFields="Id" detailFields="Id" rowCount="3" height="10"/>
    <footer name="DataF" height="14"/>
   </masterData>
   <groupFooter name="SkupinaF" height="16"/>
  </groupHeader>
  <masterData name="Stitky" rowCount="4" columns="0" height="30"/>
  <reportSummary name="Souhrn" height="20"/>
  <columnFooter name="SloupecF" height="10"/>
  <pageFooter name="Paticka" height="20"/>
 </page>
</report>
)");
}

} // namespace

// Opened from the template list and saved into its row, a template changed
// in one place keeps every other property as it was.
TEST_F(RecordTemplates, ADesignedTemplateKeepsWhatTheUserDidNotTouch)
{
    TPrintUrServices printing;
    printing.Designer = OtevritNavrhar;
    const ScopedServices<TPrintUrServices> designerScope(printing);
    const QString rich = bohataSablona();
    struct Case {
        const char *object, *property, *value;
        std::function<void(ReportTemplate &)> expected;
    };
    for (const Case &c : {Case{"M1", "Vlevo [mm]", "12", [](ReportTemplate &t) { t.findAs<ReportObject>(qs("M1"))->left = MmToReportUnits(12); }},
                          Case{"Page1", "Okraj dole [mm]", "20", [](ReportTemplate &t) { t.pages[0]->marginBottom = 20; }},
                          Case{"Data", "Držet pohromadě", "Ano", [](ReportTemplate &t) { t.findAs<ReportBand>(qs("Data"))->keepTogether = true; }}}) {
        ExecSQL(QStringLiteral("UPDATE Cis SET Data = %1 WHERE Kod = '001' AND TypAg = %2").arg(QuotedStr(rich)).arg(TypAgSablonVyroben),
                &pvr->dbServer);
        auto f = openList();
        ASSERT_TRUE(locate(*f, "001"));
        scripted->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &designer = dynamic_cast<ReportDesignerWindow &>(d);
            ASSERT_TRUE(designer.selectComponent(qs(c.object)));
            ASSERT_TRUE(designer.setProperty(qs(c.property), qs(c.value)));
            designer.findChild<QAction *>(qs("actSave"))->trigger();
        }));
        scripted->push(ScriptedAnswer::Press(0)); // "Zapsat změny ?"
        f->Print(f->DataSetCis()->FieldByName(qs("Data")), true, false);
        const QString stored = pvrText(QStringLiteral("SELECT Data FROM Cis WHERE Kod = '001' AND TypAg = %1").arg(TypAgSablonVyroben));
        ReportTemplate expected = ReportTemplate::fromXml(rich.toUtf8());
        c.expected(expected);
        EXPECT_EQ(stored, QString::fromUtf8(expected.toXml())) << c.property;
        EXPECT_NE(stored.simplified(), rich.simplified());
    }
}
