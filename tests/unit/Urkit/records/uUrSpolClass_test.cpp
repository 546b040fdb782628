// Users and VAT settings over a real database file.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "UrTestClasses.h"
#include "uUrSpolClass.h"

#include <QTemporaryDir>

using namespace urtest;

namespace {
// The product names the VAT table; here a test class does.
class TDPHTest : public TZaznamDPH {
public:
    using TZaznamDPH::TZaznamDPH;
};
class TDPHTestClass : public TZaznamClassOf<TDPHTestClass, TZaznamDPHClass, TDPHTest> {
public:
    QString ClassName() const override { return QStringLiteral("TZaznamDPHTest"); }
    TApl GetApl() const override { return aplSpol; }
    int GetTypTab() const override { return 3; }
    QString GetTableName() const override { return QStringLiteral("DPH"); }
};
class TUzivTestClass : public TZaznamClassOf<TUzivTestClass, TUzivUrClass, TUzivUr> {
public:
    QString ClassName() const override { return QStringLiteral("TUzivTest"); }
    int GetTypTab() const override { return 2; }
};

struct SharedDb : ::testing::Test {
    QTemporaryDir dir;
    TAdoConnectionMX db;
    TPripojeni pripojeni;
    UrFramework fw;
    void exec(const QString &sql) { ExecSQL(sql, &db); }
    SharedDb()
    {
        db.SetConnectionString(JetConnectionString(dir.filePath(QStringLiteral("PvrSpol_01.mdb")), QString()));
        db.Open();
        pripojeni.dbServer = &db;
        pripojeni.TypDB = tdMSJet;
        exec(QStringLiteral("CREATE TABLE Uziv (Id COUNTER PRIMARY KEY, IdSkupiny INTEGER, Skupina INTEGER, "
                            "Jmeno TEXT(30), Zkratka TEXT(15), Heslo TEXT(50), Tel TEXT(50), Email TEXT(50), "
                            "Fax TEXT(50), Pozn MEMO, Prava MEMO, del YESNO, PravaEx MEMO)"));
        exec(QStringLiteral("INSERT INTO Uziv (Skupina, Jmeno, Zkratka, Heslo) VALUES (0, 'Správce', 'adm', '')"));
        exec(QStringLiteral("INSERT INTO Uziv (Skupina, Jmeno, Zkratka, Heslo) VALUES (0, 'O''Neil', 'o''n', 'ABC')"));
        exec(QStringLiteral("CREATE TABLE DPH (Id COUNTER PRIMARY KEY, yy INTEGER, mm INTEGER, PlatceDPH YESNO, "
                            "DPHs CURRENCY, DPHz CURRENCY, LimitZDD CURRENCY, ZapocitatSlevuDoDPH YESNO, "
                            "ZaokDPH INTEGER, ZaokDPHMaloobchod INTEGER)"));
        exec(QStringLiteral("INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz) VALUES (2012, 1, True, 14, 20)"));
        exec(QStringLiteral("INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz) VALUES (2013, 1, True, 15, 21)"));
    }
};
} // namespace

TEST_F(SharedDb, UsersByCodeAndThoseWithoutPassword)
{
    auto u = TUzivTestClass::Instance().CreateFree(pripojeni);
    auto *uziv = static_cast<TUzivUr *>(u.get());
    uziv->LoadZkratka(QStringLiteral("o'n"));
    EXPECT_EQ(uziv->Jmeno(), QStringLiteral("O'Neil"));
    EXPECT_FALSE(uziv->BezHesla());
    uziv->LoadZkratka(QStringLiteral("ADM"));
    EXPECT_TRUE(uziv->BezHesla());
    auto q = OpenQuery(TUzivUrClass::SelectBezHeslaSQL(), true, true, &db);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("zkratka"))->AsString(), QStringLiteral("adm"));
    const TFieldDefsMXArray defs = TUzivTestClass::Instance().GetFieldDefsMX();
    EXPECT_EQ(FindFieldDef(QStringLiteral("Heslo"), defs).DisplayLog, zlNazev);
    EXPECT_EQ(FindFieldDef(QStringLiteral("Zkratka"), defs).Index, 47);
    EXPECT_EQ(TUzivUrClass::GetNamePad(7, true), QStringLiteral("Uživatelem"));
    auto fresh = TUzivTestClass::Instance().CreateFree(pripojeni);
    EXPECT_TRUE(fresh->JeNovy());
}

TEST_F(SharedDb, VatInForceAtADateAndTheRowRules)
{
    auto r = TDPHTestClass::Instance().CreateFree(pripojeni);
    auto *dph = static_cast<TZaznamDPH *>(r.get());
    auto table = OpenQuery(QStringLiteral("SELECT * FROM DPH"), true, true, &db);
    DPHStore() = TDPHStore();
    EXPECT_EQ(dph->GetDPH(EncodeDate(2012, 12, 31), table.get(), true).DPHz, Currency(20));
    EXPECT_EQ(dph->GetDPH(EncodeDate(2013, 1, 1), table.get(), true).DPHz, Currency(21));
    try {
        dph->GetDPH(EncodeDate(2011, 6, 15), table.get(), true);
        FAIL();
    } catch (const EUrError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nelze dohledat DPH ze dne 15.6.2011")));
    }
    EXPECT_EQ(dph->GetDPH(EncodeDate(2011, 6, 15), table.get(), false).Id, -1);
    EXPECT_THROW(dph->GetDPH(0, table.get(), true), EUrError);

    EXPECT_THROW(dph->Load(0), Exception);
    dph->Load(2);
    EXPECT_EQ(dph->GetNumberLog(false), QStringLiteral("2013/1"));
    EXPECT_NO_THROW(dph->AfterPost());
    exec(QStringLiteral("INSERT INTO DPH (yy, mm) VALUES (2013, 1)"));
    EXPECT_THROW(dph->AfterPost(), EErrorMX); // "Duplicitní zápis DPH"
    EXPECT_NO_THROW(dph->KontrolaSmazani());
    exec(QStringLiteral("DELETE FROM DPH WHERE Id > 1"));
    EXPECT_THROW(dph->KontrolaSmazani(), EErrorMX); // "Nelze smazat výchozí DPH"

    SetNowProvider([] { return EncodeDateTime(2024, 5, 2, 8, 0, 0, 0); });
    auto n = TDPHTestClass::Instance().CreateFree(pripojeni);
    n->SetDefaultValues();
    EXPECT_EQ(static_cast<TZaznamDPH *>(n.get())->yy(), 2024);
    EXPECT_EQ(static_cast<TZaznamDPH *>(n.get())->mm(), 5);
    EXPECT_TRUE(static_cast<TZaznamDPH *>(n.get())->PlatceDPH());
    SetNowProvider({});
    DPHStore() = TDPHStore();
}
