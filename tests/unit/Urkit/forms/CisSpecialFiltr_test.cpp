// Saved filters of a register: new codes, copies, edits, the pick of a code,
// and the frame in which the default filter is chosen.
#include "uCis.h"
#include "uCisSpecial.h"
#include "uCisSpecialFiltr.h"
#include "uFiltrMX.h"
#include "uNasFiltrFrame.h"

#include "AdoMD.h"
#include "CapturedLog.h"
#include "Exception.h"
#include "Field.h"
#include "FrameworkTables.h"
#include "JetTestDb.h"
#include "MemTable.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "UrTestClasses.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include "FiltrTestColumns.h"

#include <gtest/gtest.h>

namespace {

// One filter row in the form the Data column keeps: fields parted by tabs, closed by CR LF. The
// copy test compares the stored text with it as a whole, so tabs and line end matter.
const QString Rows = QStringLiteral("\tElektrarna.Pocet\tPocet\t3\t5\t2\t3\t\t\r\n");

// The filter is built on the connection of db and is declared last, so it is destroyed before the
// database goes.
class SavedFilters : public ::testing::Test {
protected:
    JetTestDb db;
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<TFiltr> filtr;

    void SetUp() override
    {
        CreateFrameworkTables(db.db, "Pvr", {"Cis"});
        // The codes leave a gap at 0002 on purpose: the next free code is expected after the
        // highest one, not in the gap. Data1 is left out, so a condition found there later was
        // built by the code under test.
        for (const char *kod : {"0001", "0003"})
            db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, Pozn, Data, EditMode) VALUES (42, '%1', "
                                   "'Filtr %1', 'pozn', '%2', 0)")
                        .arg(QString::fromLatin1(kod), Rows));
        // A row of agenda 43. If the agenda were ignored, it would raise the record counts and
        // push the next new code from 0004 to 0008.
        db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (43, '0007', 'Cizí')"));
        TTypTabAg ag;
        ag.TypAg = 42;
        filtr = std::make_unique<TFiltr>(db.pripojeni, TFieldDefsMXArray{ElektrarnaColumn("Pocet", ftInteger)}, ag,
                                         QStringLiteral("Elektrárny"));
    }
    // The editor answers OK after checking what it was opened with.
    void editorOk(QString expectKod, QString expectNazev, std::function<void(TfFiltrMX &)> change = {})
    {
        // The answer is only queued here and runs when the editor opens, so editorOk has to come
        // before Novy or Opravit. The lambda outlives this call, hence the captures by value.
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &form = static_cast<TfFiltrMX &>(d);
            EXPECT_EQ(form.editKod->text(), expectKod);
            EXPECT_EQ(form.editNazev->text(), expectNazev);
            // The change comes after the checks, so these see the values the editor was opened
            // with, and before OK, so it is part of what is saved.
            if (change) change(form);
            form.btnOK->click();
        }));
    }
};

TEST_F(SavedFilters, NewCopyEditAndPick)
{
    TfCisSpecialFiltr window(nullptr, *filtr);
    window.Nacist();
    EXPECT_EQ(window.md1.RecordCount(), 2);

    // 0003 is the highest code of agenda 42, so a new filter is offered 0004. The name starts
    // empty.
    editorOk(QStringLiteral("0004"), QString(), [](TfFiltrMX &form) {
        form.editNazev->setText(QStringLiteral("Nový"));
        form.SetPole1(0, QStringLiteral("Elektrarna.Pocet"));
        form.SetPole2(0, tpHodnota, 9, {});
    });
    window.Novy(false);
    // Besides the rows, saving stores the finished condition: the field set by SetPole1 and the
    // value 9 set by SetPole2 become (Elektrarna.Pocet=9).
    EXPECT_EQ(db.value(QStringLiteral("SELECT Data1 FROM Cis WHERE TypAg = 42 AND Kod = '0004'")).toString(),
              QStringLiteral("(Elektrarna.Pocet=9)"));
    // After the save the list stands on the new record. That is why the test has to locate 0001
    // before copying it.
    EXPECT_EQ(window.md1.FieldByName(QStringLiteral("kod"))->AsString(), QStringLiteral("0004"));

    // A copy keeps the rows under a new code.
    window.md1.Locate(QStringLiteral("kod"), QStringLiteral("0001"));
    // Novy(true) copies the current record. The code moves on from 0004 to 0005 and the name gets
    // the suffix " - Kopie".
    editorOk(QStringLiteral("0005"), QStringLiteral("Filtr 0001 - Kopie"));
    window.Novy(true);
    EXPECT_EQ(db.value(QStringLiteral("SELECT Data FROM Cis WHERE Kod = '0005'")).toString(), Rows);
    // The source row had no Data1, so this condition was not copied but built from the rows while
    // saving.
    EXPECT_EQ(db.value(QStringLiteral("SELECT Data1 FROM Cis WHERE Kod = '0005'")).toString(),
              QStringLiteral("(Elektrarna.Pocet>2)"));

    // An edit that takes another filter's code is refused.
    window.md1.Locate(QStringLiteral("kod"), QStringLiteral("0005"));
    // The editor opens with the record's own code 0005. Changing it to 0003, which is taken, makes
    // Opravit throw instead of leaving two filters under one code.
    editorOk(QStringLiteral("0005"), QStringLiteral("Filtr 0001 - Kopie"),
             [](TfFiltrMX &form) { form.editKod->setText(QStringLiteral("0003")); });
    EXPECT_THROW(window.Opravit(), EErrorMX);

    // Picking preselects the given code.
    QString kod = QStringLiteral("0003");
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &w = static_cast<TfCisSpecialFiltr &>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Filtry pro evidenci \"Elektrárny\""));
        EXPECT_EQ(w.md1.FieldByName(QStringLiteral("kod"))->AsString(), QStringLiteral("0003"));
        // 0001, 0003, 0004 and 0005: the two created above are offered too, the filter of agenda
        // 43 is not.
        EXPECT_EQ(w.md1.RecordCount(), 4);
        w.btnOK->click();
    }));
    // The code goes in as the row to preselect and comes back as the row picked, so here it stays
    // 0003.
    ASSERT_TRUE(TfCisSpecialFiltr::VyberKodFiltru(kod, *filtr));
    EXPECT_EQ(kod, QStringLiteral("0003"));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfCisSpecialFiltr &>(d).BitBtn1->click(); }));
    EXPECT_FALSE(TfCisSpecialFiltr::VyberKodFiltru(kod, *filtr));
}

TEST_F(SavedFilters, DeleteRespectsTheEditMode)
{
    db.exec(QStringLiteral("UPDATE Cis SET EditMode = 1 WHERE Kod = '0003'"));
    TfCisSpecialFiltr window(nullptr, *filtr);
    // A protected filter is refused, then the manager may override it.
    bool mngrPovoli = false;
    // The hook is static and holds a reference to a local variable. It has to be reset before the
    // test ends, or a later test would call it with a dangling reference.
    TfCis::MngrPristupHook() = [&mngrPovoli] {
        if (!mngrPovoli) Abort();
    };
    // The refusal goes first because it leaves the record in place; the permitted pass removes
    // 0003, and nothing would be left to refuse.
    for (const bool povoli : {false, true}) {
        mngrPovoli = povoli;
        window.Nacist(QStringLiteral("0003"));
        // The message that the record cannot be deleted comes in both passes. What differs is
        // whether the hook then aborts or lets the deletion go on.
        dialogs->push(ScriptedAnswer::Press(0));
        if (povoli) window.Smazat();
        else EXPECT_THROW(window.Smazat(), EAbort);
        EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Tento záznam nelze smazat."));
        // No row gives a clear value, so the Id is expected to be clear exactly in the pass where
        // the deletion was permitted.
        EXPECT_EQ(db.value(QStringLiteral("SELECT Id FROM Cis WHERE Kod = '0003'")).isClear(), povoli);
    }
    TfCis::MngrPristupHook() = nullptr;
    window.Nacist(QStringLiteral("0001"));
    dialogs->push(ScriptedAnswer::Press(0)); // Yes
    window.Smazat();
    // The list is limited to agenda 42, which has lost both of its filters; 0007 is still in the
    // table but does not count.
    EXPECT_EQ(window.md1.RecordCount(), 0);
    EXPECT_TRUE(db.value(QStringLiteral("SELECT Id FROM Cis WHERE Kod = '0001'")).isClear());
}

TEST_F(SavedFilters, SharedTableLimitedToOneAgenda)
{
    urtest::UrFramework framework;
    db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, IdMaster) VALUES (42, '0009', 'Podřízený', 5)"));
    db.exec(QStringLiteral("UPDATE Cis SET IdMaster = 5 WHERE Kod = '0003'"));
    // A master of -1 sets no limit, while 5 leaves 0003 and 0009. Zero is a real value to match,
    // not a second way of saying "no limit", and no row has it. The additional condition is joined
    // by AND: of the two rows under 5 it drops 0003.
    const struct {
        int idMaster;
        const char *additional;
        QStringList kody;
    } cases[] = {
        {-1, "", {QStringLiteral("0001"), QStringLiteral("0003"), QStringLiteral("0009")}},
        {5, "", {QStringLiteral("0003"), QStringLiteral("0009")}},
        {0, "", {}},
        {5, "(Kod <> '0003')", {QStringLiteral("0009")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.idMaster);
        TAdoMD md;
        md.SetADOConnection(&db.db);
        md.SetLoadFromAdo(true);
        // The statement names no agenda, so the absence of 0007 from the results is the work of
        // OpenDatasetSpecial. The order by code makes the lists comparable.
        md.SetCommandText(QStringLiteral("SELECT Id, Kod, Nazev FROM Cis\r\nORDER BY Kod"));
        md.AddField(QStringLiteral("Id"), ftInteger);
        md.AddField(QStringLiteral("Kod"), ftWideString, 15);
        md.AddField(QStringLiteral("Nazev"), ftWideString, 50);
        md.Open();
        // The capture starts inside the loop and after Open, so the single warning expected below
        // belongs to this one call.
        ScopedCapturedLog log;
        TTypTabAg ag;
        ag.TypAg = 42;
        TfCisSpecial::OpenDatasetSpecial(md, ag, c.idMaster, QString::fromLatin1(c.additional), true);
        QStringList kody;
        for (md.First(); !md.Eof(); md.Next()) kody << md.FieldByName(QStringLiteral("Kod"))->AsString();
        EXPECT_EQ(kody, c.kody);
        EXPECT_EQ(md.Tag(), 42);
        // No record class is registered for the agenda: logged, not refused.
        const QStringList warnings = log.lines().filter(QStringLiteral("Nenalezen CisZaznamClass "));
        // An assertion that ends the test, because the lines after it read the first warning.
        ASSERT_EQ(warnings.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(warnings[0].endsWith(QStringLiteral(" - Proveď registraci."))) << warnings[0].toStdString();
    }
}

TEST_F(SavedFilters, DefaultFilterFrame)
{
    MemTable parsys;
    parsys.AddField(QStringLiteral("DefFiltr"), ftWideString, 50);
    parsys.CreateDataSet();
    // The setting is one text with tabs after its parts: the kind as an index into the combo, the
    // days back and the filter code. Here it is kind 2, 0 days, code 0003.
    parsys.AppendRecord({Variant(QStringLiteral("2\t0\t0003\t"))});
    int changes = 0;

    TfNasFiltrFrame frame;
    frame.Init(parsys.FieldByName(QStringLiteral("DefFiltr")), filtr.get(), true, [&changes] { ++changes; });
    EXPECT_EQ(frame.comboTyp->count(), 3);
    EXPECT_EQ(frame.comboTyp->currentText(), QStringLiteral("Vybrat filtr"));
    EXPECT_EQ(frame.editKodFiltru->text(), QStringLiteral("0003"));
    EXPECT_EQ(frame.GetDefFiltrStr(), QStringLiteral("2\t0\t0003\t"));
    // Filling the controls from the field must not count as a change by the user.
    EXPECT_EQ(changes, 0);

    // Leaving the saved-filter kind clears its code and opens the days for editing.
    frame.comboTyp->setCurrentIndex(1);
    EXPECT_TRUE(frame.editKodFiltru->text().isEmpty());
    EXPECT_FALSE(frame.editDniZpet->isReadOnly());
    frame.editDniZpet->setValue(30);
    // One action may notify more than once, so the exact number is not tested.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(parsys.State(), dsEdit);
    EXPECT_EQ(frame.GetDefFiltrStr(), QStringLiteral("1\t30\t\t"));

    // Coming back to kind 2 resets the 30 days to 0 but does not bring back the code 0003, so the
    // text cannot be composed.
    frame.comboTyp->setCurrentIndex(2);
    EXPECT_EQ(frame.editDniZpet->value(), 0);
    try {
        frame.GetDefFiltrStr();
        ADD_FAILURE() << "accepted without a code";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Není definovaný kód filtru. Evidence: Elektrárny"));
    }

    // Without the quick filter the kind is not offered.
    TfNasFiltrFrame other;
    // The frame also works with no field, filter or callback; it then starts at kind 0 with no
    // days and no code.
    other.Init(nullptr, nullptr, false, {});
    EXPECT_EQ(other.comboTyp->count(), 2);
    EXPECT_EQ(other.GetDefFiltrStr(), QStringLiteral("0\t0\t\t"));
}

} // namespace
