// The settings of a printed list: their XML in "Data" (and the older line
// form), the rows of the code list they are saved in, and the settings
// dialog with its checks.

#include "AdoUtilsMX.h"
#include "FrameworkTables.h"
#include "JetTestDb.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "UrTestClasses.h"
#include "uCisZaznam.h"
#include "uColumnsEditMX.h"
#include "uTiskUrSeznNas.h"
#include "uTiskUrSeznSpol.h"
#include "uUrServices.h"
#include "QtTestText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The kind of code-list rows the settings of a list are kept in.
class TNasSeznClass : public TZaznamClassOf<TNasSeznClass, TCisZaznamClass, TCisZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TNasSezn"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    // Saved rows carry this number in their TypAg column; SavedRowsReadBack checks the 31 there.
    int GetTyp() const override { return 31; }
};

// The columns a list may print, as the tests hand them to Create. A saved column name counts on
// loading by a database row only if it is defined here: "Zruseno" is not, so it is gone after
// Load.
TFieldDefsMXArray Definice()
{
    TFieldDefsMXArray defs;
    auto add = [&defs](const char *name, const char *label, int order) {
        TFieldDefMX d;
        d.FieldName = qs(name);
        d.DisplayLabel = qs(label);
        d.Visible = true;
        d.OrderIndex = order;
        defs.push_back(d);
    };
    add("Kod", "Kód", 1);
    add("Nazev", "Název", 2);
    add("Vykon", "Výkon", 3);
    // Order 0 would sort this column before "Kod". The dialog test expects the chooser to start
    // with "Kód", so the column has to be left out there, not just moved.
    add("_vyber", "", 0);
    return defs;
}

// The base class brings the database, so db and pripojeni exist before the framework and the
// services that the constructor sets up on them.
struct Db : JetTestDb {
    urtest::UrFramework fw;
    ScopedServices<TUrServices> services;
    const TNasSeznClass &cls = TNasSeznClass::Instance();

    Db()
    {
        CreateFrameworkTables(db, "Pvr", {"Cis", "Log"});
        RegisterUrClass(cls);
        // The lambda keeps a pointer to this fixture and gives its connection for whichever
        // application is asked for.
        services->defaultPripojeni = [this](TApl) { return pripojeni; };
    }
    // Each call makes new settings with nothing taken over from earlier ones, so values found
    // after a Load came from the database.
    std::unique_ptr<TTiskSeznNas> nas() { return TTiskSeznNas::Create(&cls, QString(), Definice()); }
    QString data(int id) { return VarToStr(SelectFirstValue(QStringLiteral("select Data from Cis where Id=%1").arg(id), &db)); }
};

} // namespace

TEST(TiskSeznNas, XmlHoldsTheSettingsAndKeepsOtherElements)
{
    // No row class is needed here: the XML is written to and read from a plain string.
    auto nas = TTiskSeznNas::Create(nullptr, QString(), Definice());
    EXPECT_EQ(nas->PopisDat, qs("Seznam"));
    EXPECT_TRUE(nas->TiskPodbarvitTitulek);
    nas->FieldNamesMaster = {"Kod", "Nazev", "Vykon"};
    nas->TiskSoucty = true;
    nas->PrinterOrientation = TPrinterOrientation::Landscape;

    // The element starts with TiskFirma on while the settings have it off, so the expected "0"
    // shows that saving overwrites a stored value in place. True is stored as -1, false as 0,
    // landscape as 1.
    QString data = qs("<?xml version=\"1.0\"?><root><Jine a=\"1\"/><TiskSeznNas TiskFirma=\"-1\" Navic=\"x\"/></root>");
    nas->SaveToXml(data);
    EXPECT_TRUE(data.startsWith(qs("<?xml")));
    EXPECT_TRUE(data.contains(qs("<Jine a=\"1\"")));
    // Each attribute once, in the stored order; attributes of others stay.
    EXPECT_TRUE(data.contains(qs("<TiskSeznNas TiskFirma=\"0\" Navic=\"x\" FieldNamesMaster=\"Kod;Nazev;Vykon;\" "
                                "FieldNamesDetail=\"\" TiskSoucty=\"-1\" PrinterOrientation=\"1\" "
                                "TiskPodbarvitTitulek=\"-1\" TiskSeznNasDetail_FieldNames=\"\"")))
        << data.toStdString();

    auto zpet = TTiskSeznNas::Create(nullptr, QString(), Definice());
    zpet->LoadFromXml(data);
    // The stored list ends with a semicolon ("Kod;Nazev;Vykon;"), which must not give a fourth,
    // empty name.
    EXPECT_EQ(zpet->FieldNamesMaster, (StringArray{"Kod", "Nazev", "Vykon"}));
    // A missing attribute would read as true, so false here means the stored "0" was really read.
    EXPECT_FALSE(zpet->TiskFirma);
    EXPECT_TRUE(zpet->TiskSoucty);
    EXPECT_EQ(zpet->PrinterOrientation, TPrinterOrientation::Landscape);

    // A text that is no XML is replaced by a new document.
    QString stary = qs("Kod;\r\n1");
    nas->SaveToXml(stary);
    EXPECT_TRUE(stary.contains(qs("<root>")));
}

TEST(TiskSeznNas, ReadingStoredForms)
{
    struct Case {
        const char *data;
        StringArray columns;
        bool firma, soucty, sirka, podbarvit;
    };
    // New settings have the company line and sums off and coloured captions on, as the last case
    // shows. The two trues of the first case therefore come from loading: TiskFirma is missing and
    // "ano" is no Boolean.
    const Case cases[] = {
        // Missing Booleans (and ones that are no Boolean) are on; no orientation keeps portrait.
        {"<?xml version=\"1.0\"?><root><TiskSeznNas FieldNamesMaster=\"Kod;Nazev;;\" TiskSoucty=\"ano\" "
         "TiskPodbarvitTitulek=\"0\"/></root>",
         {"Kod", "Nazev"}, true, true, false, false},
        // The older line form: columns, company line, sums, landscape, coloured captions.
        {"Vykon;Kod\r\n1\r\n0\r\n1\r\n0", {"Vykon", "Kod"}, true, false, true, false},
        {"Kod\n0\n1\n0", {"Kod"}, false, true, false, true},
        // Another element only: nothing changes.
        {"<?xml version=\"1.0\"?><root><Jine/></root>", {}, false, false, false, true},
    };
    for (const Case &c : cases) {
        auto nas = TTiskSeznNas::Create(nullptr, QString(), Definice());
        nas->LoadFromXml(qs(c.data));
        EXPECT_EQ(nas->FieldNamesMaster, c.columns) << c.data;
        EXPECT_EQ(nas->TiskFirma, c.firma) << c.data;
        EXPECT_EQ(nas->TiskSoucty, c.soucty) << c.data;
        EXPECT_EQ(nas->PrinterOrientation == TPrinterOrientation::Landscape, c.sirka) << c.data;
        EXPECT_EQ(nas->TiskPodbarvitTitulek, c.podbarvit) << c.data;
    }
    auto nas = TTiskSeznNas::Create(nullptr, QString(), Definice());
    // The line form can go on to a seventh line: after the columns, the four flags and an empty
    // line come the detail columns.
    nas->LoadFromXml(qs("a\n0\n0\n0\n1\n\nD1;D2;"));
    EXPECT_EQ(nas->TiskSeznNasDetail().FieldNames, (StringArray{"D1", "D2"}));
}

TEST(TiskSeznNas, SavedRowsReadBack)
{
    Db fx;
    auto nas = fx.nas();
    nas->Nazev = qs("Přehled výkonů");
    nas->Nadpis = qs("Výrobny");
    nas->FieldNamesMaster = {"Kod", "Nazev"};
    // Zero stands for a row not saved yet; Save puts the new row's id into the variable.
    int id = 0;
    nas->Save(id, QStringLiteral("S1"), fx.pripojeni, true, QStringLiteral("ADM"));
    ASSERT_GT(id, 0);
    nas->FieldNamesMaster = {"Vykon", "Kod", "Zruseno"};
    // A copy goes in, so that an id changed by the second save would differ from the first. It
    // stays equal: the same row is updated.
    int id2 = id;
    nas->Save(id2, QStringLiteral("S1"), fx.pripojeni, false, QStringLiteral("ADM"));
    EXPECT_EQ(id2, id);
    // The heading (Nadpis) is kept in Pozn. Jet's & treats Null as empty text, so a missing value
    // would leave a gap between the slashes and not blank the whole result.
    EXPECT_EQ(VarToStr(SelectFirstValue(QStringLiteral("select KodUziv & '/' & Pozn & '/' & TypAg & '/' & EditMode "
                                                       "from Cis where Id=%1").arg(id), &fx.db)),
              qs("ADM/Výrobny/31/0"));

    auto zpet = fx.nas();
    // Load returns the id of the row it found, or 0 when there is none, as for "S2" below.
    EXPECT_EQ(zpet->Load(QStringLiteral("S1"), fx.pripojeni, true, true), id);
    // The second save holds; a column the list no longer defines is dropped.
    EXPECT_EQ(zpet->FieldNamesMaster, (StringArray{"Vykon", "Kod"}));
    EXPECT_EQ(zpet->Nazev, qs("Přehled výkonů"));
    EXPECT_EQ(zpet->Nadpis, qs("Výrobny"));
    EXPECT_EQ(fx.nas()->Load(QStringLiteral("S2"), fx.pripojeni, true, false), 0);

    // Damaged data are logged; the name still loads.
    ExecSQL(QStringLiteral("update Cis set Data='<?xml version=\"1.0\"?><root><TiskSeznNas' where Id=%1").arg(id), &fx.db);
    auto poskozene = fx.nas();
    // Data is cut off inside a tag, yet Load still returns the id and does not throw. The name
    // survives because it does not depend on that XML; the columns stay empty.
    EXPECT_EQ(poskozene->Load(QStringLiteral("S1"), fx.pripojeni, true, false), id);
    EXPECT_EQ(poskozene->Nazev, qs("Přehled výkonů"));
    EXPECT_TRUE(poskozene->FieldNamesMaster.isEmpty());
}

TEST(TiskUrSeznNas, DialogEditsTheSettings)
{
    Db fx;
    auto nas = fx.nas();
    nas->Nazev = qs("Můj");
    nas->FieldNamesMaster = {"Nazev"};
    ScopedScriptedDialogs dialogs;
    // The script has to be queued before the dialog opens, since the opening call returns only
    // once the dialog is closed.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskUrSeznNas &>(d);
        EXPECT_EQ(form.windowTitle(), qs("Nastavení tisku seznamu"));
        // isVisibleTo leaves the form's own visibility out of the question, so this tells whether
        // the tab bar itself is hidden.
        EXPECT_FALSE(form.pcNastaveni->tabBar()->isVisibleTo(&form));
        // The chooser lists the definitions by order, without the mark column.
        QStringList pole;
        for (QTreeWidgetItem *node : form.ColumnsEditMX->AllNodes())
            pole << node->text(0);
        EXPECT_EQ(pole, (QStringList{qs("Kód"), qs("Název"), qs("Výkon")}));
        // Disabled by the tsoNepovolitTiskSouctu option passed to the opening call below.
        EXPECT_FALSE(form.cbTiskSoucty->isEnabled());
        // Turns the selection round: "Nazev" was the one chosen column and becomes the one left
        // out, which gives "Kod" and "Vykon" after OK.
        for (QTreeWidgetItem *node : form.ColumnsEditMX->AllNodes())
            TColumnsEditMX::SetNodeChecked(node, node->text(0) != qs("Název"));
        form.cbNaSirku->setChecked(true);
        SaveScreenshot(form, "TiskUrSeznNas");
        form.BtnOK->click();
    }));
    ASSERT_TRUE(TfTiskUrSeznNas::OpenTiskUrSeznNas(0, *nas, fx.pripojeni, tsoNepovolitTiskSouctu));
    EXPECT_EQ(nas->FieldNamesMaster, (StringArray{"Kod", "Vykon"}));
    EXPECT_EQ(nas->PrinterOrientation, TPrinterOrientation::Landscape);
}

TEST(TiskUrSeznNas, ChecksKeepTheDialogOpen)
{
    Db fx;
    auto jiny = fx.nas();
    jiny->Nazev = qs("Obsazený");
    jiny->FieldNamesMaster = {"Kod"};
    int idJiny = 0;
    // Puts a row with the name "Obsazený" in the table, for the dialog's name check to run into.
    jiny->Save(idJiny, QStringLiteral("S9"), fx.pripojeni, false, QString());

    auto nas = fx.nas();
    nas->FieldNamesMaster = {"Kod"};
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([&dialogs](QDialog &d) {
        auto &form = static_cast<TfTiskUrSeznNas &>(d);
        // One answer for each message the three OK clicks bring up. The messages open inside
        // click(), so their answers must be waiting beforehand.
        for (int i = 0; i < 3; ++i)
            dialogs->push(ScriptedAnswer::Press(0));
        // Each step mends what stopped the one before, so the next check is reached: "Kod" is
        // still chosen while the name is tested, and the name is free by the time the columns are
        // cleared.
        form.BtnOK->click(); // no name
        form.editNazev->setText(qs("Obsazený"));
        form.BtnOK->click(); // taken
        form.editNazev->setText(qs("Volný"));
        for (QTreeWidgetItem *node : form.ColumnsEditMX->AllNodes())
            TColumnsEditMX::SetNodeChecked(node, false);
        form.BtnOK->click(); // no column
        form.BtnZrusit->click();
    }));
    EXPECT_FALSE(TfTiskUrSeznNas::OpenTiskUrSeznNas(0, *nas, fx.pripojeni, tsoKontrolaNazvu));
    QStringList zpravy;
    // The first request is the settings dialog itself; the messages follow it.
    for (const DialogRequest &r : dialogs->requests().mid(1))
        zpravy << r.text;
    EXPECT_EQ(zpravy, (QStringList{qs("Zadejte název"), qs("Název již existuje"), qs("Vyberte alespoň jedno pole")}));
    // Cancelled: the settings are as they were.
    EXPECT_EQ(nas->FieldNamesMaster, StringArray{"Kod"});
    // "Volný" was typed into the form but never reached the settings, because the dialog was left
    // by cancelling.
    EXPECT_TRUE(nas->Nazev.isEmpty());
}
