// E-mail and SMS from a record list: which records the composition gets.
#include "RecordListFixture.h"

#include "ErrorText.h"
#include "UrFormsServices.h"

using namespace reclist;

namespace {
// What the composition received.
struct Composed {
    QList<int> ids;
    // The default -1 is never a recorded value, because the callbacks store either a real id or 0
    // for a null source.
    int zdroj = -1; // the source record's id, 0 without one
    int typ = -1;
};
} // namespace

class SeznZpravy : public RecordListDb {
protected:
    ScopedServices<TUrFormsServices> forms;
    std::vector<Composed> emails, sms;

    void SetUp() override
    {
        RecordListDb::SetUp();
        // The record pointer is used only during the call. Just its id is kept, so the checks do
        // not depend on how long the record lives.
        forms->VytvoritEmail = [this](const QList<int> &ids, const TZaznamBase *zdroj, int typ) {
            emails.push_back({ids, zdroj ? zdroj->Id() : 0, typ});
            return true;
        };
        // An SMS gets a single source record and no list of ids, so ids stays empty in these
        // entries.
        forms->VytvoritSms = [this](const TZaznamBase &zdroj, int typ) {
            sms.push_back({{}, zdroj.Id(), typ});
            return true;
        };
        forms->TypSmsSablony = [] { return 2; };
    }
    TZakazkaSezn &openList(const QString &where)
    {
        TZakazkaSezn &l = make();
        l.setWindowTitle(QStringLiteral("Zakázky"));
        l.OpenTable(where);
        return l;
    }
};

TEST_F(SeznZpravy, EmptyListRefusesBoth)
{
    // No row has a negative id, so the list opens empty. Both calls have to fail before they reach
    // a composition callback.
    TZakazkaSezn &l = openList(QStringLiteral("Zakazka.Id < 0"));
    EXPECT_EQ(errorOf([&] { l.VytvoritEmail(); }), QStringLiteral("EErrorMX: Seznam je prázdný"));
    EXPECT_EQ(errorOf([&] { l.VytvoritSms(); }), QStringLiteral("EErrorMX: Seznam je prázdný"));
    EXPECT_TRUE(emails.empty());
    EXPECT_TRUE(sms.empty());
}

TEST_F(SeznZpravy, WithoutMarksTheCurrentRecordIsSentWithoutAsking)
{
    TZakazkaSezn &l = openList(QStringLiteral("Zakazka.Id <= 5"));
    // Moves off the first row, so that an id of 4 can only come from the current record.
    ASSERT_TRUE(l.LocateZaznam(QStringLiteral("id"), Variant(4)));
    l.VytvoritEmail();
    l.VytvoritSms();
    EXPECT_TRUE(dialogs->requests().isEmpty());
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_EQ(emails[0].ids, QList<int>{4});
    EXPECT_EQ(emails[0].zdroj, 4);
    EXPECT_EQ(emails[0].typ, 0);
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_EQ(sms[0].zdroj, 4);
    EXPECT_EQ(sms[0].typ, 2) << "the registered SMS composition's type";
}

TEST_F(SeznZpravy, WithMarksTheUserChoosesTheCurrentOrTheMarkedRecords)
{
    TZakazkaSezn &l = openList(QStringLiteral("Zakazka.Id <= 5"));
    // Rows 2 and 5 are marked while the current one is row 3, which is not marked. The ids
    // received therefore tell the two choices apart.
    markIds({2, 5});
    ASSERT_TRUE(l.LocateZaznam(QStringLiteral("id"), Variant(3)));

    // Button 1 is "Označené záznamy". With several records there is no single source, so the
    // composition gets a null pointer, noted as 0.
    dialogs->push(ScriptedAnswer::Press(1));
    l.VytvoritEmail();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Odeslat email"));
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Zakázky"));
    // Only the first two buttons are compared, as their positions are what Press(0) and Press(1)
    // refer to.
    EXPECT_EQ(dialogs->requests()[0].buttons.mid(0, 2),
              (QStringList{QStringLiteral("Aktuální záznam"), QStringLiteral("Označené záznamy")}));
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_EQ(emails[0].ids, (QList<int>{2, 5}));
    EXPECT_EQ(emails[0].zdroj, 0);

    // Button 0 sends the current record alone, with itself as the source, and the marks play no
    // part.
    dialogs->push(ScriptedAnswer::Press(0));
    l.VytvoritEmail();
    ASSERT_EQ(emails.size(), 2u);
    EXPECT_EQ(emails[1].ids, QList<int>{3});
    EXPECT_EQ(emails[1].zdroj, 3);

    // Esc ends the command with EAbort, before the composition is called, so the number of e-mails
    // stays at 2.
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_THROW(l.VytvoritEmail(), EAbort);
    EXPECT_EQ(emails.size(), 2u);
}
