/*
 * Joins the product's record classes to the framework in two separate acts: registering the class
 * objects, and tying three of them to the memory tables and data sources of a product module.
 */
#include "uPvrTridy.h"

#include "AdoMD.h"
#include "DataSource.h"
#include "uPvrCisClass.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uUrClassList.h"
#include "uVPClass.h"

void RegistrujTridyPvr()
{
    // The list is walked from left to right, so a class's place in it is its order of
    // registration. The element type is spelled out because addresses of different classes have no
    // common type the compiler would deduce.
    for (const TZaznamClass *cls : std::initializer_list<const TZaznamClass *>{&TUzivClass::Instance(),
                                    &TCisUzivNasSpolClass::Instance(),
                                    &TCisPocNasClass::Instance(),
                                    &TCisNasSpolClass::Instance(),
                                    &TCisNasPvrClass::Instance(),
                                    &TCisUzivNasClass::Instance(),
                                    &TCisRadaPvrClass::Instance(),
                                    &TCisVPClass::Instance()})
        RegisterUrClass(*cls);
    TVPClass::SetTypTab(4);
    for (const TZaznamClass *cls : std::initializer_list<const TZaznamClass *>{&TFakVydClass::Instance(),
                                    &TVyrobnaClass::Instance(),
                                    &TDistributorClass::Instance(),
                                    &TCisFiltrVydFakClass::Instance(),
                                    &TCisFiltrVyrobaClass::Instance(),
                                    &TCisFiltrDistributorClass::Instance(),
                                    &TCisTiskInfoResultClass::Instance()})
        RegisterUrClass(*cls);
}

// The class objects are shared by the whole program while the tables belong to the module passed
// in.
void BindPvrMemoryTables(TPvrModul &modul)
{
    TZaznamDPHPvrClass::Instance().SetMemoryTable(modul.mdDPH, modul.DSmdDPH, false);
    TDistributorClass::Instance().SetMemoryTable(modul.mdAdrDistributor, modul.DSmdAdrDistributor, false);
    TVyrobnaClass::Instance().SetMemoryTable(modul.mdVyrobny, modul.DSmdVyrobny, false);
}
