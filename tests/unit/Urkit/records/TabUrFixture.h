/*
 * Runs the product module's real start with its surroundings replaced by fields a test can set or
 * count. The constructor of TTabUrTest makes the memory tables, and the overrides choose the
 * record classes, attach those tables to them and upgrade the structure. TabUrFixture adds the
 * application object, the shell and the class registrations, and start opens the module by Init.
 * Settings that influence the start, such as chybaUpravy, belong in the callback given to start,
 * which runs after construction and before Init.
 */
#pragma once
// The product data module on real database files: the test product's shared
// module started first, then a product module over the product database
// made from its template, whose upgrade creates the plants table. An
// application object exists, so the coordinator's messages reach the
// module's dispatcher.

#include "FakeUrShellServices.h"
#include "StrUtilsMX.h"
#include "TabModulFixture.h"
#include "uTabUr.h"
#include "uUrServiceWrapper.h"
#include "uVPClass.h"
#include "QtTestText.h"

#include <QCoreApplication>
#include <ostream>

namespace taburtest {

using namespace tabtest;

// The per-user settings rows.
class TCisUzivNasClass : public TZaznamClassOf<TCisUzivNasClass, TCisPvrClass, TCisPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisUzivNasTest"); }
};

class TTabUrTest : public TTabUr {
public:
    // Destroy is called here, while the object is still a TTabUrTest; called from a base
    // destructor, its virtual calls would no longer reach these overrides.
    ~TTabUrTest() override { Destroy(); }
    TTabUrTest()
    {
        mdCisNasT = &CreateCisTable(QStringLiteral("mdCisNas"), 1);
        mdCisUzivNasT = &CreateCisTable(QStringLiteral("mdCisUzivNas"), 2);
        mdCisRadyT = &CreateCisTable(QStringLiteral("mdCisRady"), 6, true);
        DSmdCisNas->SetDataSet(mdCisNasT);
        DSmdCisUzivNas->SetDataSet(mdCisUzivNasT);
        DSmdCisRady->SetDataSet(mdCisRadyT);
        DSmdParSys_Lokal->SetDataSet(&CreateParSysTable(QStringLiteral("mdParSys_Lokal"),
                                                        {{"firma_ic", ftWideString}, {"KodMeny", ftWideString}}));
        DSmdParSys_NasAg->SetDataSet(&CreateParSysTable(QStringLiteral("mdParSys_NasAg"), {{"Agenda", ftWideString}}));
        DSmdParSys_User->SetDataSet(&CreateParSysTable(QStringLiteral("mdParSys_User"), {{"Barva", ftWideString}}));
        mdVyrobna = &CreateAdoTable(QStringLiteral("mdVyrobna"));
        AddColumns(*mdVyrobna, {{"Id", ftInteger}, {"Kod", ftWideString, 10}, {"Nazev", ftWideString, 20}, {"Vykon", ftInteger}});
        mdVyrobna->SetLoadFromAdo(true);
        mdVyrobna->SetCommandText(QStringLiteral("SELECT * FROM Vyrobna"));
    }

    void NastavTridy() override
    {
        FCisNasClass = &TCisNasClass::Instance();
        FCisUzivNasClass = &TCisUzivNasClass::Instance();
        FCisRadaClass = &TCisRadaTestClass::Instance();
    }
    void NastavPametoveTabulky() override
    {
        // The record classes are singletons that outlive the module, so each new module has to
        // give them its own tables in place of those of the previous one.
        TCisNasClass::Instance().SetMemoryTable(mdCisNasT, DSmdCisNas, false);
        TCisUzivNasClass::Instance().SetMemoryTable(mdCisUzivNasT, DSmdCisUzivNas, false);
        TCisRadaTestClass::Instance().SetMemoryTable(mdCisRadyT, DSmdCisRady, false);
        urtest::TVyrobnaClass::Instance().SetMemoryTable(mdVyrobna, nullptr, false);
        OpenParSys(true);
    }
    void UpravaStruktury(TDuvodUpravyStruktury duvod) override
    {
        // Thrown before the upgrade touches the database, so a test can watch a start that fails
        // with a text of its choice.
        if (!chybaUpravy.isEmpty()) throw Exception(chybaUpravy);
        UpravaStrukturyDB(1, 13, CisloDb(), GetPripojeni(), QString(), duvod);
    }
    bool ProvedUpravuStruktury(int, int cVerDb, TDuvodUpravyStruktury, bool po, TTypDB, const TUloziste &,
                               TAdoConnectionMX *connection) override
    {
        // The table is made just in the pass with po false and for a version below 1: a database
        // at version 0 gets it, one already at 1, the value of GetCisloVerDB, is left alone.
        if (!po && cVerDb < 1)
            ExecSQL(QStringLiteral("CREATE TABLE Vyrobna (Id COUNTER PRIMARY KEY, Kod TEXT(10), Nazev TEXT(20), Pozn MEMO, "
                                   "Vykon INTEGER, Aktivni YESNO, Cena CURRENCY, Datum DATETIME, PoznamkaVolna TEXT(10))"),
                    connection);
        return true;
    }
    QString GetKlicPrvniSpusteni() const override { return QStringLiteral("ByloPrvniSpusteniPvr"); }
    TApl GetApl() const override { return aplPelvar; }
    QString DefaultMngrHeslo() const override { return defaultMngrHeslo; }
    void GenerujZadostOZmenuMngrHesla() override { ++zadostiOZmenuHesla; }
    TAdrRec GetAdrRec() const override { return {}; }
    QString GetIC() const override { return QString(); }
    QString GetDIC() const override { return QString(); }
    QString GetMena(Variant &) const override { return QString::fromUtf8("Kč"); }
    int GetCisloVerDB() const override { return 1; }
    // The preset 5000 keeps tests independent of the real disk, 0 plays a full one, and a negative
    // value switches to the real measurement.
    qint64 VolneMistoMB(const QString &dir) const override { return volneMistoMB >= 0 ? volneMistoMB : TTabUr::VolneMistoMB(dir); }

    TAdoMD *mdCisNasT = nullptr;
    TAdoMD *mdCisUzivNasT = nullptr;
    TAdoMD *mdCisRadyT = nullptr;
    TAdoMD *mdVyrobna = nullptr;
    QString chybaUpravy;
    QString defaultMngrHeslo;
    int zadostiOZmenuHesla = 0;
    qint64 volneMistoMB = 5000;
};

struct TabUrFixture : TabFixture {
    // QCoreApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // members declared before app, not locals of SetUp.
    int argc = 1;
    char arg0[5] = "test";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QCoreApplication> app;
    FakeUrShellServices shell;
    std::unique_ptr<TTabUrTest> tabUr;

    void SetUp() override
    {
        app = std::make_unique<QCoreApplication>(argc, argv);
        TabFixture::SetUp();
        ProgramFolder::instance().ensure(ProgramFolder::Sub::Tmp);
        for (const TZaznamClass *cls :
             std::initializer_list<const TZaznamClass *>{&TCisUzivNasClass::Instance(), &urtest::TVyrobnaClass::Instance()})
            RegisterUrClass(*cls);
        (**services).shell = [this] { return &shell; };
        // The waiting times are collected in cekani, where a test can read them. The lambda holds
        // this, so TearDown takes it out again.
        SetUrHesloCekani([this](int ms) { cekani.push_back(ms); });
    }
    void TearDown() override
    {
        // The product module goes first, while the shared module and the files of TabFixture still
        // exist. The application object goes last, because it delivers the posted messages.
        tabUr.reset();
        SetUrHesloCekani(nullptr);
        TabFixture::TearDown();
        app.reset();
    }

    // The shared module, then the product module opened for database 1.
    TTabUrTest &start(const std::function<void(TTabUrTest &)> &before = {})
    {
        // A test may have started the shared module itself, as Poll does; a second start is then
        // left out.
        if (!TabSpolUr()) startSpol();
        tabUr = std::make_unique<TTabUrTest>();
        if (before) before(*tabUr);
        tabUr->Init(1, false, true);
        return *tabUr;
    }
    QString errorOfInit(const std::function<void(TTabUrTest &)> &before = {})
    {
        // Exceptions of other types are not caught and fail the test. The text "<no error>" keeps
        // a successful start apart from an exception with an empty message.
        try {
            start(before);
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    // A value read through the module's connection.
    Variant urValue(const QString &sql) { return SelectFirstValue(sql, &tabUr->dbServer); }

    std::vector<int> cekani;
};

} // namespace taburtest
