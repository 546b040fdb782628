// The record list's default-filter dialog over a real database: the user's
// choice goes into the system parameters and the list reopens with it.

#include "RecordListFixture.h"

#include "../../records/TabUrFixture.h"
#include "DefFiltrRec.h"
#include "FrameworkTables.h"
#include "uCisZaznam.h"
#include "uCisSpecialFiltr.h"
#include "uFiltrClass.h"
#include "uNasFiltrFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

using namespace reclist;

// The code list of the orders' saved filters, registered as the product
// registers one per filter agenda.
class TCisFiltrZakazkaClass : public TZaznamClassOf<TCisFiltrZakazkaClass, TCisZaznamClass, TCisZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TCisFiltrZakazka"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override { return 42; }
};

// Orders whose saved filters are kept under that agenda.
class TZakazkaFiltrClass : public TZaznamClassOf<TZakazkaFiltrClass, TZakazkaClass, TZakazka> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaFiltr"); }
    TTypTabAg GetTypTabAgFiltr() const override { return TCisFiltrZakazkaClass::Instance().GetTypTabAg(); }
};

// The orders list with the saved filters of its agenda and a default filter
// in the user's system parameters.
class TZakazkaDefFiltrSezn : public TZakazkaSezn {
public:
    using TZakazkaSezn::TZakazkaSezn;
    const TZaznamClass *GetZaznamClass() const override { return &TZakazkaFiltrClass::Instance(); }
    void GetDefFiltrFieldName(QString &text) override { text = QStringLiteral("DefFiltrZakazka"); }
    std::unique_ptr<ISeznFiltrEngine> CreateFiltrEngine() override { return TfFormUrSezn::CreateFiltrEngine(); }
};

class TZakazkaDefFiltrSeznClass
    : public TfFormUrSeznClassOf<TZakazkaDefFiltrSeznClass, TZakazkaSeznClass, TZakazkaDefFiltrSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaDefFiltrSezn"); }
};

class ListDefaultFilter : public RecordListDb {
protected:
    std::unique_ptr<taburtest::TTabUrTest> tabUr;
    DataSet *parsys = nullptr;

    void SetUp() override
    {
        RecordListDb::SetUp();
        RegisterUrClass(TCisFiltrZakazkaClass::Instance());
        CreateFrameworkTables(db, "Pvr", {"Cis"});
        ulozFiltr(QStringLiteral("0001"), QStringLiteral("Prázdné"), 0);
        ulozFiltr(QStringLiteral("0002"), QStringLiteral("Pět kusů"), 5);
        // The user's system parameters with the list's field.
        tabUr = std::make_unique<taburtest::TTabUrTest>();
        parsys = tabUr->DSmdParSys_User->GetDataSet();
        parsys->AddField(QStringLiteral("DefFiltrZakazka"), ftWideString, 255);
        parsys->Open();
        parsys->Append();
        parsys->Post();
    }
    void TearDown() override
    {
        if (list) FreeSezn(list);
        list = nullptr;
        tabUr.reset();
        RecordListDb::TearDown();
    }
    // A saved filter "quantity = n" of the orders as the filter editor stores it.
    void ulozFiltr(const QString &kod, const QString &nazev, int mnozstvi)
    {
        const TFieldDefsMXArray defs = TZakazkaFiltrClass::Instance().GetFieldDefsMX();
        TFiltr filtr(pripojeni, defs, TZakazkaFiltrClass::Instance().GetTypTabAgFiltr(), QStringLiteral("Zakázky"));
        const TFieldDefMX def = FindFieldDef(QStringLiteral("Mnozstvi"), defs);
        TFiltrRec r;
        r.Pole1_nazev = FiltrPole1Name(def);
        r.Pole1_hodnota = def.DisplayLabel;
        r.Pole1_FieldType = ftInteger;
        r.TypOperator = toRovno;
        r.Pole2_TypPole = tpHodnota;
        r.Pole2_hodnota = Variant(mnozstvi);
        filtr.Rows().push_back(r);
        ExecSQL(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, Data) VALUES (42, %1, %2, %3)")
                    .arg(QuotedStr(kod), QuotedStr(nazev), QuotedStr(filtr.ListToStrHex())),
                &db);
    }
    TZakazkaDefFiltrSezn &open()
    {
        if (list) FreeSezn(list);
        auto *l = TZakazkaDefFiltrSeznClass::Instance().CreateForm(nullptr);
        list = l;
        l->pripojeni = pripojeni;
        l->ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
        l->Init();
        l->OpenTableDefFiltr(true, false);
        return *l;
    }
    QString stored() const { return parsys->FieldByName(QStringLiteral("DefFiltrZakazka"))->AsString(); }
    // The dialog: the frame's kind by its key, then what more runs before OK (or Cancel).
    void dialog(const char *kind, std::function<void(TfNasFiltrFrame &)> more = {}, const char *button = "BtnOK")
    {
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Výchozí filtr při otevření seznamu"));
            auto *frame = dynamic_cast<TfNasFiltrFrame *>(d.findChild<QWidget *>(QStringLiteral("fNasFiltrFrame")));
            ASSERT_NE(frame, nullptr);
            frame->comboTyp->setCurrentIndex(frame->comboTyp->findData(QString::fromLatin1(kind)));
            if (more) more(*frame);
            d.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        }));
    }
};

TEST_F(ListDefaultFilter, ChosenInItsDialogReopensTheListFilteredAndIsClearedAgain)
{
    TZakazkaDefFiltrSezn &l = open();
    EXPECT_EQ(rowCount(), Rows);
    EXPECT_EQ(l.labStatusFiltr->text(), QStringLiteral("Filtr: Vše"));

    // "Vybrat filtr" with the code picked in the register's saved filters.
    dialog("2", [](TfNasFiltrFrame &frame) {
        frame.btnKodFiltru->click();
        EXPECT_EQ(frame.editKodFiltru->text(), QStringLiteral("0002"));
    });
    QStringList offered;
    dialogs->push(ScriptedAnswer::Do([&offered](QDialog &d) {
        auto &w = dynamic_cast<TfCisSpecialFiltr &>(d);
        DataSet &rows = *w.DataSetCis();
        for (rows.First(); !rows.Eof(); rows.Next()) offered << rows.FieldByName(QStringLiteral("Nazev"))->AsString();
        rows.Locate(QStringLiteral("Kod"), Variant(QStringLiteral("0002")));
        w.BtnVyber->click();
    }));
    l.NastaveniVychozihoFiltru();
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Prázdné"), QStringLiteral("Pět kusů")}));
    EXPECT_EQ(stored(), DefFiltrRecToStr({tnfKod, 0, QStringLiteral("0002")}));
    EXPECT_EQ(parsys->State(), dsBrowse);
    const int pet = expected([](const Row &r) { return r.mnozstvi() == 5; });
    EXPECT_EQ(rowCount(), pet);
    EXPECT_EQ(l.labStatusFiltr->text(), QStringLiteral("Filtr: Pět kusů"));
    EXPECT_TRUE(l.BtnZrusFiltr->isHidden()) << "the default filter offers no cancelling";

    // The register opened again starts with it.
    TZakazkaDefFiltrSezn &znovu = open();
    EXPECT_EQ(znovu.DefFiltrRec().KodFiltru, QStringLiteral("0002"));
    EXPECT_EQ(rowCount(), pet);

    // Cancelled: nothing stored, the parameters' pending edit is dropped.
    dialog("0", {}, "BtnZrusit");
    znovu.NastaveniVychozihoFiltru();
    EXPECT_EQ(stored(), DefFiltrRecToStr({tnfKod, 0, QStringLiteral("0002")}));
    EXPECT_EQ(parsys->State(), dsBrowse);
    EXPECT_EQ(rowCount(), pet);

    // "Žádný": the whole list again.
    dialog("0");
    znovu.NastaveniVychozihoFiltru();
    EXPECT_EQ(stored(), DefFiltrRecToStr({tnfNull, 0, QString()}));
    EXPECT_EQ(rowCount(), Rows);
    EXPECT_EQ(znovu.labStatusFiltr->text(), QStringLiteral("Filtr: Vše"));
    EXPECT_TRUE(dialogs->allAnswered());
}

} // namespace
