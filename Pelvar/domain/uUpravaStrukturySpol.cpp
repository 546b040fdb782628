/*
 * Brings the shared database's users table to version 2 by adding the column PravaEx, and serves
 * the version protocol around that step. The column's presence is the only sign of the version, so
 * the detection and the older template both work through it.
 */
#include "uUpravaStrukturySpol.h"

#include "AdoUtilsMXStruktura.h"
#include "uPvrCisClass.h"

bool UpravaStrukturyPravaEx(int cVerDb, bool dataPass, TTypDB typDB, TAdoConnectionMX *db)
{
    // The step only adds the column and fills nothing, so the data pass has no work.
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

std::vector<int> VerzeSpol()
{
    return {0, SpolCisloVerDB};
}

void SablonaVerzeSpol(int verze, TTypDB typDB, TAdoConnectionMX *db)
{
    const QString tabulka = TUzivClass::Instance().GetTableName();
    if (verze < 2 && TableExists(tabulka, db, typDB) && FieldExistsInTable(tabulka, QStringLiteral("PravaEx"), db))
        DropTableColumn(tabulka, QStringLiteral("PravaEx"), typDB, db);
}

void KrokyStrukturySpol(int od, int doVerze, TTypDB typDB, TAdoConnectionMX *db)
{
    // `od` stands in for the database's version: 0 up to 2 adds the column, 2 up to 2 does
    // nothing.
    if (doVerze >= 2) UpravaStrukturyPravaEx(od, false, typDB, db);
}
