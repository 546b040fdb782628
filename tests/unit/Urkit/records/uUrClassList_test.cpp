/*
 * Checks how record class descriptors are registered, found and ordered, and how memory tables are
 * tied to them. Descriptors are singletons compared by address, and the registry they enter exists
 * while a UrFramework object lives, so a test creates one before it registers anything. Lookups go
 * by application, table type and subtype, by name, by ancestor or by memory table. The local
 * classes form a master, its detail and a class whose master belongs elsewhere, to drive the
 * ordering by dependency.
 */
#include "UrTestClasses.h"
#include "uUrClassDictionary.h"

using namespace urtest;

namespace {
class TDetail : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
};
class TMasterClass : public TZaznamClassOf<TMasterClass, TZaznamClass, TDetail> {
public:
    QString ClassName() const override { return QStringLiteral("TMaster"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 7; }
    QString GetTableName() const override { return QStringLiteral("Master"); }
};
class TDetailClass : public TZaznamClassOf<TDetailClass, TZaznamClass, TDetail> {
public:
    QString ClassName() const override { return QStringLiteral("TDetail"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 8; }
    QString GetTableName() const override { return QStringLiteral("Detail"); }
    // Makes Detail depend on Master, so the ordering has to place TMaster first whatever the order
    // of registration.
    const TZaznamClass *GetMasterClass() const override { return &TMasterClass::Instance(); }
};
// Names a master of another application.
class TOrphanClass : public TZaznamClassOf<TOrphanClass, TZaznamClass, TDetail> {
public:
    QString ClassName() const override { return QStringLiteral("TOrphan"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 9; }
    QString GetTableName() const override { return QStringLiteral("Orphan"); }
    // TCisTest is found under aplSpol while this class is aplPelvar, so a list limited to
    // aplPelvar can't contain the master.
    const TZaznamClass *GetMasterClass() const override { return &TCisTestClass::Instance(); }
};
} // namespace

TEST(UrClassList, DescriptorsKnowTheirAncestry)
{
    EXPECT_TRUE(TCisTest2Class::Instance().InheritsFrom(TCisTestClass::Instance()));
    EXPECT_TRUE(TCisTest2Class::Instance().InheritsFrom(TZaznamClass::Instance()));
    EXPECT_FALSE(TCisTestClass::Instance().InheritsFrom(TCisTest2Class::Instance()));
    EXPECT_EQ(TCisTest2Class::Instance().Parent(), &TCisTestClass::Instance());
    EXPECT_EQ(TCisTest2Class::Instance().GetTableName(), QStringLiteral("T")); // inherited
    // The root descriptor has no table, so asking it for a name raises instead of returning an
    // empty text.
    EXPECT_THROW(TZaznamClass::Instance().GetTableName(), EAbstractError);
}

TEST(UrClassList, LookUpByIdentityNameAncestorAndMemoryTable)
{
    UrFramework fw;
    // The order of registration matters below: TCisTest and TCisTest2 share table type 1, and a
    // lookup with TypAg 0 returns whichever was registered first.
    RegisterUrClass(TVyrobnaClass::Instance());
    RegisterUrClass(TCisTestClass::Instance());
    RegisterUrClass(TCisTest2Class::Instance());

    // Apl 0 finds any application; TypAg 0 the first class of the table.
    EXPECT_EQ(UrClassByTypTabAg(MakeTypTabAg(aplNull, 5, 0)), &TVyrobnaClass::Instance());
    EXPECT_EQ(UrClassByTypTabAg(MakeTypTabAg(aplSpol, 1, 0)), &TCisTestClass::Instance());
    EXPECT_EQ(UrClassByTypTabAg(MakeTypTabAg(aplNull, 1, 9)), &TCisTest2Class::Instance());
    // The same type and subtype were found with aplNull one line earlier; a concrete application
    // that differs from the class's own rules the match out.
    EXPECT_EQ(UrClassByTypTabAg(MakeTypTabAg(aplPelvar, 1, 9)), nullptr);
    EXPECT_EQ(UrClassByTypTabAg(MakeTypTabAg(aplNull, 99, 0)), nullptr);

    EXPECT_EQ(UrClassList()->ClassByName(QStringLiteral("TCisTest2")), &TCisTest2Class::Instance());
    // ClassByName compares case exactly, while NajdiTriduZaznamu ignores it.
    EXPECT_EQ(UrClassList()->ClassByName(QStringLiteral("tcistest2")), nullptr);
    EXPECT_EQ(NajdiTriduZaznamu(QStringLiteral("tcistest2")), &TCisTest2Class::Instance());

    // The list holds the given class itself as well as its descendants; TVyrobna is registered but
    // not derived from TCisTest, so it stays out.
    auto cis = UrClassListOf(TCisTestClass::Instance());
    ASSERT_EQ(cis->Count(), 2);
    EXPECT_EQ(cis->GetItem(0), &TCisTestClass::Instance());
    EXPECT_EQ(cis->GetItem(1), &TCisTest2Class::Instance());

    MemTable mt;
    EXPECT_EQ(UrClassByMT(&mt), nullptr);
    TCisTest2Class::Instance().SetMemoryTable(&mt, nullptr, false);
    EXPECT_EQ(UrClassByMT(&mt), &TCisTest2Class::Instance());
    EXPECT_EQ(mt.Tag(), 8009); // application and kind of the class
    // The same table for another class with NedelejDuplicitu moves the entry.
    TCisTestClass::Instance().SetMemoryTable(&mt, nullptr, true);
    // After the move the former owner has no table, so a table leads back to a single class.
    EXPECT_EQ(TCisTest2Class::Instance().GetMemoryTable(), nullptr);
    EXPECT_EQ(UrClassByMT(&mt), &TCisTestClass::Instance());
}

TEST(UrClassList, WithoutRegistryListOfRaises)
{
    // No UrFramework is created here, so there is no registry to search.
    try {
        UrClassListOf(TZaznamClass::Instance());
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Není přiřazen UrClassList!"));
    }
}

TEST(UrClassList, EnumeratorWalksInRegistrationOrder)
{
    UrFramework fw;
    {
        // On an empty list the first MoveNext already returns false, so GetCurrent must not be
        // read before a successful MoveNext.
        TUrClassListEnumerator e(*UrClassList());
        EXPECT_FALSE(e.MoveNext());
    }
    RegisterUrClass(TVyrobnaClass::Instance());
    RegisterUrClass(TCisTestClass::Instance());
    RegisterUrClass(TFakturaClass::Instance());
    TUrClassListEnumerator e(*UrClassList());
    QStringList names;
    while (e.MoveNext()) names << e.GetCurrent()->ClassName();
    EXPECT_EQ(names, (QStringList{"TVyrobna", "TCisTest", "TFaktura"}));
    // Calling MoveNext again after the end keeps returning false and does not start over.
    EXPECT_FALSE(e.MoveNext());
}

TEST(UrClassList, ClassesInOrderPutMastersFirstAndNameTablesOnce)
{
    UrFramework fw;
    // The detail is registered before its master on purpose, so that registration order alone
    // would give the wrong result.
    RegisterUrClass(TDetailClass::Instance());
    RegisterUrClass(TCisTestClass::Instance());
    RegisterUrClass(TMasterClass::Instance());
    RegisterUrClass(TCisTest2Class::Instance());

    auto ordered = UrClassesInOrder(aplPelvar);
    ASSERT_EQ(ordered->Count(), 2);
    EXPECT_EQ(ordered->GetItem(0), &TMasterClass::Instance());
    EXPECT_EQ(ordered->GetItem(1), &TDetailClass::Instance());
    // TCisTest and TCisTest2 both live in table T, yet the name is returned once.
    EXPECT_EQ(UrTableNames(aplSpol), StringArray{QStringLiteral("T")});
    EXPECT_EQ(UrClassListDetails(TMasterClass::Instance())->Count(), 1);
}

TEST(UrClassList, UnregisteredMasterEndsTheOrderingWithAnError)
{
    UrFramework fw;
    RegisterUrClass(TMasterClass::Instance());
    RegisterUrClass(TOrphanClass::Instance());
    // TOrphan can never be placed after its master, so the ordering must stop with an error; the
    // message gives the class and, in parentheses, the master it waits for.
    try {
        UrClassesInOrder(aplPelvar);
        FAIL();
    } catch (const EUrError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("TOrphan (TCisTest)"))) << e.message().toStdString();
    }
}

TEST(UrClassDictionary, OneItemPerClassNilRemoves)
{
    UrFramework fw;
    MemTable a, b;
    TVyrobnaClass::Instance().SetMemoryTable(&a, nullptr, false);
    // Setting a second table for the same class replaces the first, so the count stays at 1 and
    // the class answers with b.
    TVyrobnaClass::Instance().SetMemoryTable(&b, nullptr, false);
    EXPECT_EQ(UrClassDictionary()->Count(), 1);
    EXPECT_EQ(TVyrobnaClass::Instance().GetMemoryTable(), &b);
    // A null table removes the entry altogether instead of keeping one with an empty value.
    TVyrobnaClass::Instance().SetMemoryTable(nullptr, nullptr, false);
    EXPECT_EQ(UrClassDictionary()->Count(), 0);
    EXPECT_EQ(TVyrobnaClass::Instance().GetMemoryTable(), nullptr);
}
