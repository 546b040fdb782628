/*
 * Exercises the registry of open lists and the lists of record ids handed to it. The fixture
 * registers three fake lists, two for different record classes and one without a class, which
 * write the calls they receive into one shared journal. A test calls the registry with a record
 * kind and compares the journal, which shows the lists reached and whether single rows or the
 * whole table were reloaded. Entries pile up, so a test with several steps clears the journal
 * between them.
 */
#include "UrTestClasses.h"
#include "uTypTabAgIdRecList.h"

using namespace urtest;

namespace {
struct OpenLists : ::testing::Test {
    QStringList journal; // outlives the registry, which frees the forms
    UrFramework fw;
    // The registry takes these pointers over in the constructor. A test must not delete them, nor
    // use one after Remove or CloseAll.
    FakeSeznam *vyrobny = new FakeSeznam(&TVyrobnaClass::Instance(), &journal, QStringLiteral("vyrobny"));
    FakeSeznam *faktury = new FakeSeznam(&TFakturaClass::Instance(), &journal, QStringLiteral("faktury"));
    FakeSeznam *bezTridy = new FakeSeznam(nullptr, &journal, QStringLiteral("bez"));
    TTypTabAg vyrobna = TVyrobnaClass::Instance().GetTypTabAg();
    TTypTabAg faktura = TFakturaClass::Instance().GetTypTabAg();

    // The order of registration shows in the results: vyrobny is at index 0, faktury at 1 and
    // bezTridy at 2, and the journals follow it.
    OpenLists()
    {
        FormUrSeznList()->Add(vyrobny);
        FormUrSeznList()->Add(faktury);
        FormUrSeznList()->Add(bezTridy);
    }
    // Gives the ids 1 to n, so ids(3) is 1, 2, 3 and ids(0) is empty.
    static IntegerArray ids(int n)
    {
        IntegerArray a;
        for (int i = 1; i <= n; ++i) a << i;
        return a;
    }
};
} // namespace

TEST_F(OpenLists, InsertUpdateRecordReloadsRowsOfItsKindOnlyAndWholeListsAboveFifty)
{
    // The first number after RefreshRecord is the count of ids. Fifty is the last size reloaded by
    // rows; with 51 the whole table is reloaded instead.
    struct Case {
        int count;
        QString expected;
    } cases[] = {{1, "vyrobny RefreshRecord 1 0 1"}, {50, "vyrobny RefreshRecord 50 0 1"}, {51, "vyrobny RefreshTable"}};
    for (const Case &c : cases) {
        journal.clear();
        FormUrSeznList()->InsertUpdateRecord(vyrobna, ids(c.count));
        EXPECT_EQ(journal, QStringList{c.expected}) << c.count;
    }
    journal.clear();
    // An empty array leaves no entry, so the one expected below comes from the call with id 7. Its
    // true argument appears as the second number.
    FormUrSeznList()->InsertUpdateRecord(vyrobna, IntegerArray{});
    FormUrSeznList()->InsertUpdateRecord(vyrobna, 7, true);
    EXPECT_EQ(journal, QStringList{"vyrobny RefreshRecord 1 1 1"});
    EXPECT_EQ(vyrobny->lastIds, IntegerArray{7});
}

TEST_F(OpenLists, ClosedListIsNotTouched)
{
    // The list stays registered under a matching kind; its closed dataset alone keeps it from
    // being refreshed.
    vyrobny->mt().Close();
    FormUrSeznList()->InsertUpdateRecord(vyrobna, IntegerArray{-1});
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(OpenLists, BatchesReloadRowsUpToFiveHundredAndWholeTableOnce)
{
    // The limit counts ids of one kind, not the whole batch: with 1001 entries together, the 500
    // of vyrobna still go by rows, while the 501 of faktura give one table reload.
    TTypTabAgIdRecList batch;
    for (int id : ids(500)) batch.Add(MakeTypTabAgIdRec(vyrobna, id));
    for (int id : ids(501)) batch.Add(MakeTypTabAgIdRec(faktura, id));
    FormUrSeznList()->UpdateRecords(batch);
    EXPECT_EQ(journal, (QStringList{"vyrobny RefreshRecord 500 0 0", "faktury RefreshTable"}));

    journal.clear();
    TTypTabAgIdRecList mixed;
    mixed.Add(MakeTypTabAgIdRec(vyrobna, 3));
    mixed.Add(MakeTypTabAgIdRec(vyrobna, -1));
    mixed.Add(MakeTypTabAgIdRec(vyrobna, 4));
    mixed.Add(MakeTypTabAgIdRec(faktura, 8));
    // Id -1 means the whole table, which makes ids 3 and 4 of the same kind redundant. The four
    // entries shrink to vyrobna -1 and faktura 8.
    mixed.RemoveRedundant();
    ASSERT_EQ(mixed.Count(), 2);
    FormUrSeznList()->UpdateRecords(mixed);
    EXPECT_EQ(journal, (QStringList{"vyrobny RefreshTable", "faktury RefreshRecord 1 0 0"}));
}

TEST(TypTabAgIdRecList, EntriesAreUniqueByIdentityAndId)
{
    const TTypTabAg a = MakeTypTabAg(aplPelvar, 5, 0);
    const TTypTabAg b = MakeTypTabAg(aplPelvar, 6, 0);
    // Four additions leave three entries: (a, 1), (b, 1) and (a, 2). The same id under another
    // kind is a row of its own.
    TTypTabAgIdRecList list;
    list.Add(MakeTypTabAgIdRec(a, 1, 10));
    list.Add(MakeTypTabAgIdRec(a, 1, 20)); // same row, other Data: first stays
    list.Add(MakeTypTabAgIdRec(b, 1));
    list.Add(MakeTypTabAgIdRec(a, 2));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0).Data, 10);
    EXPECT_EQ(list.GetIds(a), (IntegerArray{1, 2}));
    EXPECT_EQ(list.FilterTTA(b).size(), 1u);

    TTypTabAgIdRecList deleted;
    // This entry has no Data while the stored one has 10; kind and id alone decide the match.
    deleted.Add(MakeTypTabAgIdRec(a, 1)); // matches the first entry
    list.RemoveDeleted(deleted);
    EXPECT_EQ(list.IndexOf(MakeTypTabAgIdRec(a, 1)), -1);
    EXPECT_EQ(list.Count(), 2);

    // At this point (b, 1) and (a, 2) are left. Removing id 2 of kind a leaves the row of b, which
    // the copy then has to show.
    list.Delete(a, IntegerArray{2});
    EXPECT_EQ(list.Count(), 1);
    TTypTabAgIdRecList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.GetIds(b), IntegerArray{1});

    TTypTabAgList set;
    set.Add(a);
    set.Add(a);
    set.Add(b);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.IndexOf(b), 1);
}

TEST_F(OpenLists, DeletionsGoToListsOfTheirKind)
{
    // The number in the journal is the count of rows: one for the single call, and two for the
    // batch, which arrives as one call.
    FormUrSeznList()->DeleteRecord(faktura, 4);
    TTypTabAgIdRecList list;
    list.Add(MakeTypTabAgIdRec(vyrobna, 1));
    list.Add(MakeTypTabAgIdRec(vyrobna, 2));
    FormUrSeznList()->DeleteRecords(list);
    EXPECT_EQ(journal, (QStringList{"faktury DeleteRecordAdoMD 1", "vyrobny DeleteRecordAdoMD 2"}));
}

TEST_F(OpenLists, RefreshRelaceCarriesTheNewKeyIntoListsOfTheForeignClass)
{
    faktury->mt().AppendRecord({1, "A"});
    faktury->mt().AppendRecord({2, "B"});
    faktury->mt().AppendRecord({3, "A"});
    auto zaznam = TVyrobnaClass::Instance().Create(TPripojeni());
    // With true the value is set as the stored one, so the next line makes it a change of key from
    // A to Z. Rows 1 and 3 refer to A and take Z; row 2 keeps B.
    zaznam->SetVariant(QStringLiteral("Kod"), "A", true);
    zaznam->SetStringValue(TVyrobna::iKod, QStringLiteral("Z"));
    TRel rel = TVyrobnaClass::Instance().GetRelArray().front();
    // The relation is a copy, so changing its type does not alter the array of the class.
    rel.TypRelace = trRefresh;
    FormUrSeznList()->RefreshRelace(*zaznam, rel);
    QStringList kody;
    for (faktury->mt().First(); !faktury->mt().Eof(); faktury->mt().Next())
        kody << faktury->mt().FieldByName(QStringLiteral("KodVyrobny"))->AsString();
    EXPECT_EQ(kody, (QStringList{"Z", "B", "Z"}));
}

TEST_F(OpenLists, SettingsForAllListsAndTheirDetailCards)
{
    vyrobny->detailKind = TDetailCardKind::Grid;
    vyrobny->detailHasGrid = true;
    faktury->detailKind = TDetailCardKind::MX;
    faktury->multiThread = true;
    // Size 0 reaches the lists as 8. The detail font is set only for vyrobny, whose detail has a
    // grid.
    FormUrSeznList()->RefreshFontSize(0, QStringLiteral("Arial"));
    EXPECT_EQ(journal, (QStringList{"vyrobny GridFont 8 Arial", "vyrobny DetailFont 8", "faktury GridFont 8 Arial",
                                    "bez GridFont 8 Arial"}));
    journal.clear();
    // Both calls write into one journal. The field definitions are refreshed just in the list of
    // the given kind, and the list without a class gets no entry.
    FormUrSeznList()->RefreshVP(vyrobna);
    FormUrSeznList()->ReconnectDetailFormMX();
    EXPECT_EQ(journal, (QStringList{"vyrobny RefreshFieldDefsDS", "vyrobny TabSetDetailChange 2",
                                    "faktury TabSetDetailChange 2"}));
    journal.clear();
    faktury->canOpen = false;
    FormUrSeznList()->ZavriZakazaneSeznamy();
    EXPECT_EQ(journal, QStringList{"faktury Close"});
}

TEST_F(OpenLists, LookupsAndUnregistering)
{
    // The text of the key is compared with case, so "f1" is not found and gives -1, while "F1"
    // gives the index of faktury.
    faktury->evidence = {12, QStringLiteral("F1")};
    EXPECT_EQ(FormUrSeznList()->FindEvidence({12, QStringLiteral("F1")}), 1);
    EXPECT_EQ(FormUrSeznList()->FindEvidence({12, QStringLiteral("f1")}), -1);
    EXPECT_EQ(FormUrSeznList()->StdClassToSezn(TFakturaClass::Instance()), faktury);
    // Index 0 holds a FakeSeznam too, so the result 1 depends on the number passed in.
    EXPECT_EQ(FormUrSeznList()->FindInstanceOf<FakeSeznam>(true, 1), 1);
    EXPECT_EQ(FormUrSeznList()->GetOtevreneSeznamyText(),
              QStringLiteral("vyrobny  Seznam vyrobny\r\nfaktury  Seznam faktury\r\nbez  Seznam bez\r\n"));
    EXPECT_THROW(FormUrSeznList()->Delete(nullptr), Exception);

    FormUrSeznList()->Remove(faktury); // frees it; its destructor's Delete is quiet
    EXPECT_EQ(FormUrSeznList()->Count(), 2);
    EXPECT_EQ(journal, QStringList{"faktury freed"});

    journal.clear();
    QStringList locks;
    // The callback runs once with true and once with false, not once for each list. The lists are
    // freed from the last to the first.
    FormUrSeznList()->CloseAll([&locks](bool lock) { locks << (lock ? "lock" : "unlock"); });
    EXPECT_EQ(journal, (QStringList{"bez freed", "vyrobny freed"}));
    EXPECT_EQ(locks, (QStringList{"lock", "unlock"}));
}
