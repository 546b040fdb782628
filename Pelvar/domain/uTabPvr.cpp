/*
 * Connects the framework's data module to the product database. The constructor creates the
 * settings and number-series tables and puts them behind the framework's data sources; NastavTridy
 * then names the record classes, and NastavPametoveTabulky binds them to those tables. Upgrades
 * are passed on to UpravaStrukturyDBPvr.
 */
#include "uTabPvr.h"

#include "AdoMD.h"
#include "DataSource.h"
#include "PvrDomainServices.h"
#include "uPvrCisClass.h"
#include "uUpravaStrukturyPvr.h"

TTabPvr *TabPvr()
{
    // Null also when TabUr() is a module of another type.
    return dynamic_cast<TTabPvr *>(TabUr());
}

// m_pvr is the last member, so the three tables exist before it receives the reference to this
// module.
TTabPvr::TTabPvr()
    : m_cisNas(&CreateCisTable(QStringLiteral("mdCisNas"), 1)),
      m_cisUzivNas(&CreateCisTable(QStringLiteral("mdCisUzivNas"), 2)),
      m_cisRady(&CreateCisTable(QStringLiteral("mdCisRady"), 6, true)),
      m_pvr(*this)
{
    // The framework takes its tables from its data sources (PripojParSys).
    DSmdCisNas->SetDataSet(m_cisNas);
    DSmdCisUzivNas->SetDataSet(m_cisUzivNas);
    DSmdCisRady->SetDataSet(m_cisRady);
    DSmdParSys_Lokal->SetDataSet(m_pvr.mdParSys_Lokal);
}

// Once this body ends m_pvr is destroyed and virtual calls reach the base class, so Destroy()
// cannot be left to the base destructor.
TTabPvr::~TTabPvr()
{
    // The end of the module's life needs the product's part whole.
    Destroy();
}

void TTabPvr::SetActiveCisTables(bool active)
{
    TTabUr::SetActiveCisTables(active);
    m_pvr.SetActiveTables(active);
}

bool TTabPvr::ProvedUpravuStruktury(int, int cVerDb, TDuvodUpravyStruktury, bool po, TTypDB typDB, const TUloziste &,
                                    TAdoConnectionMX *connection)
{
    return UpravaStrukturyDBPvr(cVerDb, po, typDB, connection);
}

void TTabPvr::NastavTridy()
{
    FCisNasClass = &TCisNasPvrClass::Instance();
    FCisUzivNasClass = &TCisUzivNasClass::Instance();
    FCisRadaClass = &TCisRadaPvrClass::Instance();
    FZaznamDPHClass = &TZaznamDPHPvrClass::Instance();
    FCisFiltrClass = &TCisFiltrClass::Instance();
    FCisVolnePoziceClass = &TCisVPClass::Instance();
    // The attachment and storage classes come from the layer of the record forms.
    const TPvrDomainServices &services = PvrDomainServices();
    // Either function may be absent; its class then stays null.
    FPripojenyDokClass = services.PripojenyDokClass ? services.PripojenyDokClass() : nullptr;
    FCisUlozisteClass = services.CisUlozisteClass ? services.CisUlozisteClass() : nullptr;
}

void TTabPvr::NastavPametoveTabulky()
{
    TCisNasPvrClass::Instance().SetMemoryTable(m_cisNas, DSmdCisNas, false);
    m_pvr.BindMemoryTables();
    TCisUzivNasClass::Instance().SetMemoryTable(m_cisUzivNas, DSmdCisUzivNas, false);
    TCisRadaPvrClass::Instance().SetMemoryTable(m_cisRady, DSmdCisRady, false);
    // The parameters are opened last, when the classes above have their tables.
    OpenParSys(true);
}

void TTabPvr::UpravaStruktury(TDuvodUpravyStruktury duvod)
{
    UpravaStrukturyDB(PvrCisloVerDB, PvrTypAgVerze, CisloDb(), GetPripojeni(), PvrNastaveni().HesloDb, duvod);
}
