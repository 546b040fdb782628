#pragma once
// The report wrapper bound to the framework's coordinator: the application's
// name, the printed-by text and the current user come from it, and the
// e-mail output goes through the composition the application registers.

#include "uTiskMX.h"

class TZaznamBase;

class TTiskUr : public TTiskMX {
public:
    QString GetNazevApl() const override;
    QString GetInfoProgram() const override;
    QString GetKodUziv() const override;

protected:
    // The prepared report into the program's private temporary folder as
    // "Report_" + the user's code; the file.
    QString ExportProEmail(TTypTisk format);
    // The e-mail output with the template type and the record it is about.
    void PosliEmail(int typEmailSablony, const TZaznamBase *zdroj);
};
