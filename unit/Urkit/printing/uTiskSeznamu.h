#pragma once
// The prints a list form runs over its rows: the run-time list report by
// given settings (asking how to print, or straight into a file), and the
// editing of a list's stored settings before a print.

#include "uTiskMX.h"

#include <QString>

class DataSet;
class TDBGridMX;
class TTiskSeznNas;
struct TPripojeni;

struct TTiskSeznamuData {
    DataSet *Tabulka = nullptr; // the rows to print (a copy the caller owns)
    bool PouzeOznacene = false; // only the marked rows are printed: the title says so
    bool MaOznacene = false;    // the list has marked rows
    TDBGridMX *Grid = nullptr;  // widths and sums; may be null
    // A detail table printed under each row, with its key fields ("a;b").
    DataSet *Detail = nullptr;
    QString MasterFields, DetailFields;
};

// Prints the rows by the settings. With ttNull asks how to print; with an
// export mode writes the file fileName (without extension) and returns its
// name. A closed table: EErrorMX "Seznam je prázdný" (warning); an empty
// one: the same text as information and nothing printed.
QString TiskSeznamuUr(TTiskSeznNas &nas, const TTiskSeznamuData &data, TTypTisk exportTyp = ttNull,
                      const QString &fileName = {});

// Edits the stored settings of the code (with sourceKod: a copy of that
// code's settings as a new row; with neither, new settings) in the settings
// dialog and saves them when confirmed; id is the stored row. A new row
// without a code takes the next free one (for named settings, among the
// named ones). Shift held ignores the stored values.
bool EditTiskSeznNas(TTiskSeznNas &nas, const QString &kod, const QString &sourceKod, int &id, bool vychozi,
                     const TPripojeni &pripojeni, const QString &popisDat);
