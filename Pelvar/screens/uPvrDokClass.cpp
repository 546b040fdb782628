#include "uPvrDokClass.h"

#include "uPvrClass.h"
#include "uPvrConst.h"

QString TCisUlozistePvrClass::GetName() const
{
    const int index = GetTyp() & 0x7F;
    if (index < static_cast<int>(NazvyCisPvr.size()) && !NazvyCisPvr[size_t(index)].isEmpty())
        return NazvyCisPvr[size_t(index)];
    return TCisUlozisteClass::GetName();
}

QString TPripojenyDokPvrClass::GetTableName() const
{
    return NazevTabulkyPvr(GetTypTab());
}
