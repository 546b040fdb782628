#pragma once
// The template list of a record print: the templates of a record class
// (which declares the default-template and print-class interfaces of
// uCisPrint.h), previewed with a new record of the class, one of them this
// computer's default. Open lets the user pick a template; the print question
// reaches the same list through TCisPrintZaznamuVolba.

#include "uCisPrintBase.h"
#include "uTiskDotazUr.h"

// The code-list class of a record class's templates (its template kind);
// an assertion when the record class keeps no templates or the kind has no
// registered class.
const TCisZaznamClass &CisSablonyZaznamuClass(const TZaznamClass &recordClass);

class TfCisPrintZaznamu : public TfCisPrintBase {
public:
    // recordClass declares IVychoziSablonaZaznamu (its template kind must
    // have a registered code-list class).
    explicit TfCisPrintZaznamu(const TZaznamClass &recordClass, QWidget *parent = nullptr);

    const TCisZaznamClass &GetCisSablonyClass() const override { return *FSablonyClass; }
    const TZaznamClass *GetCisZaznamClass() const override { return &FRecordClass; }
    const TfFormUrEditClass *GetCisEditClass() const override;

    // Shows the list modally on the template kod; true when the user picked
    // a row, whose code is then in kod (previewed first while "Tisk" shows).
    // before gets the prepared window (tests drive it from there).
    static bool Open(const TZaznamClass &recordClass, QString &kod, TNasCisPrintSet nasCisPrintSet = {},
                     const TKodCisPristupy &kodCisPristupy = {},
                     const std::function<void(TfCisPrintZaznamu &)> &before = {});
    // The class's default template code; empty when it keeps none.
    static QString GetDefaultKod(const TZaznamClass &recordClass);

private:
    const TZaznamClass &FRecordClass;
    const TCisZaznamClass *FSablonyClass;
};

// The template choice of the print question over a record class's templates.
class TCisPrintZaznamuVolba : public TCisPrintVolba {
public:
    explicit TCisPrintZaznamuVolba(const TZaznamClass &recordClass);
    ~TCisPrintZaznamuVolba() override;
    const TPrintUr *PrintUr() const override;
    std::vector<std::pair<QString, QString>> Sablony() const override;
    QString GetDefaultKod() const override;
    QString Vybrat() override;

private:
    const TZaznamClass &FRecordClass;
    std::unique_ptr<TPrintUr> FPrintUr;
};
