/*
 * Settles the kind, the name, the field definitions and the table name of the product's code-list
 * classes. A kind fixed through AgendaPvr wins, and -1 leaves the question to the framework class.
 * Names work alike: an empty product name falls back to the framework's.
 */
#include "uPvrCisClass.h"

#include "StringFunctions.h"
#include "uPvrConst.h"

int TCisZaznamPvrClass::GetTyp() const
{
    const int agenda = AgendaPvr();
    return agenda >= 0 ? agenda : TCisZaznamClass::GetTyp();
}

QString NazevCisPvr(int agenda)
{
    // The mask keeps the low seven bits, so 129 gives index 1. It would turn -1 into 127, hence
    // the separate test for a negative agenda.
    const int index = agenda & 0x7F;
    if (agenda < 0 || index >= static_cast<int>(NazvyCisPvr.size())) return {};
    return NazvyCisPvr[size_t(index)];
}

QString TCisZaznamPvrClass::GetName() const
{
    // A kind read from a memory table is known only once the table is bound.
    const QString nazev = NazevCisPvr(AgendaPvr() >= 0 ? AgendaPvr() : GetMemoryTable() ? GetTyp() : -1);
    return nazev.isEmpty() ? TCisZaznamClass::GetName() : nazev;
}

QString TCisZaznamPvrClass::FormatKod(const QString &kod)
{
    bool ok = false;
    const int cislo = Trim(kod).toInt(&ok);
    if (!ok || cislo < 0) return kod;
    // " 7" becomes "07", while "123" keeps its three digits.
    return QStringLiteral("%1").arg(cislo, 2, 10, QLatin1Char('0'));
}

TFieldDefsMXArray TCisFiltrClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TCisZaznamPvrClass::GetFieldDefsMX();
    for (TFieldDefMX &def : defs)
        if (SameText(def.FieldName, QStringLiteral("Data")) || SameText(def.FieldName, QStringLiteral("Data1")))
            def.ZapisLog = zlNull;
    return defs;
}

QString TZaznamDPHPvrClass::GetTableName() const
{
    return NazevTabulkyPvr(GetTypTab());
}
