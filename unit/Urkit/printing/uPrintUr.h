#pragma once
// The print class of every report drawn from a stored template. It decides
// where the template comes from (the "Data" column of a template row, a file
// of the report folder, or a text held in memory), loads it, gives it the
// system variables (company, current user, printed-by text), prepares it and
// sends the result to the output the caller chose: printer, printer with
// dialog, preview, a file export, e-mail, or the designer on the prepared
// result. DesignReport opens the designer on the template and writes a
// changed template back where it came from.
//
// Callers create the object, set where the template is (FieldUloziste or
// DataSablona, or rely on GetFileNameSestava), copies, printer, export
// settings, call ShowReport or DesignReport, and free the object. Several
// records go into one document by ShowReport(ttPrepare, true) for the first,
// ShowReport(ttPrepare, false) for each further one (their pages are
// appended) and ShowReport(mode, false) for the output.
//
// A preparation that fails shows its error once; nothing of that document is
// output then, and the object refuses further output (silent abort) until a
// new document is started.

#include "StrUtilsMX.h"
#include "uClassMX.h"
#include "uTiskUr.h"

#include <QString>
#include <functional>
#include <vector>

class Field;
class QWidget;
class ReportMemo;
class TPrintUr;
class TZaznamBase;

enum TTypUlozisteSablona : uint8_t { tusNull, tusFile, tusField, tusString };

// A report function offered in the designer's expression editor.
struct TPrintFnc {
    int TypPrintFnc = 0;
    QString Nazev;
    QString Popis;
};
using TPrintFncs = std::vector<TPrintFnc>;
// The index of a function by name (exact), -1 when absent.
int IndexOfPrintFnc(const QString &nazev, const TPrintFncs &fncs);
// A copy of the function, or a cleared one (with assertIfMissing a
// programming error naming it).
TPrintFnc GetPrintFnc(const QString &nazev, const TPrintFncs &fncs, bool assertIfMissing);

// The company and the current user as the system variables print them.
struct TPrintFirma {
    TAdrRec AdrRec;
    QString NazevUziv;
    QString UzivTel;
    QString UzivEmail;
};

using TAfterLoadReport = std::function<void(TPrintUr &print, bool design)>;

class TPrintUr : public TTiskUr {
public:
    TPrintUr();
    ~TPrintUr() override;

    // --- Operations a print class overrides ---
    // The report's variables before design or preparation: here the system
    // variables; descendants add theirs after calling this.
    virtual void SetVariables();
    // Whether report data sets name their fields by display labels.
    virtual bool GetFieldAliases() const { return false; }
    // An export's file name without extension: the template file's name.
    virtual QString GetExportFileName() const;
    // The export folder (the user's documents unless an export folder was
    // chosen) and the document's file name.
    QString NavrhExportu() const override;
    virtual void BeforePrepare() {}
    // Before the template is loaded; record prints open their data here.
    virtual void BeforeLoadReport(bool) {}
    virtual void SetSystemVariables();
    // The e-mail output: the report exported and handed to the composition.
    virtual void OdeslatEmail();
    // The template file; empty for templates not kept in a file.
    virtual QString GetFileNameSestava() const { return {}; }
    // The parameter the expression editor inserts with a report function.
    virtual void DosaditParametrFnc(int, QString &parametr) { parametr.clear(); }
    // The kind of default printer the class prints on (-1 none) and the printer for a kind.
    virtual int GetTypeDefPrinter() const { return -1; }
    virtual int GetPrinterIndex(int) const { return -1; }
    // After every preparation, also a failed one.
    virtual void AfterPrepare() {}

    // Overrides of the wrapper.
    void AfterLoadReport(bool design) override;

    // --- Operations ---
    // Prepares (for ttPrepare or with aClearLastReport) and outputs; the
    // export's file for the export modes, empty otherwise.
    QString ShowReport(TTypTisk aTypTisk, bool aClearLastReport);
    // True when a changed template was saved. After a save into a field the
    // caller posts the field's dataset.
    bool DesignReport(bool bezDotazuUlozeni);

    // Where the template is: the field when set, else the file when named, else the text.
    TTypUlozisteSablona TypUlozisteSablona() const;
    Field *FieldUloziste() const { return FFieldUloziste; }
    void SetFieldUloziste(Field *value) { FFieldUloziste = value; }
    const QString &DataSablona() const { return FDataSablona; }
    void SetDataSablona(const QString &value) { FDataSablona = value; }
    bool ShowDialogExport() const { return FShowDialogExport; }
    void SetShowDialogExport(bool value) { FShowDialogExport = value; }
    const QString &DirDstExport() const { return FDirDstExport; }
    void SetDirDstExport(const QString &value) { FDirDstExport = value; }
    const QString &Data1() const { return FData1; }
    void SetData1(const QString &value) { FData1 = value; }
    TAfterLoadReport OnAfterLoadReport;
    // The designer's editor of texts; empty: the designer keeps its own
    // (EditMemoMX of uFrxEditMemoMX.h is the simpler one for users).
    std::function<bool(ReportMemo &memo, TTiskMX *tisk, QWidget *owner)> frxEditMemoClass;
    TPrintFncs &PrintFncs() { return FPrintFncs; }
    bool IsEmptyReport() const { return FIsEmptyReport; }
    int PocetKopii = 1;
    int PrinterIndex = -1; // in the order of ReportPrinterNames; -1 the default printer

    // The company and user the system variables show.
    static TPrintFirma GetPrintFirma();

protected:
    void LoadSablona(bool design);
    void SaveSablona();

private:
    void Priprav(bool clear);
    void Vystup();

    Field *FFieldUloziste = nullptr;
    QString FDataSablona;
    bool FShowDialogExport = true;
    QString FDirDstExport;
    QString FData1;
    bool FIsEmptyReport = true;
    TPrintFncs FPrintFncs;
    bool FPripravaSelhala = false;
};

// The print object created last, while it exists.
TPrintUr *PrintUrAktivni();

// The program's private temporary folder (created on first use, readable by
// the user only, removed when the program ends), with a trailing "/".
QString PrivatniTmpDir();
