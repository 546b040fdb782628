// The record list's find runs in the database: the request becomes a
// condition joined with the list's own, and the hits are walked among the
// loaded rows.
#include "RecordListFixture.h"

#include "uFindMX.h"

namespace reclist {
namespace {

class RecordListFind : public RecordListDb {
protected:
    TValueFind request;
    void SetUp() override
    {
        RecordListDb::SetUp();
        TfFormUrSeznBase::FindDialogHook() = [this](TfFormUrSeznBase &, const StringArray &, TValueFind &find) {
            find = request;
            return true;
        };
    }
    void TearDown() override
    {
        TfFormUrSeznBase::FindDialogHook() = RunSeznFindDialog;
        RecordListDb::TearDown();
    }
    void ask(const char *field, TTypOperator op, const Variant &value)
    {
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

} // namespace
} // namespace reclist
