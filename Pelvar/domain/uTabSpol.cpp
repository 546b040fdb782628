/*
 * Fits the framework's shared module to the product. CreateTabSpol hands a new TTabSpol to the
 * framework, and the overrides then supply the record classes, their memory tables, the
 * coordinator and the upgrade of the shared database. The manager password is kept as a salted
 * hash in mdParSys_Apl, which MngrHeslo reads and NastavMngrHeslo writes.
 */
#include "uTabSpol.h"

#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "AdoMD.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "IniFile.h"
#include "LogMX.h"
#include "MemTable.h"
#include "uCryptMX.h"
#include "uPvrCisClass.h"
#include "uPvrModul.h"
#include "uPvrServiceWrapper.h"
#include "uUrSpolUtils.h"

const QString NazevProduktuPvr = QStringLiteral("Pelvar");
const QString NazevVyrobcePvr = QStringLiteral("Morvex s.r.o.");

TTabSpol *TabSpol()
{
    return dynamic_cast<TTabSpol *>(TabSpolUr());
}

TTabSpol::TTabSpol()
{
    // The exit backup of a local database is on until the user turns it off.
    const DataSetNotifyEvent frameworkDefaults = mdParSys_Apl->OnNewRecord;
    // The framework's handler is captured by value and runs first, so its defaults are kept and
    // the value set here has the last word.
    mdParSys_Apl->OnNewRecord = [frameworkDefaults](DataSet &ds) {
        if (frameworkDefaults) frameworkDefaults(ds);
        ds.FieldByName(QStringLiteral("ZalohaMSJet_PriUkonceni"))->SetAsBoolean(true);
    };
}

void TTabSpol::CreateTabSpol(TUloziste &uloziste, const QString &kodUziv, TApl apl, int pristup)
{
    // The unique_ptr passes ownership of the module to the framework; FreeTabSpol ends its life.
    TTabSpolUr::CreateTabSpol(std::make_unique<TTabSpol>(), uloziste, kodUziv, pristup, apl);
}

void TTabSpol::FreeTabSpol()
{
    TTabSpolUr::FreeTabSpol();
}

void TTabSpol::ZmenitAdresarMDB(const QString &iniLogin)
{
    IniFile ini(iniLogin);
    const QString sekce = QStringLiteral("connect_1");
    const QString connect = ini.ReadString(sekce, QStringLiteral("connect"), QString());
    // Replaces the "Data source" part within the connection string read above. The marks %0:s and
    // %1:s are stored as they stand and are not filled in here.
    ini.WriteString(sekce, QStringLiteral("connect"),
                    SetConnStrValue(connect, QStringLiteral("Data source"),
                                    GetAppDir() + QStringLiteral("Data/") + QStringLiteral("%0:s_01%1:s.mdb")));
}

QString TTabSpol::EmailChyby()
{
    return PvrNastaveni().EmailChyby;
}

bool TTabSpol::ProvedUpravuStruktury(int, int cVerDb, TDuvodUpravyStruktury, bool po, TTypDB typDB, const TUloziste &,
                                     TAdoConnectionMX *connection)
{
    return UpravaStrukturyPravaEx(cVerDb, po, typDB, connection);
}

void TTabSpol::NastavTridySpol()
{
    FUzivClass = &TUzivClass::Instance();
    FCisNasSpolClass = &TCisNasSpolClass::Instance();
    FCisUzivNasSpolClass = &TCisUzivNasSpolClass::Instance();
    FCisPocNasClass = &TCisPocNasClass::Instance();
}

void TTabSpol::CreateServiceWrapper(const TUloziste &uloziste, const QString &kodUziv, TApl apl)
{
    // The framework's call has to come first: the coordinator fetched below with
    // UrServiceWrapper() is the one that receives the product's name and addresses.
    TTabSpolUr::CreateServiceWrapper(uloziste, kodUziv, apl);
    const TPvrNastaveni nastaveni = PvrNastaveni();
    TUrServiceWrapper &w = *UrServiceWrapper();
    w.SetNazevApl(NazevProduktuPvr);
    w.SetEmailInfo(nastaveni.EmailInfo);
    w.SetAplUrl(nastaveni.WebAdresa);
}

TUrServiceWrapperClass TTabSpol::GetServiceWrapperClass() const
{
    return {&TPvrServiceBase::Instance(), TPvrServiceWrapper::Factory()};
}

void TTabSpol::UpravaStrukturySpol()
{
    try {
        UpravaStrukturyDB(SpolCisloVerDB, SpolTypAgVerze, 0, GetPripojeni(), PvrNastaveni().HesloDb, dusNull);
    } catch (const EAbort &) {
        // The silent abort must leave this method, so it is caught ahead of the general handler,
        // which reports an error and does not throw it on.
        throw;
    } catch (Exception &e) {
        HandleAppException(e, false, ProgramLog(), 0, true, true);
    }
}

QString TTabSpol::MngrHeslo(TApl)
{
    // A stored hash takes precedence over the default password. A closed or empty settings table
    // counts as no stored hash, and without a default the result is empty.
    QString hash;
    if (mdParSys_Apl->Active() && !mdParSys_Apl->IsEmpty())
        hash = mdParSys_Apl->FieldByName(QStringLiteral("MngrHeslo"))->AsString().trimmed();
    // Until a manager password is set, the installation's default one holds.
    if (hash.isEmpty() && !TPvrModul::DefaultMngrHeslo().isEmpty())
        hash = MakeSaltedHashSHA1(TPvrModul::DefaultMngrHeslo(), 4);
    return hash;
}

void TTabSpol::NastavMngrHeslo(const QString &hesloPlain)
{
    MX_ASSERT(mdParSys_Apl->Active());
    // An empty password is stored as an empty text, not as a hash of nothing; MngrHeslo then falls
    // back to the default password.
    const QString hash = hesloPlain.isEmpty() ? QString() : MakeSaltedHashSHA1(hesloPlain, 4);
    // A field can be written only while the record is being edited, and Post stores the change.
    mdParSys_Apl->Edit();
    mdParSys_Apl->FieldByName(QStringLiteral("MngrHeslo"))->SetAsString(hash);
    mdParSys_Apl->Post();
}

void TTabSpol::SetMemoryTables()
{
    TCisNasSpolClass::Instance().SetMemoryTable(mdCisNas, DSmdCisNas, false);
    TCisUzivNasSpolClass::Instance().SetMemoryTable(mdCisUzivNas, DSmdCisUzivNas, false);
    TCisPocNasClass::Instance().SetMemoryTable(mdCisPocNas, DSmdCisPocNas, false);
    TUzivClass::Instance().SetMemoryTable(mdUziv, DSmdUziv, false);
}

void TTabSpol::OnAktualizujData(TSQLOperation typOp, const TZaznamClass *trida, int idRec)
{
    if (OnExternalAktualizujData) OnExternalAktualizujData(typOp, trida, idRec);
}
