#pragma once
// A code-list window over the rows of one agenda (and optionally one master
// row) of a shared code-list memory table, such as the data module's table of
// saved filters that serves every register.

#include "uCis.h"

class TAdoMD;

class TfCisSpecial : public TfCis {
public:
    using TfCis::TfCis;

    // Re-opens the table on the rows of the agenda only: the condition
    // "where (TypAg=n)", " and (IdMaster=m)" when idMaster is 0 or more, and
    // " and " + additionalWhere when given. The table's tag becomes the
    // agenda; with setMemoryTable the agenda's record class takes the table
    // as its memory table (an agenda without a class is logged and still opened).
    static void OpenDatasetSpecial(TAdoMD &dataSet, const TTypTabAg &typTabAg, int idMaster,
                                   const QString &additionalWhere, bool setMemoryTable);
};
