#pragma once
// The memory table of the code-list rows of one kind: the columns of "Cis"
// and the query that fills it. Data modules and the windows that keep rows of
// their own (report templates) make their tables with it and bind the events.

class TAdoMD;

// Prepares a closed table (defined with the data modules, uTabZaklad.cpp) for the rows of kind typAg (its Tag).
void PrepareCisTable(TAdoMD &table, int typAg);
