#include "uFiltrSeznEngine.h"

#include "uCisSpecialFiltr.h"

TFiltrSeznEngine::TFiltrSeznEngine(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass,
                                   const TFieldDefsMXArray &defs)
    : FFiltr(pripojeni, defs, zaznamClass.GetTypTabAgFiltr(), zaznamClass.GetName())
{
}

bool TFiltrSeznEngine::GetFiltrSqlWhere(const QString &kod, bool bezDotazu, QString &where, QString &nazev)
{
    return FFiltr.GetFiltrSqlWhere(kod, bezDotazu, nazev, where);
}

bool TFiltrSeznEngine::VyberKodFiltru(QString &kod)
{
    return TfCisSpecialFiltr::VyberKodFiltru(kod, FFiltr.Pripojeni(), nullptr, FFiltr);
}

std::unique_ptr<ISeznFiltrEngine> TfFormUrSezn::CreateFiltrEngine()
{
    const TZaznamClass *cls = GetZaznamClass();
    if (!cls || cls->GetTypTabAgFiltr().TypAg == 0) return nullptr;
    TPripojeni pripojeni;
    GetPripojeni(pripojeni);
    auto engine = std::make_unique<TFiltrSeznEngine>(pripojeni, *cls, FFieldDefsMX);
    engine->Filtr().NasVyhledatText = GetNasVyhledatText();
    return engine;
}
