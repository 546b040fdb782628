/*
 * Checks what a changed key does to the rows of another table that refer to it. The fixture holds
 * a plant record, the first relation of its class, scripted SQL that notes statements and queries,
 * and an open list that journals its refreshes. A test sets the old and the new key through kod(),
 * runs the relation code and compares the SQL text and the journal.
 */
#include "UrTestClasses.h"
#include "uRelace.h"

using namespace urtest;

namespace {
struct Relations : ::testing::Test {
    QStringList journal;
    UrFramework fw;
    ScriptedSql sql;
    std::unique_ptr<TZaznamBase> vyrobna = TVyrobnaClass::Instance().Create(TPripojeni());
    const TRel rel = TVyrobnaClass::Instance().GetRelArray().front();

    Relations()
    {
        // Scripted SQL has no connection for the change log; its rows are
        // tested on a real database file.
        TZaznamClass::LockWriteLog();
        FormUrSeznList()->Add(new FakeSeznam(&TFakturaClass::Instance(), &journal, QStringLiteral("faktury")));
        // Each query gets the same ids 11 and 12 whatever its condition, so the counts of
        // refreshed rows below come from here.
        sql.answer = [](const QString &) { return table({"id"}, {ftInteger}, {{11}, {12}}); };
    }
    // Pairs with the lock taken in the constructor; without it the change log would stay locked
    // for later tests.
    ~Relations() override { TZaznamClass::UnLockWriteLog(); }
    // The first call sets the stored value and the second only the current one. The difference
    // between them is what the relation code sees as a changed key.
    void kod(const Variant &oldValue, const Variant &newValue)
    {
        vyrobna->SetVariant(QStringLiteral("Kod"), oldValue, true);
        vyrobna->SetVariant(QStringLiteral("Kod"), newValue);
    }
};
} // namespace

TEST_F(Relations, ConditionOnTheForeignRowsQuotesTheKey)
{
    kod("O'Neil", "B");
    bool prazdna = true;
    // True builds the condition from the old key and false from the new one. The flag starts as
    // true, so the false expected below has to be written by the call.
    EXPECT_EQ(vyrobna->Relace().GetWhereFK(rel, true, prazdna), QStringLiteral("(KodVyrobny='O''Neil')"));
    EXPECT_FALSE(prazdna);
    EXPECT_EQ(vyrobna->Relace().GetWhereFK(rel, false), QStringLiteral("(KodVyrobny='B')"));

    TRel typed = rel;
    // The columns of the two lists pair up by position, and the space after the semicolon is
    // dropped. The record class adds TypAg=7, and the extra condition comes last in its own
    // parentheses.
    typed.PrimaryFieldName = QStringLiteral("Kod;Vykon");
    typed.ForeignFieldName = QStringLiteral("KodVyrobny; Vykon");
    typed.ZaznamClass = &TCisTestClass::Instance();
    typed.AdditionalWhere = QStringLiteral("Rok = 2024");
    vyrobna->SetVariant(QStringLiteral("Vykon"), 40, true);
    EXPECT_EQ(vyrobna->Relace().GetWhereFK(typed, true),
              QStringLiteral("(KodVyrobny='O''Neil') and (Vykon=40)and (TypAg=7) AND (Rok = 2024)"));
    EXPECT_EQ(vyrobna->Relace().GetFieldQuote(QStringLiteral("Vykon")), QString());
    EXPECT_THROW(vyrobna->Relace().GetFieldQuote(QStringLiteral("Datum")), EAssertionFailed);

    // Reversing swaps the two sides and drops the extra condition.
    const TRel back = TRelace::ReverseRel(typed);
    EXPECT_EQ(back.PrimaryZaznamClass, &TCisTestClass::Instance());
    EXPECT_EQ(back.PrimaryFieldName, QStringLiteral("KodVyrobny; Vykon"));
    EXPECT_TRUE(back.AdditionalWhere.isEmpty());
}

TEST_F(Relations, ChangedKeyRewritesTheReferringRowsAndRefreshesThem)
{
    kod("A", "B");
    // With false the rows are refreshed at once, one call for each of the two ids, hence two equal
    // journal entries. They are looked up by the new key, because the update has already run.
    vyrobna->Relace().Aktualizace(TPripojeni(), false);
    EXPECT_EQ(sql.statements, QStringList{"UPDATE Fak SET KodVyrobny='B' WHERE (KodVyrobny='A')"});
    // The affected ids are read before the update for the change log.
    EXPECT_EQ(sql.queries, (QStringList{"SELECT Id FROM Fak WHERE (KodVyrobny='A')",
                                        "select id from Fak where (KodVyrobny='B')"}));
    EXPECT_EQ(journal, (QStringList{"faktury RefreshRecord 1 0 1", "faktury RefreshRecord 1 0 1"}));
}

TEST_F(Relations, DeferredRefreshCollectsTheRowsForOneBatch)
{
    // An empty new key is still a change: the referring rows are rewritten to an empty text.
    kod("A", "");
    vyrobna->Relace().Aktualizace(TPripojeni(), true);
    EXPECT_EQ(sql.statements, QStringList{"UPDATE Fak SET KodVyrobny='' WHERE (KodVyrobny='A')"});
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(vyrobna->Relace().TypTabAgIdRecList().Count(), 2);
    // The two collected ids go out in one call, and the collection is emptied so that they are not
    // sent again.
    vyrobna->Relace().InsertUpdateRecords();
    EXPECT_EQ(journal, QStringList{"faktury RefreshRecord 2 0 0"});
    EXPECT_EQ(vyrobna->Relace().TypTabAgIdRecList().Count(), 0);
}

TEST_F(Relations, UnchangedOrFirstKeyTouchesNoOtherTable)
{
    struct Case {
        // The cases are an unchanged key, an old Null and an old empty text. Without an old key
        // there is nothing that other rows could refer to.
        Variant oldValue, newValue;
    } cases[] = {{"A", "A"}, {Variant::null(), "B"}, {"", "B"}};
    for (const Case &c : cases) {
        kod(c.oldValue, c.newValue);
        vyrobna->Relace().Aktualizace(TPripojeni(), false);
    }
    EXPECT_TRUE(sql.statements.isEmpty());
    EXPECT_TRUE(sql.queries.isEmpty());
    EXPECT_TRUE(journal.isEmpty());
}
