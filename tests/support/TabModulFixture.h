/*
 * Runs the shared module and the product module against real database files in a temporary program
 * folder. SetUp prepares the folder, log, template, record classes and recording services, but
 * opens no module. A test then calls prepareSpol if it needs a changed shared database, startSpol
 * for the shared module, and openPvr for the product module, which uses the service wrapper that
 * the shared start creates. Record classes are singletons bound to the memory tables of the
 * current modules, and TearDown takes the global state down again after each test.
 */
#pragma once
// The data modules on real database files made from the template scripts: a
// program folder in a temporary directory with its storage profile, a test
// product's shared module (started by CreateTabSpol) and an application
// module over the product database, with the record classes they bind.
// Message boxes and dialogs are recorded and answered as the test says.

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "DataSource.h"
#include "Field.h"
#include "LogMX.h"
#include "ProgramFolder.h"
#include "StringFunctions.h"
#include "TestPaths.h"
#include "UrTestClasses.h"
#include "Win1250.h"
#include "uCisRada.h"
#include "uSablonaDb.h"
#include "uStdZaznamBase.h"
#include "uTabSpolUr.h"
#include "uUrClassList.h"
#include "CoreServices.h"
#include "uUrDataModuleServices.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"
#include "uUrSpolClass.h"
#include "uUrSpolUtils.h"
#include "QtTestText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tabtest {

// Gives the shared database a file name of its own, "PvrSpol"; other applications keep the name
// from the base class.
class TService : public TUrServiceBase {
public:
    QString GetAplDatabase(TApl apl) const override
    {
        return apl == aplSpol ? QStringLiteral("PvrSpol") : TUrServiceBase::GetAplDatabase(apl);
    }
    static const TService &Instance()
    {
        static const TService s;
        return s;
    }
};

// --- Record classes of the shared database ---
class TUziv : public TUzivUr {
public:
    using TUzivUr::TUzivUr;
};
class TUzivClass : public TZaznamClassOf<TUzivClass, TUzivUrClass, TUziv> {
public:
    QString ClassName() const override { return QStringLiteral("TUzivTest"); }
    // Table types are told apart per application: TCisPvrClass also returns 1, but for aplPelvar.
    int GetTypTab() const override { return 1; }
};

class TCisSpol : public TCisZaznamUrSpol {
public:
    using TCisZaznamUrSpol::TCisZaznamUrSpol;
};
// The application's settings row is saved without the code-list checks.
class TCisNasSpol : public TCisSpol {
public:
    using TCisSpol::TCisSpol;
    void Kontrola() override {}
};
class TCisSpolClass : public TZaznamClassOf<TCisSpolClass, TCisZaznamUrSpolClass, TCisSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisSpolTest"); }
    int GetTypTab() const override { return 2; }
};
// This class and the two after it inherit table type 2 from TCisSpolClass, so they differ by
// class, not by table type.
class TCisNasSpolClass : public TZaznamClassOf<TCisNasSpolClass, TCisSpolClass, TCisNasSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisNasSpolTest"); }
};
class TCisUzivNasSpolClass : public TZaznamClassOf<TCisUzivNasSpolClass, TCisSpolClass, TCisSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisUzivNasSpolTest"); }
};
class TCisPocNasClass : public TZaznamClassOf<TCisPocNasClass, TCisSpolClass, TCisSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisPocNasTest"); }
};

// --- Record classes of the product database ---
class TCisPvr : public TCisZaznam {
public:
    using TCisZaznam::TCisZaznam;
};
class TCisPvrClass : public TZaznamClassOf<TCisPvrClass, TCisZaznamClass, TCisPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisPvrTest"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
};
// Application and table type come from TCisPvrClass. This is the class whose "ZaklNas" row holds
// the module's settings.
class TCisNasClass : public TZaznamClassOf<TCisNasClass, TCisPvrClass, TCisPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisNasTest"); }
    QString GetName() const override { return qs("Nastavení"); }
};
class TCisRadaTestClass : public TZaznamClassOf<TCisRadaTestClass, TCisRadaClass, TCisRada> {
public:
    QString ClassName() const override { return QStringLiteral("TCisRadaTest"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
};
// Documents whose series need a type (table type 7).
class TDokladClass : public TZaznamClassOf<TDokladClass, TStdZaznamBaseClass, TStdZaznamBase> {
public:
    QString ClassName() const override { return QStringLiteral("TDokladTabTest"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 7; }
    QString GetTableName() const override { return QStringLiteral("Dokl"); }
    // Ties the documents to the test's own series class, so their numbers come from the series
    // that openPvr binds to mdCisRady.
    const TCisRadaClass *GetCisRadaClass() const override { return &TCisRadaTestClass::Instance(); }
    TCisRadaVlastnosti GetCisRadaVlastnosti() const override { return crvTyp; }
};

// --- The shared module of the test product ---
class TTabSpolTest : public TTabSpolUr {
public:
    // The shared module reaches its record classes through these pointers, so they must name the
    // same singletons that SetUp registers and SetMemoryTables binds.
    void NastavTridySpol() override
    {
        FUzivClass = &TUzivClass::Instance();
        FCisNasSpolClass = &TCisNasSpolClass::Instance();
        FCisUzivNasSpolClass = &TCisUzivNasSpolClass::Instance();
        FCisPocNasClass = &TCisPocNasClass::Instance();
    }
    void NastavApl(TApl) override {}
    TUrServiceWrapperClass GetServiceWrapperClass() const override { return {&TService::Instance(), UrServiceWrapperClass()}; }
    void CreateServiceWrapper(const TUloziste &uloziste, const QString &kodUziv, TApl apl) override
    {
        // The base class goes first, because the name is set on the wrapper it creates.
        TTabSpolUr::CreateServiceWrapper(uloziste, kodUziv, apl);
        UrServiceWrapper()->SetNazevApl(QStringLiteral("Pelvar"));
    }
    void UpravaStrukturySpol() override
    {
        try {
            // An EAbort goes on to the caller unreported, while other exceptions go to
            // HandleAppException. The EAbort handler has to stay first to keep the two apart.
            UpravaStrukturyDB(2, 1, 0, GetPripojeni(), QString(), dusNull);
        } catch (const EAbort &) {
            throw;
        } catch (Exception &e) {
            HandleAppException(e, true, nullptr, 0, true, false);
        }
    }
    bool ProvedUpravuStruktury(int, int cVerDb, TDuvodUpravyStruktury, bool po, TTypDB typDB, const TUloziste &,
                               TAdoConnectionMX *connection) override
    {
        // The column is added only in the step before the main change and only to databases below
        // version 2. With cVerDb 1 and po false it is added if missing; with cVerDb 2, or with po
        // true, nothing happens. The answer is true either way.
        if (!po && cVerDb < 2)
            AddTableColumnIfMissing(QStringLiteral("Uziv"), QStringLiteral("PravaEx"), ftWideMemo, false, connection, typDB);
        return true;
    }
    // The password is kept only in the field mngrHeslo, one for every application, so a test can
    // set it or read it directly.
    QString MngrHeslo(TApl) override { return mngrHeslo; }
    void NastavMngrHeslo(const QString &heslo) override { mngrHeslo = heslo; }
    void SetMemoryTables() override
    {
        // Binds each shared record class to this module's memory table and data source. The
        // classes outlive the module, so a new module has to bind them again.
        TCisNasSpolClass::Instance().SetMemoryTable(mdCisNas, DSmdCisNas, false);
        TCisUzivNasSpolClass::Instance().SetMemoryTable(mdCisUzivNas, DSmdCisUzivNas, false);
        TCisPocNasClass::Instance().SetMemoryTable(mdCisPocNas, DSmdCisPocNas, false);
        TUzivClass::Instance().SetMemoryTable(mdUziv, DSmdUziv, false);
    }
    void OnAktualizujData(TSQLOperation, const TZaznamClass *, int) override {}
    // The premises choice as the test answers it; refused when unset.
    bool VyberProvozovnu(QString &cislo) override { return vyberProvozovnu && vyberProvozovnu(cislo); }

    // Answers MngrHeslo and receives what NastavMngrHeslo sets.
    QString mngrHeslo;
    std::function<bool(QString &cislo)> vyberProvozovnu;
};

// --- An application module over the product database ---
class TTabPvrTest : public TTabZaklad {
public:
    // Creates the memory tables and their handlers, then gives the two code tables the server
    // connection. That connection need not be open yet: openPvr sets its string and opens it after
    // construction.
    TTabPvrTest()
    {
        mdCisNas = &CreateCisTable(QStringLiteral("mdCisNas"), 1);
        mdCisRady = &CreateCisTable(QStringLiteral("mdCisRady"), 6, true);
        BindCisTable(*mdCisNas, [this](DataSet &ds) {
            // Under an event lock the handler does nothing, neither the settings reload nor
            // CisAfterPost.
            if (LockEvent()) return;
            // The settings table is a copy of the "ZaklNas" row, so posting that row loads the
            // copy again. The code is compared without regard to case, as in the Locate in
            // OpenTables.
            if (SameText(ds.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("ZaklNas")))
                NactiParSys(mdParSys_Lokal, TCisNasClass::Instance());
            CisAfterPost(ds);
        });
        BindCisRadyTable(*mdCisRady);
        mdParSys_Lokal = &CreateParSysTable(QStringLiteral("mdParSys_Lokal"),
                                            {{"firma_ic", ftWideString}, {"PlatceDPH", ftBoolean}, {"KodMeny", ftWideString}});
        mdParSys_Lokal->OnNewRecord = [](DataSet &ds) {
            // Gives a fresh settings row its currency, also the row OpenTables appends when no
            // "ZaklNas" row exists.
            ds.FieldByName(QStringLiteral("KodMeny"))->SetAsString(qs("Kč"));
        };
        BindParSysTable(*mdParSys_Lokal);
        // mdParSys_Lokal is not in this list: its content comes from the "ZaklNas" row through
        // NactiParSys.
        for (TAdoMD *t : {mdCisNas, mdCisRady}) t->SetADOConnection(&dbServer);
    }

    TPripojeni GetPripojeni() const override
    {
        TPripojeni p;
        // The method is const but TPripojeni takes pointers to changeable connections. They point
        // into this module, so the result must not outlive it.
        p.dbServer = const_cast<TAdoConnectionMX *>(&dbServer);
        p.dbLocal = const_cast<TAdoConnectionMX *>(&dbLocal);
        p.TypDB = tdMSJet;
        p.ReadOnly = readOnly;
        // Taken at the moment of the call: a TPripojeni kept from before the connection opened
        // still says inactive.
        p.FActive = dbServer.Connected();
        return p;
    }
    QString GetKlicPrvniSpusteni() const override { return QStringLiteral("ByloPrvniSpusteniPvr"); }
    bool ProvedUpravuStruktury(int acVer, int cVerDb, TDuvodUpravyStruktury, bool po, TTypDB, const TUloziste &,
                               TAdoConnectionMX *connection) override
    {
        // Notes each step for the test to compare, with the phase, the versions and whether the
        // connection string asks for exclusive access. A step before the change from version 1 to
        // 2 on an exclusive connection gives "pred:1->2 excl".
        kroky << QStringLiteral("%1:%2->%3%4")
                     .arg(po ? QStringLiteral("po") : QStringLiteral("pred"))
                     .arg(cVerDb)
                     .arg(acVer)
                     .arg(connection->ConnectionString().contains(QStringLiteral("Exclusive"), Qt::CaseInsensitive)
                              ? QStringLiteral(" excl")
                              : QString());
        // The hook runs after the note and before the return, so it can still change zapsatVerzi
        // for this very step, or throw to make the step fail.
        if (krok) krok(po);
        return zapsatVerzi;
    }
    TAdoMD *GetmdCisRady() const override { return mdCisRady; }
    QString GetAppIni() const override { return DirIni() + QStringLiteral("PelvarApp.ini"); }
    TParSysResult GetParSysKlic(const DataSet &dataSet) const override
    {
        // The local settings table is the only one with a key here; asking for another one raises
        // an error with its name.
        if (&dataSet == mdParSys_Lokal) return {&TCisNasClass::Instance(), QStringLiteral("ZaklNas")};
        RaiseUnexpected(dataSet.Name());
    }
    void OpenTables(bool active) override
    {
        // Held to the end of the method, so it covers the opening of the code tables and the post
        // of the empty settings row.
        TLockEventScope lock(*this);
        SetActiveCisTables(active);
        // A second call with active true leaves the settings table as it is. The code tables have
        // to be active before this, because Locate searches mdCisNas.
        if (active && !mdParSys_Lokal->Active()) {
            mdParSys_Lokal->Open();
            if (mdCisNas->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("ZaklNas")), loCaseInsensitive))
                NactiParSys(mdParSys_Lokal, TCisNasClass::Instance());
            else {
                // Without a stored "ZaklNas" row the table still gets one row, with the values
                // from OnNewRecord, so that readers of the settings find a current record.
                mdParSys_Lokal->Append();
                mdParSys_Lokal->Post();
            }
        }
        if (!active) mdParSys_Lokal->Close();
    }
    TApl GetApl() const override { return aplPelvar; }
    void MngrPristup(bool rovnouZeptat) override
    {
        // Noted before the possible abort, so a refused request is in the list too. The flag is
        // written as a number: "MngrPristup 1" for true.
        kroky << QStringLiteral("MngrPristup %1").arg(rovnouZeptat);
        if (!mngrHesloZadano) Abort();
    }
    using TTabZaklad::KontrolaVelikostiJet;

    TAdoMD *mdCisNas = nullptr;
    TAdoMD *mdCisRady = nullptr;
    MemTable *mdParSys_Lokal = nullptr;
    bool readOnly = false;
    // The answer ProvedUpravuStruktury gives to its caller.
    bool zapsatVerzi = true;
    // False makes MngrPristup abort, as if the password had not been given.
    bool mngrHesloZadano = true;
    QStringList kroky;
    // Optional hook, called with po in each structure step; when unset it is skipped.
    std::function<void(bool po)> krok;
};

struct TabFixture : ::testing::Test {
    // Declared first, so it is destroyed last and the folder outlives the other members.
    QTemporaryDir dir;
    QString root;
    TUloziste uloziste;
    std::unique_ptr<urtest::UrFramework> fw;
    QStringList boxes;
    QStringList dialogs;
    // What each user dialog returns until the test sets another value.
    int dialogAnswer = -1;
    QStringList questions;
    bool yesAnswer = false;
    // The framework's services the modules ask: the data modules' own, and the
    // boxes and dialogs answered from the lists above.
    std::unique_ptr<ScopedServices<TCoreServices>> coreServices;
    std::unique_ptr<ScopedServices<TUrServices>> services;
    std::unique_ptr<TTabPvrTest> pvr;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The closing slash matters: file names are appended to root directly.
        root = dir.path() + QStringLiteral("/");
        ProgramFolder::create(root, TestResourcesDir()).ensure(ProgramFolder::Sub::Ini);
        TLogMX &log = TLogMX::create();
        log.SetLogDir(root);
        log.SetLogFile(QStringLiteral("PvrLog.txt"));
        {
            // The framework's tests make their own number series: the
            // product's shipped invoice series is left out of the template.
            TAdoConnectionMX sablona;
            // This changes the template itself, so it has to come before prepareSpol, startSpol or
            // openPvr make a database from it. The inner block ends the connection's life before
            // the set-up goes on.
            sablona.SetConnectionString(JetConnectionString(SablonaDbFile(QStringLiteral("Pvr")), QString()));
            sablona.Open();
            ExecSQL(QStringLiteral("DELETE FROM Cis WHERE TypAg = 6"), &sablona);
        }
        fw = std::make_unique<urtest::UrFramework>();
        // Every concrete class the tests work with is registered here, after the framework object
        // exists. A record class added to this header needs a place in the list too.
        for (const TZaznamClass *cls :
             std::initializer_list<const TZaznamClass *>{&TUzivClass::Instance(), &TCisNasSpolClass::Instance(),
                                                         &TCisUzivNasSpolClass::Instance(), &TCisPocNasClass::Instance(),
                                                         &TCisNasClass::Instance(), &TCisRadaTestClass::Instance(),
                                                         &TDokladClass::Instance()})
            RegisterUrClass(*cls);
        SetUrServiceClass(&TService::Instance());
        uloziste.IniSection = QStringLiteral("connect_1");
        uloziste.TypDB = tdMSJet;
        // The placeholders take the database name and the number part. The shared database becomes
        // "Data/PvrSpol_01.mdb" and product database 1 becomes "Data/Pvr_01_0001.mdb", the names
        // spolFile() and pvrFile() spell out.
        uloziste.ConnectString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + root +
                                 QStringLiteral("Data/%0:s_01%1:s.mdb;");
        // Kept under the test's root, so lock files of one test never meet those of another.
        uloziste.LockDirOverride = root + QStringLiteral("lock/");
        uloziste.Caption = QStringLiteral("Test");
        coreServices = std::make_unique<ScopedServices<TCoreServices>>();
        services = std::make_unique<ScopedServices<TUrServices>>();
        TUrServices &s = **services;
        // Fills in the modules' own services first; the handlers assigned below come later and so
        // are the ones that count.
        ProvideDataModuleServices(**coreServices, s);
        // Recorded as flags and text, as in "16:text". The handlers capture this fixture, so they
        // must be gone before it is.
        s.msgBox = [this](const QString &text, int flags) {
            boxes << QStringLiteral("%1:%2").arg(flags).arg(text);
            return 0;
        };
        s.userDialog = [this](const QString &caption, int icon, const QString &text, const QStringList &buttons) {
            // Caption "A", icon 2, text "B" and buttons "C" and "D" give "A|2|B|C/D". Text and
            // buttons go in with one call, so a percent sign with a number in the text is not
            // taken for a placeholder.
            dialogs << QStringLiteral("%1|%2|%3|%4").arg(caption).arg(icon).arg(text, buttons.join(QLatin1Char('/')));
            return dialogAnswer;
        };
        s.askYesNo = [this](const QString &text, int) {
            questions << text;
            return yesAnswer;
        };
    }
    void TearDown() override
    {
        // The modules go first, while the services they may ask are still in place. Services,
        // framework, log and program folder follow, roughly the reverse of SetUp.
        pvr.reset();
        ResetTabSpolUr();
        services.reset();
        coreServices.reset();
        // A global flag, cleared so that the next test does not start with it set.
        SetUpravaOznamena(false);
        fw.reset();
        TLogMX::reset();
        ProgramFolder::reset();
    }

    QString spolFile() const { return root + QStringLiteral("Data/PvrSpol_01.mdb"); }
    QString pvrFile() const { return root + QStringLiteral("Data/Pvr_01_0001.mdb"); }
    QString pvrConnStr() const { return MakeConnectionString(uloziste, aplPelvar, 1); }

    // The shared database from its template, before the start, with these statements run.
    void prepareSpol(const QStringList &sql)
    {
        // Asserts only leave this helper, not the test that called it; a caller that must stop
        // checks for a fatal failure itself.
        ASSERT_TRUE(ZalozitDatabaziZeSablony(MakeConnectionStringSpol(uloziste, QString(), QString()), tdMSJet, aplSpol));
        TAdoConnectionMX db;
        db.SetConnectionString(JetConnectionString(spolFile(), QString()));
        db.Open();
        for (const QString &s : sql) ExecSQL(s, &db);
    }
    void startSpol(const QString &kod = QStringLiteral("adm"))
    {
        // The module is handed over to the framework, and spol() reaches it from then on.
        TTabSpolUr::CreateTabSpol(std::make_unique<TTabSpolTest>(), uloziste, kod, 1, aplPelvar);
    }
    // The cast is unchecked, so this is valid only after startSpol.
    TTabSpolTest &spol() { return static_cast<TTabSpolTest &>(*TabSpolUr()); }

    // The product module over a database made from the template, the
    // coordinator enabled on it (the user's lock file).
    TTabPvrTest &openPvr(bool openTables = true)
    {
        ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar);
        pvr = std::make_unique<TTabPvrTest>();
        pvr->dbServer.SetConnectionString(pvrConnStr());
        pvr->dbServer.Open();
        // Bound before OpenTables below, so the record classes already know their tables when the
        // rows are loaded.
        TCisNasClass::Instance().SetMemoryTable(pvr->mdCisNas, nullptr, false);
        TCisRadaTestClass::Instance().SetMemoryTable(pvr->mdCisRady, nullptr, false);
        TUrServiceWrapper *w = UrServiceWrapper();
        // The wrapper gets its connection and database number before it is enabled. Since
        // startSpol creates it, that call has to come before this one.
        w->SetConnection(false, &pvr->dbServer);
        w->SetCisloDb(1);
        w->SetEnabled(true);
        if (openTables) pvr->OpenTables(true);
        return *pvr;
    }

    // Another running instance: a coordinator of its own with the lock file of kod.
    std::unique_ptr<TUrServiceWrapper> otherInstance(const QString &kod)
    {
        // Built from the same storage profile, it shares the lock folder with the wrapper under
        // test and can meet it there. The caller owns it, and it stays enabled for as long as the
        // pointer is held.
        auto w = std::make_unique<TUrServiceWrapper>(aplPelvar, kod, uloziste);
        w->SetCisloUloziste(1);
        w->SetCisloDb(1);
        w->SetEnabled(true);
        return w;
    }

    // Reads through the running module's own connection, so startSpol must have run; pvrValue
    // needs openPvr in the same way.
    Variant spolValue(const QString &sql) { return SelectFirstValue(sql, &TabSpolUr()->dbServer); }
    Variant pvrValue(const QString &sql) { return SelectFirstValue(sql, &pvr->dbServer); }
    QString logText() const
    {
        QFile f(root + QStringLiteral("PvrLog.txt"));
        // A log that was never written reads as empty text.
        return f.open(QIODevice::ReadOnly) ? FromWin1250(f.readAll()) : QString();
    }
};

} // namespace tabtest
