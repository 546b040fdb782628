#pragma once
// The base of every printable report: one report template with the data
// sources and variables it is prepared with, the prepared pages, and the
// outputs (printer, preview, the file exports). It fills the memo
// "frxInfoProgram" that every page carries, exports a prepared report into a
// file, turns a prepared result into a template the designer can edit
// ("Upravit výsledek"), and can splice a stored document header or footer
// into a template.
//
// Also here: the output modes (TTypTisk, whose ordinals are stored) and the
// picture reference of reports that print a picture chosen in the settings.

#include "PreparedReport.h"
#include "ReportEngine.h"
#include "ReportExport.h"
#include "ReportExpressionCheck.h"
#include "ReportTemplate.h"
#include "ReportVariables.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The output mode. The ordinals are stored in INI files and code-list rows.
enum TTypTisk : uint8_t {
    ttNull,
    ttTisk,
    ttNahled,
    ttPDF,
    ttHtml,
    ttRtf,
    ttTiskShowDialog,
    ttDesign,
    ttEmail,
    ttSMS,
    ttDesignPreview,
    ttImage,
    ttExcel,
    ttOpenOfficeCalc,
    ttOpenOfficeWriter,
    ttText,
    ttCSV,
    ttRezExp1,
    ttRezExp2,
    ttRezExp3,
    ttRezExp4,
    ttPrepare,
};
constexpr int TypTiskCount = 22;
// The captions by mode; empty for the modes without one.
extern const std::array<QString, TypTiskCount> NazvyTypTisk;
// The export modes in the order export choices list them.
extern const std::array<TTypTisk, 9> ExportniTypyTisk;
bool JeExportniTypTisk(TTypTisk typTisk);

// A picture for reports: a file and whether it is scaled to its frame. Text
// form: the file name, ";", "1" or "0".
struct TBitmapReport {
    QString FileName;
    bool Stretched = false;
};
QString BitmapReportToStr(const TBitmapReport &bitmap);
// A name alone (or an empty text) is stretched; ";" and anything not
// beginning with "1" is not.
TBitmapReport StrToBitmapReport(const QString &text);
// Why the file does not read as a picture a print prints (in Czech, the
// report engine's words for a picture whose data is damaged or too big, or
// why the file cannot be opened); empty when it reads.
QString BitmapReportFileError(const QString &fileName);
// Whether the file reads as a picture a print prints, as the report engine
// reads it; otherwise tells the user (error icon) to correct it in the print
// settings.
bool CanLoadBitmapReport(const QString &fileName);
// Puts the referenced picture into a template's picture (one of `report`'s):
// scaled to the object's frame when stretched, else at the picture's own
// size (auto-size), read once as the report engine reads a picture.
// False when the file does not exist (the picture is left as it was); a file
// that is no picture a print prints is told as CanLoadBitmapReport tells it
// and leaves the picture's image as it was.
bool NactiBitmapReport(const ReportTemplate &report, ReportPicture &picture, const TBitmapReport &bitmap);

// The stored document parts a template may take in place of its components
// "frxPatDokl" (footer, 0) and "frxHlavDokl" (header, 1).
constexpr int HlavPatDoklPaticka = 0;
constexpr int HlavPatDoklHlavicka = 1;

// An output file format with its options.
struct TExportFilter {
    ReportExportFormat Format = ReportExportFormat::Pdf;
    bool HtmlObrazky = true;
};

class TTiskMX {
public:
    TTiskMX();
    virtual ~TTiskMX();
    TTiskMX(const TTiskMX &) = delete;
    TTiskMX &operator=(const TTiskMX &) = delete;

    // --- Operations a report class overrides ---
    // Called for every band and object right before it prints (a copy the
    // print may change); fills "frxInfoProgram".
    virtual void ReportBeforePrint(ReportComponent &component, const ReportPrintState &state);
    // The application's name: the PDF creator.
    virtual QString GetNazevApl() const = 0;
    // The name an object of a prepared page gets in the editable result.
    virtual void SetDesignPreviewName(ReportObject &object, int index, int page);
    // Whether every template must contain the memo "frxInfoProgram".
    virtual bool InfoProgramRequired() const { return false; }
    // The texts every template of this print must hold: "frxInfoProgram"
    // when it is required. The designer puts them into a new report and
    // says at "Uložit" when one is missing.
    virtual std::vector<ReportRequiredText> PovinneTexty() const;
    // The text of "frxInfoProgram" and the current user's code.
    virtual QString GetInfoProgram() const = 0;
    virtual QString GetKodUziv() const = 0;
    // After a template was loaded: splices the stored header, then the footer.
    virtual void AfterLoadReport(bool design);
    // Whether a stored header (1) or footer (0) goes into the template, and
    // the stored part: a whole template whose page "Page1" holds its objects.
    virtual bool UseHlavPatDokl(int) const { return false; }
    virtual QString GetHlavPatDokl(int) const { return {}; }
    // Right before the prepared report goes to a printer (also from the
    // preview): a template whose required information memo did not print
    // stops the print with EErrorMX ("Poškozená tisková sestava: ..."),
    // saying which text is missing or did not print.
    virtual void PrintReport();
    // The designer's settings file: program folder + "ini/FastReport.ini".
    virtual QString GetIniFile() const;
    // Where the preview's export dialog starts: a path without extension;
    // empty for the report's title in the current folder.
    virtual QString NavrhExportu() const { return {}; }

    // --- Operations ---
    // Exports the prepared report into AFileName + the format's extension
    // (the name part made a valid file name); with showDialog the user
    // confirms or changes the name first. Returns the file written, empty
    // when the user cancelled. EErrorMX (icon 48) when the target cannot be
    // replaced or created; an earlier file stays as it was.
    QString ExportToFile(const QString &aFileName, bool showDialog, const TExportFilter &filter);
    // The format of an export mode; other modes are a programming error.
    static TExportFilter GetExportFilter(TTypTisk typTisk, bool bezObrazku);
    // Turns the prepared pages into a template of free-standing objects and
    // opens the designer on it ("Upravit výsledek").
    void DesignPreview();
    // The first page of the template, null when it has none.
    static ReportPage *GetFirstReportPage(const ReportTemplate &report);

    // Prepares the template with the data sources, variables and this
    // object's hooks; the pages replace the prepared ones (clear) or are
    // appended to them. EReportError when the template is wrong; the
    // prepared pages are then as before.
    void PrepareReport(bool clearPrepared);

    TTypTisk TypTisk() const { return FTypTisk; }
    void SetTypTisk(TTypTisk value) { FTypTisk = value; }
    bool IsDesignPreview() const { return FIsDesignPreview; }
    bool BylPrint() const { return FBylPrint; }
    bool InfoProgramExists() const { return FfrxInfoProgramExists; }

    // The template ("the report"), what it is prepared with, and the result.
    ReportTemplate &Report() { return FReport; }
    const ReportTemplate &Report() const { return FReport; }
    ReportDataSources &DataSources() { return FDataSources; }
    // A data set whose cursor follows the report's rows while it is
    // prepared, so that its after-scroll event runs and tables that follow
    // it (a list's detail panels) show the rows of the printed one.
    void SledovatKurzor(DataSet *dataSet) { FSledovatKurzor.push_back(dataSet); }
    ReportVariables &Variables() { return FVariables; }
    PreparedReport &Prepared() { return *FPrepared; }
    const PreparedReport &Prepared() const { return *FPrepared; }
    // The document's name: print job, PDF title, preview caption.
    const QString &NazevSestavy() const { return FNazevSestavy; }
    void SetNazevSestavy(const QString &value) { FNazevSestavy = value; }

protected:
    // Sends the prepared report to a printer (printerIndex in the order of
    // ReportPrinterNames, -1 the default printer); false when the print
    // dialog was cancelled.
    bool TiskniPripravenou(bool showDialog, int copies, int printerIndex);
    // The preview of the prepared report, modal, through the dialog service.
    void NahledPripravene(int copies, int printerIndex);
    // The PDF document's properties.
    ReportExportOptions ExportOptions(bool htmlObrazky) const;

private:
    void LoadHlavPatDokl(int index);

    bool FIsDesignPreview = false;
    TTypTisk FTypTisk = ttNull;
    bool FBylPrint = false;
    bool FfrxInfoProgramExists = false;
    ReportTemplate FReport;
    ReportDataSources FDataSources;
    std::vector<DataSet *> FSledovatKurzor;
    ReportVariables FVariables;
    std::shared_ptr<PreparedReport> FPrepared;
    QString FNazevSestavy;
};

// A template of free-standing objects made from prepared pages: one page per
// prepared page (no margins) whose only band holds every item at its place,
// each named by nameObject (object, index on the page, page from 0).
ReportTemplate PreparedToTemplate(const PreparedReport &prepared,
                                  const std::function<void(ReportObject &, int, int)> &nameObject);
