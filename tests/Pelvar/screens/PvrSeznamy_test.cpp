// The plant and distributor registers: opened from the main window as
// pages, records created and edited through their forms from the list,
// deleted with the product's question.

#include "PvrFormsFixture.h"

#include "HostedSezn.h"
#include "QtTestText.h"
#include "Screenshot.h"
#include "StringFunctions.h"
#include "uAdvOfficePagerMX.h"
#include "uColumnsEditMX.h"
#include "uColumnsUrEdit.h"
#include "GridColumn.h"
#include "SeznGrid.h"
#include "uSortBase.h"
#include "uDistributorSezn.h"
#include "uFiltrClass.h"
#include "uFormUrSezn.h"
#include "uPvrClass.h"
#include "uFormTqrSeznClassPvr.h"
#include "uHlavniPvr.h"
#include "uVyrobnaSezn.h"
#include "uZavritSeznamy.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidgetItem>

namespace {

// Shared state of the list tests: a main window built anew for each test, whose pages are the
// lists. Tests get raw pointers to those lists, so a pointer must not be used after its page is
// closed or ZavritSeznamy has run.
struct PvrSeznamy : PvrForms {
    std::unique_ptr<TfHlavniPvr> hlavni;

    void SetUp() override
    {
        PvrForms::SetUp();
        // The base set-up comes first, and FormCreate and Init complete the window before a test
        // asks it for a page.
        hlavni = std::make_unique<TfHlavniPvr>();
        hlavni->FormCreate();
        hlavni->Init();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the lists are closed while the main window still exists, then
        // the window goes, and last the base fixture it was built on.
        ZavritSeznamy();
        hlavni.reset();
        PvrForms::TearDown();
    }
    template <class L>
    L *otevrit(int idEvidence)
    {
        // Gives null both when no list opens for the number and when the form is of another type
        // than L, so callers check the result before using it.
        IHostedSezn *hosted = hlavni->OpenSezn(idEvidence);
        return hosted ? dynamic_cast<L *>(hosted->Form()) : nullptr;
    }
    // Reads one field of the records in the list's own order, which lets the same helper check
    // contents and sorting. It moves the list's own cursor and leaves it at the end, so a test
    // that needs a particular record must call Locate afterwards.
    static QStringList kody(TfFormUrSezn &list, const QString &field)
    {
        QStringList out;
        TAdoMD &md = *list.AdoMd();
        for (md.First(); !md.Eof(); md.Next()) out << md.FieldByName(field)->AsString();
        return out;
    }
    // Names come in grid order, so comparing two results also compares the order of the columns.
    static QStringList viditelneSloupce(TfFormUrSezn &list)
    {
        QStringList out;
        for (int i = 0; i < list.DBGridEh1->ColumnCount(); ++i)
            if (list.DBGridEh1->Column(i)->Visible()) out << list.DBGridEh1->Column(i)->FieldName();
        return out;
    }
    // The modal editor a list opens: typed into, saved and closed.
    template <class F>
    void vyplnit(std::function<void(F &)> fill)
    {
        // Only queues the answer, so it must be called before the action that opens the editor.
        // The lambda keeps its own copy of fill, since it runs after this function has returned. A
        // failed ASSERT inside leaves just the lambda; the test goes on and is reported as failed.
        dialogs->push(ScriptedAnswer::Do([fill](QDialog &d) {
            auto *f = dynamic_cast<F *>(&d);
            ASSERT_NE(f, nullptr);
            fill(*f);
            ASSERT_TRUE(f->DataSave(true, true));
            f->close();
        }));
    }
};

TEST_F(PvrSeznamy, TheProviderKnowsThePlantAndDistributorListsOnly)
{
    EXPECT_EQ(TFormTqrSeznClassPvr::GetClass(3), &TfDistributorSeznClass::Instance());
    EXPECT_EQ(TFormTqrSeznClassPvr::GetClass(4), &TfVyrobnaSeznClass::Instance());
    // Numbers without a list must give null, not some default class.
    for (int id : {5, 7, 12, 99}) EXPECT_EQ(TFormTqrSeznClassPvr::GetClass(id), nullptr) << id;
    // Lookup edits into a register find the same lists.
    EXPECT_EQ(EvidenceSeznClass(3), &TfDistributorSeznClass::Instance());
    EXPECT_EQ(EvidenceSeznClass(4), &TfVyrobnaSeznClass::Instance());
    // The record class a register's sub-registers take their saved filters from.
    EXPECT_EQ(TFormTqrSeznClassPvr::HostedClass(1)->ZaznamClass, &TFakVydClass::Instance());
    EXPECT_EQ(TFormTqrSeznClassPvr::HostedClass(3)->ZaznamClass, &TDistributorClass::Instance());
    EXPECT_EQ(TFormTqrSeznClassPvr::GetDisplayFormat(0, true), QStringLiteral(",0.00"));
    EXPECT_EQ(TFormTqrSeznClassPvr::GetDisplayFormat(3, false), QStringLiteral("0.00"));
    EXPECT_EQ(TFormTqrSeznClassPvr::KodMenyAgendy(), QStringLiteral("Kč"));
}

TEST_F(PvrSeznamy, DistributorsAndPlantsAreCreatedEditedAndDeletedFromTheirPages)
{
    auto *adr = otevrit<TfDistributorSezn>(3);
    ASSERT_NE(adr, nullptr);
    EXPECT_EQ(hlavni->AdvOfficePager1->count(), 1);
    vyplnit<TfDistributorEdit>([this](TfDistributorEdit &f) {
        type(f.mdDistributor, QStringLiteral("nazev"), Variant(QStringLiteral("Šumavské elektrárny")));
        type(f.mdDistributor, QStringLiteral("IC"), Variant(QStringLiteral("45678912")));
    });
    // The editor opens inside this call and takes the answer queued above, so on return the record
    // is saved and the list can be read at once.
    adr->InsertRecord(-1, false);
    EXPECT_EQ(kody(*adr, QStringLiteral("nazev")), QStringList{QStringLiteral("Šumavské elektrárny")});

    auto *vyrobny = otevrit<TfVyrobnaSezn>(4);
    ASSERT_NE(vyrobny, nullptr);
    EXPECT_EQ(hlavni->AdvOfficePager1->count(), 2);
    // Each pass queues one answer and uses it up with one InsertRecord, so the two plants never
    // compete for the same editor.
    for (const char *nazev : {"Střecha", "Louka"}) {
        vyplnit<TfVyrobnaEdit>([this, nazev](TfVyrobnaEdit &f) {
            type(f.mdVyrobna, QStringLiteral("Nazev"), Variant(QString::fromUtf8(nazev)));
            // The same number as the distributor saved above, which ties the plant to an existing
            // record.
            type(f.mdVyrobna, QStringLiteral("icAdr"), Variant(QStringLiteral("45678912")));
        });
        vyrobny->InsertRecord(-1, false);
    }
    QStringList kodyVyroben = kody(*vyrobny, QStringLiteral("Kod"));
    // Sorted because the test is about which codes were given, not the list's order. No code was
    // typed in: the two new plants got 01 and 02 by themselves.
    kodyVyroben.sort();
    EXPECT_EQ(kodyVyroben, (QStringList{QStringLiteral("01"), QStringLiteral("02")}));

    // Edited from the list.
    ASSERT_TRUE(vyrobny->AdoMd()->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("02"))));
    vyplnit<TfVyrobnaEdit>([this](TfVyrobnaEdit &f) {
        type(f.mdVyrobna, QStringLiteral("Nazev"), Variant(QStringLiteral("Louka u řeky")));
    });
    vyrobny->EditRecord({faefEditMode});
    EXPECT_TRUE(kody(*vyrobny, QStringLiteral("Nazev")).contains(QStringLiteral("Louka u řeky")));

    // The delete question names the plant's code and warns.
    ASSERT_TRUE(vyrobny->AdoMd()->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("02"))));
    QString text;
    // Starts at a value other than the expected one, so tvmWarning below can come only from
    // DotazDelete.
    TTypeVM kind = tvmNull;
    // Called directly to read the wording; no answer is queued for it. The deletion itself follows
    // with DeleteRecords, which does ask.
    vyrobny->DotazDelete(*vyrobny->AdoMd(), text, kind);
    EXPECT_EQ(text, QStringLiteral("Chcete smazat výrobnu číslo: \"02\"?"));
    EXPECT_EQ(kind, tvmWarning);
    dialogs->push(ScriptedAnswer::Press(0)); // "Smazat"
    vyrobny->DeleteRecords();
    EXPECT_EQ(kody(*vyrobny, QStringLiteral("Kod")), QStringList{QStringLiteral("01")});
    // Counts in the database as well, since the list alone could drop a row that is still stored.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyrobny")), QStringLiteral("1"));

    // No Locate is needed although kody ran this list to its end: it holds a single record, and
    // the question names that one.
    adr->DotazDelete(*adr->AdoMd(), text, kind);
    EXPECT_EQ(text, QStringLiteral("Chcete smazat distributora číslo: \"1\"?"));
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// A saved filter as the filter editor stores it: one row "field = value" in
// the code list of the filter kind given.
void ulozFiltr(const TZaznamClass &cls, int typAg, const QString &kod, const QString &nazev, const QString &pole,
               const QString &hodnota)
{
    TFiltr filtr(TabPvr()->GetPripojeni(), cls.GetFieldDefsMX(), cls.GetTypTabAgFiltr(), cls.GetName());
    const TFieldDefMX def = FindFieldDef(pole, cls.GetFieldDefsMX());
    TFiltrRec r;
    // The row carries the field's name in the form FiltrPole1Name makes from the definition, with
    // the display label beside it, not the plain name passed in as pole.
    r.Pole1_nazev = FiltrPole1Name(def);
    r.Pole1_hodnota = def.DisplayLabel;
    r.Pole1_FieldType = ftString;
    r.TypOperator = toRovno;
    r.Pole2_TypPole = tpHodnota;
    r.Pole2_hodnota = Variant(hodnota);
    filtr.Rows().push_back(r);
    // The quoted values go into one arg call, which fills its markers in a single pass, so a
    // percent sign with a digit inside a name or the data is not taken for a marker. The kind is a
    // plain number and can go in before them.
    ExecSQL(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, Data) VALUES (%1, %2, %3, %4)")
                .arg(typAg)
                .arg(QuotedStr(kod), QuotedStr(nazev), QuotedStr(filtr.ListToStrHex())),
            TabPvr()->GetPripojeni().dbServer);
}

// The lists open without a default filter ("Vše": the product names no
// default-filter setting for them), take the saved filters of their own
// kind by code and never another list's; the plants list has no filters.
TEST_F(PvrSeznamy, ListsOpenUnfilteredAndTakeOnlyTheirOwnSavedFilters)
{
    novyDistributor(qs("ČEZ Distribuce"), QStringLiteral("24729035"));
    novyDistributor(qs("E.ON Distribuce"), QStringLiteral("28085400"));
    // The distributors' saved filters are code-list rows of kind 14, the invoices' of kind 7.
    ulozFiltr(TDistributorClass::Instance(), 14, QStringLiteral("0002"), QStringLiteral("Jen E.ON"),
              QStringLiteral("IC"), QStringLiteral("28085400"));
    // Built from the distributors' class and matching an existing distributor, so the kind 7 is
    // what keeps this filter out of the list.
    ulozFiltr(TDistributorClass::Instance(), 7, QStringLiteral("0003"), qs("Faktury"), QStringLiteral("IC"),
              QStringLiteral("24729035"));

    auto *adr = otevrit<TfDistributorSezn>(3);
    ASSERT_NE(adr, nullptr);
    EXPECT_EQ(adr->DefFiltrRec().DefFiltr, tnfNull);
    EXPECT_EQ(adr->labStatusFiltr->text(), qs("Filtr: Vše"));
    EXPECT_EQ(adr->AdoMd()->RecordCount(), 2);

    // The filter asks for IC 28085400, so of the two distributors one remains.
    adr->OpenTableFiltr(QStringLiteral("0002"), false);
    EXPECT_EQ(kody(*adr, QStringLiteral("nazev")), QStringList{qs("E.ON Distribuce")});
    EXPECT_EQ(adr->labStatusFiltr->text(), qs("Filtr: Jen E.ON"));

    try {
        adr->OpenTableFiltr(QStringLiteral("0003"), false);
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "another list's filter was applied";
    } catch (const EUrErrorFiltr &e) {
        EXPECT_EQ(e.message(), qs("Filtr neexistuje. Kód filtru: 0003"));
    }
    // The list held one record under filter 0002, so a count of 2 shows that the refused call also
    // dropped the earlier filter.
    EXPECT_EQ(adr->AdoMd()->RecordCount(), 2) << "the list stays with all its records";

    auto *vyrobny = otevrit<TfVyrobnaSezn>(4);
    ASSERT_NE(vyrobny, nullptr);
    EXPECT_FALSE(vyrobny->FiltrVisible());
    EXPECT_EQ(vyrobny->DefFiltrRec().DefFiltr, tnfNull);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

TEST_F(PvrSeznamy, ClosingAPageFreesItsList)
{
    // A QPointer turns null when its object is destroyed, so the test can ask about the list after
    // closing without touching freed memory.
    QPointer<TfDistributorSezn> adr = otevrit<TfDistributorSezn>(3);
    ASSERT_TRUE(adr);
    // A second page stays open, so the count of 1 at the end shows that closing took away one page
    // and not both.
    ASSERT_NE(otevrit<TfVyrobnaSezn>(4), nullptr);
    adr->BtnZavrit->click();
    // Lets events the click left waiting run before the pointer and the page count are checked.
    QApplication::processEvents();
    EXPECT_FALSE(adr);
    EXPECT_EQ(hlavni->AdvOfficePager1->count(), 1);
}

TEST_F(PvrSeznamy, ColumnsChosenInTheEditorAndTheSortComeBackWithTheList)
{
    // Saved in the reverse of name order: by code E.ON comes first, by name ČEZ does, so the two
    // sorts cannot be confused later.
    novyDistributor(QStringLiteral("E.ON Distribuce"), QStringLiteral("28085400"));
    novyDistributor(QStringLiteral("ČEZ Distribuce"), QStringLiteral("24729035"));
    auto *adr = otevrit<TfDistributorSezn>(3);
    ASSERT_NE(adr, nullptr);
    ASSERT_TRUE(adr->mNastaveniSloupcu->isVisible());
    const QStringList pred = viditelneSloupce(*adr);

    // The editor shows the list's columns checked; a column checked there joins the list.
    QString pridany;
    QStringList zaskrtnute;
    // Captures by reference, which holds because the editor runs within trigger below, while these
    // variables are still alive.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &f = dynamic_cast<TfColumnsUrEdit &>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Editor"));
        for (QTreeWidgetItem *n : f.ColumnsEditMX1->AllNodes()) {
            const QString name = n->data(0, Qt::UserRole).toString();
            // Tree nodes that carry no field name are not columns and are passed over.
            if (name.isEmpty()) continue;
            if (TColumnsEditMX::GetNodeChecked(n)) {
                zaskrtnute << name;
            } else if (pridany.isEmpty()) {
                pridany = name;
                // Takes the first unchecked column and goes through the form's own handler before
                // setting the mark. The name is not added to zaskrtnute, which must hold just the
                // columns checked beforehand.
                f.ColumnChecked(f.ColumnsEditMX1, n);
                TColumnsEditMX::SetNodeChecked(n, true);
            }
        }
        f.resize(360, 480);
        SaveScreenshot(f, QStringLiteral("editor_sloupcu"));
        f.btnZavrit->click();
    }));
    adr->mNastaveniSloupcu->trigger();
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    ASSERT_FALSE(pridany.isEmpty());
    // Both sides are sorted because the editor's tree need not follow the grid's order.
    QStringList predSerazene = pred;
    predSerazene.sort();
    zaskrtnute.sort();
    EXPECT_EQ(zaskrtnute, predSerazene);
    const QStringList po = viditelneSloupce(*adr);
    EXPECT_EQ(po.size(), pred.size() + 1);
    EXPECT_TRUE(po.contains(pridany));
    ASSERT_TRUE(adr->AdoMd()->Active()) << "the list loaded again";
    // The added column must be in the reloaded data too, not just in the grid.
    EXPECT_NE(adr->AdoMd()->FindField(pridany), nullptr);
    EXPECT_EQ(adr->AdoMd()->RecordCount(), 2);

    // The user's sort by name (the default is the code: E.ON first); both
    // come back when the list opens again, also after the program closed its lists.
    adr->Sort()->AddFiledName(QStringLiteral("nazev"), false, -1, true);
    // The new sort is checked after the table is opened again with it.
    adr->OpenTable();
    const QStringList podleNazvu{QStringLiteral("ČEZ Distribuce"), QStringLiteral("E.ON Distribuce")};
    EXPECT_EQ(kody(*adr, QStringLiteral("nazev")), podleNazvu);
    // Leaves adr pointing at a closed list, so it is assigned again before its next use.
    ZavritSeznamy();
    adr = otevrit<TfDistributorSezn>(3);
    ASSERT_NE(adr, nullptr);
    EXPECT_EQ(viditelneSloupce(*adr), po);
    EXPECT_EQ(kody(*adr, QStringLiteral("nazev")), podleNazvu);
}

TEST_F(PvrSeznamy, PlantSettingsOpenTheOnlyPlantDirectly)
{
    // Its number "1" is what the plants below refer to.
    const int distributor = novyDistributor(QStringLiteral("Distributor"), QStringLiteral("1"));
    (void)distributor;
    novaVyrobna(QStringLiteral("Jediná"), QStringLiteral("1"));
    // Queued before OpenVyrobna, which shows a modal dialog. The cast tells the cases apart: one
    // plant must bring its editor in edit mode, two must bring the list.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto *f = dynamic_cast<TfVyrobnaEdit *>(&d);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->EditMode());
        EXPECT_EQ(f->mdVyrobna.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Jediná"));
        f->close();
    }));
    TfVyrobnaSezn::OpenVyrobna();
    EXPECT_TRUE(dialogs->allAnswered());

    // With two plants the list opens instead.
    novaVyrobna(QStringLiteral("Druhá"), QStringLiteral("1"));
    // Here the list comes as a modal dialog, not as a page of the main window, so it is reached
    // through the scripted answer and not through otevrit.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto *list = dynamic_cast<TfVyrobnaSezn *>(&d);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->AdoMd()->RecordCount(), 2);
        list->close();
    }));
    TfVyrobnaSezn::OpenVyrobna();
    EXPECT_TRUE(dialogs->allAnswered());
}

} // namespace
