/*
 * Gives a closed memory table the columns of code-list rows and the query that loads them, limited
 * to one kind and sorted by code; opening it is left to the caller.
 */
#include "CisMemoryTable.h"

#include "AdoMD.h"
#include "Format.h"
#include "uTabZaklad.h"

void PrepareCisTable(TAdoMD &table, int typAg)
{
    table.SetTag(typAg);
    AddColumns(table, {{"Id", ftInteger},          {"Kod", ftWideString, 15},    {"TypAg", ftInteger},
                       {"KodUziv", ftWideString, 15}, {"Nazev", ftWideString, 50}, {"Pozn", ftWideString, 100},
                       {"PoznText", ftWideMemo},      {"Data", ftWideMemo},         {"Data1", ftWideMemo},
                       {"DataBool", ftBoolean},       {"IdMaster", ftInteger},      {"EditMode", ftInteger},
                       {"cProvozovny", ftInteger},    {"_del", ftBoolean},          {"_TqrBookmark", ftInteger}});
    table.SetLoadFromAdo(true);
    // For typAg 5 the condition reads "TypAg = 5", the same number as in the Tag.
    table.SetCommandText(Format(QStringLiteral("SELECT * FROM Cis\r\nWHERE TypAg = %d\r\nORDER BY Kod"), {typAg}));
}
