/*
 * Checks the value helpers of the shared unit: table keys as numbers, text and XML, service locks
 * set against each other, registers found and stored, and database names and connection strings
 * filled in from templates. Most of them depend on their arguments alone. The name of the shared
 * database also depends on the service class installed by SetUrServiceClass, which the naming test
 * has to install first and take back afterwards.
 */
#include "JclSimpleXMLMX.h"
#include "uUrSpol.h"

#include <gtest/gtest.h>

TEST(TypTabAg, IntegerTextAndXmlForms)
{
    const TTypTabAg t = MakeTypTabAg(aplPelvar, 12, 3);
    // The parts are packed as decimal groups: 6 * 1000000 + 12 * 1000 + 3 = 6012003.
    EXPECT_EQ(TypTabAgToInt(t), 6012003);
    EXPECT_EQ(IntToTypTabAg(6012003), t);
    // The last two groups have room for 0 to 999. A last part of 1000 carries over: 6001000 + 1000
    // = 6002000, which reads back as 6, 2, 0.
    EXPECT_FALSE(IntToTypTabAg(TypTabAgToInt(MakeTypTabAg(aplPelvar, 1, 1000))) == MakeTypTabAg(aplPelvar, 1, 1000));
    EXPECT_EQ(TypTabAgToStr(t), QStringLiteral("Apl:6, TypTab:12, TypAg: 3"));
    EXPECT_TRUE(IsNullTypTabAg(TTypTabAg()));
    // The last argument is a bit mask of the parts to compare. The keys differ in the application,
    // which bit 1 selects; a mask of 0 compares nothing, so any two keys match.
    EXPECT_TRUE(SameTypTabAgParts(t, MakeTypTabAg(aplSpol, 12, 3), 2 | 4));
    EXPECT_FALSE(SameTypTabAgParts(t, MakeTypTabAg(aplSpol, 12, 3), 1));
    EXPECT_TRUE(SameTypTabAgParts(t, TTypTabAg(), 0));

    TJclSimpleXMLMX doc;
    doc.Root().Name = QStringLiteral("r");
    TypTabAgToXml(doc.Root(), t);
    EXPECT_EQ(TypTabAgFromXml(doc.Root()), t);
    SimpleXmlElem &empty = doc.Root().Items().Add(QStringLiteral("e"));
    EXPECT_EQ(TypTabAgFromXml(empty).Apl, 255); // no valid application
    // The last values, 1 and 2, differ and the keys still count as the same, so that part is left
    // out of the comparison.
    EXPECT_TRUE(SameTypTabAgIdRec(MakeTypTabAgIdRec(t, 5, 1), MakeTypTabAgIdRec(t, 5, 2)));
}

// An empty list locks nothing, a list with -1 locks the whole table, and other lists lock the rows
// named in them.
TEST(ServiceLocks, CoverAndOverlap)
{
    const TTypTabAg t = MakeTypTabAg(aplPelvar, 1, 0);
    const TUrServiceLocks none = MakeServiceLock(t, {});
    const TUrServiceLocks whole = MakeServiceLock(t, {-1});
    const TUrServiceLocks some = MakeServiceLock(t, {3, 7});
    EXPECT_FALSE(ServiceLockCovers(none, t, -1));
    EXPECT_TRUE(ServiceLockCovers(whole, t, 42));
    // In a question -1 means any row at all, so a lock on rows 3 and 7 answers yes.
    EXPECT_TRUE(ServiceLockCovers(some, t, -1));
    EXPECT_TRUE(ServiceLockCovers(some, t, 7));
    EXPECT_FALSE(ServiceLockCovers(some, t, 8));
    EXPECT_FALSE(ServiceLockCovers(some, MakeTypTabAg(aplSpol, 1, 0), 7));
    EXPECT_TRUE(ServiceLocksOverlap(some, whole));
    EXPECT_TRUE(ServiceLocksOverlap(some, MakeServiceLock(t, {7})));
    EXPECT_FALSE(ServiceLocksOverlap(some, MakeServiceLock(t, {8})));
    // An empty lock overlaps nothing, not even a lock on the whole table.
    EXPECT_FALSE(ServiceLocksOverlap(none, whole));
    EXPECT_EQ(ServiceLockToStr(some), QStringLiteral("TTA 6;1;0, Id: 3, 7"));
}

TEST(Registers, FindAndSubRegisterXml)
{
    TEvidenceArray list(2);
    list[0].IdEvidence = 1;
    list[1].IdEvidence = 4;
    list[1].Nazev = QStringLiteral("Výroba");
    EXPECT_EQ(FindEvidence(4, list).Nazev, QStringLiteral("Výroba"));
    // A missing register gives an empty record with Id 0 instead of an error, so callers have to
    // test the Id.
    EXPECT_EQ(FindEvidence(9, list).IdEvidence, 0);

    // The name "<&>" consists of characters with a meaning in XML and survives only if it is
    // escaped.
    const TPodEvidenceArray items = {{2, QStringLiteral("Letošní"), QStringLiteral("F1")}, {3, QStringLiteral("<&>"), {}}};
    const QString xml = SavePodEvidenceXml(items);
    EXPECT_TRUE(xml.contains(QStringLiteral("Podevidence_1")));
    TPodEvidenceArray back;
    LoadPodEvidenceXml(xml, back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Nazev, QStringLiteral("Letošní"));
    EXPECT_EQ(back[1].Nazev, QStringLiteral("<&>"));
    EXPECT_EQ(back[1].IdEvidence, 3);
}

TEST(Naming, DatabaseNamesAndTemplates)
{
    EXPECT_EQ(MakeDatabaseName(aplPelvar, 1, 1), QStringLiteral("Pvr_01_0001"));
    EXPECT_THROW(MakeDatabaseNameSpol(1), EAssertionFailed); // the base class knows no shared database
    struct Service : TUrServiceBase {
        QString GetAplDatabase(TApl apl) const override
        {
            return apl == aplSpol ? QStringLiteral("PvrSpol") : TUrServiceBase::GetAplDatabase(apl);
        }
    } service;
    // The pointer refers to a local object, so it must be set back to null before the test ends.
    SetUrServiceClass(&service);
    EXPECT_EQ(MakeDatabaseNameSpol(1), QStringLiteral("PvrSpol_01"));
    TUloziste sql;
    sql.TypDB = tdMSSQL;
    sql.UserName = QStringLiteral("sa");
    sql.Password = QStringLiteral("pw");
    // %0 takes the name of the application's database and %1 the number behind it. Pvr and 2 give
    // Pvr_01_0002; the shared database has no such number, so %1 stays empty and the result is
    // PvrSpol_01.
    sql.ConnectString = QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial catalog=%0:s_01%1:s;User ID=%2:s;Password=%3:s");
    EXPECT_EQ(MakeConnectionStringSpol(sql, QStringLiteral("Pelvar"), QStringLiteral("adm")),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial catalog=PvrSpol_01;User ID=sa;Password=pw"
                             ";Application Name=Pelvar;Workstation ID=adm"));
    EXPECT_EQ(MakeConnectionString(sql, aplPelvar, 2),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial catalog=Pvr_01_0002;User ID=sa;Password=pw"));
    SetUrServiceClass(nullptr);

    // The number is read from the two digits between the underscore and %1:s. A single digit or
    // letters fail the assertion, and so would not pass as another storage.
    EXPECT_EQ(GetStorageNumberFromTemplate(QStringLiteral("C:\\Data\\%0:s_01%1:s.mdb"), tdMSJet), 1);
    EXPECT_EQ(GetStorageNumberFromTemplate(QStringLiteral("%0:s_12%1:s"), tdMSSQL), 12);
    EXPECT_THROW(GetStorageNumberFromTemplate(QStringLiteral("C:\\Data\\%0:s_1%1:s.mdb"), tdMSJet), EAssertionFailed);
    EXPECT_THROW(GetStorageNumberFromTemplate(QStringLiteral("%0:s_xx%1:s.mdb"), tdMSJet), EAssertionFailed);
    EXPECT_THROW(GetStorageNumberFromTemplate(QStringLiteral("x"), tdNull), Exception);

    TUloziste u;
    u.TypDB = tdMSJet;
    u.IniSection = QStringLiteral("connect_1");
    u.UserName = QStringLiteral("Admin");
    u.Password = QStringLiteral("123456");
    // The password goes in as the placeholder %3:s and is filled in later by MakeConnectionString.
    u.ConnectString = JetConnectionString(QStringLiteral("C:\\Data\\%0:s_01%1:s.mdb"), QStringLiteral("%3:s"));
    EXPECT_EQ(MakeConnectionString(u, aplPelvar, 1),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=123456;"
                             "Data source=\"C:\\Data\\Pvr_01_0001.mdb\";Persist Security Info=False;"));
    EXPECT_EQ(GetDatabaseFileName(MakeConnectionString(u, aplPelvar, 1), tdMSJet), QStringLiteral("Pvr_01_0001.mdb"));
    // By default the locks lie in tmp under the folder of the database file; an override replaces
    // the whole path.
    EXPECT_EQ(GetLockDir(u), QStringLiteral("C:\\Data\\tmp/"));
    u.LockDirOverride = QStringLiteral("/srv/locks/");
    EXPECT_EQ(GetLockDir(u), QStringLiteral("/srv/locks/"));
    EXPECT_EQ(GetStorageNumber(u), 1);
    u.IniSection = QStringLiteral("connect_12");
    EXPECT_EQ(GetStorageNumber(u), 12);
    // Without the underscore and digits after "connect" there is no number to read, and the result
    // is -1.
    u.IniSection = QStringLiteral("connectX");
    EXPECT_EQ(GetStorageNumber(u), -1);
}

TEST(Naming, SafeFileNameParts)
{
    // A dot is allowed inside a name, but "." and ".." alone are refused, as are separators,
    // colons, wildcards, line breaks and an empty text. A part that passes therefore cannot lead
    // to another folder.
    for (const char *ok : {"adm", "Novák", "PC-01", "a.b"}) EXPECT_TRUE(IsSafeFileNamePart(QString::fromUtf8(ok))) << ok;
    for (const char *bad : {"", ".", "..", "../x", "a/b", "a\\b", "a:b", "a*", "a\nb"})
        EXPECT_FALSE(IsSafeFileNamePart(QString::fromUtf8(bad))) << bad;
    EXPECT_THROW(CheckSafeFileNamePart(QStringLiteral("../adm"), QStringLiteral("Uživatel")), EUrError);
}
