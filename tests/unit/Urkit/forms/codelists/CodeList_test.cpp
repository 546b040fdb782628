// The code-list window and its editor on a real product database: new rows
// get the next numeric code, edit modes protect rows, system codes and edit
// modes need the administrator, and one row travels as a file.

#include "CodeListFixture.h"

#include "DBEdit.h"
#include "GridFindDialog.h"
#include "JclSimpleXMLMX.h"
#include "MemTable.h"
#include "SeznGrid.h"
#include "uDBEls.h"
#include "uUrXML.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace codelist;

namespace {

// The editor's answer: the test fills the form and saves it.
ScriptedAnswer editAndSave(std::function<void(TfCisEditBase &)> fill)
{
    // fill is captured by value because the answer runs after this function has returned. The cast
    // to a reference throws if a dialog of another type opens, so a wrong window cannot pass
    // unnoticed. The result of DataSave is not looked at here; the tests read the database
    // instead.
    return ScriptedAnswer::Do([fill](QDialog &d) {
        auto &f = dynamic_cast<TfCisEditBase &>(d);
        fill(f);
        f.DataSave(true, true);
        f.close();
    });
}

void setField(TfCisEditBase &f, const char *name, const Variant &v)
{
    // Only a row that is being browsed has to be switched to editing; a new row is already open
    // for changes. The value goes to the form's data set and reaches the database with DataSave.
    if (f.mdCis.State() == dsBrowse) f.mdCis.Edit();
    f.mdCis.FieldByName(QString::fromLatin1(name))->SetValue(v);
}

ScriptedAnswer pickFile(const QString &path)
{
    return ScriptedAnswer::Do([path](QDialog &d) {
        auto &fd = dynamic_cast<QFileDialog &>(d);
        fd.selectFile(path);
        // accept is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class. It is virtual, so the file dialog's own version still runs.
        static_cast<QDialog &>(fd).accept();
    });
}

struct CodeList : CodeListDb {};

} // namespace

TEST_F(CodeList, NewRowThroughTheEditorGetsTheNextNumericCodeAndIsSaved)
{
    // Text order would take "9" as the highest code; system codes do not count.
    insertCis(qs("9"), qs("Devět"), 0);
    // By number 10 is the highest, so the new code is 11. By text "9" would win and lead to 10,
    // which is already taken.
    insertCis(qs("10"), qs("Deset"), 0);
    insertCis(qs("*99"), qs("Systémový"), 2);
    // The rows go in first because insertCis creates the database from the template and writes
    // through a connection of its own.
    openPvr();
    auto list = openList();
    scripted->push(editAndSave([](TfCisEditBase &f) {
        EXPECT_EQ(f.mdCis.FieldByName(qs("Kod"))->AsString(), qs("11"));
        setField(f, "Nazev", Variant(qs("Jedenáct")));
    }));
    // The editor opens and closes within this call, so its answer is queued before it and the
    // saved row can be read right after it.
    list->DBNavigatorV1ClickInsert();
    EXPECT_EQ(pvrText(qs("SELECT Nazev FROM Cis WHERE Kod = '11' AND TypAg = 1")), qs("Jedenáct"));
    EXPECT_EQ(table().FieldByName(qs("Kod"))->AsString(), qs("11")) << "the new row is current in the list";

    // Editing the current row saves through the same form.
    scripted->push(editAndSave([](TfCisEditBase &f) {
        f.SBEditClick();
        setField(f, "Pozn", Variant(qs("upraveno")));
    }));
    list->DataEdit();
    EXPECT_EQ(pvrText(qs("SELECT Pozn FROM Cis WHERE Kod = '11'")), qs("upraveno"));
}

// The three rows differ in EditMode: 0 can be deleted after a question, 1 refuses deleting, and 2
// opens the editor read-only.
TEST_F(CodeList, EditModesProtectRowsFromDeletingAndEditing)
{
    insertCis(qs("A"), qs("Volný"), 0);
    insertCis(qs("B"), qs("Nesmazatelný"), 1);
    insertCis(qs("C"), qs("Jen ke čtení"), 2);
    openPvr();
    auto list = openList();

    // The list works on the module's own table, so moving that table's cursor chooses the row that
    // the next delete or edit acts on.
    table().Locate(qs("Kod"), Variant(qs("B")));
    // Here button 0 only closes the refusal; for row A below, the same button is the Yes of the
    // question. The check of lastText tells the two windows apart.
    scripted->push(ScriptedAnswer::Press(0));
    list->DBNavigatorV1ClickDelete();
    EXPECT_EQ(lastText(), qs("Tento záznam nelze smazat."));
    EXPECT_EQ(pvrValue(qs("SELECT COUNT(*) FROM Cis WHERE Kod = 'B'")).toInt(), 1);

    table().Locate(qs("Kod"), Variant(qs("A")));
    scripted->push(ScriptedAnswer::Press(0)); // "Smazat záznam ?" Yes
    list->DBNavigatorV1ClickDelete();
    EXPECT_EQ(lastText(), qs("Smazat záznam ?"));
    EXPECT_EQ(pvrValue(qs("SELECT COUNT(*) FROM Cis WHERE Kod = 'A'")).toInt(), 0);

    // A read-only row opens read-only in the editor.
    table().Locate(qs("Kod"), Variant(qs("C")));
    bool readOnly = false;
    // The hook is called with the editor form before it opens, which lets the test read the flag
    // without touching the dialog; the scripted answer merely closes it.
    list->beforeOpen = [&](TfFormUrEdit &f) { readOnly = f.ReadOnly(); };
    scripted->push(ScriptedAnswer::Do([](QDialog &d) { d.reject(); }));
    list->DataEdit();
    EXPECT_TRUE(readOnly);
}

TEST_F(CodeList, LockedListRefusesChangesAndHidesTheFileMenu)
{
    insertCis(qs("A"), qs("Volný"), 0);
    openPvr();
    auto list = openList();
    list->SetCisOptions(coSouborAktZaznam);
    EXPECT_FALSE(list->actSoubor->isVisible() && list->ReadOnlyCis());
    list->SetReadOnlyCis(true);
    EXPECT_FALSE(list->actSoubor->isVisible());
    // isVisibleTo asks whether the navigator would appear once its window does, so the result does
    // not depend on the window being on screen.
    EXPECT_FALSE(list->DBNavigatorV1->isVisibleTo(list.get()));

    // Each key brings up its own message and so needs its own answer. The row count after the loop
    // shows that no key added or removed a row.
    for (int key : {int(Qt::Key_F3), int(Qt::Key_F6), int(Qt::Key_F8)}) {
        scripted->push(ScriptedAnswer::Press(0));
        int k = key;
        list->GridKeyDown(k, Qt::NoModifier);
        EXPECT_EQ(lastText(), qs("Číselník je uzamčen pro změny")) << key;
    }
    EXPECT_EQ(pvrValue(qs("SELECT COUNT(*) FROM Cis WHERE TypAg = 1")).toInt(), 1);
    // No x.xml was written to the folder, so getting the lock message also shows that the lock is
    // tested before the file is looked for.
    EXPECT_EQ(errorOf([&] { list->NacistZaznam(files.filePath(qs("x.xml"))); }), qs("Číselník je uzamčen pro změny"));
}

TEST_F(CodeList, SystemCodesAndEditModesNeedTheAdministrator)
{
    insertCis(qs("A"), qs("Volný"), 0);
    openPvr();
    TFormUrEditOpen args;
    args.Style = fsHidden;
    args.Pripojeni = pvr->GetPripojeni();
    // An Id of -1 opens the form on a new record instead of an existing row.
    args.Id = -1;
    // The hidden form comes back to the caller, and the unique_ptr deletes it at the end of the
    // test. It can then be validated and saved by direct calls.
    std::unique_ptr<TfCisEditBase> f(static_cast<TfCisEditBase *>(CisEditBaseClass(cls).Open(args, nullptr)));
    setField(*f, "Kod", Variant(qs("*1")));
    setField(*f, "Nazev", Variant(qs("Systémový")));
    setField(*f, "EditMode", Variant(2));
    scripted->push(ScriptedAnswer::Press(0));
    // The code "*1" and the edit mode 2 are each refused to a plain user. One answer is queued, so
    // both reasons have to come in the same message.
    EXPECT_FALSE(f->ValidateData(true));
    const QString shown = lastText();
    EXPECT_TRUE(shown.contains(qs("hvězdička"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(qs("jen správce"))) << shown.toStdString();

    // The mngrPristup callback reads this member at each call, so the form that is already open
    // sees the new right without being opened again.
    admin = true;
    SetProgramArguments({qs("admin")});
    // The arguments belong to the whole process. The guard clears them even when the ASSERT below
    // leaves the test early, so later tests do not run with "admin".
    auto reset = qScopeGuard([] { SetProgramArguments({}); });
    ASSERT_TRUE(f->DataSave(true, true));
    EXPECT_EQ(pvrValue(qs("SELECT EditMode FROM Cis WHERE Kod = '*1'")).toInt(), 2);
    EXPECT_TRUE(logText().contains(qs("režim úprav změněn z 0 na 2"))) << logText().toStdString();
}

TEST_F(CodeList, PickReturnsTheCodeAndRefusesAnEmptyList)
{
    openPvr();
    auto list = openList(true);
    scripted->push(ScriptedAnswer::Press(0));
    list->BtnOKClick();
    EXPECT_EQ(lastText(), qs("Není žádný záznam"));
    // ResID stays -1, as no row was picked.
    EXPECT_EQ(list->ResID(), -1);

    insertCis(qs("X1"), qs("Iks"), 0);
    insertCis(qs("X2"), qs("Dva"), 0);
    // The rows were inserted through another connection while the table was open, so it is closed
    // and opened again to read them.
    table().Close();
    table().Open();
    QString kod = qs("x2");
    scripted->push(ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfCis &>(d).BtnOKClick(); }));
    // kod works both ways: it goes in as the code to start on and comes back as the code picked.
    // "x2" goes in and "X2", as stored, comes out.
    ASSERT_TRUE(TfCis::OpenCisVyber(kod, cls));
    EXPECT_EQ(kod, qs("X2")) << "the row of the given code (case aside) was current";

    // The grid's find dialog moves to a row; Enter then picks it, not another button.
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfCis &>(d);
        EXPECT_TRUE(f.BtnVyber->isDefault());
        // The find dialog opens inside this key press and takes the second queued answer. Return
        // is sent only after it has closed, so it reaches the code-list window. Both answers must
        // therefore be queued beforehand, in the order in which the windows open.
        QTest::keyClick(f.DBGridEh1, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(&f, Qt::Key_Return);
    }));
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &hledat = dynamic_cast<TfGridFindDlg &>(d);
        // kod still holds "X2", so the window opens on that row. Only the search can move it to
        // X1, whose name "Iks" matches with case aside.
        hledat.cbText->setEditText(qs("iks"));
        hledat.btnNajit->click();
        hledat.btnZavrit->click();
    }));
    ASSERT_TRUE(TfCis::OpenCisVyber(kod, cls)) << lastText().toStdString();
    EXPECT_EQ(kod, qs("X1"));
}

TEST_F(CodeList, ALookupPicksFromItsCodeListAndTakesThePickedCode)
{
    insertCis(qs("X1"), qs("Iks"), 0);
    insertCis(qs("X2"), qs("Dva"), 0);
    openPvr();
    // The lookup joins two data sets: KodNas in this one-row table holds the chosen code, and the
    // module's code list offers the rows to choose from.
    MemTable master;
    master.AddField(qs("KodNas"), ftWideString, 15);
    master.CreateDataSet();
    master.AppendRecord({Variant(qs("X1"))});
    DataSource ds(&master);
    DataSource list(&table());
    TDBEls els;
    els.SetDataSource(&ds);
    els.SetDataField(qs("KodNas"));
    els.SetListSource(&list);
    els.SetKeyField(qs("Kod"));
    els.SetListField(qs("Kod;Nazev"));
    els.SetKeyFieldEditInfo(qs("Nazev"));

    QString startedAt;
    // Builds the answer of the pick window: it notes the row the window opened on, then picks kod,
    // or with nullptr closes the window without picking.
    auto pick = [&](const char *kod) {
        // The answer runs after pick has returned, so kod is captured by value; startedAt is a
        // local of the test and outlives it.
        return ScriptedAnswer::Do([&startedAt, kod](QDialog &d) {
            auto &f = dynamic_cast<TfCis &>(d);
            startedAt = f.DataSetCis()->FieldByName(qs("Kod"))->AsString();
            EXPECT_TRUE(f.ReadOnlyCis()) << "the pick of a lookup never changes the list";
            if (!kod) return f.BtnZavritVyberClick();
            f.DataSetCis()->Locate(qs("Kod"), Variant(qs(kod)));
            f.BtnOKClick();
        });
    };
    bool handled = false;
    scripted->push(pick("X2"));
    TfCis::OpenCisVyberElsEvent(els, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(startedAt, qs("X1")) << "the list opens on the lookup's value";
    EXPECT_EQ(master.FieldByName(qs("KodNas"))->AsString(), qs("X2"));
    EXPECT_EQ(els.EditInfo()->text(), qs("Dva"));

    scripted->push(pick(nullptr));
    TfCis::OpenCisVyberEls(els);
    EXPECT_EQ(master.FieldByName(qs("KodNas"))->AsString(), qs("X2")) << "closing without a pick changes nothing";

    // A lookup over a list no code-list class holds cannot pick.
    MemTable other;
    // The fields have the same names as in the real code list, so the refusal can only come from
    // the data set itself and not from a missing field.
    other.AddField(qs("Kod"), ftWideString, 15);
    other.AddField(qs("Nazev"), ftWideString, 30);
    other.CreateDataSet();
    DataSource otherList(&other);
    els.SetListSource(&otherList);
    els.setObjectName(qs("elsJiny"));
    // errorOf would take any Exception, whereas this case demands an EErrorMX; another type
    // escapes the handler and fails the test.
    try {
        TfCis::OpenCisVyberEls(els);
        ADD_FAILURE() << "picked without a code list";
    } catch (const EErrorMX &e) {
        EXPECT_TRUE(e.message().startsWith(qs("Neznámá třída: "))) << e.message().toStdString();
    }
}

TEST_F(CodeList, AWindowThatAsksComesBackToTheRowItClosedOn)
{
    insertCis(qs("X1"), qs("Iks"), 0);
    insertCis(qs("X2"), qs("Dva"), 0);
    openPvr();
    // The list is shared by all windows of the process, so entries left by earlier tests would
    // spoil the size checked at the end.
    TfCis::BylIdList().clear();
    const auto kod = [this] { return table().FieldByName(qs("Kod"))->AsString(); };
    for (bool remember : {false, true}) {
        SCOPED_TRACE(remember ? "remembered" : "not asked");
        {
            auto f = openList();
            f->SetLocateBylID(remember);
            f->show();
            table().Locate(qs("Kod"), Variant(qs("X2")));
            f->close();
        }
        // Both windows share one table, whose cursor would still stand on X2. Moving it to X1
        // first means that X2 can come back only from the remembered row.
        table().First();
        auto again = openList();
        again->SetLocateBylID(remember);
        again->show();
        EXPECT_EQ(kod(), remember ? qs("X2") : qs("X1"));
        again->close();
    }
    EXPECT_EQ(TfCis::BylIdList().size(), 1) << "one line per window class";
}

TEST_F(CodeList, AUserDetailCardShowsTheCurrentRowUnderTheGrid)
{
    insertCis(qs("X1"), qs("Iks"), 0);
    insertCis(qs("X2"), qs("Dva"), 0);
    openPvr();
    {
        // This window is gone before the card file is written, so it shows the state without a
        // card.
        auto plain = openList();
        EXPECT_EQ(plain->FormDetail(), nullptr);
        EXPECT_TRUE(plain->panelDetail->isHidden()) << "no card file, no panel";
    }
    // The name of the file carries the kind of the code list. The file must exist before the next
    // openList, as the new window is the one that loads it.
    const QString file = ProgramFolder::instance().ensure(ProgramFolder::Sub::Dfm) + qs("uCisDetail_%1.dfm").arg(cls.GetTyp());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The card is a Qt Designer form with one line edit. Its dynamic property DataField names the
    // field to show, here Nazev, and the object name is what findChild looks for below.
    out.write(QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>Karta</class>"
        "<widget class=\"QWidget\" name=\"Karta\"><property name=\"geometry\"><rect><x>0</x><y>0</y>"
        "<width>300</width><height>60</height></rect></property><layout class=\"QVBoxLayout\" name=\"vl\">"
        "<item><widget class=\"QLineEdit\" name=\"editNazev\"><property name=\"DataField\" stdset=\"0\">"
        "<string>Nazev</string></property></widget></item></layout></widget><resources/><connections/></ui>"));
    // Closing flushes the buffered text, so the window reads a complete file.
    out.close();

    auto f = openList();
    ASSERT_NE(f->FormDetail(), nullptr);
    EXPECT_FALSE(f->panelDetail->isHidden());
    auto *nazev = f->FormDetail()->findChild<QLineEdit *>(qs("editNazev"));
    ASSERT_NE(nazev, nullptr);
    // Only the table's cursor is moved; the card has to follow it without any call to the window.
    table().Locate(qs("Kod"), Variant(qs("X1")));
    EXPECT_EQ(nazev->text(), qs("Iks"));
    table().Locate(qs("Kod"), Variant(qs("X2")));
    EXPECT_EQ(nazev->text(), qs("Dva"));
}

TEST_F(CodeList, TheClassLevelOpenShowsTheCodeListOfItsEditForm)
{
    insertCis(qs("X1"), qs("Iks"), 0);
    openPvr();
    QString title, kod;
    // Starts as true, so the false expected below proves that the value was read from the window.
    bool vyber = true;
    scripted->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &f = dynamic_cast<TfCis &>(d);
        title = f.windowTitle();
        kod = f.DataSetCis()->FieldByName(qs("Kod"))->AsString();
        vyber = f.Vyber();
        d.reject();
    }));
    TfCis::Open<TfCisNas>();
    // The name of the class can hold the & that marks a shortcut key, and the window title is
    // expected without it.
    EXPECT_EQ(title, cls.GetName().remove(QLatin1Char('&')));
    EXPECT_EQ(kod, qs("X1"));
    EXPECT_FALSE(vyber);
    EXPECT_ANY_THROW(TfCis::Open<TfCis>()) << "a window without an edit form cannot open this way";
}

// ---- one row as a file -------------------------------------------------------------------

TEST_F(CodeList, SavedRowLoadsBackAndOverwritesOnlyAfterTheQuestion)
{
    insertCis(qs("R1"), qs("Řádek"), 0);
    openPvr();
    auto list = openList();
    list->SetCisOptions(coSouborAktZaznam);
    ASSERT_TRUE(list->actSoubor->isVisible());
    table().Locate(qs("Kod"), Variant(qs("R1")));
    const QString file = files.filePath(qs("Cis_R1.xml"));
    scripted->push(pickFile(file));
    list->UlozitAktZaznam();
    ASSERT_TRUE(QFile::exists(file));

    // Changes the row directly in the database, so that the file says "Řádek" and the table
    // "Jiný". From then on the stored name tells whether the file was loaded.
    ExecSQL(qs("UPDATE Cis SET Nazev = 'Jiný' WHERE Kod = 'R1'"), &pvr->dbServer);
    scripted->push(ScriptedAnswer::Press(1)); // overwrite? No
    list->NacistZaznam(file);
    EXPECT_EQ(pvrText(qs("SELECT Nazev FROM Cis WHERE Kod = 'R1'")), qs("Jiný"));
    scripted->push(ScriptedAnswer::Press(0)); // Yes
    list->NacistZaznam(file);
    EXPECT_EQ(pvrText(qs("SELECT Nazev FROM Cis WHERE Kod = 'R1'")), qs("Řádek"));
    // One row with this code means that the load replaced the existing row and did not add a
    // second one.
    EXPECT_EQ(pvrValue(qs("SELECT COUNT(*) FROM Cis WHERE Kod = 'R1'")).toInt(), 1);
}

TEST_F(CodeList, CraftedFileCannotTouchLockedRowsNorTakeAnotherRowsIdOrEditMode)
{
    insertCis(qs("SYS"), qs("Systémový"), 2);
    insertCis(qs("N1"), qs("Nesmazatelný"), 1);
    insertCis(qs("V"), qs("Volný"), 0);
    openPvr();
    const int idV = pvrValue(qs("SELECT Id FROM Cis WHERE Kod = 'V'")).toInt();
    auto list = openList();
    // Whatever its code, each crafted file carries the id of V and EditMode 0. If the id were
    // used, V would be overwritten; if the edit mode were used, N1 would fall from 1 to 0.
    auto crafted = [&](const QString &kod, const QString &nazev) {
        const QString path = files.filePath(kod + qs(".xml"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The values are put in without XML escaping, so kod and nazev must not contain quotes,
        // ampersands or angle brackets.
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><envelope version=\"1\"><TCisNasTest "
                               "Id=\"%1\" Kod=\"%2\" TypAg=\"1\" Nazev=\"%3\" EditMode=\"0\"/></envelope>")
                    .arg(idV)
                    .arg(kod, nazev)
                    .toUtf8());
        // f is closed when the lambda returns, so the file is complete before NacistZaznam reads
        // it.
        return path;
    };

    // The refusal comes as an exception and not as a question, so no answer is queued for this
    // row.
    EXPECT_TRUE(errorOf([&] { list->NacistZaznam(crafted(qs("SYS"), qs("Podvrh"))); }).contains(qs("pouze ke čtení")));
    EXPECT_EQ(pvrText(qs("SELECT Nazev FROM Cis WHERE Kod = 'SYS'")), qs("Systémový"));

    scripted->push(ScriptedAnswer::Press(0)); // overwrite N1: Yes
    list->NacistZaznam(crafted(qs("N1"), qs("Přepsaný")));
    EXPECT_EQ(pvrText(qs("SELECT Nazev FROM Cis WHERE Kod = 'N1'")), qs("Přepsaný"));
    EXPECT_EQ(pvrValue(qs("SELECT EditMode FROM Cis WHERE Kod = 'N1'")).toInt(), 1) << "the row keeps its edit mode";
    EXPECT_EQ(pvrText(qs("SELECT Nazev FROM Cis WHERE Id = %1").arg(idV)), qs("Volný")) << "the file's id is ignored";

    // A new code becomes a new row of edit mode 0; a system code needs the administrator.
    list->NacistZaznam(crafted(qs("NOVY"), qs("Nový")));
    // The three rows from the start and NOVY make 4; the overwritten N1 added none.
    EXPECT_EQ(pvrValue(qs("SELECT COUNT(*) FROM Cis WHERE TypAg = 1")).toInt(), 4);
    EXPECT_TRUE(errorOf([&] { list->NacistZaznam(crafted(qs("*X"), qs("Hvězda"))); }).contains(qs("hvězdička")));
}

TEST_F(CodeList, FileOfAnotherCodeListIsRefusedWithThisListsName)
{
    openPvr();
    auto list = openList();
    const QString path = files.filePath(qs("jiny.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The envelope and its version are valid, so the file is refused for its element name and
    // kind, not for its format.
    f.write("<envelope version=\"1\"><TCisJiny Kod=\"Q\" TypAg=\"7\" Nazev=\"Q\"/></envelope>");
    f.close();
    EXPECT_EQ(errorOf([&] { list->NacistZaznam(path); }), qs("Soubor není očekávaného typu \"Nastavení\""));
}

// ---- record XML ---------------------------------------------------------------------------

TEST_F(CodeList, RecordXmlRoundTripAndRefusedEnvelopes)
{
    // Quotes, the ampersand and angle brackets are reserved in XML, so the name survives the round
    // trip only if it is escaped on writing and decoded on reading.
    insertCis(qs("K1"), qs("Název s \"uvozovkami\" & <značkami>"), 1);
    openPvr();
    auto z = cls.Create(pvr->GetPripojeni());
    z->Load(pvrValue(qs("SELECT Id FROM Cis WHERE Kod = 'K1'")).toInt());
    const QString xml = ZaznamToXml(*z);
    EXPECT_TRUE(xml.contains(qs("<envelope version=\"1\"")));
    // insertCis does not fill Pozn, which leaves it Null in the loaded record.
    EXPECT_FALSE(xml.contains(qs("Pozn="))) << "a Null field has no attribute";

    auto back = ImportZaznamXml(cls, xml, pvr->GetPripojeni());
    // The values are compared as text, so a field that comes back with another Variant type but
    // the same content still passes.
    for (const char *name : {"Kod", "Nazev", "EditMode", "TypAg"})
        EXPECT_EQ(VarToStr(back->GetVariant(qs(name))), VarToStr(z->GetVariant(qs(name)))) << name;

    const QString file = ExportZaznamXml(*z);
    auto fromFile = ImportZaznamXmlFile(cls, file, pvr->GetPripojeni());
    EXPECT_EQ(VarToStr(fromFile->GetVariant(qs("Nazev"))), VarToStr(z->GetVariant(qs("Nazev"))));
    // The export chooses the path itself and returns it, so the test has to remove the file.
    QFile::remove(file);

    // Version 2 is above the supported 1 and gets a message of its own, while a missing or
    // non-numeric version and an envelope without a record count as a wrong format.
    const struct {
        const char *xml;
        const char *error;
    } refused[] = {
        {"<envelope version=\"2\"><TCisNasTest Kod=\"A\"/></envelope>",
         "Chyba při importu XML: Pokoušíte se importovat XML verze 2, \r\nale tato aplikace umí importovat XML verze "
         "nejvýše 1.\r\n\r\nAktualizujte aplikaci na novější verzi."},
        {"<envelope><TCisNasTest Kod=\"A\"/></envelope>", "Chyba při importu XML: Soubor XML je v chybném formátu."},
        {"<envelope version=\"x\"><TCisNasTest/></envelope>", "Chyba při importu XML: Soubor XML je v chybném formátu."},
        {"<envelope version=\"1\"></envelope>", "Chyba při importu XML: Soubor XML je v chybném formátu."},
        {"<envelope version=\"1\"><TCisNasTest", "Chyba při importu XML: "},
    };
    for (const auto &r : refused) {
        const QString error = errorOf([&] { ImportZaznamXml(cls, QString::fromUtf8(r.xml), pvr->GetPripojeni()); });
        // Only the start is compared, because for the XML that breaks off the table gives just the
        // common prefix and leaves the rest of the message open.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(r.error))) << r.xml << " -> " << error.toStdString();
    }
    // A missing file is reported with its full path and without the prefix of the import errors,
    // so this message is compared whole.
    EXPECT_EQ(errorOf([&] { ImportZaznamXmlFile(cls, files.filePath(qs("neni.xml")), pvr->GetPripojeni()); }),
              qs("Soubor neexistuje \"%1\"").arg(files.filePath(qs("neni.xml"))));
}
