/*
 * Exercises the record model through the classes behind TVyrobnaClass and TFakturaClass, and the
 * lists that hold their records. A record created without a dataset keeps its values in its own
 * array, while one created with a dataset reads and writes the row it was loaded from. The class
 * object supplies the field definitions and creates the records, either handed to the caller or
 * placed in a TZaznamList that owns them. A TZaznamMemberList refers to records that are owned
 * elsewhere. Fields are reached by index constant or by name, and both ways lead to the same
 * value.
 */
#include "UrTestClasses.h"
#include "uRelace.h"
#include "uUrSpolUtils.h"
#include "uZaznamList.h"
#include "uZaznamMemberList.h"

using namespace urtest;

namespace {
// Held as the base type, so the tests go through the general TZaznamClass interface and not
// through anything special to this class.
const TZaznamClass &Vyrobna = TVyrobnaClass::Instance();

// A bound dataset with the plant's columns and the bookmark column.
std::unique_ptr<MemTable> vyrobnyTable()
{
    // The columns are fewer than the fields of the class: Pozn, for one, is missing, and the tests
    // below rely on that. The bookmarks 1 to 3 differ from the Ids 10 to 30, so a mix-up of the
    // two shows in the results.
    return table({"_TqrBookmark", "Id", "Kod", "Nazev", "Vykon", "Aktivni"},
                 {ftInteger, ftInteger, ftWideString, ftWideString, ftInteger, ftBoolean},
                 {{1, 10, "A", "Alfa", 100, true}, {2, 20, "B", "Beta", 200, false}, {3, 30, "C", "Gama", 300, true}});
}
} // namespace

TEST(ZaznamModel, LayoutOfTheBaseDefinitions)
{
    // The base fields come first and the eight fields of the class follow from
    // UrFirstSubclassIndex. Adding a field to either group shifts what the index constants must
    // point to.
    const TFieldDefsMXArray defs = Vyrobna.GetFieldDefsMX();
    ASSERT_EQ(defs.size(), static_cast<size_t>(UrFirstSubclassIndex + 8));
    EXPECT_EQ(defs[0].FieldName, QStringLiteral("Pole1"));
    // Slot names count from 1 and indexes from 0, so index 42 holds Pole43.
    EXPECT_EQ(defs[42].FieldName, QStringLiteral("Pole43"));
    EXPECT_TRUE(defs[0].IsVP);
    EXPECT_EQ(defs[0].TableName, QStringLiteral("VolnePozice"));
    EXPECT_EQ(defs[0].Group, QStringLiteral("Volné údaje"));
    EXPECT_FALSE(defs[0].Visible);
    struct Slot {
        int index;
        TFieldType type;
    } slotTypes[] = {{0, ftWideString}, {14, ftWideString}, {15, ftBCD}, {25, ftDateTime},
                 {30, ftBoolean},   {35, ftBCD},        {42, ftBCD}};
    // The table samples the slots where the type changes, such as 14 to 15 from text to ftBCD,
    // because code that picks a slot by index depends on these borders.
    for (const Slot &s : slotTypes) EXPECT_EQ(defs[static_cast<size_t>(s.index)].FieldType, s.type) << s.index;
    const TFieldDefMX &id = defs[UrIdIndex];
    EXPECT_EQ(id.FieldName, QStringLiteral("Id"));
    EXPECT_EQ(id.FieldType, ftAutoInc);
    EXPECT_TRUE(id.ExistsInDB);
    EXPECT_TRUE(id.Vlastnosti.contains(fdvNoSave));
    EXPECT_TRUE(id.Vlastnosti.contains(fdvNeexportovat));
    EXPECT_EQ(defs[TVyrobna::iKod].FieldName, QStringLiteral("Kod"));
    // The comparison is exact, so the lower-case "id" here is part of the expected result even
    // though the field itself is named "Id".
    EXPECT_EQ(Vyrobna.GetRequiredFields(), (StringArray{"id", "Kod"}));
}

namespace {
// Stands in for the user-field definitions and knows just two slots, one text and one percentage.
// Any other slot, or another TypTab than 5, is answered with false and leaves info as it was.
struct VPDefs : IUrVPDefinitions {
    bool Loaded() const override { return true; }
    bool FindField(const TTypTabAg &t, const QString &name, TUrVPFieldInfo &info) const override
    {
        if (t.TypTab != 5) return false;
        if (name == QLatin1String("Pole2")) info = {QStringLiteral("Dodavatel"), TUrVPFieldInfo::Text, 30, {}};
        else if (name == QLatin1String("Pole37")) info = {QStringLiteral("Podíl"), TUrVPFieldInfo::Percent, 0, "0.00"};
        else return false;
        return true;
    }
    QString SelectSQL(const TTypTabAg &) const override { return QStringLiteral("Pole2,Pole37"); }
};
} // namespace

TEST(ZaznamModel, UserFieldSlotsTakeTheirDefinitions)
{
    VPDefs vp;
    // The optional lets the test end the scope early, by reset. The definitions object is declared
    // before it and so outlives the registration that points to it.
    std::optional<ScopedVPDefinitions> scoped(std::in_place, &vp);
    // The definitions are fetched while the stub is in force and checked after it is gone, so the
    // array must hold its own results and not look them up later.
    const TFieldDefsMXArray defs = Vyrobna.GetFieldDefsMX();
    scoped.reset();
    EXPECT_EQ(defs[1].DisplayLabel, QStringLiteral("Dodavatel"));
    EXPECT_TRUE(defs[1].Visible);
    EXPECT_EQ(defs[1].Width, 30);
    // The slot name is one ahead of the index: Pole2 lands in defs[1], and Pole37 in defs[36].
    EXPECT_EQ(defs[1].OrderIndex, 6000);
    EXPECT_EQ(defs[1].DisplayWidth, 64);
    EXPECT_TRUE(defs[1].Vlastnosti.contains(fdvHromadneOpravy));
    // The stub gives the mask "0.00"; the percent kind of the field adds the sign to it.
    EXPECT_EQ(defs[36].DisplayFormat, QStringLiteral("0.00%"));
    // Pole3 is unknown to the stub, so its slot keeps the hidden state of the base definitions.
    EXPECT_FALSE(defs[2].Visible);
}

TEST(ZaznamModel, NewOwnRecordIsEmptyAndNew)
{
    auto z = Vyrobna.Create(TPripojeni());
    EXPECT_EQ(z->GetData().size(), static_cast<qsizetype>(UrFirstSubclassIndex + 8));
    // Nothing is filled in on creation. The typed getters below turn Null into 0, empty text or
    // false, so only the Variant shows that a field has no value yet.
    for (const Variant &v : z->GetData()) EXPECT_TRUE(v.isNull());
    EXPECT_EQ(z->Id(), 0);
    EXPECT_TRUE(z->JeNovy());
    EXPECT_EQ(z->GetStringValue(TVyrobna::iKod), QString());
    EXPECT_FALSE(z->GetBooleanValue(TVyrobna::iAktivni));
    // Being new depends on the Id: once it is set, the record no longer counts as new, although
    // nothing was saved.
    z->SetId(5);
    EXPECT_FALSE(z->JeNovy());
    // A field index of -1 is refused on reading and on writing alike, so a failed lookup cannot
    // pass as a field.
    EXPECT_THROW(z->GetIntegerValue(-1), EAssertionFailed);
    try {
        z->SetIntegerValue(-1, 1);
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Odkaz na neexistující pole v definici objektu.")));
    }
}

TEST(ZaznamModel, DefaultValuesFillOnlyUnfilledFields)
{
    auto z = Vyrobna.Create(TPripojeni());
    // Set before the defaults are filled in, to show that an existing value survives the call.
    z->SetStringValue(TVyrobna::iNazev, QStringLiteral("Mlýn"));
    z->SetDefaultValues();
    EXPECT_EQ(z->GetVariantValue(TVyrobna::iNazev), Variant("Mlýn"));
    // The type is checked because the getter would return empty text for Null as well.
    EXPECT_EQ(z->GetVariantValue(TVyrobna::iKod).type(), varUString);
    EXPECT_EQ(z->GetVariantValue(TVyrobna::iVykon), Variant(0));
    EXPECT_EQ(z->GetVariantValue(TVyrobna::iAktivni), Variant(false));
    EXPECT_EQ(z->GetVariantValue(TVyrobna::iCena).type(), varDouble); // money is normalised to a float
    EXPECT_TRUE(z->GetVariantValue(TVyrobna::iPoznamkaVolna).isNull()); // may stay Null
    EXPECT_TRUE(z->GetVariantValue(TVyrobna::iDatum).isNull());         // no empty value for dates
    EXPECT_EQ(z->GetVariantValue(0), Variant(""));                      // user-field slots by their type
    EXPECT_EQ(z->GetVariantValue(15), Variant(0.0));
    EXPECT_TRUE(z->GetVariantValue(25).isNull());
}

TEST(ZaznamModel, TextsAreCutToTheirWidthExceptMemos)
{
    auto z = Vyrobna.Create(TPripojeni());
    // At 30 characters the text is longer than both Nazev (20) and Kod (10), so each is cut to its
    // own width, while the memo Pozn keeps all 30.
    const QString longText(30, QLatin1Char('x'));
    z->SetStringValue(TVyrobna::iNazev, longText);
    EXPECT_EQ(z->GetStringValue(TVyrobna::iNazev).size(), 20);
    z->SetStringValue(TVyrobna::iPozn, longText);
    EXPECT_EQ(z->GetStringValue(TVyrobna::iPozn).size(), 30);
    z->SetVariantValue(TVyrobna::iKod, Variant(longText), true);
    EXPECT_EQ(z->GetStringValue(TVyrobna::iKod).size(), 10);
    // The cut applies to the remembered old value too. Were it kept at 30 characters, the field
    // would look changed right after loading.
    EXPECT_EQ(z->GetOldFieldValue(QStringLiteral("Kod")).toString().size(), 10);
}

TEST(ZaznamModel, ChangeTrackingInOwnMode)
{
    auto z = Vyrobna.Create(TPripojeni());
    // The last argument stores the value as the old one as well, so loading does not count as a
    // change. Later calls without it move the current value alone.
    z->SetVariant(QStringLiteral("Kod"), "A", true);
    z->SetVariant(QStringLiteral("Vykon"), 5, true);
    EXPECT_FALSE(z->GetDataChanged());
    EXPECT_FALSE(z->FieldChanged(QStringLiteral("Kod")));
    z->SetStringValue(TVyrobna::iKod, QStringLiteral("a"));
    EXPECT_TRUE(z->FieldChanged(TVyrobna::iKod)); // case counts
    // Putting the original text back clears the change: the state comes from comparing old and
    // current values, not from a flag set on writing.
    z->SetStringValue(TVyrobna::iKod, QStringLiteral("A"));
    z->SetVariant(QStringLiteral("Vykon"), 5.0);
    EXPECT_FALSE(z->FieldChanged(QStringLiteral("Vykon"))); // equal numbers
    z->SetVariant(QStringLiteral("Nazev"), "");
    EXPECT_TRUE(z->GetDataChanged()); // Null became empty text
    // Nazev has changed by now, yet the user-field check stays false with either argument. It
    // takes a write to slot 3 to turn it true.
    EXPECT_FALSE(z->GetDataChangedVP(false));
    EXPECT_FALSE(z->GetDataChangedVP(true));
    z->SetVariantValue(3, Variant(QStringLiteral("v")));
    EXPECT_TRUE(z->GetDataChangedVP(true));
    EXPECT_THROW(z->SetVariant(QStringLiteral("Nic"), 1), Exception);
    // The final true makes an unknown name acceptable. Without it the same call throws, as the
    // line above shows.
    z->SetVariant(QStringLiteral("Nic"), 1, false, ftUnknown, true); // ignored
    EXPECT_THROW(z->GetOldFieldValue(QStringLiteral("Nic")), Exception);
}

TEST(ZaznamModel, ChangeTrackingInBoundMode)
{
    auto t = vyrobnyTable();
    // Moves to the second row before loading, so the record takes bookmark 2 and Id 20 and cannot
    // pass by merely using the first row.
    t->Next();
    TZaznamList list;
    TZaznamBase *z = Vyrobna.Create(&list, TPripojeni(), t.get());
    // With nullptr the record loads from the dataset it was created with, at the current row.
    z->LoadFromDataSet(nullptr, true);
    EXPECT_EQ(z->BookmarkValue(), 2);
    EXPECT_EQ(z->Id(), 20);
    t->First(); // the record finds its row again
    EXPECT_EQ(z->GetStringValue(TVyrobna::iNazev), QStringLiteral("Beta"));
    EXPECT_FALSE(z->GetDataChanged());
    // Writing a value goes straight to the dataset and puts it into edit state, so the caller has
    // to post it.
    z->SetIntegerValue(TVyrobna::iVykon, 250);
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_TRUE(z->FieldChanged(QStringLiteral("Vykon")));
    EXPECT_FALSE(z->FieldChanged(QStringLiteral("Pozn"))); // not a column of the dataset
    EXPECT_TRUE(z->GetDataChanged());
    t->Post();
    // The cursor now stands on the third row, whose Vykon is 300. Reading 250 proves that the
    // record went back to its own row.
    t->Last();
    EXPECT_EQ(z->GetIntegerValue(TVyrobna::iVykon), 250);
}

TEST(ZaznamModel, StateAndWarnings)
{
    QStringList boxes;
    ScopedServices<TUrServices> services;
    // Collects the message texts in place of showing a box. The list is declared before the
    // services because the lambda holds a reference to it.
    services->msgBox = [&boxes](const QString &text, int) {
        boxes << text;
        return 0;
    };
    auto z = Vyrobna.Create(TPripojeni());
    int fired = 0;
    z->OnSetState = [&fired](TZaznamBase &) { ++fired; };
    z->SetState(zsModified);
    z->SetState(zsDeleted);
    z->SetState(zsModified); // a deleted record stays deleted
    EXPECT_EQ(z->State(), zsDeleted);
    // Three calls but two events: the refused change from deleted to modified does not reach the
    // handler.
    EXPECT_EQ(fired, 2);
    // Clearing the flag by hand raises a warning to the user and does not throw.
    z->SetVPModified(false);
    EXPECT_EQ(boxes, QStringList{"Pozor: SetVPModified na False!"});
}

TEST(ZaznamModel, DisplayTextOfValues)
{
    auto z = Vyrobna.Create(TPripojeni());
    TFieldDefMX b;
    b.FieldType = ftBoolean;
    TFieldDefMX s;
    s.FieldType = ftWideString;
    // The definition decides how the same text is shown: an empty value reads "<nepřiřazeno>" for
    // a Boolean and "--" for text. For a Boolean both 1 and -1 mean yes, and text that is no
    // number is passed through.
    struct Case {
        const TFieldDefMX &def;
        QString text, shown;
    } cases[] = {{b, "1", "Ano"}, {b, "-1", "Ano"}, {b, "0", "Ne"}, {b, "", "<nepřiřazeno>"},
                 {b, "x", "x"},   {s, "", "--"},    {s, "a", "a"}};
    for (const Case &c : cases) EXPECT_EQ(z->GetZobrazenyText(c.def, c.text), c.shown) << c.text.toStdString();
}

TEST(ZaznamModel, NumberWithQuotesIsRefused)
{
    auto z = Vyrobna.Create(TPripojeni());
    // The apostrophe comes first in the code, yet the message names the double quote, so that is
    // the character being refused here.
    z->SetStringValue(TVyrobna::iKod, QStringLiteral("A'1\""));
    try {
        z->BeforePost();
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nepovolený znak \" \" \" v poli Kod."));
    }
    z->SetStringValue(TVyrobna::iKod, QStringLiteral("A1"));
    EXPECT_NO_THROW(z->BeforePost());
}

TEST(ZaznamModel, AssignCopiesBetweenOwnAndBoundRecords)
{
    UrFramework fw;
    RegisterUrClass(Vyrobna);
    auto t = vyrobnyTable();
    TZaznamList list;
    TZaznamBase *bound = Vyrobna.Create(&list, TPripojeni(), t.get());
    bound->LoadFromDataSet(nullptr, true);
    auto own = Vyrobna.Create(TPripojeni());
    // Copying into an own record also sets its old values, which is why it reports no change
    // afterwards.
    own->Assign(*bound);
    EXPECT_EQ(own->GetStringValue(TVyrobna::iNazev), QStringLiteral("Alfa"));
    EXPECT_TRUE(own->GetVariantValue(TVyrobna::iPozn).isNull()); // no such column
    EXPECT_FALSE(own->GetDataChanged());
    own->SetStringValue(TVyrobna::iNazev, QStringLiteral("Omega"));
    // Moves the cursor off the bound record's row. The assignment must still write to the first
    // row, and Omega is looked for there.
    t->Last();
    bound->Assign(*own);
    t->Post();
    t->First();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Omega"));
    auto other = TFakturaClass::Instance().Create(TPripojeni());
    // Records of different classes have different fields, so copying between them is refused.
    EXPECT_THROW(other->Assign(*own), EAssertionFailed);
}

TEST(ZaznamList, FindsItemsAndSetsStates)
{
    TZaznamList list;
    TZaznamBase *a = Vyrobna.Create(&list, TPripojeni());
    TZaznamBase *copy = Vyrobna.Create(&list, TPripojeni());
    TZaznamBase *b = Vyrobna.Create(&list, TPripojeni());
    TZaznamBase *f = TFakturaClass::Instance().Create(&list, TPripojeni());
    a->SetId(5);
    a->SetStringValue(TVyrobna::iKod, QStringLiteral("Abc"));
    b->SetId(6);
    f->SetId(5);
    // A second record of row 5 copies the first from the list.
    GetUrSqlRunners() = UrSqlRunners();
    // The SQL runners were just cleared, so the values can come only from the list. The parent
    // index 0 is the position of the record copied from.
    copy->Load(5);
    EXPECT_EQ(copy->IdZaznamListParent(), 0);
    EXPECT_EQ(copy->GetStringValue(TVyrobna::iKod), QStringLiteral("Abc"));

    // Removing the first record shifts the others down and the insertion at 0 shifts them back, so
    // the copy is again at 1, b at 2 and f at 3.
    list.Remove(a);
    list.Insert(0, Vyrobna.Create(TPripojeni()));
    list.GetZaznam(0)->SetId(5);
    list.GetZaznam(0)->SetStringValue(TVyrobna::iKod, QStringLiteral("Abc"));
    // The copy (parent index set) is skipped.
    EXPECT_EQ(list.FindZaznam(Vyrobna.GetTypTabAg(), 5), 0);
    // The search by code ignores case: "ABC" finds "Abc".
    EXPECT_EQ(list.FindZaznam(Vyrobna, QStringLiteral("ABC")), 0);
    EXPECT_EQ(list.FindInstanceOf(TFakturaClass::Instance(), true), 3);
    // The Ids follow list order and include the copy and the record of the other class, so an Id
    // may occur more than once.
    EXPECT_EQ(list.GetIdArray(), (IntegerArray{5, 5, 6, 5}));

    // An Id of -1 stands for all records of the given type; the invoice record is of another type
    // and keeps its state.
    list.SetState(Vyrobna.GetTypTabAg(), IntegerArray{-1}, zsModified);
    EXPECT_EQ(list.GetZaznam(2)->State(), zsModified);
    EXPECT_EQ(f->State(), zsUnModified);
}

TEST(ZaznamList, OwnerTakesItsDetailsAlong)
{
    TZaznamList list;
    TZaznamBase *master = Vyrobna.Create(&list, TPripojeni());
    TZaznamBase *detail = TFakturaClass::Instance().Create(&list, TPripojeni(), nullptr, master);
    TZaznamBase *other = Vyrobna.Create(&list, TPripojeni());
    TFakturaClass::Instance().Create(&list, TPripojeni(), nullptr, detail); // a detail of the detail
    TFakturaClass::Instance().Create(&list, TPripojeni(), nullptr, master);
    ASSERT_EQ(list.Count(), 5);
    // Removal goes down the whole ownership tree: both details and the detail's own detail go with
    // the master, leaving one of five.
    list.Remove(master);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetZaznam(0), other);
    TZaznamList elsewhere;
    // An owner must be in the same list as its detail. The refusal leaves the target list empty,
    // with no half-added record.
    EXPECT_THROW(TFakturaClass::Instance().Create(&elsewhere, TPripojeni(), nullptr, other), EAssertionFailed);
    EXPECT_EQ(elsewhere.Count(), 0);
}

TEST(ZaznamList, ExtractHandsTheRecordOverAndRetireKeepsItAlive)
{
    TZaznamList list;
    TZaznamBase *master = Vyrobna.Create(&list, TPripojeni());
    TZaznamBase *detail = TFakturaClass::Instance().Create(&list, TPripojeni(), nullptr, master);
    TZaznamBase *other = Vyrobna.Create(&list, TPripojeni());
    EXPECT_EQ(master->ZaznamList(), &list);

    // Extracted: the caller owns the record; its details stay, without an owner.
    std::unique_ptr<TZaznamBase> taken = list.Extract(master);
    // Unlike Remove, Extract does not take the details along. They stay in the list with their
    // owner cleared, so freeing the master leaves no pointer to it.
    ASSERT_EQ(taken.get(), master);
    EXPECT_EQ(taken->ZaznamList(), nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(detail->Owner(), nullptr);
    EXPECT_EQ(list.Extract(master), nullptr); // no longer an item
    taken.reset();
    EXPECT_EQ(list.GetZaznam(0), detail);

    // Retired: out of the list's view, still usable while the list lives.
    other->SetId(7);
    // The list still owns a retired record, so the caller may go on using the pointer but must not
    // free it, nor keep it beyond the life of the list.
    list.Retire(other);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IndexOf(other), -1);
    EXPECT_EQ(other->ZaznamList(), nullptr);
    EXPECT_EQ(other->Id(), 7);

    // An item put in by the caller belongs to the list.
    TZaznamBase &added = list.Add(Vyrobna.Create(TPripojeni()));
    EXPECT_EQ(added.ZaznamList(), &list);
    // The remaining detail holds index 0, so the added record is appended after it.
    EXPECT_EQ(list.IndexOf(&added), 1);
}

TEST(ZaznamList, MembersStayTheirOwnersAndLeaveWhenFreed)
{
    auto list = std::make_unique<TZaznamMemberList>();
    auto a = Vyrobna.Create(TPripojeni());
    auto b = Vyrobna.Create(TPripojeni());
    auto f = TFakturaClass::Instance().Create(TPripojeni());
    for (TZaznamBase *z : {a.get(), b.get(), f.get()}) list->Join(*z);
    list->Join(*a); // once only
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(a->MemberOf(), list.get());
    // A member does not take the list as its working list (no copies of siblings).
    EXPECT_EQ(a->ZaznamList(), nullptr);
    TZaznamMemberList other;
    // A record belongs to one member list at a time; it has to leave the first before it can join
    // another.
    EXPECT_THROW(other.Join(*a), EAssertionFailed);

    // A state handler that frees another member (its form closed) while the
    // list marks them: the freed one has left, the walk goes on safely.
    QStringList fired;
    // The first member frees the second in the middle of the walk, so a walk over a plain copy of
    // the pointers would touch freed memory.
    a->OnSetState = [&](TZaznamBase &z) {
        fired << QStringLiteral("a %1").arg(z.State());
        b.reset();
    };
    list->SetState(Vyrobna.GetTypTabAg(), IntegerArray{-1}, zsModified);
    EXPECT_EQ(fired, QStringList{QStringLiteral("a 1")});
    EXPECT_EQ(list->Count(), 2);
    // The invoice moved from index 2 to 1 when the freed record left. Its state is unchanged
    // because the call named the other type.
    EXPECT_EQ(list->IndexOf(f.get()), 1);
    EXPECT_EQ(f->State(), zsUnModified);

    // Leaving does not free the member: its owner still has it.
    list->Leave(a.get());
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(a->MemberOf(), nullptr);
    EXPECT_EQ(a->State(), zsModified);

    // The list freed first: its members forget it and are freed safely later.
    list.reset();
    EXPECT_EQ(f->MemberOf(), nullptr);
    f.reset();
}

TEST(ZaznamList, ARecordNamesOnlyAListThatHoldsIt)
{
    TZaznamList list;
    TZaznamBase *held = Vyrobna.Create(&list, TPripojeni());
    auto loose = Vyrobna.Create(TPripojeni());
    // A list attaches the records it holds, at their place, and no others.
    for (const int index : {0, 1, -1}) EXPECT_THROW(loose->AttachToList(list, index), EAssertionFailed) << index;
    EXPECT_EQ(loose->ZaznamList(), nullptr);
    // Repeating the attachment for a record at its real index is accepted and changes nothing.
    held->AttachToList(list, 0);
    EXPECT_EQ(held->ZaznamList(), &list);

    // A member list the record is not in, or one it has not left, is refused.
    TZaznamMemberList members;
    EXPECT_THROW(loose->SetMemberOf(&members), EAssertionFailed);
    EXPECT_EQ(loose->MemberOf(), nullptr);
    members.Join(*loose);
    // Leave takes the record out of the list and clears its link together; clearing the link alone
    // would leave the list pointing to a record that denies it.
    EXPECT_THROW(loose->SetMemberOf(nullptr), EAssertionFailed);
    EXPECT_EQ(loose->MemberOf(), &members);
    members.Leave(loose.get());
    EXPECT_EQ(loose->MemberOf(), nullptr);
}

TEST(ZaznamList, FromDataSetBindsOneRecordPerRow)
{
    auto t = vyrobnyTable();
    // Starts from the last row to show that the load covers the table from the beginning and
    // leaves the cursor on the first row.
    t->Last();
    TZaznamList list;
    ZaznamListFromDataSet(false, *t, list, Vyrobna, TPripojeni());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(list.GetZaznam(2)->GetOldFieldValue(QStringLiteral("Kod")), Variant("C"));
    // The cursor is on row 1, yet the second record reads Beta, because each record finds its own
    // row by bookmark.
    EXPECT_EQ(list.GetZaznam(1)->GetStringValue(TVyrobna::iNazev), QStringLiteral("Beta"));
    // The result is a position in the list, so bookmark 3 gives index 2.
    EXPECT_EQ(list.FindBookmark(3), 2);
}
