#pragma once
// The shared data module and the product database on real files, with the
// helpers the backup and restore tests share.

#include "FakeUrShellServices.h"
#include "ShellServices.h"
#include "TabModulFixture.h"

#include "AdoUtilsMX.h"
#include "DamagedDatabase.h"
#include "DbTestSupport.h"
#include "LocalMaintenance.h"
#include "ScriptedDialogService.h"
#include "ZipUtilsMX.h"
#include "uTabUr.h"
#include "uUrModulDb.h"
#include "uUrZaloha.h"

#include <QDir>
#include <QFile>

namespace zalohatest {

// The product module as the shell sees it: closes and reopens the fixture's connection.
class TModul : public TUrModulDb {
public:
    explicit TModul(TAdoConnectionMX &db) : m_db(db) {}
    TPripojeni Pripojeni() const override
    {
        TPripojeni p;
        p.dbServer = &m_db;
        p.TypDB = typDB;
        p.FActive = m_db.Connected();
        return p;
    }
    int CisloDb() const override { return 1; }
    void ZavritDb() override
    {
        kroky << QStringLiteral("zavrit");
        m_db.Close();
    }
    void OtevritDb() override
    {
        kroky << QStringLiteral("otevrit");
        m_db.Open();
    }
    void Pristup(int pravo) override { kroky << QStringLiteral("pristup %1").arg(pravo); }
    // As the data module makes it: into the folder of the system settings,
    // where only the program's own folder is made.
    QString ZalohaPredUkoncenim() override
    {
        kroky << QStringLiteral("zaloha");
        try {
            const QString dir = TTabUr::AdresarZalohyNastaveni();
            const QString chyba = TTabUr::PripravitAdresarZalohy(dir);
            if (!chyba.isEmpty()) return chyba;
            ZalohovatDatabazi(1, aplPelvar, QString(), true, 14, true, dir);
            return QString();
        } catch (const Exception &e) {
            return e.message();
        }
    }

    TTypDB typDB = tdMSJet;
    QStringList kroky;

private:
    TAdoConnectionMX &m_db;
};

// The shell's backup as the data module reaches it for the exit backup.
class TShellZaloha : public FakeUrShellServices {
public:
    QString Backup(int cDB, TApl apl, const QString &nazevDatabaze, const QString &dirDst, bool prepsatZalohu,
                   int cVerDB, bool autZaloha) override
    {
        FakeUrShellServices::Backup(cDB, apl, nazevDatabaze, dirDst, prepsatZalohu, cVerDB, autZaloha);
        return ZalohovatDatabazi(cDB, apl, nazevDatabaze, autZaloha, cVerDB, prepsatZalohu, dirDst);
    }
};

struct ZalohaFixture : tabtest::TabFixture {
    QString zalohy;
    std::unique_ptr<TModul> modul;
    std::unique_ptr<ScopedServices<TShellServices>> modulScope;
    TShellZaloha shell;

    void SetUp() override
    {
        TabFixture::SetUp();
        startSpol();
        openPvr();
        zalohy = root + QStringLiteral("Zaloha/");
        QDir().mkpath(zalohy);
        modul = std::make_unique<TModul>(pvr->dbServer);
        modulScope = std::make_unique<ScopedServices<TShellServices>>();
        (*modulScope)->modulDb = [this] { return modul.get(); };
        (**services).shell = [this] { return &shell; };
    }
    void TearDown() override
    {
        modulScope.reset();
        SetNowProvider({});
        TabFixture::TearDown();
    }

    // A row of the product database that tells one state from another.
    void zapis(const QString &nazev)
    {
        ExecSQL(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (99, 'T', %1)").arg(QuotedStr(nazev)),
                &pvr->dbServer);
    }
    QStringList radky()
    {
        const bool open = pvr->dbServer.Connected();
        if (!open) pvr->dbServer.Open();
        QStringList out;
        const auto ds = OpenQuery(QStringLiteral("SELECT Nazev FROM Cis WHERE TypAg = 99 ORDER BY Id"), true, true,
                                  &pvr->dbServer);
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QStringLiteral("Nazev"))->AsString();
        if (!open) pvr->dbServer.Close();
        return out;
    }
    // Every row of every table of a closed or idle database file.
    static QMap<QString, QMap<qint64, QString>> tabulky(const QString &file)
    {
        TAdoConnectionMX db;
        db.SetConnectionString(OutsideDatabaseConnectionString(file));
        db.Open();
        QStringList names;
        db.GetTableNames(names, tdMSJet, false, false);
        db.Close();
        QMap<QString, QMap<qint64, QString>> out;
        for (const QString &name : names) out.insert(name, TableRows(file, name));
        return out;
    }
    // Names of the archive's entries.
    static QStringList obsah(const QString &archiv)
    {
        QTemporaryDir tmp;
        QStringList names;
        UnZipFiles(archiv, tmp.path(), names);
        return names;
    }
};

} // namespace zalohatest
