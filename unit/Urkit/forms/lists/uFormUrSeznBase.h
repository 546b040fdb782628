#pragma once
// The base of every list window: a grid over one in-memory table whose
// columns come from field definitions. The base owns what a list does
// without knowing where its rows come from: the window's layout and the
// storage of its size and columns in the user's INI file, the footer sums,
// the cell colours, the keyboard and mouse, the pick mode (a list opened to
// choose a record), the marks and the in-memory find, and the sort.
// Descendants decide what the list holds (the record list loads a register,
// TfSeznSimple shows a table its caller fills).
//
// A list is made in two steps (see FormUrSeznClass.h): the constructor
// builds the controls, AfterConstruction makes the parts descendants choose
// (sort, column names). Before it is deleted, BeforeDestruction stores its
// layout; closing a list that frees itself runs it, FreeSezn does too.

#include "DataSource.h"
#include "SeznGridHost.h"
#include "SeznTiskPozadavek.h"
#include "uClassMX.h"
#include "uFormMX.h"
#include "uFormUrSeznList.h"
#include "uUrPripojeni.h"
#include "uValueFind.h"
#include "uZpusobVyberu.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>

class Field;
class GridColumn;
struct GridCellLook;
class MemTable;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class TAdoMD;
class TCisZaznamClass;
class TDBGridMX;
class TDispecerFieldNameBase;
class TSeznFooterCalc;
class TSeznGrid;
class TSeznSortDialog;
class TSortBase;
class TToolBarMX;
class TZaznamClass;
enum TTypTisk : uint8_t;

class TfFormUrSeznBaseClass;

class TfFormUrSeznBase : public TFormMX, public ISeznGridHost {
public:
    explicit TfFormUrSeznBase(QWidget *owner = nullptr);
    ~TfFormUrSeznBase() override;

    // The second step of construction: what descendants choose (sort,
    // column names) is made here.
    virtual void AfterConstruction();
    // Stores the layout and leaves the main window's pager; runs once.
    virtual void BeforeDestruction();

    // --- Controls ---
    QStackedWidget *PageList;
    QWidget *tsSeznam;
    QWidget *tsTisk;
    QWidget *panelHeader;
    TToolBarMX *ToolBar1;
    QMenuBar *MainMenu1;
    TSeznGrid *DBGridEh1;
    QGroupBox *gbPopisSeznamu;
    QLabel *labPopisSeznamu;
    QWidget *panelTlacitka;
    QPushButton *BtnVyhledat;
    QPushButton *btnNahled;
    QPushButton *BtnZavrit;
    QWidget *panelDetail;
    QWidget *StatusBarBase;
    QLabel *labStatusBarBase;
    QPushButton *BtnZrusFiltrBase;
    QWidget *PanelVyber;
    QPushButton *btnOK;
    QPushButton *btnZrusit;
    QWidget *panelTisk;
    QGroupBox *gbTiskSeznamu;
    QGroupBox *gbExportSeznamu;
    QPushButton *btnVyberSloupcuPredTiskem;
    QPushButton *btnAktualniSeznam;
    QPushButton *btnVyberSloupcuZDefinic;
    QPushButton *btnUzivatelskyTisk;
    QPushButton *btnMSWord;
    QPushButton *btnMSExcel;
    QPushButton *btnSchranka;
    // Menu items.
    QAction *mAdmin;
    QAction *mVypisSloupcu;
    QAction *mVypisFieldDefsMX;
    QAction *mOznacovani;
    QAction *mOznacitAktualni;
    QAction *mOznacitVse;
    QAction *mZrusitOznaceni;
    QAction *mProhoditOznaceni;
    QAction *mVyhledat;
    QAction *mVyhledatOdPozice;
    QAction *mTisk;
    QAction *mTiskSeznamu;
    QAction *mExport;
    QAction *mExportSeznamu;
    QAction *mNastaveniSloupcuMenu;
    QAction *mNastaveniSloupcu;
    QAction *mZmenitPoradi;
    QAction *mTrideni;

    DataSource DSqSezn;

    // --- Properties ---
    // The descriptor the list was made by; null for a list made without one.
    const TfFormUrSeznBaseClass *FormClass() const { return FFormClass; }
    bool LockEvent() const;
    // True adds one to the nesting counter, False takes one away.
    void SetLockEvent(bool value);
    const TFieldDefsMXArray &FieldDefsMX() const override { return FFieldDefsMX; }
    bool VyberZaznamu() const { return FVyberZaznamu; }
    bool MultiSelectMX() const { return FMultiSelectMX; }
    void SetMultiSelectMX(bool value) { FMultiSelectMX = value; }
    bool FieldEditorEnabled() const { return FFieldEditorEnabled; }
    // Also sets VytvoritVsechnaPole to the opposite and shows "Nastavení sloupců" accordingly.
    void SetFieldEditorEnabled(bool value);
    bool VytvoritVsechnaPole() const { return FVytvoritVsechnaPole; }
    bool MultiSelect() const;
    void SetMultiSelect(bool value);
    bool ResMultiSelect() const;
    QString IniSectionPrefixName() const { return GetIniSectionPrefixName(); }
    void SetIniSectionPrefixName(const QString &value);
    const TEvidenceIdentifikace &EvidenceIdentifikace() const;
    bool RestoreFormSizeMX() const;
    void SetRestoreFormSizeMX(bool value);
    bool SelFieldVisible() const;
    int SelCount() const { return FSelCount; }
    TAdoMD *AdoMd() const override { return FAdoMD; }
    QWidget *HostWidget() override { return this; }
    TSortBase *Sort() const { return FSort.get(); }
    TDispecerFieldNameBase *DispecerFieldName() const { return FDispecerFieldName.get(); }
    bool SortEnabled() const;
    void SetSortEnabled(bool value);
    TTypSel TypSel() const;
    bool ShowVyhledavani() const;
    void SetShowVyhledavani(bool value);
    bool PrvniSpusteniZobrazitVsechnySloupce() const { return FPrvniSpusteniZobrazitVsechnySloupce; }
    void SetPrvniSpusteniZobrazitVsechnySloupce(bool value) { FPrvniSpusteniZobrazitVsechnySloupce = value; }
    bool NedovolitSchovatPoleVyber() const;
    void SetNedovolitSchovatPoleVyber(bool value);
    bool Find_ZobrazitBtnVse() const { return FFind_ZobrazitBtnVse; }
    TPripojeni Pripojeni()
    {
        TPripojeni p;
        GetPripojeni(p);
        return p;
    }
    // The footer values the list keeps (the marked rows while any are marked).
    const TSeznFooterCalc &FooterCalc() const;
    // The footer is computed by the list rather than over every row shown.
    bool FooterExternal() const;

    // --- Virtual operations ---
    // The grid never shows a cell editor (it allows editing only for the marks).
    virtual void DBGridEh1CanEditShow(GridColumn *column, bool &enabled);
    // Pick mode: the pick panel goes under the button panel and "ZAVŘÍT" hides; off, the reverse.
    virtual void SetVyberZaznamu(bool value);
    // Whether the list reads from the local database of its connection pair.
    virtual bool LocalConnection() const { return false; }
    // Whether the in-memory table has a field "_vyber".
    virtual bool DatasetHasVyber() const;
    // The display text of a field of the list's tables.
    virtual void FieldGetText(Field &field, QString &text, bool displayText);
    // The description printed under a list print's title: the caption.
    virtual QString GetPopisDat() const;
    // Marks or unmarks one row; an unchanged row changes nothing.
    virtual void SetSelMemoryRecord(bool value, Bookmark record);
    // The find over the rows: the dialog, the hits, the walk.
    virtual void ShowFind(const StringArray &visibleFieldNames);
    // Sorts the in-memory table by the sort object, keeping the current row.
    virtual void ApplySort();
    // Remembers the sort fields as the last ones.
    virtual void SaveLastSort();
    // A button of the sort dialog: the fields of that caption, ascending.
    virtual void SortDialogButtonClicked(const QString &caption);
    // One button per column field, captioned by the sort.
    virtual void FillSortDialog(TSeznSortDialog &dialog);
    virtual QString GetIniSectionPrefixName() const;
    // Completes a row after it was read: Null marks, numbers and Booleans
    // become False or 0, a plain note becomes RTF.
    virtual void NormalizeMemoryRecord(MemTable &data, Bookmark record);
    // The code-list class list-print settings are stored in; none.
    virtual const TCisZaznamClass *CisTiskClass() const { return nullptr; }
    // The footer's look: silver while rows are marked, "Počet: " before a count.
    virtual void FooterParams(GridColumn &column, QColor &background, QString &text);
    // The cell look: marked rows yellow, deleted rows grey, "--" silver.
    virtual void CellParams(GridColumn &column, GridCellLook &look);
    // Asked when a pick list closes with OK; False keeps it open.
    virtual bool CanAcceptSelection() { return true; }
    // The template list of user prints; none.
    virtual const TCisZaznamClass *CisPrintSeznClass() const { return nullptr; }
    // The list's field definitions: here "id" (hidden, in the database) and "_Filtr" (hidden).
    virtual void AddFieldDefVyber(TFieldDefsMXArray &fieldDefs);
    virtual void SetEvidenceIdentifikace(const TEvidenceIdentifikace &value);
    // The size used when none is stored: 0 and 0 keep the designed one.
    virtual void GetDefaultFormSize(int &width, int &height);
    // The detail panel for the current row: 1 after a move, 0 after marks, find and sort.
    virtual void RefreshDetail(int reason) { (void)reason; }
    virtual void DoAfterScroll(DataSet &dataSet) { (void)dataSet; }
    // "Nastavení sloupců": the column editor over the grid with the
    // definitions but the mark column; here it shows and hides columns.
    virtual void ShowColumnsEditor();
    // Stores the visible columns when the list keeps them and the user changed them.
    virtual void SaveColVisible();
    // The definitions the column editor offers: all but the mark column.
    TFieldDefsMXArray ColumnsEditorDefs() const;
    virtual void AfterScrollHook() {}
    // The connection pair; every concrete list gives its own.
    virtual void GetPripojeni(TPripojeni &pripojeni);
    // Prepares the list: definitions, controls, fonts, window size.
    virtual void Init();
    // The fields of the in-memory table, with the mark guard on "_Vyber" when validateVyber.
    virtual void CreateFieldDefs(TFieldDefsMXView fieldDefs, DataSet &dataSet, bool validateVyber,
                                 const StringArray &fieldNames);
    virtual void DoCreateFieldDefs(TFieldDefsMXView fieldDefs, DataSet &dataSet, bool validateVyber,
                                   const StringArray &fieldNames);
    // Before the table is opened: rows are completed after reading, fields show their texts.
    virtual void BeforeOpenTable(TAdoMD &table, QString &select);
    // Sizes the window to its rows.
    virtual void AutoHeight();
    // The keyboard of the list's grids; `grid` is the grid the key went to.
    virtual void DBGridEhKeyDown(TDBGridMX &grid, int &key, Qt::KeyboardModifiers shift);
    // The grids over the list's table: DBGridEh1, then any a descendant adds.
    // Marks repaint them, the footer covers their columns, the sort marks their titles.
    QList<TSeznGrid *> ListGrids() const override;
    // Takes the field definitions anew.
    virtual void RefreshFieldDefsMX();
    // Whether a row counts in the footer: no marks, or the row is marked.
    virtual bool CanRecalcRecord(Field *markField, int row);
    // The list computes the footer always (a table shown as a tree).
    virtual bool NeedExternalRecalc() const;

    // --- Columns ---
    GridColumn *CreateColumn(const QString &fieldName) override;
    // A column per named definition; a name without one fails an assertion unless ignoreMissing.
    void CreateColumns(const StringArray &fieldNames, bool ignoreMissing);
    void DeleteColumn(const QString &fieldName) override;
    void DeleteColumnAll();
    void CreateColumnsAll();
    void RestoreColumnPosWidth();
    // The columns' state, to tell whether the user changed them.
    QString ColumnsSnapshot() const;
    void SetColMoving(bool value);
    // Shows or hides an item with its sub-items, or every top-level item.
    void MenuVisible(QAction *item, bool visible);
    void RefreshMenu();
    TFormStyleMX EditFormStyle() const { return fsShowModal; }

    // --- Marks ---
    // Marks or unmarks a row (the current one for recNo -1) and keeps the footer in step.
    void SetSelRec(bool value, bool refreshGrid, int recNo = -1);
    bool GetSelRec() const;
    void SetSelRecAll(TTypSel typSel, const IntegerArray &hits = {}, bool hledatCisloRadku = false);
    // Appends the "id" of every marked row accept takes (all without it), in table order.
    void GetSelRecList(IntegerArray &ids, const std::function<bool(DataSet &)> &accept = {});
    IntegerArray GetSelRecList();
    void SetSelFieldVisible(bool value);
    // Moves to the next (previous) marked row after the current one; stays when none.
    void JumpToMarked(bool forward);
    void SetCurrentMark(bool value);
    // Marking by keyboard and mouse is possible now (in DBGridEh1, or in the given grid).
    bool MarkingAllowed() const;
    bool MarkingAllowed(const TDBGridMX &grid) const;

    // --- Find ---
    // The record numbers (from 1) of the rows of the current view that match.
    void FindRecords(const TValueFind &find, IntegerArray &hits);
    // Walks the hits with the user; True when one was reached.
    bool FindNextDialog(const IntegerArray &hits, bool hledatCisloRadku);
    // "Vyhledat od pozice": the find, walking only the hits from the current row on.
    void VyhledatOdPozice();
    void MarkFoundRecords(const IntegerArray &hits, TZpusobVyberu zpusob, bool hledatCisloRadku);
    TZpusobVyberu MarkModeQuery();
    // "Zobrazit vše": every row is shown again.
    void ZobrazitVse();

    // --- Footer ---
    void RecalcSumList();
    void RefreshFooter();

    // --- The user's settings ---
    // The user's INI file; the shared data module's.
    virtual QString UserIniFileName() const;
    // The running application's code that ends section names.
    virtual QString AplKodSekce() const;
    virtual TNasVyhledatText GetNasVyhledatText() const { return {}; }
    // The section of this list's INI file for a name.
    QString IniSection(const QString &name) const;

    // Runs the hooks of a move to another row with the given detail reason.
    void RowChangeHooks(int reason);

    // --- Print and export ---
    // The print page in the dialog "Tisk"; with a group, only that group.
    void ShowPrintPage(QGroupBox *group = nullptr);
    // "Tisk seznamu": straight to the one usable column print, else the page's print group.
    void TiskSeznamuMenu();
    // Asks which records to print ("Vytisknout"); cancelling raises the silent abort.
    TDotazTiskVyberZaznamu ZobrazDotazTiskVyberZaznamu(bool nedotazovatNaAktualni);
    // The chosen rows in a new table with the fields of the definitions; the list keeps its row.
    std::unique_ptr<TAdoMD> KopieZaznamuProTisk(TDotazTiskVyberZaznamu vyber, const TFieldDefsMXArray &fieldDefs);
    // "Aktuální seznam" and "Výběr sloupců před tiskem".
    void TiskAktualniSeznam();
    void TiskVyberSloupcu();
    // "Výběr sloupců z definic": named settings chosen from their code list.
    void TiskZDefinic();
    // "Do schránky Windows", "MS Excel", "MS Word".
    void ExportSchranka();
    void ExportExcel();
    void ExportWord();
    // The table a print by stored settings takes: the chosen rows with the
    // fields of fieldNames ("_Vyber" among them to show the marks); here the
    // copy of the list's rows.
    virtual std::unique_ptr<TAdoMD> TabulkaTiskuNastaveni(TDotazTiskVyberZaznamu vyber, const StringArray &fieldNames);
    // The settings classes the list's prints offer; none: the plain settings.
    virtual std::vector<TTiskSeznNasTrida> TiskSeznNasTridy() const { return {}; }
    // The detail table of a print whose settings have detail columns; none.
    virtual std::unique_ptr<TAdoMD> GetDatasetPrintDetail(const TFieldDefsMXArray &detailDefs, QString &masterFields,
                                                          QString &detailFields);
    // Opens an exported file in the desktop's application for it; false when none.
    // Opens a file or folder an export wrote (the forms services, else the desktop).
    static bool OtevritSoubor(const QString &fileName);

    // --- Document print ---
    // The documents behind the rows printed by the printing layer
    // (TUrFormsServices::TiskDokladu): with id -1 the current record, or the
    // marked ones when the user chooses them; a given id alone. pravo is
    // the right a document print requires.
    void TiskDokladu(int id, TTypTisk typTisk, int pravo);
    // The button the print page focuses.
    virtual QPushButton *DefaultPrintButton() const { return btnAktualniSeznam; }
    // The record class whose templates are the list's document templates
    // (it declares the default-template and print-class interfaces); none.
    virtual const TZaznamClass *CisPrintZaznamuClass() const { return nullptr; }
    // The print class of documents; empty: the template list's print class,
    // or without a template list a plain record print of the list's class.
    virtual TPrintZaznamuFactory GetPrintZaznamuClass() const { return {}; }
    // Whether the print question offers editing the prepared report.
    virtual bool PovolitUpravuTisku() const { return true; }
    // The e-mail template kind a document print offers; 0 the default.
    virtual int TypEmailSablony() const { return 0; }
    // The documents about to be printed.
    virtual void BeforeTiskDokladu(const IntegerArray &ids) { (void)ids; }

    // --- User prints ---
    // The user's own report templates of the list (rows of "Cis" of
    // CisPrintSeznClass), printed over the list's records by the printing
    // layer (TUrFormsServices::UzivatelskeSablony, UzivatelskyTisk).
    // "Uživatelský tisk": the template list, on the template used last.
    void UzivatelskyTisk();
    // Prints with the template row idCis (a "Tisk (F5)" item).
    void UzivatelskyTiskMenu(int idCis);
    // Rebuilds the items of "Tisk (F5)" for the templates shown in the menu.
    void RefreshMenuItemTiskUziv();
    // The template chosen last; -1 none.
    int IdCisPrint() const;
    // The master table of a user print: the chosen records with the
    // definitions' fields, and its report name ("Master").
    virtual std::unique_ptr<TAdoMD> GetDatasetPrintMaster(const TFieldDefsMXArray &fieldDefs,
                                                          TDotazTiskVyberZaznamu vyber, QString &name);
    // A user print's steps: after its master table is made, the report
    // names and data sets it prints (the master first; more may be added),
    // and at its end, also after an error. Nothing here.
    virtual void UzivatelskyTiskMaster(TAdoMD &master) { (void)master; }
    virtual void UzivatelskyTiskDatasety(QList<std::pair<QString, DataSet *>> &datasets) { (void)datasets; }
    virtual void UzivatelskyTiskKonec() {}
    // Whether the running user print opens its template in the designer.
    bool UzivatelskyTiskDesign() const;
    void SetUzivatelskyTiskDesign(bool value);
    // The report names of the data sets the loaded template prints (known
    // once the template is loaded, before it is prepared).
    const StringArray &UzivatelskyTiskDefinovaneDatasety() const;
    virtual void SetUzivatelskyTiskDefinovaneDatasety(const StringArray &value);

    // --- Handlers of the buttons and menu items ---
    // Pick mode: without a current row "Není vybrán žádný záznam!", else closes with OK.
    void btnOKClick();
    void btnZrusitClick();
    // The last visible page of the main window closes the main window; otherwise the list closes.
    void BtnZavritClick();
    // "Třídění".
    void ShowSortDialog();
    // "Výpis FieldDefsMX" and "Výpis sloupců".
    void ShowAdminListing(bool fieldDefs);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

    // The sort and the column names a list uses.
    virtual std::unique_ptr<TSortBase> CreateSort();
    virtual std::unique_ptr<TDispecerFieldNameBase> CreateDispecerFieldName();
    // Gives a grid over the list's table the list's handlers: no cell editor,
    // the cell and footer look, the keys, marks by mouse and sort by title click.
    void WireGridEvents(TSeznGrid &grid);
    // The columns' state of a grid, to tell whether the user changed them.
    static QString GridColumnsSnapshot(const TDBGridMX &grid);
    // A print action of a button: with the print page's dialog open, the
    // dialog closes first and the action runs after it; errors are shown.
    void spustitTiskovouAkci(const std::function<void()> &akce);

    TFieldDefsMXArray FFieldDefsMX;
    bool FVyberZaznamu = false;
    bool FMultiSelectMX = true;
    bool FFieldEditorEnabled = false;
    bool FVytvoritVsechnaPole = true;
    bool FFind_ZobrazitBtnVse = true;
    std::unique_ptr<TDispecerFieldNameBase> FDispecerFieldName;
    bool FPrvniSpusteniZobrazitVsechnySloupce = false;
    std::unique_ptr<TSortBase> FSort;
    int FSelCount = 0;
    TAdoMD *FAdoMD = nullptr;

private:
    friend class TfFormUrSeznBaseClass;
    const TfFormUrSeznBaseClass *FFormClass = nullptr;
    void buildControls();
    void buildMenu();
    void buildPrintPage();
    void wirePrintPage();
    void wireEvents();
    TSeznTiskPozadavek tiskovyPozadavek(TSeznTiskRezim rezim);
    QString tiskniPozadavek(const TSeznTiskPozadavek &pozadavek);
    bool dotazExportOznacene();
    void exportDoAplikace(TSeznTiskRezim rezim, const QString &aplikace);
    Field *vyberField() const;
    Field *filtrField() const;
    bool hasVyberDef() const;
    bool rowMarked(int row) const;
    void addRowToFooter(int sign, int row);
    void markAll(TTypSel typSel, const IntegerArray &hits, bool hledatCisloRadku);
    void syncFooterItems();
    void setFooterExternal(bool on);
    void footerDataChanged();
    void gridKeyDown(TSeznGrid &grid, int &key, Qt::KeyboardModifiers modifiers);
    bool gridMouseDown(TSeznGrid &grid, QMouseEvent *e);
    void gridTitleClick(TSeznGrid &grid, int column);
    void repaintGrids();
    void guardVyber(Field &field);
    void storeLayout();
    void restoreFormSize();
    void saveFormSize();
    void markHits(const IntegerArray &hits, bool hledatCisloRadku, bool replace);
    QString footerText(GridColumn &column);
    void showFilteredStatus(int shown, int total);

    // The list's state that descendants do not use (uFormUrSeznBase_p.h).
    class TPrivate;
    std::unique_ptr<TPrivate> d;
};

// Stores the list's layout and deletes it.
void FreeSezn(TfFormUrSeznBase *list);
