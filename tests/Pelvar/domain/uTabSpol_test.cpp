// The product's shared data module: its start and end, the coordinator, the
// rights upgrade, the manager password and the storage profile's folder.

#include "AdoUtilsMXStruktura.h"
#include "IniFile.h"
#include "PvrFixture.h"
#include "PvrSettingsFile.h"
#include "uCryptMX.h"
#include "uPvrServiceWrapper.h"

namespace {

using namespace pvrtest;

struct TabSpolDb : PvrFixture {
    QString spolFile() const { return root + QStringLiteral("Data/PvrSpol_01.mdb"); }
    // The shared database as a version-1 program left it: no "PravaEx" yet.
    void spolVerze1()
    {
        // This runs before startSpol(), so the service class is set by hand ahead of the creation
        // from the template.
        SetUrServiceClass(&TPvrServiceBase::Instance());
        ASSERT_TRUE(ZalozitDatabaziZeSablony(MakeConnectionStringSpol(uloziste, QString(), QString()), tdMSJet, aplSpol));
        TAdoConnectionMX spolDb;
        spolDb.SetConnectionString(JetConnectionString(spolFile(), QString()));
        spolDb.Open();
        // The template already has the column of the current structure, so version 1 is reached by
        // taking it away again.
        DropTableColumn(QStringLiteral("Uziv"), QStringLiteral("PravaEx"), tdMSJet, &spolDb);
        // The version row: Kod holds the version as text, and GetcVerDb() reads 1 back from it as
        // long as no upgrade has finished.
        ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, TypAg, EditMode) VALUES ('1', 1, 0)"), &spolDb);
    }
    // Asks through the shared module's own connection, so the module must be running.
    bool maPravaEx() { return FieldExistsInTable(QStringLiteral("Uziv"), QStringLiteral("PravaEx"), &TabSpolUr()->dbServer); }
};

TEST_F(TabSpolDb, StartsWithTheProductsNamesAndClasses)
{
    startSpol();
    ASSERT_NE(TabSpol(), nullptr);
    TTabSpol &m = *TabSpol();
    EXPECT_TRUE(QFile::exists(spolFile()));
    EXPECT_EQ(TTabZaklad::GetcVerDb(SpolTypAgVerze, &m.dbServer), SpolCisloVerDB);
    const TUrServiceWrapper &w = *UrServiceWrapper();
    EXPECT_NE(dynamic_cast<const TPvrServiceWrapper *>(&w), nullptr);
    EXPECT_EQ(w.NazevApl(), QStringLiteral("Pelvar"));
    EXPECT_EQ(w.EmailInfo(), QStringLiteral("info@pelvar.cz"));
    EXPECT_EQ(w.VytisklProgram(), QStringLiteral("Vytiskl program Pelvar, https://www.pelvar.cz"));
    EXPECT_EQ(UrServiceClass().GetAplDatabase(aplSpol), QStringLiteral("PvrSpol"));
    EXPECT_EQ(UrServiceClass().GetAplDatabase(aplPelvar), QStringLiteral("Pvr"));
    EXPECT_EQ(w.JmenoUziv(), qs("Správce"));
    // The record classes must use the very tables of this module, so the pointers are compared and
    // not the contents.
    EXPECT_EQ(TUzivClass::Instance().GetMemoryTable(), m.mdUziv);
    EXPECT_EQ(TCisPocNasClass::Instance().GetMemoryTable(), m.mdCisPocNas);
    EXPECT_EQ(m.UzivClass(), &TUzivClass::Instance());
    EXPECT_TRUE(m.mdParSys_Apl->FieldByName(QStringLiteral("ZalohaMSJet_PriUkonceni"))->AsBoolean());
    EXPECT_EQ(m.PojmenovaniDatabaze, qs("Databáze"));
    // Ends the module and the service wrapper with it; the references m and w must not be used
    // after this call.
    TTabSpol::FreeTabSpol();
    EXPECT_EQ(TabSpol(), nullptr);
    EXPECT_EQ(UrServiceWrapper(), nullptr);
}

TEST_F(TabSpolDb, RightsColumnIsAddedOnce)
{
    spolVerze1();
    startSpol();
    EXPECT_TRUE(maPravaEx());
    // The start has moved the version from 1 to 2, so the calls below repeat a step that is
    // already done.
    EXPECT_EQ(TTabZaklad::GetcVerDb(SpolTypAgVerze, &TabSpolUr()->dbServer), 2);
    // The step again (an upgrade that stopped before its version row): nothing to add.
    for (bool dataPass : {false, true})
        EXPECT_TRUE(UpravaStrukturyPravaEx(1, dataPass, tdMSJet, &TabSpolUr()->dbServer));
    EXPECT_TRUE(maPravaEx());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// A shared module whose upgrade step fails.
class TTabSpolChyba : public TTabSpol {
public:
    // Throws whatever step it is asked for, so the upgrade from version 1 cannot get past its
    // first call.
    bool ProvedUpravuStruktury(int, int, TDuvodUpravyStruktury, bool, TTypDB, const TUloziste &,
                               TAdoConnectionMX *) override
    {
        throw EErrorMX(QStringLiteral("Úprava selhala"));
    }
};

TEST_F(TabSpolDb, FailingUpgradeIsShownAndTheStartGoesOn)
{
    spolVerze1();
    // Calls CreateTabSpol() directly instead of startSpol(), because the failing module has to be
    // handed in; the unique_ptr passes its ownership on.
    TTabSpolUr::CreateTabSpol(std::make_unique<TTabSpolChyba>(), uloziste, QStringLiteral("adm"), 1, aplPelvar);
    ASSERT_NE(TabSpol(), nullptr);
    EXPECT_EQ(UrServiceWrapper()->KodUziv(), QStringLiteral("adm"));
    EXPECT_TRUE(TabSpol()->mdUziv->Active());
    // Exactly one message: the failure is reported once, and the rest of the start adds none. The
    // size is asserted because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(qs("Úprava selhala")));
    // The version row still says 1, so a step that failed is not recorded as done.
    EXPECT_EQ(TTabZaklad::GetcVerDb(SpolTypAgVerze, &TabSpolUr()->dbServer), 1);
}

TEST_F(TabSpolDb, ManagerPasswordIsKeptAsASaltedHash)
{
    startSpol();
    // A new installation: the default manager password holds.
    EXPECT_TRUE(CheckSaltedHashSHA1(TabSpol()->MngrHeslo(aplPelvar), QStringLiteral("pvr"), 4));
    TabSpol()->NastavMngrHeslo(QStringLiteral("tajne"));
    const QString hash = TabSpol()->MngrHeslo(aplPelvar);
    EXPECT_EQ(hash.size(), 48);
    EXPECT_FALSE(hash.contains(QStringLiteral("tajne")));
    EXPECT_TRUE(CheckSaltedHashSHA1(hash, QStringLiteral("tajne"), 4));
    // A wrong password must be refused too; without this line a check that accepts everything
    // would pass.
    EXPECT_FALSE(CheckSaltedHashSHA1(hash, QStringLiteral("jine"), 4));
    // The next run reads it from the shared database.
    TTabSpol::FreeTabSpol();
    startSpol();
    // The hash itself is compared, not just the password. A new hash with a fresh salt would
    // differ, so equality shows that the stored value was read back.
    EXPECT_EQ(TabSpol()->MngrHeslo(aplPelvar), hash);
    // With the setting emptied and nothing stored there is no manager password.
    WritePvrSettings({{"VychoziMngrHeslo", QString()}});
    TabSpol()->NastavMngrHeslo(QString());
    EXPECT_TRUE(TabSpol()->MngrHeslo(aplPelvar).isEmpty());

    // Until one is set, the installation's default manager password holds; a set one replaces it.
    WritePvrSettings({{"VychoziMngrHeslo", QStringLiteral("vychozi")}});
    // The module is not restarted after the setting changed, so the new default has to hold in the
    // running one.
    EXPECT_TRUE(CheckSaltedHashSHA1(TabSpol()->MngrHeslo(aplPelvar), QStringLiteral("vychozi"), 4));
    TabSpol()->NastavMngrHeslo(QStringLiteral("tajne"));
    EXPECT_TRUE(CheckSaltedHashSHA1(TabSpol()->MngrHeslo(aplPelvar), QStringLiteral("tajne"), 4));
    EXPECT_FALSE(CheckSaltedHashSHA1(TabSpol()->MngrHeslo(aplPelvar), QStringLiteral("vychozi"), 4));
}

TEST_F(TabSpolDb, DefaultProfilePointsAtTheProgramsDataFolder)
{
    const QString ini = root + QStringLiteral("ini/PvrLogin.ini");
    IniFile(ini).WriteString(QStringLiteral("connect_1"), QStringLiteral("connect"),
                             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Stare\\Pvr.mdb;Mode=Share "
                                            "Deny None;"));
    // Works on the ini file alone; no data module has been started in this test.
    TTabSpol::ZmenitAdresarMDB(ini);
    const QString connect = IniFile(ini).ReadString(QStringLiteral("connect_1"), QStringLiteral("connect"), QString());
    // The placeholders stay in the stored path and are filled in later: with PvrSpol for %0:s and
    // nothing for %1:s it becomes Data/PvrSpol_01.mdb, the file spolFile() names.
    EXPECT_EQ(GetConnStrValue(connect, QStringLiteral("Data Source")), root + QStringLiteral("Data/%0:s_01%1:s.mdb"));
    // Mode and Provider must come through unchanged, as only the data source is to be replaced.
    EXPECT_EQ(GetConnStrValue(connect, QStringLiteral("Mode")), QStringLiteral("Share Deny None"));
    EXPECT_EQ(GetConnStrValue(connect, QStringLiteral("Provider")), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
}

} // namespace
