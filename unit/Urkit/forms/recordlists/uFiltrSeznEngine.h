#pragma once
// The record list's stored filters: conditions of the saved filters of the
// register's filter agenda, and the user's pick among them.

#include "SeznFiltrEngine.h"
#include "uFiltrClass.h"

class TZaznamClass;
class TfFormUrSeznBase;

class TFiltrSeznEngine : public ISeznFiltrEngine {
public:
    TFiltrSeznEngine(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass, const TFieldDefsMXArray &defs);

    // The engine of a list of the class's records; none when the class has no filter agenda.
    static std::unique_ptr<ISeznFiltrEngine> ForList(TfFormUrSeznBase &list, const TZaznamClass *zaznamClass);

    bool GetFiltrSqlWhere(const QString &kod, bool bezDotazu, QString &where, QString &nazev) override;
    bool VyberKodFiltru(QString &kod) override;
    void SetFieldDefs(const TFieldDefsMXArray &defs) override { FFiltr.SetFieldDefs(defs); }
    TFiltr &Filtr() { return FFiltr; }

private:
    TFiltr FFiltr;
};
