#include "uUpravaStrukturySpol.h"

#include "AdoUtilsMXStruktura.h"
#include "uPvrCisClass.h"

bool UpravaStrukturyPravaEx(int cVerDb, bool dataPass, TTypDB typDB, TAdoConnectionMX *db)
{
    if (dataPass || cVerDb >= 2) return true;
    const QString tabulka = TUzivClass::Instance().GetTableName();
    AddTableColumnIfMissing(tabulka, QStringLiteral("PravaEx"), ftWideMemo, false, db, typDB);
    return true;
}

int VerzeStrukturySpol(TTypDB typDB, TAdoConnectionMX *db)
{
    const QString tabulka = TUzivClass::Instance().GetTableName();
    return TableExists(tabulka, db, typDB) && FieldExistsInTable(tabulka, QStringLiteral("PravaEx"), db) ? SpolCisloVerDB
                                                                                                        : 0;
}
