/*
 * Gives a test its own temporary root and takes it from an empty folder to an open product
 * database that records can be saved into. SetUp prepares just the folder, log, class registry,
 * storage description and service callbacks. After it, startSpol and openPvr, or start for both,
 * have to run before pripojeni, db, exec, value or the saving helpers, since these go through the
 * pvr pointer. The callbacks reach the modules through that same pointer and TabSpolUr, so
 * TearDown drops the modules first, then the services, then the class registry.
 */
#pragma once
// The product's data modules on real database files made from the shipped
// template scripts, in a program folder of a temporary directory: the
// product's shared module started as at start-up, and a stand-in for the
// product data module (the framework's module with the product's part) over
// the product database, brought to the current structure version by the
// product's upgrade. Message boxes are recorded.

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DataSource.h"
#include "Field.h"
#include "LogMX.h"
#include "ProgramFolder.h"
#include "StringFunctions.h"
#include "TestPaths.h"
#include "uCisRada.h"
#include "uPravaPvr.h"
#include "uPvrCisClass.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uPvrTridy.h"
#include "uSablonaDb.h"
#include "uTabSpol.h"
#include "uUpravaStrukturyPvr.h"
#include "uUrClassList.h"
#include "CoreServices.h"
#include "uUrDataModuleServices.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"
#include "QtTestText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace pvrtest {

// The framework's module over the product database with the product's part,
// as the product data module will hold it.
class TTabPvrTest : public TTabZaklad {
public:
    // modul is declared before the two table pointers, so it is built first and gets a reference
    // to an object whose own members are not set yet. The tables are therefore created and bound
    // in the body.
    TTabPvrTest() : modul(*this)
    {
        // 1 and 6 are the kinds that TCisNasPvrClass and TCisRadaPvrClass report in the class
        // tests.
        mdCisNas = &CreateCisTable(QStringLiteral("mdCisNas"), 1);
        mdCisRady = &CreateCisTable(QStringLiteral("mdCisRady"), 6, true);
        BindCisTable(*mdCisNas, [this](DataSet &ds) {
            if (LockEvent()) return;
            // A saved row with the code ZaklNas, in whatever letter case, is read again into the
            // local parameter table so that the two agree. Rows with other codes go straight to
            // CisAfterPost.
            if (SameText(ds.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("ZaklNas")))
                NactiParSys(modul.mdParSys_Lokal, TCisNasPvrClass::Instance());
            CisAfterPost(ds);
        });
        BindCisRadyTable(*mdCisRady);
        BindParSysTable(*modul.mdParSys_Lokal);
        for (TAdoMD *t : {mdCisNas, mdCisRady}) t->SetADOConnection(&dbServer);
    }

    // The result points at this module's own connections, so it must not outlive the module.
    // FActive is a snapshot taken at the call. The casts are needed because the method is const
    // while TPripojeni holds plain pointers.
    TPripojeni GetPripojeni() const override
    {
        TPripojeni p;
        p.dbServer = const_cast<TAdoConnectionMX *>(&dbServer);
        p.dbLocal = const_cast<TAdoConnectionMX *>(&dbLocal);
        p.TypDB = tdMSJet;
        p.FActive = dbServer.Connected();
        return p;
    }
    QString GetKlicPrvniSpusteni() const override { return TPvrModul::KlicPrvniSpusteni(); }
    bool ProvedUpravuStruktury(int, int cVerDb, TDuvodUpravyStruktury, bool po, TTypDB typDB, const TUloziste &,
                               TAdoConnectionMX *connection) override
    {
        return UpravaStrukturyDBPvr(cVerDb, po, typDB, connection);
    }
    TAdoMD *GetmdCisRady() const override { return mdCisRady; }
    QString GetAppIni() const override { return DirIni() + QStringLiteral("PelvarApp.ini"); }
    TParSysResult GetParSysKlic(const DataSet &dataSet) const override
    {
        // The data set is recognised by its address, not by its name or content. Nothing is
        // returned after RaiseUnexpected, so that call has to leave by an exception.
        if (&dataSet == modul.mdParSys_Lokal) return {&TCisNasPvrClass::Instance(), QStringLiteral("ZaklNas")};
        RaiseUnexpected(dataSet.Name());
    }
    void OpenTables(bool active) override
    {
        // Held to the end of the method, because the post handler set in the constructor leaves
        // early when LockEvent reports true.
        TLockEventScope lock(*this);
        SetActiveCisTables(active);
        modul.SetActiveTables(active);
        MemTable &lokal = *modul.mdParSys_Lokal;
        // A repeated call with active true keeps the parameters already loaded; they are read only
        // when the local table is closed.
        if (active && !lokal.Active()) {
            lokal.Open();
            // The lookup runs on mdCisNas, so the code tables must have been opened above.
            if (mdCisNas->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("ZaklNas")), loCaseInsensitive)) {
                NactiParSys(&lokal, TCisNasPvrClass::Instance());
            } else {
                // Without a ZaklNas row one empty record is posted, so readers of the parameters
                // still find a row.
                lokal.Append();
                lokal.Post();
            }
        }
        if (!active) lokal.Close();
    }
    TApl GetApl() const override { return aplPelvar; }
    void MngrPristup(bool) override {}

    TPvrModul modul;
    TAdoMD *mdCisNas = nullptr;
    TAdoMD *mdCisRady = nullptr;
};

struct PvrFixture : ::testing::Test {
    // Declared first and so destroyed last: the database files lie inside it, and members that may
    // hold them open go before it.
    QTemporaryDir dir;
    // Ends with a slash; paths are made by appending to it directly.
    QString root;
    TUloziste uloziste;
    // One entry for each message box, flags first: flags 48 with the text Chyba give "48:Chyba".
    QStringList boxes;
    std::unique_ptr<ScopedServices<TCoreServices>> coreServices;
    std::unique_ptr<ScopedServices<TUrServices>> services;
    std::unique_ptr<TTabPvrTest> pvr;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/");
        ProgramFolder::create(root, TestResourcesDir()).ensure(ProgramFolder::Sub::Ini);
        TLogMX &log = TLogMX::create();
        log.SetLogDir(root);
        log.SetLogFile(QStringLiteral("PvrLog.txt"));
        // The registry has to exist before the product's classes are put into it.
        InitUrClass();
        RegistrujTridyPvr();
        uloziste.IniSection = QStringLiteral("connect_1");
        uloziste.TypDB = tdMSJet;
        // The two placeholders are filled by MakeConnectionString. For aplPelvar and database 1
        // the file is the one pvrFile names: Pvr, then _01, then _0001.
        uloziste.ConnectString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + root +
                                 QStringLiteral("Data/%0:s_01%1:s.mdb;");
        uloziste.LockDirOverride = root + QStringLiteral("lock/");
        uloziste.Caption = QStringLiteral("Test");
        coreServices = std::make_unique<ScopedServices<TCoreServices>>();
        services = std::make_unique<ScopedServices<TUrServices>>();
        TUrServices &s = **services;
        ProvideDataModuleServices(**coreServices, s);
        s.msgBox = [this](const QString &text, int flags) {
            boxes << QStringLiteral("%1:%2").arg(flags).arg(text);
            return 0;
        };
        // Every question is answered yes, so no code under test waits for a user.
        s.askYesNo = [](const QString &, int) { return true; };
        // pvr is read when the callback runs, not now. A request for the product's connection is
        // therefore valid only after openPvr.
        s.defaultPripojeni = [this](TApl apl) {
            if (apl == aplSpol) return TabSpolUr()->GetPripojeni();
            return pvr->GetPripojeni();
        };
    }
    void TearDown() override
    {
        // Resetting an empty pointer does nothing, so a test that never opened the product
        // database ends the same way.
        pvr.reset();
        ResetTabSpolUr();
        services.reset();
        coreServices.reset();
        // This flag and the class registry, log and program folder below are shared by the whole
        // process; left set, they would carry over into the next test.
        SetUpravaOznamena(false);
        DoneUrClass();
        TLogMX::reset();
        ProgramFolder::reset();
    }

    QString pvrFile() const { return root + QStringLiteral("Data/Pvr_01_0001.mdb"); }
    QString pvrConnStr() const { return MakeConnectionString(uloziste, aplPelvar, 1); }

    void startSpol(const QString &kod = QStringLiteral("adm"))
    {
        TTabSpol::CreateTabSpol(uloziste, kod, aplPelvar, 1);
    }

    // The product database from the template (unless it exists), opened,
    // brought to the current structure version, with its tables open.
    TTabPvrTest &openPvr()
    {
        // The file must exist before the connection opens it.
        ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar);
        pvr = std::make_unique<TTabPvrTest>();
        pvr->dbServer.SetConnectionString(pvrConnStr());
        pvr->dbServer.Open();
        // The classes get their memory tables, and the wrapper its connection and number, before
        // the upgrade and OpenTables run. The tables are opened last, so they see the upgraded
        // structure.
        TCisNasPvrClass::Instance().SetMemoryTable(pvr->mdCisNas, nullptr, false);
        TCisRadaPvrClass::Instance().SetMemoryTable(pvr->mdCisRady, nullptr, false);
        BindPvrMemoryTables(pvr->modul);
        TUrServiceWrapper *w = UrServiceWrapper();
        w->SetConnection(false, &pvr->dbServer);
        w->SetCisloDb(1);
        w->SetEnabled(true);
        pvr->UpravaStrukturyDB(PvrCisloVerDB, PvrTypAgVerze, 1, pvr->GetPripojeni(), QString(), dusStartAplikace);
        pvr->OpenTables(true);
        return *pvr;
    }
    // The spol and product modules, as a started program has them.
    void start()
    {
        startSpol();
        openPvr();
    }

    TPripojeni pripojeni() const { return pvr->GetPripojeni(); }
    TAdoConnectionMX *db() const { return &pvr->dbServer; }
    int exec(const QString &sql) const { return ExecSQL(sql, db()); }
    Variant value(const QString &sql) const { return SelectFirstValue(sql, db()); }

    // Record is named by the caller and Class is deduced from the argument. The record has its
    // defaults but is not in the database until the caller posts it.
    template <class Record, class Class>
    std::unique_ptr<Record> novy(const Class &cls)
    {
        auto r = CreatePvrZaznam<Record>(cls, pripojeni());
        r->SetDefaultValues();
        return r;
    }
    // A plant saved with the code, billing period and start cumulative values of a year.
    int ulozVyrobnu(const QString &kod, TVyuctovaciObdobi obdobi, int kumulRok = 0, bool zelenyBonus = false)
    {
        auto v = novy<TVyrobna>(TVyrobnaClass::Instance());
        v->SetCislo(kod);
        v->SetStringValue(TVyrobna::iNazev, QStringLiteral("Výrobna ") + kod);
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, obdobi);
        v->SetBooleanValue(TVyrobna::iZelenyBonus, zelenyBonus);
        // 0 leaves the year and the four cumulative values at their defaults.
        if (kumulRok) {
            v->SetIntegerValue(TVyrobna::iKumul_Rok, kumulRok);
            // Writes 100, 200, 300 and 400 to four neighbouring indexes, so the cumulative fields
            // must stay consecutive from iKumul_Vyroba.
            for (int k = 0; k < 4; ++k) v->SetCurrencyValue(TVyrobna::iKumul_Vyroba + k, Currency(100 * (k + 1)));
        }
        v->Post();
        return v->Id();
    }
    // A production row of a month with its quantities and cumulative values.
    int ulozVyrobu(const QString &kod, int mesic, int rok, int vyroba, int vyrobaKumul, const QString &cFak = {})
    {
        auto r = novy<TVyroba>(TVyrobaClass::Instance());
        r->SetKodVyrobny(kod);
        r->SetMesicRok(TMesicRok{uint16_t(mesic), uint16_t(rok)});
        r->SetVariant(QStringLiteral("Vyroba"), Variant(Currency(vyroba)));
        // Whole-number division: 101 produced gives 50 supplied. DodavkaKumul below is halved in
        // the same way.
        r->SetVariant(QStringLiteral("Dodavka"), Variant(Currency(vyroba / 2)));
        r->SetVariant(QStringLiteral("VyrobaKumul"), Variant(Currency(vyrobaKumul)));
        r->SetVariant(QStringLiteral("DodavkaKumul"), Variant(Currency(vyrobaKumul / 2)));
        r->SetStringValue(TVyroba::icFak, cFak);
        r->Post();
        return r->Id();
    }
    int ulozFakturu(const QString &cislo, const QString &kod, int mesic, int rok)
    {
        auto f = novy<TFakVyd>(TFakVydClass::Instance());
        f->SetCislo(cislo);
        // Set after the defaults, so the given plant replaces one that the defaults may have
        // chosen.
        f->SetKodVyrobny(kod);
        f->SetMesicRok(TMesicRok{uint16_t(mesic), uint16_t(rok)});
        f->Post();
        return f->Id();
    }
    QString logText() const
    {
        QFile f(root + QStringLiteral("PvrLog.txt"));
        // A log that cannot be opened reads as empty text, the same as a log with nothing in it.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

} // namespace pvrtest
