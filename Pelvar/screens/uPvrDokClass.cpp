/*
 * Names the product's attachment table and storage code list, keeping the framework's name where
 * the product has none.
 */
#include "uPvrDokClass.h"

#include "uPvrClass.h"
#include "uPvrCisClass.h"

QString TCisUlozistePvrClass::GetName() const
{
    const QString nazev = NazevCisPvr(GetTyp());
    return nazev.isEmpty() ? TCisUlozisteClass::GetName() : nazev;
}

QString TPripojenyDokPvrClass::GetTableName() const
{
    return NazevTabulkyPvr(GetTypTab());
}
