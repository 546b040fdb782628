// Storing changed user-field definitions: a field whose type changed has its
// stored values converted into its new column (a value that cannot be
// converted is lost only when the user agrees), a deleted field has its
// values cleared, and a refusal leaves definitions and values as they were.

#include "EditFormFixture.h"

#include "FrameworkTables.h"
#include "uVPClass.h"
#include "uVPEdit.h"
#include "uVPSezn.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace editform;

namespace {
// The 12 and 0 are the TypTab and TypAg that value() writes into its rows, and TDokladVPClass is
// built with the same 12; they must agree, or definitions and rows would not belong together.
const TTypTabAg Doklady = MakeTypTabAg(aplPelvar, 12, 0);

class TDokladVPClass : public cisrada::TDokladClassBase<TDokladVPClass, 12> {
public:
    QString ClassName() const override { return QStringLiteral("TDokladVP"); }
    QString GetName() const override { return QStringLiteral("Doklad"); }
    bool GetMaVP() const override { return true; }
};

struct VPSezn : EditFormDb {
    VPSezn()
    {
        CreateFrameworkTables(db, "Pvr", {"VolnePozice"});
        RegisterUrClass(TDokladVPClass::Instance());
        TVPClass::SetTypTab(4);
        CreateVPClass();
        // The lambda asks VPClass() on each call instead of keeping a pointer, so it does not hold
        // on to definitions that the destructor has freed.
        services->vpDefinitions = []() -> const IUrVPDefinitions * { return VPClass(); };
    }
    ~VPSezn() override { FreeVPClass(); }

    // Adds a field to the shared definitions, which take ownership of the record. Type and length
    // are set before SetNazevPoleVP picks the column, and Add comes last, so the column is chosen
    // against the fields already present: two text fields get two different columns.
    TVPZaznam &definition(TTypVP typ, const QString &nazev, uint16_t delka = 0)
    {
        auto vp = std::make_unique<TVPZaznam>();
        vp->SetTypTabAg(Doklady);
        vp->SetTypVP(typ);
        vp->SetNazev(nazev);
        vp->SetDelka(delka);
        vp->SetNazevPoleVP(*VPClass());
        return VPClass()->Add(std::move(vp));
    }
    void value(int idRec, const QString &column, const QString &sqlValue)
    {
        // The value is spliced in as SQL, so a text brings its own quotes and NULL can be written
        // too. It is substituted last, so a percent sign in it is not mistaken for a placeholder.
        exec(qs("INSERT INTO VolnePozice (IdRec, TypTab, TypAg, %1) VALUES (%2, 12, 0, %3)")
                 .arg(column)
                 .arg(idRec)
                 .arg(sqlValue));
    }
    // The dialog over a copy of the definitions, as it opens.
    template <class Dialog = TfVPSezn>
    std::unique_ptr<Dialog> dialog()
    {
        auto f = std::make_unique<Dialog>();
        f->FPripojeni = pripojeni;
        f->FVPClass->Assign(*VPClass());
        f->NaplnStrom();
        return f;
    }
    // Finds the record in the dialog's own list, not in VPClass(), so what a test changes on it
    // reaches the shared definitions only through DataSave().
    TVPZaznam &copyOf(TfVPSezn &f, const QString &column)
    {
        TVPZaznam *vp = f.FVPClass->FindVPZaznam(Doklady, column);
        EXPECT_NE(vp, nullptr) << column.toStdString();
        return *vp;
    }
    // What the edit dialog does when the user picks another type.
    static QString changeType(TfVPSezn &f, TVPZaznam &vp, TTypVP typ, uint16_t decimals)
    {
        // The current column name has to be taken here, while the record still has it;
        // SetNazevPoleVP below replaces it with one for the new type.
        vp.ZmenaTypVP(vp.NazevPoleVP());
        vp.SetTypVP(typ);
        vp.SetDelka(0);
        vp.SetDM(decimals);
        vp.SetNazevPoleVP(*f.FVPClass);
        return vp.NazevPoleVP();
    }
};

// Definitions guarded by a settings right, as a product would configure it.
class TfVPSeznSPravem : public TfVPSezn {
public:
    static constexpr int Pravo = 7;
    int PravoNastaveni() const override { return Pravo; }
};

} // namespace

TEST_F(VPSezn, ATextFieldTurnedIntoANumberKeepsTheValuesThatAreNumbers)
{
    const QString textCol = definition(vpString, qs("Výkon"), 10).NazevPoleVP();
    value(1, textCol, qs("'12,5'"));
    value(2, textCol, qs("'sever'"));
    value(3, textCol, qs("NULL"));

    struct Case {
        const char *name;
        int answer; // the button pressed at "Data budou ztracena"
        bool stored;
    };
    // The refusal runs first because it must leave rows and definitions untouched, which gives the
    // second round the same starting point. The other way round, the text field would already be
    // gone.
    for (const Case &c : {Case{"the user refuses to lose a value", 1, false}, Case{"the user agrees", 0, true}}) {
        SCOPED_TRACE(c.name);
        auto f = dialog();
        const QString numberCol = changeType(*f, copyOf(*f, textCol), vpNumber, 2);
        ASSERT_NE(numberCol, textCol);
        dialogs->push(ScriptedAnswer::Press(c.answer));
        if (!c.stored) {
            EXPECT_THROW(f->DataSave(), EAbort);
            EXPECT_TRUE(lastText().contains(qs("sever"))) << lastText().toStdString();
            EXPECT_EQ(rows(qs("SELECT %1 FROM VolnePozice ORDER BY IdRec").arg(textCol)),
                      (QStringList{qs("12,5"), qs("sever"), QString()}));
            EXPECT_EQ(rows(qs("SELECT Count(*) FROM Cis WHERE Kod = 'VolnePozice'")), QStringList{qs("0")})
                << "no definitions stored";
            EXPECT_EQ(VPClass()->FindVPZaznam(Doklady, textCol)->TypVP(), vpString);
            continue;
        }
        f->DataSave();
        // The stored '12,5' with a decimal comma has to arrive as the number 12.5, and in row 1
        // alone.
        EXPECT_EQ(rows(qs("SELECT IdRec FROM VolnePozice WHERE %1 = 12.5").arg(numberCol)), QStringList{qs("1")});
        // Two rows are empty for different reasons: row 2 lost 'sever', row 3 had nothing to
        // convert.
        EXPECT_EQ(rows(qs("SELECT Count(*) FROM VolnePozice WHERE %1 IS NULL").arg(numberCol)), QStringList{qs("2")});
        EXPECT_EQ(rows(qs("SELECT Count(*) FROM VolnePozice WHERE %1 <> ''").arg(textCol)), QStringList{qs("0")});
        const TVPZaznam *stored = VPClass()->FindVPZaznam(Doklady, numberCol);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->TypVP(), vpNumber);
        EXPECT_EQ(VPClass()->FindVPZaznam(Doklady, textCol), nullptr);
    }
}

TEST_F(VPSezn, ADeletedFieldLosesItsValuesAndTheOthersKeepTheirs)
{
    const QString gone = definition(vpString, qs("Střecha"), 20).NazevPoleVP();
    const QString kept = definition(vpString, qs("Revize"), 20).NazevPoleVP();
    // Both columns sit in one row, so clearing by row instead of by column would also lose 'ano'.
    exec(qs("INSERT INTO VolnePozice (IdRec, TypTab, TypAg, %1, %2) VALUES (1, 12, 0, 'jih', 'ano')").arg(gone, kept));

    auto f = dialog();
    copyOf(*f, gone).SetDel(true);
    f->DataSave();

    // rows() joins the columns of a row with a bar, so a cleared first column and a kept second
    // one read '|ano'.
    EXPECT_EQ(rows(qs("SELECT %1, %2 FROM VolnePozice").arg(gone, kept)), QStringList{qs("|ano")});
    EXPECT_EQ(VPClass()->FindVPZaznam(Doklady, gone), nullptr);
    EXPECT_NE(VPClass()->FindVPZaznam(Doklady, kept), nullptr);
    // The stored definitions name only the field that is left.
    const QStringList data = rows(qs("SELECT Data FROM Cis WHERE Kod = 'VolnePozice'"));
    ASSERT_EQ(data.size(), 1);
    EXPECT_TRUE(data[0].contains(qs("Revize")));
    EXPECT_FALSE(data[0].contains(qs("Střecha")));
}

TEST_F(VPSezn, ClearingTheValuesOfADeletedFieldNeedsTheSettingsRight)
{
    const QString gone = definition(vpString, qs("Střecha"), 20).NazevPoleVP();
    value(1, gone, qs("'jih'"));
    bool maPravo = false;
    // maPravo is captured by reference, so setting it later grants the right without replacing the
    // service. Every other right is granted throughout, so a refusal can only come from Pravo.
    services->maPristup = [&maPravo](int pravo) { return pravo != TfVPSeznSPravem::Pravo || maPravo; };

    {
        SCOPED_TRACE("without the right nothing is stored or cleared");
        auto f = dialog<TfVPSeznSPravem>();
        copyOf(*f, gone).SetDel(true);
        try {
            f->DataSave();
            ADD_FAILURE() << "the save went on without the right";
        } catch (const EErrorMX &e) {
            EXPECT_TRUE(e.message().contains(qs("K této operaci nemáte přístup."))) << e.message().toStdString();
        }
        EXPECT_EQ(rows(qs("SELECT %1 FROM VolnePozice").arg(gone)), QStringList{qs("jih")});
        EXPECT_EQ(rows(qs("SELECT Count(*) FROM Cis WHERE Kod = 'VolnePozice'")), QStringList{qs("0")});
        EXPECT_NE(VPClass()->FindVPZaznam(Doklady, gone), nullptr);
    }
    {
        SCOPED_TRACE("a change that clears nothing needs no right");
        auto f = dialog<TfVPSeznSPravem>();
        // Renaming keeps the column, and maPravo is still false here, so the save has to pass
        // without the right.
        copyOf(*f, gone).SetNazev(qs("Střecha jih"));
        f->DataSave();
        EXPECT_EQ(rows(qs("SELECT %1 FROM VolnePozice").arg(gone)), QStringList{qs("jih")});
    }
    {
        SCOPED_TRACE("with the right the values are cleared");
        maPravo = true;
        auto f = dialog<TfVPSeznSPravem>();
        copyOf(*f, gone).SetDel(true);
        f->DataSave();
        EXPECT_EQ(rows(qs("SELECT %1 FROM VolnePozice").arg(gone)), QStringList{QString()});
        EXPECT_EQ(VPClass()->FindVPZaznam(Doklady, gone), nullptr);
    }
}

TEST_F(VPSezn, EnterConfirmsBothDialogsNotTheirOtherButtons)
{
    // Starts at -1 so that a script which never ran, or left early at an ASSERT, fails the check
    // for 1 at the end.
    int definic = -1;
    dialogs->push(ScriptedAnswer::Do([&definic](QDialog &d) {
        auto &sezn = dynamic_cast<TfVPSezn &>(d);
        EXPECT_TRUE(sezn.btnOK->isDefault());
        ASSERT_GT(sezn.jvStrom->topLevelItemCount(), 0);
        QTreeWidgetItem *trida = sezn.jvStrom->topLevelItem(0);
        sezn.jvStrom->setCurrentItem(trida);
        // The click opens the edit dialog, which takes the second queued script and closes before
        // click() returns, so childCount() already counts the new field.
        sezn.btnPridat->click();
        definic = trida->childCount();
        ASSERT_TRUE(sezn.btnOK->isEnabled());
        // Focus goes to the tree so that Return reaches btnOK as the default button and not as the
        // focused one.
        sezn.jvStrom->setFocus();
        QTest::keyClick(sezn.jvStrom, Qt::Key_Return);
    }));
    // A code-list field shows "Číselník"; Enter in the name still confirms.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &e = dynamic_cast<TfVPEdit &>(d);
        e.cbTypVP->setCurrentIndex(e.cbTypVP->findData(QString::number(vpCis)));
        // The extra button has to be on screen, otherwise Return could not go to it by mistake and
        // the test would prove nothing.
        ASSERT_TRUE(e.btnCis->isVisible());
        e.editNazev->setFocus();
        e.editNazev->setText(qs("Barva střechy"));
        QTest::keyClick(e.editNazev, Qt::Key_Return);
    }));
    ASSERT_TRUE(TfVPSezn::OpenVPSezn(Doklady, pripojeni, true)) << lastText().toStdString();
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(definic, 1);
    const TVPZaznamList ulozene = VPClass()->CreateVPListForClass(Doklady);
    ASSERT_EQ(ulozene.size(), 1u);
    EXPECT_EQ(ulozene[0]->Nazev(), qs("Barva střechy"));
    EXPECT_EQ(ulozene[0]->TypVP(), vpCis);
}
