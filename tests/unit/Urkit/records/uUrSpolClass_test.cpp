// Users, VAT settings and pictures of shared code lists over a real database file.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "JetTestDb.h"
#include "FrameworkTables.h"
#include "UrTestClasses.h"
#include "uUrSpolClass.h"

#include <QBuffer>
#include <QImage>

using namespace urtest;

namespace {
// The product names the VAT table; here a test class does.
class TDPHTest : public TZaznamDPH {
public:
    using TZaznamDPH::TZaznamDPH;
};
// Create on the shared Instance() yields TDPHTest records, which the tests cast to TZaznamDPH to
// reach the VAT methods.
class TDPHTestClass : public TZaznamClassOf<TDPHTestClass, TZaznamDPHClass, TDPHTest> {
public:
    QString ClassName() const override { return QStringLiteral("TZaznamDPHTest"); }
    TApl GetApl() const override { return aplSpol; }
    int GetTypTab() const override { return 3; }
    QString GetTableName() const override { return QStringLiteral("DPH"); }
};
// Unlike the VAT class it sets no table name, so the Uziv table comes from the classes it derives
// from.
class TUzivTestClass : public TZaznamClassOf<TUzivTestClass, TUzivUrClass, TUzivUr> {
public:
    QString ClassName() const override { return QStringLiteral("TUzivTest"); }
    int GetTypTab() const override { return 2; }
};

// Each test gets a fresh database with two users and two VAT rows. The tests count on the order of
// the inserts: Id 2 in DPH is 2013/1, and deleting Id > 1 leaves just 2012/1. Another seed row
// would shift the expected counts.
struct SharedDb : ::testing::Test, JetTestDb {
    UrFramework fw;
    SharedDb() : JetTestDb(QStringLiteral("PvrSpol_01.mdb"))
    {
        CreateFrameworkTables(db, "PvrSpol", {"Uziv", "Log"});
        CreateFrameworkTables(db, "Pvr", {"DPH"});
        // The empty Heslo makes this the one user without a password; the next row has both a
        // password and an apostrophe in its name and code.
        exec(QStringLiteral("INSERT INTO Uziv (Skupina, Jmeno, Zkratka, Heslo) VALUES (0, 'Správce', 'adm', '')"));
        exec(QStringLiteral("INSERT INTO Uziv (Skupina, Jmeno, Zkratka, Heslo) VALUES (0, 'O''Neil', 'o''n', 'ABC')"));
        exec(QStringLiteral("INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz) VALUES (2012, 1, True, 14, 20)"));
        exec(QStringLiteral("INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz) VALUES (2013, 1, True, 15, 21)"));
    }
    // The argument is appended straight after FROM, so it may carry a condition too, as in "DPH
    // WHERE DPHz = 22".
    int count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // Builds an unsaved VAT row; the caller decides when to Post it. DPHs is fixed at 15, so dphz
    // is the value by which a test can tell two rows of the same month apart.
    std::unique_ptr<TZaznamBase> dph(int yy, int mm, int dphz)
    {
        auto r = TDPHTestClass::Instance().Create(pripojeni);
        r->SetDefaultValues();
        r->SetIntegerValue(TZaznamDPH::iyy, yy);
        r->SetIntegerValue(TZaznamDPH::imm, mm);
        r->SetCurrencyValue(TZaznamDPH::iDPHz, Currency(dphz));
        r->SetCurrencyValue(TZaznamDPH::iDPHs, Currency(15));
        return r;
    }
};

// A code list of the shared database whose rows carry pictures.
class TIkonaClass : public TZaznamClassOf<TIkonaClass, TCisZaznamUrSpolClass, TCisZaznamUrSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TIkona"); }
    int GetTypTab() const override { return 1; }
};

// A picture's bytes as a binary column holds them.
Variant blob(const QByteArray &bytes)
{
    // Latin-1 maps each byte to the character of the same value, so the bytes above 0x7F in a PNG
    // keep their values. Decoding them as UTF-8 would replace or merge them.
    return Variant::fromString(QString::fromLatin1(bytes), varString);
}

// Encodes a real image, so the reader has something to decode. Different sizes for the two columns
// show which of them was read.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

TEST_F(SharedDb, UsersByCodeAndThoseWithoutPassword)
{
    auto u = TUzivTestClass::Instance().Create(pripojeni);
    auto *uziv = static_cast<TUzivUr *>(u.get());
    // The apostrophe in the code has to be escaped on its way into the lookup, or the SQL text
    // would end after the "o".
    uziv->LoadZkratka(QStringLiteral("o'n"));
    EXPECT_EQ(uziv->Jmeno(), QStringLiteral("O'Neil"));
    EXPECT_FALSE(uziv->BezHesla());
    // The lookup ignores case, so ADM finds adm. The same object is loaded again, and BezHesla
    // must follow the new row instead of the previous user's password.
    uziv->LoadZkratka(QStringLiteral("ADM"));
    EXPECT_TRUE(uziv->BezHesla());
    auto q = OpenQuery(TUzivUrClass::SelectBezHeslaSQL(), true, true, &db);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("zkratka"))->AsString(), QStringLiteral("adm"));
    const TFieldDefsMXArray defs = TUzivTestClass::Instance().GetFieldDefsMX();
    // With zlNazev the change log names the field without its values;
    // UsersAreSavedLoadedAndDeletedAsRecords checks the effect on a changed password.
    EXPECT_EQ(FindFieldDef(QStringLiteral("Heslo"), defs).DisplayLog, zlNazev);
    EXPECT_EQ(FindFieldDef(QStringLiteral("Zkratka"), defs).Index, 47);
    EXPECT_EQ(TUzivUrClass::GetNamePad(7, true), QStringLiteral("Uživatelem"));
    auto fresh = TUzivTestClass::Instance().Create(pripojeni);
    EXPECT_TRUE(fresh->JeNovy());
}

// Covers the choice of a rate by date, then calls the checks for saving and deleting directly,
// without a save or delete around them.
TEST_F(SharedDb, VatInForceAtADateAndTheRowRules)
{
    auto r = TDPHTestClass::Instance().Create(pripojeni);
    auto *dph = static_cast<TZaznamDPH *>(r.get());
    auto table = OpenQuery(QStringLiteral("SELECT * FROM DPH"), true, true, &db);
    // The store outlives a single test. Emptying it here and at the end keeps rates of one test's
    // table out of another's lookups.
    DPHStore() = TDPHStore();
    // The latest row that starts on or before the date applies: 31.12.2012 still falls under
    // 2012/1 with 20, and the next day is the first one under 2013/1 with 21.
    EXPECT_EQ(dph->GetDPH(EncodeDate(2012, 12, 31), table.get(), true).DPHz, Currency(20));
    EXPECT_EQ(dph->GetDPH(EncodeDate(2013, 1, 1), table.get(), true).DPHz, Currency(21));
    try {
        // June 2011 lies before the first row. The last argument decides what happens then: true
        // throws with the date in the message, false returns a result whose Id is -1.
        dph->GetDPH(EncodeDate(2011, 6, 15), table.get(), true);
        FAIL();
    } catch (const EUrError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nelze dohledat DPH ze dne 15.6.2011")));
    }
    EXPECT_EQ(dph->GetDPH(EncodeDate(2011, 6, 15), table.get(), false).Id, -1);
    EXPECT_THROW(dph->GetDPH(0, table.get(), true), EUrError);

    EXPECT_THROW(dph->Load(0), Exception);
    // Loads the seeded row 2013/1. AfterPost then passes, so a row does not count as a duplicate
    // of itself.
    dph->Load(2);
    EXPECT_EQ(dph->GetNumberLog(false), QStringLiteral("2013/1"));
    EXPECT_NO_THROW(dph->AfterPost());
    // Plain SQL goes round the record's own check and gives 2013/1 a twin, which AfterPost must
    // then find.
    exec(QStringLiteral("INSERT INTO DPH (yy, mm) VALUES (2013, 1)"));
    EXPECT_THROW(dph->AfterPost(), EErrorMX); // "Duplicitní zápis DPH"
    EXPECT_NO_THROW(dph->KontrolaSmazani());
    // Row 2, the one loaded in the record, is deleted here as well. The check still refuses, so it
    // goes by what is left in the table: one row, 2012/1.
    exec(QStringLiteral("DELETE FROM DPH WHERE Id > 1"));
    EXPECT_THROW(dph->KontrolaSmazani(), EErrorMX); // "Nelze smazat výchozí DPH"

    // A fixed clock makes the defaults predictable: a new row starts with the current year and
    // month, here 2024 and 5.
    SetNowProvider([] { return EncodeDateTime(2024, 5, 2, 8, 0, 0, 0); });
    auto n = TDPHTestClass::Instance().Create(pripojeni);
    n->SetDefaultValues();
    EXPECT_EQ(static_cast<TZaznamDPH *>(n.get())->yy(), 2024);
    EXPECT_EQ(static_cast<TZaznamDPH *>(n.get())->mm(), 5);
    EXPECT_TRUE(static_cast<TZaznamDPH *>(n.get())->PlatceDPH());
    // The clock is shared with the other tests, so the fixed date must be taken back.
    SetNowProvider({});
    DPHStore() = TDPHStore();
}

// Follows one user through insert, change and delete, and reads the table and the log with plain
// SQL, so that the results don't rest on the record's own memory.
TEST_F(SharedDb, UsersAreSavedLoadedAndDeletedAsRecords)
{
    const TUzivTestClass &cls = TUzivTestClass::Instance();
    auto u = cls.Create(pripojeni);
    u->SetDefaultValues();
    u->SetStringValue(TUzivUr::iJmeno, QStringLiteral("Eva Nová"));
    u->SetStringValue(TUzivUr::iZkratka, QStringLiteral("eva"));
    u->SetStringValue(TUzivUr::iHeslo, QStringLiteral("HASH1"));
    u->SetVariantValue(TUzivUr::iPrava, Variant(QStringLiteral("1;2;3")));
    ASSERT_TRUE(u->JeNovy());
    u->Post();
    // The seeded users hold Ids 1 and 2, so a larger value shows that Post wrote the new key back
    // into the record.
    ASSERT_GT(u->Id(), 2);
    EXPECT_EQ(count(QStringLiteral("Uziv")), 3);

    auto loaded = cls.Create(pripojeni);
    auto &eva = static_cast<TUzivUr &>(*loaded);
    eva.LoadZkratka(QStringLiteral("EVA"));
    EXPECT_EQ(eva.Id(), u->Id());
    EXPECT_EQ(eva.Jmeno(), QStringLiteral("Eva Nová"));
    EXPECT_EQ(eva.GetStringValue(TUzivUr::iPrava), QStringLiteral("1;2;3"));
    // Skupina and Del were not set above; their values come from SetDefaultValues and have
    // survived the save and load.
    EXPECT_EQ(eva.Skupina(), 0);
    EXPECT_FALSE(eva.Del());
    EXPECT_FALSE(eva.BezHesla());

    // The change log says the password changed, never what it is.
    eva.SetStringValue(TUzivUr::iHeslo, QStringLiteral("HASH2"));
    eva.SetStringValue(TUzivUr::iTel, QStringLiteral("777 123 456"));
    eva.Post();
    EXPECT_EQ(value(QStringLiteral("SELECT Heslo FROM Uziv WHERE zkratka = 'eva'")), Variant(QStringLiteral("HASH2")));
    // The insert and the delete are logged too, so the condition on TypOperace picks out the row
    // of the change.
    const QString zmena = VarToStr(value(QStringLiteral("SELECT Zmena FROM Log WHERE TypOperace = 1")));
    EXPECT_TRUE(zmena.contains(QStringLiteral("Heslo"))) << zmena.toStdString();
    EXPECT_TRUE(zmena.contains(QStringLiteral("Tel="))) << zmena.toStdString();
    // Both the old and the new password start with HASH, so one search rules out both of them.
    EXPECT_FALSE(zmena.contains(QStringLiteral("HASH"))) << zmena.toStdString();
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT Cislo FROM Log WHERE TypOperace = 1"))), QStringLiteral("eva"));

    eva.Delete();
    EXPECT_EQ(count(QStringLiteral("Uziv")), 2);
    // One log row each for the insert, the change and the delete.
    EXPECT_EQ(count(QStringLiteral("Log")), 3);
}

// Here the duplicate and last-row checks run inside real saves and deletes, so the transaction
// around them is tested as well.
TEST_F(SharedDb, VatRowsAreSavedOncePerMonthAndTheLastRowStays)
{
    auto leden = dph(2014, 1, 21);
    leden->Post();
    ASSERT_GT(leden->Id(), 0);

    // A second row of the same month fails inside the save, which rolls back.
    auto znovu = dph(2014, 1, 22);
    try {
        znovu->Post();
        ADD_FAILURE();
    } catch (const EErrorMX &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Duplicitní zápis DPH"))) << e.message().toStdString();
    }
    // Two seeded rows and leden make three. The refused row must be gone from the table, and the
    // transaction must be closed, or the next save would start inside it.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(count(QStringLiteral("DPH")), 3);
    EXPECT_EQ(count(QStringLiteral("DPH WHERE DPHz = 22")), 0);
    // The Id has to return to 0 with the rollback. Otherwise the next Post would try to update a
    // row that is not there instead of inserting one.
    EXPECT_EQ(znovu->Id(), 0);
    // Moved to a free month, the same record saves.
    znovu->SetIntegerValue(TZaznamDPH::imm, 2);
    znovu->Post();
    EXPECT_EQ(count(QStringLiteral("DPH")), 4);
    // Moving an existing row onto a taken month is refused as well.
    znovu->SetIntegerValue(TZaznamDPH::imm, 1);
    EXPECT_THROW(znovu->Post(), EErrorMX);
    // The table still holds month 2, so the update was undone together with the failed check.
    EXPECT_EQ(value(QStringLiteral("SELECT mm FROM DPH WHERE DPHz = 22")).toInt(), 2);

    auto nacteny = TDPHTestClass::Instance().Create(pripojeni);
    nacteny->Load(leden->Id());
    EXPECT_EQ(static_cast<TZaznamDPH &>(*nacteny).DPHz(), Currency(21));
    EXPECT_EQ(nacteny->GetNumberLog(true), QStringLiteral("2014/1"));

    // Rows go one by one until the last one, which stays; all of them at once never go.
    auto q = OpenQuery(QStringLiteral("SELECT Id FROM DPH ORDER BY Id"), true, true, &db);
    IntegerArray ids;
    for (; !q->Eof(); q->Next()) ids << q->FieldByName(QStringLiteral("Id"))->AsInteger();
    // The Ids are copied out first and the query is released, so no open reader is left on the
    // table while its rows are deleted.
    q.reset();
    ASSERT_GE(ids.size(), 2);
    // All four rows are passed in one call. The refusal must leave the whole set in place, not
    // just the last row.
    EXPECT_THROW(TDPHTestClass::Instance().Delete(nullptr, ids, pripojeni, false, tsdSmazat, 0, false, 0, QString()),
                 EErrorMX);
    EXPECT_EQ(count(QStringLiteral("DPH")), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        auto r = TDPHTestClass::Instance().Create(pripojeni);
        r->Load(ids[i]);
        // With four Ids the first three deletes pass and the fourth throws. The rows go in order
        // of Id, so the one that stays is the newest, not the first seeded: the rule protects
        // whichever row is left.
        if (i + 1 < ids.size()) {
            EXPECT_EQ(r->Delete(), tsdSmazat);
            continue;
        }
        try {
            r->Delete();
            ADD_FAILURE();
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nelze smazat výchozí DPH"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("DPH")), 1);
    EXPECT_FALSE(db.InTransaction());
}

// Works on a memory table without reading DPH. The event fills _PlatiOd from yy and mm of the
// given row, and month 0 reads as January: 2012 and 0 give "2012/leden".
TEST_F(SharedDb, VatListRowsShowTheirFirstMonth)
{
    MemTable mt;
    mt.AddField(QStringLiteral("yy"), ftInteger);
    mt.AddField(QStringLiteral("mm"), ftInteger);
    mt.AddField(QStringLiteral("_PlatiOd"), ftWideString, 50);
    mt.CreateDataSet();
    const struct {
        int yy, mm;
        const char *platiOd;
    } cases[] = {{2013, 2, "2013/únor"}, {2012, 0, "2012/leden"}, {2013, 12, "2013/prosinec"}};
    for (const auto &c : cases) {
        // _PlatiOd starts as null, so the text checked below can come from the event alone.
        const Bookmark b = mt.AddRecord({Variant(c.yy), Variant(c.mm), Variant::null()});
        TDPHTestClass::Instance().ReadRecordAfterEvent(mt, b);
        EXPECT_EQ(mt.RecordValue(b, mt.FieldByName(QStringLiteral("_PlatiOd"))), Variant(QString::fromUtf8(c.platiOd)));
    }
}

TEST_F(SharedDb, PicturesOfSharedCodeListRows)
{
    const TIkonaClass &cls = TIkonaClass::Instance();
    EXPECT_EQ(cls.GetApl(), aplSpol);
    // Size 1 has its file type in Data and its picture in Data2, size 2 in Data1 and Data3. Sizes
    // just outside this range, 0 and 3, throw instead of falling back to a column.
    EXPECT_EQ(cls.GetPictureTypeFieldName(1), QStringLiteral("Data"));
    EXPECT_EQ(cls.GetPictureTypeFieldName(2), QStringLiteral("Data1"));
    EXPECT_EQ(cls.GetPictureFieldName(1), QStringLiteral("Data2"));
    EXPECT_EQ(cls.GetPictureFieldName(2), QStringLiteral("Data3"));
    for (int size : {0, 3}) {
        EXPECT_THROW(cls.GetPictureTypeFieldName(size), Exception);
        EXPECT_THROW(cls.GetPictureFieldName(size), Exception);
    }
    EXPECT_THROW(cls.GetPictureByKod(QStringLiteral("a"), 1), EAssertionFailed); // no memory table

    MemTable mt;
    mt.AddField(QStringLiteral("Id"), ftInteger);
    mt.AddField(QStringLiteral("Kod"), ftWideString, 15);
    for (const char *name : {"Data", "Data1"}) mt.AddField(QString::fromLatin1(name), ftWideMemo);
    for (const char *name : {"Data2", "Data3"}) mt.AddField(QString::fromLatin1(name), ftBlob);
    mt.SetTag(1012);
    mt.CreateDataSet();
    cls.SetMemoryTable(&mt, nullptr, false);
    // A closed table is opened (empty, here).
    mt.Close();
    EXPECT_TRUE(cls.GetPictureByKod(QStringLiteral("Ikona"), 1).isNull());
    EXPECT_TRUE(mt.Active());

    // Values follow the order of AddField: Id, Kod, the two types, then the two pictures.
    mt.AppendRecord({Variant(1), Variant(QStringLiteral("Ikona")), Variant(QStringLiteral("png")),
                     Variant(QStringLiteral(".PNG")), blob(png(16, 16)), blob(png(32, 24))});
    // Both pictures here are valid, so a null image can come only from the empty or unknown type.
    mt.AppendRecord({Variant(2), Variant(QStringLiteral("bez")), Variant(QString()), Variant(QStringLiteral("xyz")),
                     blob(png(16, 16)), blob(png(32, 24))});
    mt.AppendRecord({Variant(3), Variant(QStringLiteral("vadna")), Variant(QStringLiteral("png")), Variant::null(),
                     blob("not a picture"), Variant::null()});
    const struct {
        const char *kod;
        int size;
        QSize expected; // invalid: no picture
    } cases[] = {
        {"IKONA", 1, QSize(16, 16)}, {"ikona", 2, QSize(32, 24)}, // extension with or without a dot, any case
        {"bez", 1, QSize()},                                       // no extension
        {"bez", 2, QSize()},                                       // a format nobody reads
        {"vadna", 1, QSize()},                                     // bytes that are no picture
        {"vadna", 2, QSize()},                                     // no extension
        {"chybi", 1, QSize()},                                     // no such row
    };
    for (const auto &c : cases) {
        const QImage image = cls.GetPictureByKod(QString::fromLatin1(c.kod), c.size);
        EXPECT_EQ(image.isNull(), !c.expected.isValid()) << c.kod << c.size;
        if (c.expected.isValid()) {
            EXPECT_EQ(image.size(), c.expected) << c.kod << c.size;
        }
    }
    // GetPicture reads the row the table stands on and does no search, so the table must be moved
    // to it first.
    mt.Locate(QStringLiteral("Id"), Variant(1));
    EXPECT_EQ(cls.GetPicture(mt, 2).size(), QSize(32, 24));
    // The class instance outlives this test, while mt is a local. Without this call the class
    // would be left pointing to a destroyed table.
    cls.UnRegisterMemoryTable();
}
