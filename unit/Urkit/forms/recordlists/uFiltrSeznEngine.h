#pragma once
// The record list's stored filters: conditions of the saved filters of the
// register's filter agenda, and the user's pick among them.

#include "uFiltrClass.h"
#include "uFormUrSezn.h"

class TFiltrSeznEngine : public ISeznFiltrEngine {
public:
    TFiltrSeznEngine(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass, const TFieldDefsMXArray &defs);

    bool GetFiltrSqlWhere(const QString &kod, bool bezDotazu, QString &where, QString &nazev) override;
    bool VyberKodFiltru(QString &kod) override;
    void SetFieldDefs(const TFieldDefsMXArray &defs) override { FFiltr.SetFieldDefs(defs); }
    TFiltr &Filtr() { return FFiltr; }

private:
    TFiltr FFiltr;
};
