// The lookup edit into a register: what an integer edit lets through, the
// pick from the register's list (written back, or left alone when
// cancelled), a register without a list, and the mass edit that offers it.

#include "RecordListFixture.h"

#include "ChildControls.h"
#include "ControlsServices.h"
#include "DataSource.h"
#include "EditButton.h"
#include "FormUrSeznClass.h"
#include "MemTable.h"
#include "uDBEditEhUr.h"
#include "uInputValueMX.h"

#include <QTest>

namespace {

using namespace reclist;

// Drives a lookup edit whose button opens a register's record list, and checks what reaches the
// edit, the bound dataset field or the error handler. registerItem describes the lookup by
// register id and field name, and the LookupEdit fixture ties a list class to register 901. Each
// test queues its dialog answers before the click, because the click runs the dialog to its end.
// The fixture's errors list collects whatever the application's handler receives, so tests of a
// smooth pick also assert that it stayed empty.
TFieldItem registerItem(int idEvidence, const char *field)
{
    TFieldItem item;
    item.TypFieldItem = tfiEvidence;
    item.IdEvidence = idEvidence;
    item.EvdFieldName = QString::fromLatin1(field);
    return item;
}

TEST(DBEditEhUr, AnIntegerEditTakesDigitsAndBackspaceOnly)
{
    // Unwanted characters are dropped one by one and the rest is kept: "-3,5 " leaves "35", not an
    // empty edit.
    const struct {
        const char *name;
        TFieldType type;
        const char *typed;
        int backspaces;
        const char *expected;
    } cases[] = {
        {"letters dropped", ftInteger, "1a2B", 0, "12"},
        {"sign, separator and blank dropped", ftInteger, "-3,5 ", 0, "35"},
        {"backspace works", ftInteger, "123", 1, "12"},
        {"a text edit takes everything", ftWideString, "1a-B ", 0, "1a-B "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDBEditEhUr edit(nullptr, c.type, registerItem(1, "Cislo"));
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        for (int i = 0; i < c.backspaces; ++i) QTest::keyClick(&edit, Qt::Key_Backspace);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.expected));
    }
}

// The orders' list is the list of register 901.
class LookupEdit : public RecordListPickerDb {
protected:
    static constexpr int IdZakazky = 901;
    ScopedServices<TControlsServices> controls;
    QStringList errors;

    void SetUp() override
    {
        RecordListPickerDb::SetUp();
        RegisterEvidenceSeznClass(IdZakazky, TZakazkaVyberSeznClass::Instance());
        // An exception raised during a button click arrives here instead of leaving Click(), so a
        // test has to look at errors after clicking; EXPECT_THROW works only on a direct call to
        // Vybrat().
        controls->appExceptionHandler = [this](Exception &e) { errors << e.message(); };
    }
};

TEST_F(LookupEdit, TheButtonPicksFromTheRegistersList)
{
    // The move counts rows down from the preselected one: opening on Z0012 and moving 2 gives
    // Z0014. The cancelled case moves 3 rows as well, and the edit must still read Z0012.
    const struct {
        const char *name;
        const char *text;
        const char *preselected; // the row the list opens on
        int move;
        bool ok;
        const char *expected;
    } cases[] = {
        {"picked", "Z0012", "Z0012", 2, true, "Z0014"},
        {"empty edit", "", "Z0001", 1, true, "Z0002"},
        {"text of no row opens on the first", "X1", "Z0001", 0, true, "Z0001"},
        {"cancelled", "Z0012", "Z0012", 3, false, "Z0012"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDBEditEhUr edit(nullptr, ftWideString, registerItem(IdZakazky, "Cislo"));
        edit.setText(QString::fromLatin1(c.text));
        answerPicker(QString::fromLatin1(c.preselected), c.move, c.ok);
        edit.GetEditButton(0)->Click();
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.expected));
        // Filling the edit with setText does not count as a modification, so the flag is true only
        // where a pick was accepted.
        EXPECT_EQ(edit.isModified(), c.ok);
    }
    // An answer left in the queue would mean that a click opened no list.
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LookupEdit, APickIsWrittenIntoTheBoundField)
{
    MemTable t;
    t.GetFieldDefs().add(QStringLiteral("CisloZakazky"), ftWideString, 10);
    t.Open();
    t.AppendRecord({Variant("Z0003")});
    DataSource source(&t);
    TDBEditEhUr edit(nullptr, ftWideString, registerItem(IdZakazky, "Cislo"));
    edit.SetDataSource(&source);
    edit.SetDataField(QStringLiteral("CisloZakazky"));
    // The edit gets no text of its own here, so the preselected Z0003 has to come from the bound
    // field; 4 rows further is Z0007.
    answerPicker(QStringLiteral("Z0003"), 4, true);
    edit.GetEditButton(0)->Click();
    EXPECT_EQ(t.FieldByName(QStringLiteral("CisloZakazky"))->AsString(), QStringLiteral("Z0007"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LookupEdit, ARegisterWithoutARecordListIsAClearError)
{
    // 902 has no list; 903 names a list class that is no record list.
    RegisterEvidenceSeznClass(903, TfFormUrSeznBaseClass::Instance());
    // Both kinds of misconfiguration must give the same message, so one loop covers them.
    for (int id : {902, 903}) {
        SCOPED_TRACE(id);
        TDBEditEhUr edit(nullptr, ftWideString, registerItem(id, "Cislo"));
        // The message names the edit by its object name, for example "register 902 of editZakazka
        // has no record list".
        edit.setObjectName(QStringLiteral("editZakazka"));
        edit.setText(QStringLiteral("Z0001"));
        EXPECT_THROW(edit.Vybrat(), EAssertionFailed);
        // Clicked, the error reaches the application's handler.
        errors.clear();
        edit.GetEditButton(0)->Click();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("register %1 of editZakazka has no record list").arg(id)))
            << errors[0].toStdString();
        EXPECT_EQ(edit.text(), QStringLiteral("Z0001"));
    }
    // A list without the named field says which field.
    TDBEditEhUr edit(nullptr, ftWideString, registerItem(IdZakazky, "CisloNeni"));
    try {
        edit.Vybrat();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CisloNeni"))) << e.message().toStdString();
    }
    EXPECT_TRUE(dialogs->allAnswered()) << "no list was shown";
}

TEST_F(LookupEdit, TheMassEditOffersTheRegister)
{
    make();
    // def is a copy, so turning the column into a lookup leaves the list's own definition as it
    // was.
    TFieldDefMX def = FindFieldDef(QStringLiteral("Nazev"), list->FieldDefsMX());
    def.FieldItem = registerItem(IdZakazky, "Cislo");
    // Two dialogs nest here: this script runs inside the mass edit and queues the picker's answer
    // itself, just before the click that opens the list. Moving 5 rows from Z0001 gives Z0006,
    // which the final OK hands back as the value.
    dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
        auto *edit = FindChildControl<TDBEditEhUr>(d, QStringLiteral("Nazev"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->width(), 100);
        answerPicker(QStringLiteral("Z0001"), 5, true);
        edit->GetEditButton(0)->Click();
        static_cast<TfInputValueMX &>(d).btnOK()->click();
    }));
    Variant value;
    QString separator;
    bool extended = true, atEnd = true;
    ASSERT_TRUE(list->InputHromadnaOpravaValue(def, value, separator, extended, atEnd));
    EXPECT_EQ(value.toString(), QStringLiteral("Z0006"));
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
