// Saved filters of a register: new codes, copies, edits, the pick of a code,
// and the frame in which the default filter is chosen.
#include "UrFormsServices.h"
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
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "UrTestClasses.h"
#include "CisMemoryTable.h"
#include "uDBNavigatorMX.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include "FiltrTestColumns.h"

#include <gtest/gtest.h>

namespace {

// One stored row of the filter editor. The editor turns it into the condition
// (Elektrarna.Pocet>2), which the copy in NewCopyEditAndPick is checked against.
const QString kFooterRows = QStringLiteral("\tElektrarna.Pocet\tPocet\t3\t5\t2\t3\t\t\r\n");

// The order of the members matters: md is declared after db, so it is destroyed first, while the
// connection it points to still exists.
class SavedFilters : public ::testing::Test {
protected:
    urtest::UrFramework framework;
    JetTestDb db;
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<TFiltr> filtr;
    TAdoMD md;

    void SetUp() override
    {
        CreateFrameworkTables(db.db, "Pvr", {"Cis"});
        // The codes leave a gap at 0002 on purpose: the next new filter is expected to take 0004,
        // one above the highest code, and not to fill the gap.
        for (const char *kod : {"0001", "0003"})
            db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, Pozn, Data, EditMode) VALUES (42, '%1', "
                                   "'Filtr %1', 'pozn', '%2', 0)")
                        .arg(QString::fromLatin1(kod), kFooterRows));
        // A row of another agenda, with a higher code. If the agenda were ignored, it would show
        // up in the list and push the next code to 0008.
        db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (43, '0007', 'Cizí')"));
        TTypTabAg ag;
        ag.TypAg = 42;
        filtr = std::make_unique<TFiltr>(db.pripojeni, TFieldDefsMXArray{ElektrarnaColumn("Pocet", ftInteger)}, ag,
                                         QStringLiteral("Elektrárny"));
    }
    // The window over the caller's table of the agenda (as the lists' saved-filter table).
    std::unique_ptr<TfCisSpecialFiltr> open()
    {
        // The window works directly on the fixture's table, so after each action the tests can
        // read the list and its current row from md.
        PrepareCisTable(md, 42);
        md.SetADOConnection(&db.db);
        return TfCisSpecialFiltr::OpenCis(filtr->TypTabAgFiltr(), md, false, *filtr, QString());
    }
    // Rows are read by index instead of stepping with First and Next, so the current record, which
    // the tests check through current(), is not moved.
    QStringList kody()
    {
        QStringList out;
        for (int row = 0; row < md.RecordCount(); ++row)
            out << md.RowValue(row, md.FieldByName(QStringLiteral("Kod"))).toString();
        return out;
    }
    QString current(const char *field) { return md.FieldByName(QString::fromLatin1(field))->AsString(); }
    // The editor answers OK after checking what it was opened with.
    void editorOk(QString expectKod, QString expectNazev, std::function<void(TfFiltrMX &)> change = {})
    {
        // Everything is captured by value because the script runs later, when the editor opens and
        // this function has long returned. An empty change function means that the editor is just
        // confirmed.
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &form = static_cast<TfFiltrMX &>(d);
            EXPECT_EQ(form.editKod->text(), expectKod);
            EXPECT_EQ(form.editNazev->text(), expectNazev);
            if (change) change(form);
            form.btnOK->click();
        }));
    }
};

TEST_F(SavedFilters, NewCopyEditAndPick)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Filtr"));
    // Rows of agenda 43 must not appear here, although they are in the same table.
    EXPECT_EQ(kody(), (QStringList{QStringLiteral("0001"), QStringLiteral("0003")})); // not the other agenda's
    EXPECT_TRUE(w->DBNavigatorV1->Button(nbEdit)->isVisibleTo(w.get()));

    // A new filter takes the next free code; what the editor built is stored.
    editorOk(QStringLiteral("0004"), QString(), [](TfFiltrMX &form) {
        form.editNazev->setText(QStringLiteral("Nový"));
        form.SetPole1(0, QStringLiteral("Elektrarna.Pocet"));
        form.SetPole2(0, tpHodnota, 9, {});
    });
    w->DBNavigatorV1ClickInsert();
    // Row 0 compares Pocet with the value 9. No operator was set, so the condition comes out with
    // the equals sign.
    EXPECT_EQ(db.value(QStringLiteral("SELECT Data1 FROM Cis WHERE TypAg = 42 AND Kod = '0004'")).toString(),
              QStringLiteral("(Elektrarna.Pocet=9)"));
    EXPECT_EQ(current("Kod"), QStringLiteral("0004"));
    EXPECT_EQ(current("Nazev"), QStringLiteral("Nový"));

    // A copy keeps the rows under a new code.
    md.Locate(QStringLiteral("Kod"), QStringLiteral("0001"));
    // The copy is made from the current row, which is why the table was moved to 0001 first. 0004
    // was taken by the insert above, so the copy is offered 0005.
    editorOk(QStringLiteral("0005"), QStringLiteral("Filtr 0001 - Kopie"));
    w->KopieZaznamu();
    EXPECT_EQ(db.value(QStringLiteral("SELECT Data FROM Cis WHERE Kod = '0005'")).toString(), kFooterRows);
    // The original row was inserted without Data1, so this condition cannot have been copied. It
    // was built from the rows in Data when the editor was confirmed.
    EXPECT_EQ(db.value(QStringLiteral("SELECT Data1 FROM Cis WHERE Kod = '0005'")).toString(),
              QStringLiteral("(Elektrarna.Pocet>2)"));
    EXPECT_EQ(kody(), (QStringList{QStringLiteral("0001"), QStringLiteral("0003"), QStringLiteral("0004"),
                                   QStringLiteral("0005")}));
    EXPECT_EQ(current("Kod"), QStringLiteral("0005"));

    // An edit rewrites the row in the database and in the list.
    editorOk(QStringLiteral("0005"), QStringLiteral("Filtr 0001 - Kopie"),
             [](TfFiltrMX &form) { form.editNazev->setText(QStringLiteral("Přejmenovaný")); });
    w->DataEdit();
    EXPECT_EQ(db.value(QStringLiteral("SELECT Nazev FROM Cis WHERE Kod = '0005'")).toString(), QStringLiteral("Přejmenovaný"));
    // The list has to show the new name without being reloaded by the test, and the row count
    // below shows that the edit did not add a row.
    EXPECT_EQ(current("Nazev"), QStringLiteral("Přejmenovaný"));
    EXPECT_EQ(md.RecordCount(), 4);

    // An edit that takes another filter's code is refused and changes nothing.
    editorOk(QStringLiteral("0005"), QStringLiteral("Přejmenovaný"),
             [](TfFiltrMX &form) { form.editKod->setText(QStringLiteral("0003")); });
    // The code is refused with an exception after the editor was confirmed, and the count below
    // shows that 0003 still belongs to one filter.
    EXPECT_THROW(w->DataEdit(), EErrorMX);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Cis WHERE Kod = '0003'")).toInt(), 1);

    // The editor cancelled: nothing written.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfFiltrMX &>(d).btnZrusit->click(); }));
    w->DBNavigatorV1ClickInsert();
    EXPECT_EQ(md.RecordCount(), 4);
    // A scripted answer that was never used would mean that an expected editor did not open.
    EXPECT_TRUE(dialogs->allAnswered());

    w->resize(620, 360);
    w->show();
    SaveScreenshot(*w, "saved-filters");
}

TEST_F(SavedFilters, PickingAFilterCode)
{
    // Without a table of the caller's the window reads the agenda into its own.
    QString kod = QStringLiteral("0003");
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        // The cast to a reference throws if some other dialog opens, so a wrong window cannot pass
        // unnoticed.
        auto &w = dynamic_cast<TfCisSpecialFiltr &>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Filtry pro evidenci \"Elektrárny\""));
        EXPECT_EQ(w.DataSetCis()->FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("0003"));
        EXPECT_EQ(w.DataSetCis()->RecordCount(), 2);
        EXPECT_TRUE(w.PanelVyber->isVisibleTo(&w));
        w.DataSetCis()->First();
        w.BtnVyber->click();
    }));
    ASSERT_TRUE(TfCisSpecialFiltr::VyberKodFiltru(kod, db.pripojeni, nullptr, *filtr));
    EXPECT_EQ(kod, QStringLiteral("0001"));
    // Closing without a choice returns false and leaves the caller's code alone: it stays 0001.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfCisSpecialFiltr &>(d).BtnZavritVyber->click(); }));
    EXPECT_FALSE(TfCisSpecialFiltr::VyberKodFiltru(kod, db.pripojeni, nullptr, *filtr));
    EXPECT_EQ(kod, QStringLiteral("0001"));

    // The caller's table, closed before, is closed again; a record class gives the register.
    PrepareCisTable(md, 42);
    md.SetADOConnection(&db.db);
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &w = dynamic_cast<TfCisSpecialFiltr &>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Filtry pro evidenci \"Výrobny\""));
        w.DataSetCis()->Last();
        w.BtnVyber->click();
    }));
    // The table is passed in closed. The call opens it for the window and must close it again, as
    // the check of Active() below shows.
    ASSERT_TRUE(TfCisSpecialFiltr::VyberKodFiltru(kod, db.pripojeni, &md, urtest::TVyrobnaFiltrClass::Instance()));
    EXPECT_EQ(kod, QStringLiteral("0003"));
    EXPECT_FALSE(md.Active());

    // A register without a filter agenda has no saved filters.
    TFiltr bezAgendy(db.pripojeni, {}, {}, QStringLiteral("Elektrárny"));
    // A try block is used because the end of the message is checked, not just the type of the
    // exception.
    try {
        TfCisSpecialFiltr::VyberKodFiltru(kod, db.pripojeni, nullptr, bezAgendy);
        ADD_FAILURE() << "opened without an agenda";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Není nastaven TypTabAg. Filtr"))) << e.message().toStdString();
    }
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(SavedFilters, DeleteRespectsTheEditMode)
{
    db.exec(QStringLiteral("UPDATE Cis SET EditMode = 1 WHERE Kod = '0003'"));
    auto w = open();
    // A protected filter is refused, then the manager may override it.
    bool mngrPovoli = false;
    ScopedServices<TUrFormsServices> forms;
    // Stands in for the manager's approval: Abort() throws EAbort and so stops the deletion, while
    // returning normally lets it go on. The flag is captured by reference, so the loop can change
    // the answer between passes.
    forms->MngrPristup = [&mngrPovoli] {
        if (!mngrPovoli) Abort();
    };
    // The refusal has to come first, because the approved pass really deletes the row and leaves
    // nothing to refuse.
    for (const bool povoli : {false, true}) {
        SCOPED_TRACE(povoli);
        mngrPovoli = povoli;
        md.Locate(QStringLiteral("Kod"), QStringLiteral("0003"));
        dialogs->push(ScriptedAnswer::Press(0));
        if (povoli) w->DBNavigatorV1ClickDelete();
        else EXPECT_THROW(w->DBNavigatorV1ClickDelete(), EAbort);
        EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Tento záznam nelze smazat."));
        // A query that finds no row gives a clear value, so the result is clear exactly when the
        // filter was deleted.
        EXPECT_EQ(db.value(QStringLiteral("SELECT Id FROM Cis WHERE Kod = '0003'")).isClear(), povoli);
        EXPECT_EQ(kody().contains(QStringLiteral("0003")), !povoli);
    }
    // An ordinary filter goes after the question, answered No and then Yes.
    for (const int button : {1, 0}) {
        // The position is set again in each pass. No comes before Yes, since the row must survive
        // the first pass to be deleted in the second.
        md.Locate(QStringLiteral("Kod"), QStringLiteral("0001"));
        dialogs->push(ScriptedAnswer::Press(button));
        w->DBNavigatorV1ClickDelete();
        EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Smazat záznam ?"));
        EXPECT_EQ(db.value(QStringLiteral("SELECT Id FROM Cis WHERE Kod = '0001'")).isClear(), button == 0);
    }
    EXPECT_EQ(md.RecordCount(), 0);
    // The filter of the other agenda must outlive the emptying of this one.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Cis WHERE TypAg = 43")).toInt(), 1);
}

TEST_F(SavedFilters, SharedTableLimitedToOneAgenda)
{
    db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, IdMaster) VALUES (42, '0009', 'Podřízený', 5)"));
    db.exec(QStringLiteral("UPDATE Cis SET IdMaster = 5 WHERE Kod = '0003'"));
    // A master of -1 sets no limit, so all three codes come back. 5 keeps the rows under that
    // master, 0003 and 0009. 0 is a real value and not a second "no limit", so it finds nothing.
    // The additional condition is combined with the master: of 0003 and 0009 it leaves 0009.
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
        // TypAg and IdMaster are not among the selected columns, so the limit cannot be applied to
        // the loaded rows. It has to get into the query, which has no WHERE but already ends with
        // an ORDER BY.
        md.SetCommandText(QStringLiteral("SELECT Id, Kod, Nazev FROM Cis\r\nORDER BY Kod"));
        md.AddField(QStringLiteral("Id"), ftInteger);
        md.AddField(QStringLiteral("Kod"), ftWideString, 15);
        md.AddField(QStringLiteral("Nazev"), ftWideString, 50);
        md.Open();
        // Capturing starts after the table was first opened, so the lines examined below come from
        // OpenDatasetSpecial and the reading that follows.
        ScopedCapturedLog log;
        TTypTabAg ag;
        ag.TypAg = 42;
        TfCisSpecial::OpenDatasetSpecial(md, ag, c.idMaster, QString::fromLatin1(c.additional), true);
        QStringList kody;
        for (md.First(); !md.Eof(); md.Next()) kody << md.FieldByName(QStringLiteral("Kod"))->AsString();
        EXPECT_EQ(kody, c.kody);
        // The number of the agenda stays on the table in its Tag.
        EXPECT_EQ(md.Tag(), 42);
        // No record class is registered for the agenda: logged, not refused.
        const QStringList warnings = log.lines().filter(QStringLiteral("Nenalezen CisZaznamClass "));
        // This must be an ASSERT because the next line reads the first element.
        ASSERT_EQ(warnings.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(warnings[0].endsWith(QStringLiteral(" - Proveď registraci."))) << warnings[0].toStdString();
    }
}

TEST_F(SavedFilters, DefaultFilterFrame)
{
    MemTable parsys;
    parsys.AddField(QStringLiteral("DefFiltr"), ftWideString, 50);
    parsys.CreateDataSet();
    // The setting is one string of tab-separated parts: the kind, the number in editDniZpet and
    // the filter code. Here kind 2 selects "Vybrat filtr", the number is 0 and the code is 0003.
    parsys.AppendRecord({Variant(QStringLiteral("2\t0\t0003\t"))});
    int changes = 0;

    TfNasFiltrFrame frame;
    frame.Init(parsys.FieldByName(QStringLiteral("DefFiltr")), filtr.get(), true, [&changes] { ++changes; });
    EXPECT_EQ(frame.comboTyp->count(), 3);
    EXPECT_EQ(frame.comboTyp->currentText(), QStringLiteral("Vybrat filtr"));
    EXPECT_EQ(frame.editKodFiltru->text(), QStringLiteral("0003"));
    EXPECT_EQ(frame.GetDefFiltrStr(), QStringLiteral("2\t0\t0003\t"));
    // Filling the controls from the stored value must not be reported as a change by the user.
    EXPECT_EQ(changes, 0);

    // The parts that do not belong to the chosen kind are cleared: switching to kind 1 drops the
    // code and opens the number for editing, so 30 gives "1\t30\t\t".
    frame.comboTyp->setCurrentIndex(1);
    EXPECT_TRUE(frame.editKodFiltru->text().isEmpty());
    EXPECT_FALSE(frame.editDniZpet->isReadOnly());
    frame.editDniZpet->setValue(30);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(parsys.State(), dsEdit);
    EXPECT_EQ(frame.GetDefFiltrStr(), QStringLiteral("1\t30\t\t"));

    // Going back to kind 2 resets the number to 0, but the code cleared earlier does not return.
    // The setting is therefore incomplete and reading it must fail with the register's name in the
    // message.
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
    // The frame also has to work with no field, no filter and an empty callback. It then starts at
    // kind 0 with the other parts empty.
    other.Init(nullptr, nullptr, false, {});
    EXPECT_EQ(other.comboTyp->count(), 2);
    EXPECT_EQ(other.GetDefFiltrStr(), QStringLiteral("0\t0\t\t"));
}

} // namespace
