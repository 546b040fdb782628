// The record list's find runs in the database: the request becomes a
// condition joined with the list's own, and the hits are walked among the
// loaded rows.
#include "RecordListFixture.h"

#include "UrFormsServices.h"
#include "uFindMX.h"
#include "uObdobi.h"

#include <QPushButton>
#include <QSpinBox>

namespace reclist {
namespace {

// Runs ShowFind on an open list with a prepared request and checks on which row the list ends up.
// ask() fills the shared request, and the stub that SetUp puts into forms->FindDialog hands it
// over without showing a dialog. ask() therefore has to run before ShowFind, and after the list
// exists, because it looks the field up in list->FieldDefsMX(). The period test swaps the stub for
// RunSeznFindDialog and drives the dialogs through queued answers instead.
class RecordListFind : public RecordListDb {
protected:
    TValueFind request;
    ScopedServices<TUrFormsServices> forms;
    void SetUp() override
    {
        RecordListDb::SetUp();
        forms->FindDialog = [this](TfFormUrSeznBase &, const StringArray &, TValueFind &find) {
            find = request;
            return true;
        };
    }
    void ask(const char *field, TTypOperator op, const Variant &value)
    {
        // Starts from a blank request so that nothing of the previous search survives into this
        // one.
        request = TValueFind();
        request.FindType = ftJednoPole;
        request.TypPole = tpHodnota;
        request.TypOperator = op;
        request.FieldDefMX = FindFieldDef(QString::fromLatin1(field), list->FieldDefsMX());
        request.Value = value;
    }
    Variant current(const char *field) const { return table().FieldByName(QString::fromLatin1(field))->Value(); }
};

TEST_F(RecordListFind, FindsInTheDatabaseWithinTheListsCondition)
{
    make([](TZakazkaSezn &l) { l.SetPovinneSQLWhere(QStringLiteral("Zakazka.Del = 0")); });
    list->OpenTableDefFiltr(false, false);

    // "Approximately" is a condition only the database evaluates.
    ask("Mnozstvi", toPriblizne, 57);
    dialogs->push(ScriptedAnswer::Press(1)); // "Vyhledat další položku ?" - No
    // The question about the next hit comes up inside this call, so its answer has to be queued
    // beforehand.
    list->ShowFind({});
    EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Vyhledat další položku ?"));
    const int found = current("Mnozstvi").toInt();
    EXPECT_GE(found, 56);
    EXPECT_LE(found, 58);

    // A cancelled order (outside the list's condition) is not found.
    ask("Cislo", toRovno, QStringLiteral("Z0010"));
    dialogs->push(ScriptedAnswer::Press(0));
    list->ShowFind({});
    EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Záznam nebyl nalezen"));

    ask("Cislo", toRovno, QStringLiteral("Z0011"));
    dialogs->push(ScriptedAnswer::Press(1));
    list->ShowFind({});
    EXPECT_EQ(current("Cislo").toString(), QStringLiteral("Z0011"));
}

TEST_F(RecordListFind, APeriodChosenInTheRealDialogFindsWithinIt)
{
    forms->FindDialog = RunSeznFindDialog;
    // Ids 5 and 302 lie one day outside 2024, ids 40 and 301 inside it, the latter on its last
    // day.
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Datum = #2023-12-31# WHERE Id = 5"), &db);
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Datum = #2024-03-15# WHERE Id = 40"), &db);
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Datum = #2024-12-31# WHERE Id = 301"), &db);
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Datum = #2025-01-01# WHERE Id = 302"), &db);
    make();
    list->OpenTableDefFiltr(false, false);

    QString periodTitle;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        QPushButton *obdobi = d.findChild<QPushButton *>(QStringLiteral("btnObdobi_Datum"));
        ASSERT_NE(obdobi, nullptr);
        // The period dialog opens inside this click, so it takes the next queued answer while this
        // lambda is still running.
        obdobi->click();
    }));
    dialogs->push(ScriptedAnswer::Do([&periodTitle](QDialog &d) {
        auto &f = dynamic_cast<TfObdobi &>(d);
        periodTitle = f.windowTitle();
        f.RadioGroup1->Button(toRok)->click();
        f.DBNumberEditEh3->setValue(2024);
        f.BtnOK->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // "Vyhledat další položku ?" - Yes
    dialogs->push(ScriptedAnswer::Press(1)); // and No at the second hit
    list->ShowFind({});
    EXPECT_TRUE(periodTitle.startsWith(QStringLiteral("Období pro \""))) << periodTitle.toStdString();
    // Yes moves on from Z0040 and No stays on Z0301. Had 2023-12-31 counted as a hit, the second
    // one would be Z0040.
    EXPECT_EQ(current("Cislo").toString(), QStringLiteral("Z0301"));
    EXPECT_TRUE(dialogs->allAnswered());
}

} // namespace
} // namespace reclist
