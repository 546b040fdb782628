#pragma once
// Any list printed the way it is shown, without a report designed for it:
// the general layout "UrSezn.fr3" of the report folder is loaded and its
// table "CrossData" is filled while the report prints, one cell per value of
// the printed columns, in the grid's widths fitted to the page, with the
// list's heading, the company line, a title table, sums and signatures as
// the list-print settings say.
//
// Callers create it, call Init with the settings, the list's data, the
// layout and the grid, copy a title into FTitle, call ShowReport (which asks
// how to print) and free it, before the settings: the columns a detail table
// added to them are taken away then. The list keeps its filter, sort and
// current row.

#include "uTiskUr.h"
#include "uTiskUrSeznSpol.h"

#include "Currency.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

class DataSet;
class ReportTable;
class TDBGridMX;

// A small table above the list: each title column shows name/value pairs line by line.
struct TTitleColumn {
    QStringList Names;
    QStringList Values;
};
struct TTitle {
    std::vector<TTitleColumn> TitleColumns;
    int RecordCount = 0;
};

class TTiskUrSezn : public TTiskUr {
public:
    TTiskUrSezn();
    // Takes the added "Detail_" columns out of the settings again.
    ~TTiskUrSezn() override;

    // --- Operations a descendant overrides ---
    // A data cell's look: centred Booleans, else the field's alignment; the
    // sum row silver when sums and caption colouring are on.
    virtual void CrossDataCell(ReportTable &table, int row, int column, ReportTableCellStyle &style);
    // Whether the dataset's controls are disabled while the table is filled.
    virtual bool DisableControlsPriTisku() const { return true; }
    // A column caption as printed: every "|" becomes a line break.
    virtual void UpravitPopisSloupce(const QString &fieldName, QString &caption, bool isMaster);
    // Called for every record the fill passes: advances the progress window.
    virtual void KrokProgresu(DataSet &dataSet);

    // A detail table printed under each list row: its rows whose detail
    // fields equal the list row's master fields (names separated by ";";
    // none: every detail row under every list row). Set before Init. With
    // the settings' detail part in use its fields print as rows of the list
    // table under each row; otherwise the list prints in bands built for it.
    void SetDataSetDetail(DataSet *detail, const QString &masterFields, const QString &detailFields);
    DataSet *DataSetDetail() const { return FDataSetDetail; }
    bool ManualBuild() const { return FManualBuild; }

    // Takes the settings, the list's data, the layout (our template text) and
    // the grid (widths and sums; may be null). EErrorMX when the layout
    // cannot be read.
    void Init(TTiskSeznNas *tiskSeznNas, DataSet *dataSet, const QByteArray &layout, bool oznacene,
              TDBGridMX *dbGrid);
    // Asks how to print and prints; whether the report went to a printer.
    // EErrorMX "Seznam je prázdný" for an empty list; the silent abort when
    // the question is cancelled.
    bool ShowReport();
    // Prints without a question into a file of an export mode (fileName
    // without extension); the file written.
    QString ExportDoSouboru(TTypTisk typTisk, const QString &fileName);

    static void AddTitleColumnValue(TTitle &title, const QString &name, const QString &value, int index);
    static void ClearTitle(TTitle &title);
    // "UrSezn.fr3" of the report folder; EErrorMX naming the file when it cannot be read.
    static QByteArray NactiLayout();

    // The master field definitions of the settings (widths and captions as printed).
    TFieldDefsMXArray &FieldDefsMX();
    bool PathHeightHeader() const { return FPathHeightHeader; }
    TTitle FTitle;

    void ReportBeforePrint(ReportComponent &component, const ReportPrintState &state) override;

    // Each named column gets its share of the total in proportion to its
    // display width; the last one also what rounding left over.
    static void UpravitSirky(TFieldDefsMXArray &defs, const StringArray &names, int total);

private:
    // Fills the report with the list's rows; the list keeps its filter and handlers.
    void pripravit();
    void naplnCrossData(ReportTable &table);
    void naplnCrossTitle(ReportTable &table);
    double sirkaStranky() const;
    // The first page in the settings' orientation.
    ReportPage &nastavitOrientaci();
    void prizpusobitLayout();
    void sestavitPasy(double sirka);
    // Whether the settings' detail part prints rows of the detail table.
    bool MaDetailniRadky() const;
    // Each detail field shares the printed column of its caption or gets a
    // "Detail_" column of its own.
    void pripravitDetailniSloupce();
    // The detail rows' texts, grouped by the key of the list row they belong to.
    struct DetailniRadky;
    DetailniRadky nacistDetailniRadky() const;

    bool FManualBuild = false;
    DataSet *FDataSetDetail = nullptr;
    QString FMasterFields, FDetailFields;
    // Each printed detail field and the printed column it goes into.
    std::vector<std::pair<QString, QString>> FDetailSloupce;
    // The "Detail_" columns added to the settings; taken away again when the print is freed.
    StringArray FPridaneSloupce;

    bool FPathHeightHeader = false;
    bool FPrintCrossDataProbehl = false;
    DataSet *FDataSet = nullptr;
    TDBGridMX *FdbGrid = nullptr;
    TTiskSeznNas *FTiskSeznNas = nullptr;
    TAdrRec FAdrFirma;
    std::vector<Currency> FArrayCurrency;
    QStringList FsListColumnIndex;
    int FIndexRowSum = -1;
};
