/*
 * Connects a record list with TFiltr, which turns a saved filter's code into an SQL condition and
 * lets the user pick a code. ForList makes the engine, or returns null for a class without a
 * filter agenda.
 */
#include "uFiltrSeznEngine.h"

#include "uCisSpecialFiltr.h"
#include "uFormUrSeznBase.h"
#include "uUrClass.h"

TFiltrSeznEngine::TFiltrSeznEngine(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass,
                                   const TFieldDefsMXArray &defs)
    : FFiltr(pripojeni, defs, zaznamClass.GetTypTabAgFiltr(), zaznamClass.GetName())
{
}

bool TFiltrSeznEngine::GetFiltrSqlWhere(const QString &kod, bool bezDotazu, QString &where, QString &nazev)
{
    // TFiltr takes the name before the condition, the reverse of this method; both are strings, so
    // a swap would still compile.
    return FFiltr.GetFiltrSqlWhere(kod, bezDotazu, nazev, where);
}

bool TFiltrSeznEngine::VyberKodFiltru(QString &kod)
{
    return TfCisSpecialFiltr::VyberKodFiltru(kod, FFiltr.Pripojeni(), nullptr, FFiltr);
}

std::unique_ptr<ISeznFiltrEngine> TFiltrSeznEngine::ForList(TfFormUrSeznBase &list, const TZaznamClass *zaznamClass)
{
    if (!zaznamClass || zaznamClass->GetTypTabAgFiltr().TypAg == 0) return nullptr;
    auto engine = std::make_unique<TFiltrSeznEngine>(list.Pripojeni(), *zaznamClass, list.FieldDefsMX());
    engine->Filtr().NasVyhledatText = list.GetNasVyhledatText();
    return engine;
}
