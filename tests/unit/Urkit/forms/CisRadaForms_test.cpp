// The number-series list and editor on the product module's series table:
// a series is created and edited through the editor and saved by the module,
// its counters are recounted from the documents, and the prefix and suffix
// are typed as the editor's help says.

#include "CodeListFixture.h"

#include "DBEdit.h"
#include "uCisRada.h"
#include "uCisRadaEdit.h"
#include "uCisRadaSezn.h"
#include "uFrmCProv.h"
#include "DBComboBox.h"
#include "DataSource.h"
#include "MemTable.h"
#include "uStdZaznamBase.h"

#include <QCheckBox>
#include <QPushButton>
#include "SeznGrid.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace codelist;

namespace {

// Invoices: series per type, with date placeholders; the module filters the series.
class TFakturaClass : public TZaznamClassOf<TFakturaClass, TStdZaznamBaseClass, TStdZaznamBase> {
public:
    QString ClassName() const override { return QStringLiteral("TFakturaTest"); }
    QString GetName() const override { return QStringLiteral("Faktury"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 7; }
    QString GetTableName() const override { return QStringLiteral("Dokl"); }
    const TCisRadaClass *GetCisRadaClass() const override { return &TCisRadaTestClass::Instance(); }
    // The 7 has to agree with GetTypTab. The 7 and 0 appear again in the stored codes of the
    // series, as in "6;7;0;0001", before the series' own code.
    TTypTabAg GetFilterCisRady() const override { return MakeTypTabAg(aplPelvar, 7, 0); }
    TCisRadaVlastnosti GetCisRadaVlastnosti() const override { return vlastnosti; }
    void NaplnCBTypCisRady(StringArray &keys, StringArray &items) const override
    {
        // The two arrays are parallel: the key at a position is the value stored in _Typ, the item
        // at the same position is its text.
        keys = {QStringLiteral("1"), QStringLiteral("2")};
        items = {QStringLiteral("Faktura"), QStringLiteral("Dobropis")};
    }
    void SetFilterCisRady(int typ, int kodPokl, const IntegerArray &poleId, const IntegerArray &zakazana) const override
    {
        // Needs openModule() to have run, since the module pointer is null until then.
        modul->SetFilterCisRady(*this, typ, kodPokl, poleId, zakazana);
    }
    void ClearFilterCisRady() const override { modul->ClearFilterCisRady(); }
    // Not owned: it points to the module held by the fixture. It is static because the class is
    // used through its one shared, constant instance.
    static inline TTabZaklad *modul = nullptr;
    static inline TCisRadaVlastnosti vlastnosti = crvTyp;
};

struct SeriesForms : CodeListDb {
    const TFakturaClass &faktury = TFakturaClass::Instance();
    void SetUp() override
    {
        CodeListDb::SetUp();
        RegisterUrClass(faktury);
        // The static value survives from test to test, and one test switches it to crvDatum, so it
        // is reset every time.
        TFakturaClass::vlastnosti = crvTyp;
    }
    // Kept apart from SetUp so that a test can change the series properties first, and one that
    // only converts text can do without the module.
    void openModule()
    {
        openPvr();
        TFakturaClass::modul = pvr.get();
        // The documents table named by GetTableName. Recounting a series reads the numbers used so
        // far from here.
        ExecSQL(qs("CREATE TABLE Dokl (Id COUNTER PRIMARY KEY, Cislo TEXT(15), CisloFix TEXT(15), CisloVar INTEGER, "
                   "dZaloz DATETIME, tZaloz DATETIME, KodUziv TEXT(15), PoznText MEMO)"),
                &pvr->dbServer);
    }
    TAdoMD &rady() { return *pvr->mdCisRady; }
    // The editor of the current (or a new) series with the scripted answers.
    std::unique_ptr<TfCisRadaEdit> editor(int typ = 0)
    {
        auto f = std::make_unique<TfCisRadaEdit>(faktury, TCisRadaTestClass::Instance());
        f->Init(pvr->GetPripojeni(), typ, 0);
        return f;
    }
    // In Qt setText does not emit editingFinished, so the signal is sent by hand, as if the user
    // had left the field.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }
};

} // namespace

TEST_F(SeriesForms, NewSeriesIsCreatedThroughTheListAndSavedWithItsMask)
{
    openModule();
    // The dialogs nest: inserting in the list opens the editor, whose OK asks for confirmation,
    // and the list is closed after both are done. The three answers are queued in that order.
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &list = dynamic_cast<TfCisRadaSezn &>(d);
        list.DBNavigatorV1ClickInsert();
        list.reject();
    }));
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfCisRadaEdit &>(d);
        EXPECT_TRUE(f.gbTyp->isVisibleTo(&f));
        EXPECT_TRUE(f.gbPokladna->isHidden()) << "no cash desks for this class";
        f.Rady().FieldByName(qs("Nazev"))->SetAsString(qs("Faktury vydané"));
        f.Rady().FieldByName(qs("_Typ"))->SetAsInteger(1);
        type(f.EditPrefix, qs("FV-"));
        f.EditDelka->setValue(4);
        // Setting the value from code does not raise this signal, which the editor would get when
        // the user leaves the field.
        emit f.EditDelka->editingFinished();
        f.BtnOK->click();
    }));
    scripted->push(ScriptedAnswer::Press(0)); // "OK - Souhlasí"
    TfCisRadaSezn::OpenCisRada(faktury, 0, 0);
    // The prefix and four padded digits give FV-0001 as the first number. In the stored mask the
    // letters are escaped with a backslash and the digits appear as four @ signs.
    EXPECT_TRUE(lastText().contains(qs("přiděleno číslo: FV-0001."))) << lastText().toStdString();
    const QString data = pvrText(qs("SELECT Data FROM Cis WHERE TypAg = 6"));
    EXPECT_TRUE(data.contains(qs("_Maska=\\F\\V-@@@@"))) << data.toStdString();
    EXPECT_EQ(pvrText(qs("SELECT Kod FROM Cis WHERE TypAg = 6")), qs("6;7;0;0001"));
    EXPECT_TRUE(IsNullTypTabAg(pvr->FilterCisRady())) << "the filter is cleared after the list";
}

TEST_F(SeriesForms, EditingAndRecountingAnExistingSeries)
{
    openModule();
    rady().Append();
    rady().FieldByName(qs("Kod"))->SetAsString(qs("6;7;0;0001"));
    rady().FieldByName(qs("Nazev"))->SetAsString(qs("Řada"));
    // A literal A and two padded digits, which with the upper limit of 99 allows A01 to A99.
    rady().FieldByName(qs("_Maska"))->SetAsString(qs("\\A@@"));
    rady().FieldByName(qs("_Typ"))->SetAsInteger(1);
    rady().FieldByName(qs("_CisloDo"))->SetAsInteger(99);
    rady().Post();
    const int id = rady().FieldByName(qs("Id"))->AsInteger();
    // Counters say the series is used up; the documents say otherwise.
    ExecSQL(qs("UPDATE Cis SET Data1 = 'X=99' WHERE Id = %1").arg(id), &pvr->dbServer);
    ExecSQL(qs("INSERT INTO Dokl (Cislo) VALUES ('A05')"), &pvr->dbServer);
    // The statements above went straight to the database, so the record in memory has to be read
    // again.
    rady().RefreshRecordAktual();

    auto f = editor();
    scripted->push(ScriptedAnswer::Press(1)); // "Aktualizovat nejvyšší číslo"
    f->KontrolaDalsihoCisla();
    EXPECT_EQ(scripted->requests().last().text, qs("Nové číslo pro nový záznam je mimo rozsah definice řady."));
    // Choosing to update empties the stored counter, which makes the next number come from the
    // documents.
    EXPECT_TRUE(pvrValue(qs("SELECT Data1 FROM Cis WHERE Id = %1").arg(id)).isNull()) << "counters cleared and saved";

    // The editor shows the mask and changes it; "OK - Souhlasí" keeps the new definition.
    EXPECT_EQ(f->EditPrefix->text(), qs("A"));
    EXPECT_TRUE(f->cbZarovnat->isChecked());
    EXPECT_EQ(f->EditDelka->value(), 2);
    scripted->push(ScriptedAnswer::Press(0));
    ASSERT_TRUE(f->Potvrdit());
    // The highest document is A05, so the next number is A06.
    EXPECT_TRUE(lastText().contains(qs("číslo: A06."))) << "recounted from the documents: " << lastText().toStdString();
    // With the suffix added the stored A05 no longer fits the mask, so counting starts from 1 and
    // gives A01/X.
    type(f->EditSuffix, qs("/X"));
    scripted->push(ScriptedAnswer::Press(0));
    ASSERT_TRUE(f->Potvrdit());
    EXPECT_TRUE(lastText().contains(qs("číslo: A01/X."))) << lastText().toStdString();
    EXPECT_TRUE(pvrText(qs("SELECT Data FROM Cis WHERE Id = %1").arg(id)).contains(qs("_Maska=\\A@@/\\X")));

    // An invalid stored mask does not open the editor.
    ExecSQL(qs("UPDATE Cis SET Data = '_Maska=##' WHERE Id = %1").arg(id), &pvr->dbServer);
    rady().RefreshRecordAktual();
    // The single answer is for the error message. If the editor opened after it, there would be no
    // answer for that dialog.
    scripted->push(ScriptedAnswer::Press(0));
    TfCisRadaEdit::OpenCisRadaEdit(faktury, TCisRadaTestClass::Instance(), 0, 0);
    EXPECT_EQ(lastText(), qs("Tato číselná řada má neplatnou definici."));
}

TEST_F(SeriesForms, BackslashIsTypedAsTheHelpSays)
{
    // "\m" is the letter m, "mm" the month, other letters are literal.
    const struct {
        // Backslashes are doubled by C++, so the first case is the typed text F\m- with one
        // backslash.
        const char *prefix;
        const char *maska;
    } cases[] = {
        {"F\\m-", "\\F\\m-@@@@"},
        {"mm/", "mm/@@@@"},
        {"\\#", "\\#@@@@"},
        {"A B", "\\A \\B@@@@"},
    };
    for (const auto &c : cases) {
        TCisRadaEditorText t;
        t.Prefix = qs(c.prefix);
        t.DelkaFix = 4;
        const QString maska = EditorTextToMaska(t, crvDatum);
        EXPECT_EQ(maska, qs(c.maska)) << c.prefix;
        // Going back, the escape disappears from letters that need none, such as F, but stays
        // before m, which would otherwise read as a part of the date.
        EXPECT_EQ(MaskaToEditorText(maska).Prefix, qs(c.prefix)) << "shown back as typed";
    }
    // The number 7 is padded to the length 2, and the escaped m stays a letter, hence Fm-07.
    EXPECT_EQ(TCisRadaMaska::FormatCislo(EditorTextToMaska({qs("F\\m-"), {}, false, 2}, crvDatum), 7, 0, 41316, 0),
              qs("Fm-07"));
}

TEST_F(SeriesForms, PrefixAndSuffixChecksAndTheLengthQuestion)
{
    // Set before the editor is created, because the editor decides from it whether to show the
    // type group.
    TFakturaClass::vlastnosti = crvDatum;
    openModule();
    rady().Append();
    rady().FieldByName(qs("Kod"))->SetAsString(qs("6;7;0;0001"));
    rady().FieldByName(qs("Nazev"))->SetAsString(qs("Dlouhá"));
    auto f = editor();
    EXPECT_TRUE(f->gbTyp->isHidden()) << "no type group without series per type";

    // One answer for the one expected warning. The escaped \# that follows is accepted without a
    // dialog.
    scripted->push(ScriptedAnswer::Press(0));
    EXPECT_FALSE(f->KontrolaTextu(qs("A#"), false));
    EXPECT_EQ(lastText(), qs("Číselná řada obsahuje nepovolený znak \"#\""));
    EXPECT_TRUE(f->KontrolaTextu(qs("A\\#"), false));

    // Unpadded number followed by the month: refused, and the box is ticked again.
    type(f->EditSuffix, qs("mm"));
    // Queued before the box is cleared, because clearing it raises the message at once. Without
    // padding the digits of the number would run straight into those of the month; the dash added
    // below keeps them apart.
    scripted->push(ScriptedAnswer::Press(0));
    f->cbZarovnat->setChecked(false);
    EXPECT_TRUE(lastText().startsWith(qs("V masce byly nalezeny dva číselné údaje")));
    EXPECT_TRUE(f->cbZarovnat->isChecked());
    type(f->EditSuffix, qs("-mm"));
    f->cbZarovnat->setChecked(false);
    EXPECT_FALSE(f->cbZarovnat->isChecked()) << "separated by a dash it is accepted";
    f->cbZarovnat->setChecked(true);

    f->EditDelka->setValue(12);
    emit f->EditDelka->editingFinished();
    // A length of 12 is not kept; the editor lowers it to 6.
    EXPECT_EQ(f->EditDelka->value(), 6);

    // Prefix and suffix make nine characters, and six digits bring that to 15, the figure quoted
    // in the question.
    type(f->EditPrefix, qs("ABCDEF"));
    type(f->EditSuffix, qs("XYZ"));
    f->EditDelka->setValue(8);
    emit f->EditDelka->editingFinished();
    scripted->push(ScriptedAnswer::Press(1)); // the length question: Cancel
    EXPECT_FALSE(f->Potvrdit());
    EXPECT_TRUE(lastText().contains(qs("(15 znaků)"))) << lastText().toStdString();
}

TEST_F(SeriesForms, PickReturnsTheSeriesIdAndItsOwnCode)
{
    openModule();
    for (const char *kod : {"6;7;0;0001", "6;7;0;0002"}) {
        rady().Append();
        rady().FieldByName(qs("Kod"))->SetAsString(qs(kod));
        rady().FieldByName(qs("Nazev"))->SetAsString(qs(kod));
        rady().FieldByName(qs("_Maska"))->SetAsString(qs("@@@"));
        rady().FieldByName(qs("_Typ"))->SetAsInteger(1);
        rady().Post();
    }
    // After the loop the last posted record is current, so this is the Id of series 0002.
    const int id2 = rady().FieldByName(qs("Id"))->AsInteger();
    // Goes in as the series to start from and comes back as the chosen one, in the short form
    // without the leading parts.
    QString kod = qs("0002");
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &list = dynamic_cast<TfCisRadaSezn &>(d);
        EXPECT_EQ(list.windowTitle(), qs("Číselná řada - Faktury"));
        EXPECT_GE(list.DBGridEh1->FindColumn(qs("_Typ")), 0) << "series per type show the type";
        EXPECT_EQ(list.DBGridEh1->Column(list.DBGridEh1->FindColumn(qs("Kod")))->Title(), qs("Kód"));
        // The second series being current shows that the list was positioned by the code passed
        // in.
        EXPECT_EQ(list.DataSetCis()->FieldByName(qs("Kod"))->DisplayText(), qs("0002")) << "the series' own code";
        list.BtnOKClick();
    }));
    const Variant id = TfCisRadaSezn::OpenCisRadaVyber(faktury, kod, 0, 0);
    EXPECT_EQ(id.toInt(), id2);
    EXPECT_EQ(kod, qs("0002"));
    // The shared series table shows its own texts again once the list is gone.
    ASSERT_TRUE(rady().Locate(qs("Id"), id));
    EXPECT_EQ(rady().FieldByName(qs("Kod"))->DisplayText(), qs("6;7;0;0002"));
    // While the list was open these fields had display texts of their own; here the raw code and
    // type number are back.
    EXPECT_EQ(rady().FieldByName(qs("_Typ"))->DisplayText(), qs("1"));
}

TEST_F(SeriesForms, ThePremisesFrameTakesTheChoiceOfItsButtonAndOfSpace)
{
    MemTable md;
    md.AddField(qs("cProvozovny"), ftInteger);
    md.CreateDataSet();
    md.AppendRecord({Variant(2)});
    // The table and the data source are declared before the frame bound to them, so they are
    // destroyed after it.
    DataSource ds(&md);
    TFrmCProv frame;
    frame.Init(true);
    frame.Bind(&ds, qs("cProvozovny"));
    frame.setEnabled(true);
    QStringList offered;
    QString answer;
    // Stands in for the premises picker: it records the number it was offered, then either
    // replaces it and returns true or, with an empty answer, returns false like a cancelled
    // choice.
    spol().vyberProvozovnu = [&](QString &cislo) {
        offered << cislo;
        if (answer.isEmpty()) return false;
        cislo = answer;
        return true;
    };
    const auto stored = [&md] { return md.FieldByName(qs("cProvozovny"))->AsInteger(); };

    answer = qs("3");
    frame.btnVyber->click();
    EXPECT_EQ(stored(), 3);
    answer.clear();
    // Space in the lookup opens the same choice as the button. It is offered 3, the value stored
    // by the previous choice.
    QTest::keyClick(frame.Lookup, Qt::Key_Space);
    EXPECT_EQ(stored(), 3) << "a cancelled choice keeps the premises";
    EXPECT_EQ(offered, (QStringList{qs("2"), qs("3")})) << "the choice starts at the current premises";

    frame.setEnabled(false);
    // The click on the disabled frame must not reach the picker, so the number of offers stays at
    // 2.
    frame.btnVyber->click();
    EXPECT_EQ(offered.size(), 2) << "a disabled frame offers nothing";
    // The hook captures local variables but lives in a shared object, so it is removed before they
    // go out of scope.
    spol().vyberProvozovnu = nullptr;
}
