#pragma once
// The window an analysis shows its rows in: a list over an in-memory table
// the analysis fills, with the list's marks, find, sort and footer, and on
// top of that the period breakdown of the current row, opening the record
// behind a row, item information, a chart of the rows and a detail area.
// The analysis wires most of it through the events and menus below.
//
// TSortInfoResults is the sort of result lists: a period text sorts by its
// date, codes and numbers by their fixed and variable parts first.

#include "FormUrSeznClass.h"
#include "uFormUrSeznBase.h"
#include "uSortBase.h"
#include "uTiskUrSeznSpol.h"
#include "uUrSpol.h"

#include <functional>

class DataSet;
class QMenu;
class QSplitter;
class QTabWidget;

class TfInfoResults;
using TfInfoResultsEvent = std::function<void(TfInfoResults &results)>;
using TRozepsaniEvent = std::function<void(DataSet &dataSet, int tag)>;

class TfInfoResults : public TfFormUrSeznBase {
public:
    explicit TfInfoResults(QWidget *owner = nullptr);
    ~TfInfoResults() override;

    // --- Controls ---
    QLabel *labDetailPopisu;
    QLabel *LSetridenoDle;
    QPushButton *btnRozepsat;
    QPushButton *btnOtevrit;
    QPushButton *btnKomplexInfo;
    QPushButton *btnGraf;
    QAction *aOtevrit;
    QMenu *PopupMenu;
    QAction *miRozepsat;
    QAction *miOtevrit;
    QAction *miKomplexInfo;
    QSplitter *Splitter;
    QTabWidget *PLDetail;
    // A second view of the same rows under the first grid, with the list's
    // marks, keys, sort and footer; hidden until an analysis gives it columns.
    TSeznGrid *DBGridEh2 = nullptr;

    // --- Events ---
    std::function<void(DataSet &)> OnCalcFields;
    std::function<void(DataSet &, int tag)> OnKomplexInfo;
    TfInfoResultsEvent OnOpenRecord;
    TfInfoResultsEvent AdvAfterScroll;
    TRozepsaniEvent OnRozepsani;
    // Called for every row after the list's own completion of it.
    std::function<void(MemTable &, Bookmark)> ExtraReadRecordAfter;
    // May change whether a row counts in the footer.
    std::function<void(DataSet &, bool &)> OnExternalCanRecalcRecord;

    // Prepares the list for an analysis's rows: its definitions, the captions.
    void Init(bool komplexInfo, const QString &caption, const TFieldDefsMXArray &fieldDefs,
              const QString &detailCaption);
    using TfFormUrSeznBase::Init;
    // The table's fields from the definitions (with the mark guard).
    void CreateResultFields();
    // The columns of the open table, all visible definitions unless the user chose others.
    void CreateResultColumns();
    // After loading: every row completed, the first row current, no marks.
    void FinishLoad();
    void SetFrozenCols(int count);
    // Covers the desktop's work area when shown.
    void SetMaximalizovat(bool value) { FMaximalizovat = value; }
    bool Maximalizovat() const { return FMaximalizovat; }
    // Shown modally, then freed.
    void ShowModalAndFree();
    // The button panel hides; the list and its page move into `parent`, which frees them.
    void Embed(QWidget &parent);
    // The sort's default (nothing for result lists unless the sort sets one).
    void SetDefaultSort();

    // --- Second grid ---
    // Columns for the named definitions (every visible one but the mark
    // column when none are named), then the order, widths and visibility the
    // user left in its INI section "DBGridEh2" (not while Shift is held).
    // A name without a definition fails an assertion.
    void CreateDBGridEh2Columns(const StringArray &fieldNames = {});
    bool DBGridEh2Visible() const;
    void SetDBGridEh2Visible(bool value);

    // --- Chart ---
    void InitGraf(const QString &xLabelsSource, bool carovyEnabled, const StringArray &zakazaneSloupce = {});
    void DisableGraf();
    const QString &GrafXLabelsSource() const { return FGrafXLabelsSource; }
    // Draws the rows as a chart (the chart window).
    void ShowGraf();

    // --- Breakdown, opening and item information ---
    bool PovolitRozepsani() const { return FPovolitRozepsani; }
    void SetPovolitRozepsani(bool value);
    bool PovolitOtevreni() const { return FPovolitOtevreni; }
    void SetPovolitOtevreni(bool value);
    bool PovolitKomplexInfo() const { return FPovolitKomplexInfo; }
    void SetPovolitKomplexInfo(bool value);
    const QString &KomplexniInfoNazev() const { return FKomplexniInfoNazev; }
    void SetKomplexniInfoNazev(const QString &value) { FKomplexniInfoNazev = value; }
    // A menu of breakdowns (copied; null for none); items whose tags are listed are disabled.
    void SetRozepsatMenu(const QMenu *menu, const IntegerArray &vynechatPolozky = {});
    void SetKomplexInfoMenu(const QMenu *menu);
    void SetKomplexInfoEnabled(int tag, bool enabled);
    QMenu *ButtonMenu() const { return FButtonMenu; }
    QMenu *KomplexInfoMenu() const { return FKomplexInfoMenu; }
    // The breakdown of the current row with a menu item's tag.
    void Rozepsat(int tag);
    void KomplexInfoClick(int tag);
    // The "Rozepsat údaje..." button: the breakdown, or its menu.
    void btnRozepsatClick();
    void btnKomplexInfoClick();
    // Opens the record behind the current row, when there are rows.
    void OtevritKartu();

    // --- Detail areas and footer ---
    bool DetailVisible() const;
    void SetDetailVisible(bool value);
    // On: the detail page list moves into the grid's row detail panel, shown
    // under the current row when its "MaDetail" is true; off: back under the list.
    bool RowDetailPanelVisible() const { return FRowDetailPanelVisible; }
    void SetRowDetailPanelVisible(bool value);
    bool ExternalRecalc() const { return FExternalRecalc; }
    void SetExternalRecalc(bool value);
    DataSet *GetDataSet() const;

    // --- Virtual operations ---
    // Fills a print's title block.
    virtual void TitulekTisku(QList<TNV> &title);
    // The application "TypTabAgStr" codes are looked up under; a list with such a column supplies it.
    virtual TApl GetApl() const;
    // The detail table of the result; a list that prints details supplies it.
    virtual DataSet *DetailDataset() const;
    // The analysis's restriction as text; every concrete result list supplies it.
    virtual void GetFiltrText(QString &text) const;
    // The fields joining DetailDataset's rows to a result row ("a;b"); empty: the details do not print.
    virtual void DetailKlice(QString &masterFields, QString &detailFields) const
    {
        masterFields.clear();
        detailFields.clear();
    }
    // The row detail panel has just been shown under the current row.
    virtual void RowDetailPanelShow() {}

    // --- Overrides of the list base ---
    void FieldGetText(Field &field, QString &text, bool displayText) override;
    void SaveLastSort() override;
    void NormalizeMemoryRecord(MemTable &data, Bookmark record) override;
    QString GetIniSectionPrefixName() const override { return objectName(); }
    void AddFieldDefVyber(TFieldDefsMXArray &fieldDefs) override;
    void DoAfterScroll(DataSet &dataSet) override;
    void GetPripojeni(TPripojeni &pripojeni) override;
    bool CanRecalcRecord(Field *markField, int row) override;
    bool NeedExternalRecalc() const override;
    // Enter in the second grid opens the record.
    void DBGridEhKeyDown(TDBGridMX &grid, int &key, Qt::KeyboardModifiers shift) override;
    QList<TSeznGrid *> ListGrids() const override;
    // Also stores the second grid's columns when the user changed them.
    void BeforeDestruction() override;
    // Result lists keep their print settings in TTiskSeznNasInfoResult.
    std::vector<TTiskSeznNasTrida> TiskSeznNasTridy() const override;
    // A copy of DetailDataset's rows with the settings' detail fields.
    std::unique_ptr<TAdoMD> GetDatasetPrintDetail(const TFieldDefsMXArray &detailDefs, QString &masterFields,
                                                  QString &detailFields) override;

protected:
    std::unique_ptr<TSortBase> CreateSort() override;
    void showEvent(QShowEvent *e) override;

private:
    void buildResultControls();
    void buildSecondGrid();
    void storeSecondGridLayout();
    void requireCurrentRow() const;
    void rebuildMenu(QAction *popupItem, QMenu *&buttonMenu, const QMenu *menu, const IntegerArray &disabledTags,
                     const std::function<void(int)> &onLeaf, const QString &caption);

    TFieldDefsMXArray FFieldDefsMXAnalysis;
    bool FPovolitRozepsani = true;
    bool FPovolitKomplexInfo = true;
    bool FPovolitOtevreni = true;
    QString FGrafXLabelsSource;
    StringArray FZakazaneSloupce;
    bool FCarovyEnabled = false;
    QString FKomplexniInfoNazev;
    QMenu *FButtonMenu = nullptr;
    QMenu *FKomplexInfoMenu = nullptr;
    bool FExternalRecalc = false;
    bool FMaximalizovat = false;
    bool FRowDetailPanelVisible = false;
    bool FDetailVisible = false;
    QString FGrid2ColumnsAtLoad;
    bool FGrid2Stored = false;
};

class TfInfoResultsClass : public TfFormUrSeznClassOf<TfInfoResultsClass, TfFormUrSeznBaseClass, TfInfoResults> {
public:
    QString ClassName() const override { return QStringLiteral("TfInfoResults"); }
};

// The list-print settings of result lists, stored under the list's own name.
class TTiskSeznNasInfoResult : public TTiskSeznNas {
public:
    bool XmlItemHasOwnerName() const override { return true; }

protected:
    friend class TTiskSeznNas;
    using TTiskSeznNas::TTiskSeznNas;
};

class TSortInfoResults : public TSortBase {
public:
    using TSortBase::TSortBase;
    // "ObdobiStr" sorts by "Obdobi"; codes and numbers by their parts.
    void ReplaceFieldNames() override;
};
