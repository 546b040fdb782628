#pragma once
// The window that lists the report templates of one kind of print: the
// template rows of a code-list class (own rows, read for the window), with
// "Tisk" to print or preview the current template, "Nastavit výchozí" to make
// it this computer's default, marks for the default ("<Výchozí>", blue) and
// system ("<Originál>", red) templates, and the questions that keep system
// templates (codes beginning with "*") from being changed or deleted without
// the manager password. Descendants name the code-list class and how a
// template prints: record templates (uCisPrintZaznamu) and list templates
// (uCisPrintSezn).

#include "uCis.h"
#include "uCisPrint.h"

#include <QFlags>
#include <functional>
#include <memory>

class Field;
class QPushButton;
class TAdoMD;
class TPrintUr;

enum TNasCisPrint { tncpNull = 0x0, tncpBtnTiskNotVisible = 0x1 };
Q_DECLARE_FLAGS(TNasCisPrintSet, TNasCisPrint)
Q_DECLARE_OPERATORS_FOR_FLAGS(TNasCisPrintSet)

// Makes a print object of a kind of print.
using TPrintUrClass = std::function<std::unique_ptr<TPrintUr>()>;

class TfCisPrintBase : public TfCis {
public:
    explicit TfCisPrintBase(QWidget *parent = nullptr);
    ~TfCisPrintBase() override;

    QWidget *panelBtnTisk = nullptr;
    QPushButton *btnTisk = nullptr;
    // Shown instead of "Tisk" when the window picks a template for a caller.
    QPushButton *btnVyberTisk = nullptr;
    QPushButton *btnZavritTisk = nullptr;
    QAction *BtnVychoziTisk = nullptr;

    // --- Operations a template list overrides ---
    // The code-list class of the template rows.
    virtual const TCisZaznamClass &GetCisSablonyClass() const = 0;
    // The template rows the window lists (the window's own, read on the first call).
    virtual DataSet *GetCisSpecial();
    // Receives the print object before it prints; empty here.
    virtual void BeforePrint(TPrintUr &print) { (void)print; }
    // The class of the records the templates print; null for list templates.
    virtual const TZaznamClass *GetCisZaznamClass() const { return nullptr; }
    // The print objects of the records' class (through its print-class
    // interface); empty without a record class.
    virtual TPrintUrClass GetPrintUrClass() const;
    // Previews the template in field, or opens it in the designer; a saved
    // change asked about ("Zapsat změny ?") is written to the template row.
    virtual void Print(Field *field, bool design, bool bezDotazuUlozeni);

    // Binds the window to its template rows (dataSet null: GetCisSpecial),
    // the current row the one of kod when given.
    void Init(const TTypTabAg &typTabAg, const QString &nadpis, DataSet *dataSet, bool vytvoritColumn,
              const QString &kod) override;
    // Init over the class's template rows.
    void InitSablony(const QString &nadpis, const QString &kod);

    // The rights the templates' codes require before they print.
    void SetKodCisPristupy(const TKodCisPristupy &value) { FKodCisPristupy = value; }
    const TKodCisPristupy &KodCisPristupy() const { return FKodCisPristupy; }
    // "Tisk" hidden, "Nastavit výchozí" and the pick button shown.
    void SetNasCisPrint(TNasCisPrintSet value);

    // The computer's default template code: the records' class's own
    // (default-template interface); empty without one.
    virtual QString GetDefaultKod() const;
    // Stores kod as the default; an assertion without the interface.
    virtual void SetDefaultKod(const QString &kod);

    // "Tisk": the current template after its right is checked; in the
    // designer with the administrator switch and Shift held.
    void BtnTiskClick();
    // "Nastavit výchozí".
    void BtnVychoziTiskClick();
    // The mark drawn in a row's cell of the column ("<Výchozí>", "<Originál>"; empty for none).
    QString ZnackaRadku(int row, const QString &fieldName) const;

    // A system template counts as one that may be neither edited nor deleted.
    bool AllowEdit() const override;
    bool AllowDelete() const override;
    void AllowEditLocked(int &kind) override;
    void AllowDeleteLocked(bool &allowed) override;

protected:
    bool SystemovaSablona() const;
    Field *DataField() const;
    // Writes the current row of the template rows to the database (the class's record).
    void ZapsatRadek(DataSet &ds);

    TPrintUrClass FPrintUrClass;
    TKodCisPristupy FKodCisPristupy;

private:
    void smazatRadek(DataSet &ds);
    void installMarks();

    std::unique_ptr<TAdoMD> FCisSpecial;
    // The default template's code as the marks show it.
    QString FVychoziKod;
};

// The registered template code-list class whose kind (TypAg) is typAg; null when none.
const TCisZaznamClass *CisSablonyClass(int typAg);
