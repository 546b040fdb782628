// The pages an edit form gets from its record class: user-defined fields,
// attached documents (saved with the record, a removed one's file deleted
// after the commit), the change-log viewer over real log rows, and the
// document history window.

#include "AttachmentsFixture.h"
#include "EditFormFixture.h"

#include "AdoMD.h"
#include "ChildControls.h"
#include "DBEdit.h"
#include "Screenshot.h"
#include "uHistorieDokladu.h"
#include "uLog.h"
#include "uPripojeneDokFormUr.h"
#include "uVPClass.h"
#include "uVolnePoziceForm.h"
#include "VPCisEls.h"
#include "uDBEls.h"
#include "uDBGridMX.h"
#include "uInputGridMX.h"
#include "uDBNavigatorMX.h"
#include "DataSource.h"
#include "uZaznamDelete.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

using namespace editform;

namespace {
// This key ties user-field definitions to document type 11. It has to agree with the template
// argument of the class below and with the TypTab 11 and TypAg 0 written literally in the tests'
// SQL, or the form would look for rows under another type.
const TTypTabAg Stranky = MakeTypTabAg(aplPelvar, 11, 0);

// The two GetMa... overrides switch on the pages under test: user-defined fields and attached
// documents. Everything else about a document comes from the base template, given 11 as its type
// number.
class TDokladStrankyClass : public cisrada::TDokladClassBase<TDokladStrankyClass, 11> {
public:
    QString ClassName() const override { return QStringLiteral("TDokladStranky"); }
    // The tests expect this word in user texts: in the change log's empty notice ("v evidenci
    // Doklad") and before the number in the history window ("Doklad D1").
    QString GetName() const override { return QStringLiteral("Doklad"); }
    bool GetMaVP() const override { return true; }
    bool GetMaPripojeneDok() const override { return true; }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TDokladClassBase::GetFieldDefsMX();
        // The loop goes by reference so that the label lands in the array that is returned; the
        // other fields keep the base's definitions.
        for (TFieldDefMX &d : defs)
            if (d.FieldName == QLatin1String("Datum")) d.DisplayLabel = QStringLiteral("Datum");
        return defs;
    }
};

class TfStrankyEdit : public TfDokladEdit {
public:
    using TfDokladEdit::TfDokladEdit;
    // TfDokladEdit::Init asks this virtual method for the class, so this one override makes the
    // memory table, the record and the lines detail's master all follow TDokladStrankyClass.
    const TZaznamClass *GetZaznamClass() const override { return &TDokladStrankyClass::Instance(); }
};

// Adds to the document database what the extra pages need: framework tables, the attachment
// classes and the user-field definitions. The base constructor has already opened the database and
// the service wrapper when this one runs.
struct Pages : EditFormDb {
    // Kept apart from dir, where file() writes its sources, so a file found here can only have
    // been sent by the form.
    QTemporaryDir storageDir;
    QStringList opened;
    // Holds a reference to opened, so opened must be declared first; members are destroyed in
    // reverse order, which ends the hook before the list.
    attach::ScopedOpenedDocuments openedHook{opened};

    Pages()
    {
        CreateFrameworkTables(db, "Pvr", {"PripojeneDok", "VolnePozice"});
        RegisterUrClass(TDokladStrankyClass::Instance());
        RegisterUrClass(attach::TCisUlozisteTestClass::Instance());
        RegisterUrClass(attach::TPripojenyDokTestClass::Instance());
        services->pripojenyDokClass = [] { return &attach::TPripojenyDokTestClass::Instance(); };
        TVPClass::SetTypTab(4);
        CreateVPClass();
        // The hook asks VPClass() at each call instead of keeping a pointer, so it follows the
        // object that CreateVPClass made above.
        services->vpDefinitions = []() -> const IUrVPDefinitions * { return VPClass(); };
    }
    ~Pages() override
    {
        // The body runs before the base destructor, so the definitions are freed while the service
        // wrapper and the database still exist.
        FreeVPClass();
    }
    // Builds a user-field definition for type 11 and hands it over to VPClass(); the returned
    // reference is to the object held there, so it must not be used after FreeVPClass. Call it
    // before opening the form, whose panel is built from the definitions.
    TVPZaznam &definition(TTypVP typ, const QString &nazev, uint16_t delka = 0, const QString &jednotka = {})
    {
        auto vp = std::make_unique<TVPZaznam>();
        vp->SetTypTabAg(Stranky);
        vp->SetTypVP(typ);
        vp->SetNazev(nazev);
        vp->SetDelka(delka);
        vp->SetJednotka(jednotka);
        // Chooses the column with the help of the definitions already there, so this comes after
        // the type is set and before Add. In the first test the two texts get Pole1 and Pole2,
        // although three other definitions stand between them, and the number gets Pole16.
        vp->SetNazevPoleVP(*VPClass());
        return VPClass()->Add(std::move(vp));
    }
    // Opens hidden and without flags, hence not in edit mode; a test that changes anything calls
    // SetEditMode(true) first.
    std::unique_ptr<TfStrankyEdit> openPages(int id)
    {
        return std::unique_ptr<TfStrankyEdit>(TfFormUrEdit::OpenForm<TfStrankyEdit>(args(id)));
    }
    // Stores a local-folder storage with the code ADR that points at storageDir. It is called
    // before the form is opened, so that the storage is there for the form's cbUloziste to offer.
    void addFolderStorage()
    {
        auto z = attach::TCisUlozisteTestClass::Instance().Create(pripojeni);
        auto &u = static_cast<TCisUloziste &>(*z);
        u.SetDefaultValues();
        u.SetKod(qs("ADR"));
        u.SetNazev(qs("Archiv"));
        TUlozisteRec r;
        DefaultFTPParametry(r.FTPParametry);
        r.Typ = tulLokal;
        r.Cesta = storageDir.path();
        u.SetUlozisteRec(r);
        u.Post();
    }
    QString file(const QString &name, const QByteArray &content)
    {
        // The file goes to dir, not to the storage. QFile closes and flushes when it leaves scope,
        // so the content is complete by the time the caller uses the path.
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
};
} // namespace

TEST_F(Pages, UserFieldPanelShowsOneEditorPerDefinition)
{
    definition(vpString, qs("Poznámka k výrobě"), 40);
    definition(vpNumber, qs("Instalovaný výkon"), 0, qs("kWp"));
    definition(vpDate, qs("Datum revize"));
    definition(vpBool, qs("Licence ERÚ"));
    definition(vpString, qs("Kód"), 5);
    const int id = storedDoc(qs("D1"));
    exec(qs("INSERT INTO VolnePozice (IdRec, TypTab, TypAg, Pole1, Pole16) VALUES (%1, 11, 0, 'střecha sever', 9.9)")
             .arg(id));

    auto f = openPages(id);
    TfVolnePoziceForm *panel = f->VolnePoziceForm();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsVP)));
    // The panel needs real geometry before its widths can be checked: the form gets a size and is
    // shown, its page is made current, since a hidden tab page is not laid out, and the events are
    // processed. Only then are the widths adjusted.
    f->resize(900, 600);
    f->show();
    f->PageControl1->setCurrentWidget(f->tsVP);
    QCoreApplication::processEvents();
    panel->UpravitSirkuControls();

    auto *text = FindChildControl<DBEdit>(*panel->ScrollContent, qs("Pole1"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), qs("střecha sever"));
    EXPECT_EQ(text->width(), 300) << "a text of 40 characters";
    EXPECT_EQ(FindChildControl<DBEdit>(*panel->ScrollContent, qs("Pole2"))->width(), 100) << "5 characters keep their width";
    auto *number = FindChildControl<DBEdit>(*panel->ScrollContent, qs("Pole16"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->width(), 80);
    QLabel *unit = nullptr;
    // Matches by the beginning of the object name, so the test does not depend on how the name
    // ends. The kWp definition is the only one here given a unit.
    for (QLabel *l : panel->ScrollContent->findChildren<QLabel *>())
        if (l->objectName().startsWith(qs("labJednotka"))) unit = l;
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), qs("kWp"));
    // The unit follows its editor by 5 pixels: with the editor 80 wide, the label starts 85 to the
    // right of the editor's left edge, and 3 lower to line up with the text.
    EXPECT_EQ(unit->x(), number->x() + number->width() + 5);
    EXPECT_EQ(unit->y(), number->y() + 3);
    EXPECT_FALSE(panel->LinkLabelInfo->isVisible());
    SaveScreenshot(*f, "volne_udaje");

    // A changed value shows in its editor and is saved with the record.
    f->SetEditMode(true);
    // The value is set in the master table, not in the control, so the next check proves that the
    // bound editor follows the data.
    type(*f, "Pole1", Variant(qs("jih")));
    EXPECT_EQ(text->text(), qs("jih"));
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(rows(qs("SELECT Pole1 FROM VolnePozice WHERE IdRec = %1 AND TypTab = 11").arg(id)), QStringList{qs("jih")});
}

TEST_F(Pages, CodeListUserFieldTakesTheCodePickedFromItsItems)
{
    TVPZaznam &typ = definition(vpCis, qs("Typ střechy"), 10);
    // This is the definition's own item table, the same one the dialog shows. The scripted answers
    // below therefore choose a row by moving this cursor.
    TAdoMD &items = *typ.DataSetVP();
    items.Open();
    for (const auto &[kod, nazev] : {std::pair{"A1", "Plochá"}, std::pair{"B2", "Sedlová"}, std::pair{"C3", "Pultová"}}) {
        items.Append();
        items.FieldByName(qs("Kod"))->SetAsString(qs(kod));
        items.FieldByName(qs("Nazev"))->SetAsString(qs(nazev));
        items.Post();
    }
    const int id = storedDoc(qs("D1"));
    // The code is stored in lower case on purpose, while the item is "B2"; the dialog must still
    // find it.
    exec(qs("INSERT INTO VolnePozice (IdRec, TypTab, TypAg, Pole1) VALUES (%1, 11, 0, 'b2')").arg(id));
    auto f = openPages(id);
    f->SetEditMode(true);
    auto *els = FindChildControl<TDBEls>(*f->VolnePoziceForm()->ScrollContent, qs("Pole1"));
    ASSERT_NE(els, nullptr);

    // The items open on the current code (case aside), editable; the pick is written back.
    dialogs->push(ScriptedAnswer::Do([&items](QDialog &d) {
        // A cast to a reference throws if some other dialog opens, so a wrong window cannot pass
        // unnoticed.
        auto &grid = dynamic_cast<TfInputGridMX &>(d);
        EXPECT_EQ(grid.windowTitle(), qs("Typ střechy"));
        EXPECT_EQ(items.FieldByName(qs("Kod"))->AsString(), qs("B2"));
        EXPECT_TRUE(grid.Navigator->isVisibleTo(&grid)) << "items can be added on the way";
        // One step on from B2 is C3, the code expected in the master field after OK.
        items.Next();
        grid.btnOK->click();
    }));
    // The click returns only once the modal dialog has closed, so the answer has to be queued
    // beforehand.
    els->EditButtonAt(0)->Click();
    ASSERT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(f->Master()->FieldByName(qs("Pole1"))->AsString(), qs("C3"));

    // Cancelled: the field keeps its code.
    dialogs->push(ScriptedAnswer::Do([&items](QDialog &d) {
        // Moves to A1, away from the current C3; if Cancel copied the row anyway, the check below
        // would see A1.
        items.First();
        dynamic_cast<TfInputGridMX &>(d).btnZrusit->click();
    }));
    els->EditButtonAt(0)->Click();
    EXPECT_EQ(f->Master()->FieldByName(qs("Pole1"))->AsString(), qs("C3"));
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(rows(qs("SELECT Pole1 FROM VolnePozice WHERE IdRec = %1 AND TypTab = 11").arg(id)), QStringList{qs("C3")});

    // In a grid's in-place editor the pick goes into the grid's selected field.
    TAdoMD table;
    table.AddField(qs("Pole1"), ftWideString, 10);
    table.Open();
    table.Append();
    table.Post();
    DataSource source(&table);
    TDBGridMX grid;
    grid.SetDataSource(&source);
    grid.AddDefaultColumns();
    // Parented to the grid's viewport, as an in-place editor is. The parentless edit at the end of
    // the test shows the contrast: there the pick throws. The viewport owns this editor.
    auto *editor = new QLineEdit(grid.viewport());
    dialogs->push(ScriptedAnswer::Do([&items](QDialog &d) {
        items.Locate(qs("Kod"), Variant(qs("A1")));
        dynamic_cast<TfInputGridMX &>(d).btnOK->click();
    }));
    OpenCisEls(typ, editor);
    EXPECT_EQ(table.FieldByName(qs("Pole1"))->AsString(), qs("A1"));
    EXPECT_EQ(editor->text(), qs("A1"));
    // Any other control is not one the pick knows.
    QLineEdit loose;
    EXPECT_THROW(OpenCisEls(typ, &loose), Exception);
}

TEST_F(Pages, WithoutDefinitionsOnlyTheNotice)
{
    auto f = openPages(storedDoc(qs("D1")));
    TfVolnePoziceForm *panel = f->VolnePoziceForm();
    ASSERT_NE(panel, nullptr);
    // The form is hidden, so isVisible would be false whatever the panel did; isVisibleTo asks
    // whether the label would show once its parent does.
    EXPECT_TRUE(panel->LinkLabelInfo->isVisibleTo(panel->Panel1));
    EXPECT_EQ(panel->LinkLabelInfo->text(), qs("Žádná definice"));
    EXPECT_TRUE(panel->ScrollContent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
}

TEST_F(Pages, AttachmentsAreSentSavedAndRemovedWithTheRecord)
{
    addFolderStorage();
    const int id = storedDoc(qs("D1"));
    auto f = openPages(id);
    TfPripojeneDokFormUr *list = f->PripojeneDokForm();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cbUloziste->count(), 2);
    // Entry 1 is the storage added above, as the code ADR in the saved row confirms.
    list->cbUloziste->setCurrentIndex(1);
    const QString source = file(qs("revize.pdf"), "revize 2024");

    // Outside edit mode nothing is added and nothing is sent.
    EXPECT_THROW(list->PridatSoubor(source), EErrorMX);
    EXPECT_TRUE(list->mdPripojeneDok.IsEmpty());
    EXPECT_FALSE(QFile::exists(storageDir.filePath(qs("revize.pdf"))));

    f->SetEditMode(true);
    list->PridatSoubor(source);
    // The attachment alone marks the form as changed; no field of the document was touched.
    EXPECT_TRUE(f->DataChanged());
    EXPECT_EQ(list->mdPripojeneDok.FieldByName(qs("_CestaStr"))->AsString(), qs("Uložiště ADR"));
    ASSERT_TRUE(f->DataSave(true, false));
    // The row's name and type are derived from the file name: "revize.pdf" gives the name "revize"
    // and the type "PDF", while NazevSouboru keeps it whole.
    EXPECT_EQ(rows(qs("SELECT TypTab, IdRec, Nazev, KodTyp, TypUmisteni, NazevSouboru, KodUloziste FROM PripojeneDok")),
              QStringList{qs("11|%1|revize|PDF|2|revize.pdf|ADR").arg(id)});
    EXPECT_EQ(attach::AttachmentsDb::readFile(storageDir.filePath(qs("revize.pdf"))), QByteArray("revize 2024"));

    // Opened again: the document is listed and opens from the storage.
    f.reset();
    f = openPages(id);
    list = f->PripojeneDokForm();
    ASSERT_EQ(list->mdPripojeneDok.RecordCount(), 1);
    list->btnOtevrit->click();
    EXPECT_EQ(opened, QStringList{storageDir.filePath(qs("revize.pdf"))});

    // Removed: struck out until the save, then the row and the file go.
    f->SetEditMode(true);
    list->btnOdebrat->click();
    EXPECT_TRUE(list->mdPripojeneDok.FieldByName(qs("_del"))->AsBoolean());
    // Checked between the click and the save: until the save the removal is only a mark, and the
    // stored file must still be there.
    EXPECT_TRUE(QFile::exists(storageDir.filePath(qs("revize.pdf"))));
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(rows(qs("SELECT Id FROM PripojeneDok")), QStringList{});
    EXPECT_FALSE(QFile::exists(storageDir.filePath(qs("revize.pdf"))));
}

TEST_F(Pages, ChangeLogViewerShowsTheRecordsChangesAndItsDetails)
{
    auto f = openPages(storedDoc(qs("D1"))); // written without the log

    TfLog empty;
    empty.Init(f->Zaznam(), &f->Details());
    empty.Fill();
    EXPECT_FALSE(empty.DBGELog->isVisibleTo(&empty));
    EXPECT_TRUE(empty.FPanelInfoZadnyZaznam->isVisibleTo(&empty));
    EXPECT_EQ(empty.FPanelInfoZadnyZaznam->text(), qs("V zobrazeném období nebyla provedena žádná změna v evidenci Doklad."));
    QStringList pages;
    // The viewer's pages come from the form's details, so the lines and the attachments each have
    // one, while the user fields, being part of the record, have none.
    for (int i = 0; i < empty.JvPCDetaily->count(); ++i) pages << empty.JvPCDetaily->tabText(i);
    EXPECT_EQ(pages, (QStringList{qs("Řádky"), qs("Připojené dokumenty")}));

    // Twelve changes; the limit of ten latest, then all of them.
    f->SetEditMode(true);
    for (int i = 1; i <= 12; ++i) {
        // Each round sets another day, from Dnes + 1 to Dnes + 12, so every save has a real change
        // to log. That makes twelve entries, two more than the default limit shows.
        type(*f, "Datum", Variant::fromDateTime(Dnes + i));
        ASSERT_TRUE(f->DataSave(true, false));
    }
    TfLog log;
    log.Init(f->Zaznam(), &f->Details());
    log.Fill();
    EXPECT_EQ(log.mdLog.RecordCount(), 10);
    EXPECT_TRUE(log.DBGELog->isVisibleTo(&log));
    EXPECT_EQ(log.LPocetZaznamu->text(), qs("Zobrazujete posledních 10 změn záznamu."));
    EXPECT_EQ(log.DBGELog->FrozenCols(), 3);
    log.btnZobrazitVse->click();
    EXPECT_EQ(log.mdLog.RecordCount(), 12);
    EXPECT_EQ(log.LPocetZaznamu->text(), qs("Zobrazujete všechny změny záznamu."));
    EXPECT_EQ(log.LZobrazitVse->text(), qs("Tlačítkem Zobrazit vše aktualizujete výpis."));
    // The button stays enabled after showing everything, because from then on it refreshes the
    // listing.
    EXPECT_TRUE(log.btnZobrazitVse->isEnabled());
    log.resize(820, 560);
    log.show();
    SaveScreenshot(log, "protokol_zmen");

    // Without detail pages the lower group is gone and the form is shorter.
    TfLog bare;
    // Measured before Init, which hides the lower group and shortens the form when it gets no
    // details.
    const int full = bare.height();
    bare.Init(f->Zaznam(), nullptr);
    EXPECT_TRUE(bare.gbDetaily->isHidden());
    EXPECT_LT(bare.height(), full);

    // The toolbar button shows the viewer modally.
    QString title;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        title = d.windowTitle();
        d.reject();
    }));
    f->SBLogClick();
    EXPECT_EQ(title, qs("Protokol změn"));
}

TEST_F(Pages, DocumentHistoryListsDistinctDocumentsAndOpensThem)
{
    const int a = storedDoc(qs("D1")), b = storedDoc(qs("D2"));
    auto za = TDokladStrankyClass::Instance().Create(pripojeni);
    za->Load(a);
    auto zb = TDokladStrankyClass::Instance().Create(pripojeni);
    zb->Load(b);
    THistorieDokladu doklady;
    doklady.Add(TZaznamHistorieDokladu::CreateMaster(*za));
    doklady.Add(TZaznamHistorieDokladu::CreateMaster(*zb));
    doklady.Add(TZaznamHistorieDokladu::CreateMaster(*za));
    // The list holds D1, D2, D1. Searching for the third entry finds index 0, the first equal one,
    // which is how a duplicate shows. After the removal D2 is still at index 1, so the first
    // occurrence was kept.
    EXPECT_EQ(doklady.FindDoklad(doklady.Item(2)), 0);
    doklady.OdstranDuplicity();
    ASSERT_EQ(doklady.Count(), 2);
    EXPECT_EQ(doklady.Item(1).FcDokl, qs("D2"));

    THistorieDokladu zadne;
    dialogs->push(ScriptedAnswer::Press(0));
    TfHistorieDokladu::ZobrazDoklady(zadne, pripojeni);
    EXPECT_EQ(lastText(), qs("Nejsou žádné doklady k zobrazení."));

    QList<int> openedIds;
    // The opener only notes the id instead of opening an editor. Openers are registered globally,
    // so the guard clears them on leaving the test, before openedIds, which the lambda refers to,
    // is gone.
    RegisterFormUrEditOpener(TDokladStrankyClass::Instance(), [&](int id, const TPripojeni &) { openedIds << id; });
    auto cleanup = qScopeGuard([] { ClearFormUrEditOpeners(); });
    QStringList shown;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &h = static_cast<TfHistorieDokladu &>(d);
        for (h.mdDoklady.First(); !h.mdDoklady.Eof(); h.mdDoklady.Next())
            shown << h.mdDoklady.FieldByName(qs("_NazevDokl"))->AsString() + qs(" ") +
                         h.mdDoklady.FieldByName(qs("cDokl"))->AsString();
        // The walk ended past the last row; Last puts the cursor on D2, so the click must open the
        // document with id b.
        h.mdDoklady.Last();
        h.btnOtevrit->click();
        d.reject();
    }));
    TfHistorieDokladu::ZobrazDoklady(doklady, pripojeni);
    EXPECT_EQ(shown, (QStringList{qs("Doklad D1"), qs("Doklad D2")}));
    EXPECT_EQ(openedIds, QList<int>{b});
}
