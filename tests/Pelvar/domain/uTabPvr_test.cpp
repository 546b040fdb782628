/*
 * Starts the product data module on a database file in a program folder of its own and checks what
 * a start leaves behind: the registered globals, the structure version, the open tables and the
 * settings row. The tests go through startPvr(), which makes the shared module if there is none
 * and then opens the product module. A restart is played inside one test by destroying tabPvr and
 * calling startPvr() again, so the second module shows what the first one saved.
 */
#include "PvrFixture.h"
#include "uTabPvr.h"

#include <QCoreApplication>

using namespace pvrtest;

namespace {

// The product data module as the start-up makes it: the shared module
// first, then the product module opened for database 1 on a fresh program
// folder, whose database is made from the template.
struct TabPvrTest : PvrFixture {
    // QCoreApplication keeps a reference to argc, so these members are declared before app and
    // outlive it.
    int argc = 1;
    char arg0[5] = "test";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<TTabPvr> tabPvr;

    void SetUp() override
    {
        app = std::make_unique<QCoreApplication>(argc, argv);
        PvrFixture::SetUp();
        ProgramFolder::instance().ensure(ProgramFolder::Sub::Tmp);
        (**services).defaultPripojeni = [](TApl apl) {
            // The modules are looked up at each call, not captured, so the function still works
            // after a test has replaced tabPvr.
            return apl == aplSpol ? TabSpolUr()->GetPripojeni() : TabUr()->GetPripojeni();
        };
    }
    void TearDown() override
    {
        tabPvr.reset();
        PvrFixture::TearDown();
        app.reset();
    }
    TTabPvr &startPvr()
    {
        // The shared module stays over a restart within a test; only the product module is made
        // again.
        if (!TabSpolUr()) startSpol();
        tabPvr = std::make_unique<TTabPvr>();
        tabPvr->Init(1, false, true);
        return *tabPvr;
    }
    void ulozVyrobnu(const QString &kod, TVyuctovaciObdobi obdobi)
    {
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), tabPvr->GetPripojeni());
        v->SetDefaultValues();
        v->SetCislo(kod);
        v->SetStringValue(TVyrobna::iNazev, QStringLiteral("Výrobna ") + kod);
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, obdobi);
        v->Post();
    }
};

TEST_F(TabPvrTest, FreshFolderGetsACurrentDatabaseAndTheProductsTables)
{
    TTabPvr &m = startPvr();
    EXPECT_EQ(TabPvr(), &m);
    EXPECT_EQ(PvrModul(), &m.Pvr());
    ASSERT_TRUE(m.GetPripojeni().FActive) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(pvrFile()));
    EXPECT_EQ(m.GetCisloVerDB(), 14);
    // The producer's settings row starts with the product's defaults.
    const TPvrModul &pvr = m.Pvr();
    ASSERT_TRUE(pvr.mdParSys_Lokal->Active());
    EXPECT_EQ(pvr.mdParSys_Lokal->FieldByName(QStringLiteral("KodMeny"))->AsString(), qs("Kč"));
    EXPECT_TRUE(pvr.mdParSys_Lokal->FieldByName(QStringLiteral("ZapisVyuc_DotazDodavka"))->AsBoolean());
    EXPECT_TRUE(pvr.mdVyrobny->Active());
    EXPECT_TRUE(pvr.mdAdrDistributor->Active());
    EXPECT_EQ(m.GetMena(), qs("Kč"));
}

TEST_F(TabPvrTest, PlantsSavedInOneRunAreThereInTheNext)
{
    startPvr();
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    tabPvr.reset();
    EXPECT_EQ(TabUr(), nullptr);
    EXPECT_EQ(PvrModul(), nullptr);

    startPvr();
    EXPECT_EQ(tabPvr->Pvr().mdVyrobny->RecordCount(), 1);
    EXPECT_TRUE(tabPvr->Pvr().MesicniVyuctovaciObdobi());
}

TEST_F(TabPvrTest, SettingsRowSurvivesARestart)
{
    startPvr();
    MemTable &lokal = *tabPvr->Pvr().mdParSys_Lokal;
    lokal.Edit();
    lokal.FieldByName(QStringLiteral("firma_ic"))->SetAsString(QStringLiteral("12345678"));
    lokal.Post();
    // Post() only ends the edit in the memory table; this call stores the row, so it must come
    // before the module is destroyed.
    tabPvr->UlozParSysTable(lokal);
    tabPvr.reset();

    startPvr();
    EXPECT_EQ(tabPvr->GetIC(), QStringLiteral("12345678"));
}

} // namespace
