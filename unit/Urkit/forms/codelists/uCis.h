#pragma once
// The window of one code list: the rows of "Cis" of one kind, held in the
// code list's memory table. It browses and maintains the list (new row, copy,
// edit, delete, note, print, saving and loading one row as a file), picks a
// value for a caller, and is the base of the special code lists (number
// series, saved filters, report templates). A list without an edit form is
// edited in the grid; one with an edit form is edited there.

#include "uClassMX.h"
#include "uDBNavigatorMX.h"
#include "uFormMX.h"
#include "uUrPripojeni.h"
#include "uUrSpol.h"

#include <QFlags>
#include <memory>

class DataSet;
class DataSource;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class TCisZaznamClass;
class TCustomDBEls;
class TZaznamClass;
class TSeznGrid;
class TfFormUrEdit;
struct TfFormUrEditClass;

// Whether an administrator works: the "admin" switch and the manager
// password, asked for now. System codes and edit modes of code-list rows are
// changed only so.
bool CisAdminPravo();

enum TCisOption { coVytvareniKopieZaznamu = 0x1, coSouborAktZaznam = 0x2, coNotTiskCis = 0x4 };
Q_DECLARE_FLAGS(TCisOptions, TCisOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCisOptions)

class TTiskSeznNas;

class TfCis : public TFormMX {
public:
    explicit TfCis(QWidget *parent = nullptr);
    ~TfCis() override;

    // Creates the window (owned by the caller unless shown), binds it to the
    // data set and shows it (not modally) when show. Without a handler, a
    // class with an edit form gets the opening of that form as handler.
    static TfCis *OpenCis(const TTypTabAg &typTabAg, const QString &nadpis, DataSet *dataSet, bool show,
                          bool btnVyber, ENavClick navClick = {}, const QString &kod = {});
    // Modal pick of a row of the class's code list; True with kod set to the
    // picked row's code ("_KodStr" when the table has it).
    static bool OpenCisVyber(QString &kod, const TCisZaznamClass &cisClass, bool highlightTopItem = false,
                             bool readOnlyCis = true, const QString &caption = {}, const QString &readOnlyText = {},
                             bool povolitUpravyGrid = false);
    // Opens, modally, the code list of the record class that the window
    // class F's edit form edits, with that form as its editor; a window
    // class without an edit form is an internal error.
    template <class F>
    static void Open()
    {
        F form;
        form.OpenOwnCis();
    }
    void OpenOwnCis();
    // Pick for a lookup edit: the code list is that of the record class whose
    // memory table is the lookup's list, its value the starting code; a
    // picked code is written back into the lookup and its text refreshed.
    static void OpenCisVyberEls(TCustomDBEls &els, bool highlightTopItem = false, bool readOnlyCis = true,
                                const QString &readOnlyText = {}, bool povolitUpravyGrid = false);
    // The lookup's edit-button handler: the pick locked for changes, without
    // highlight and without grid editing.
    static void OpenCisVyberElsEvent(TCustomDBEls &els, bool &handled);

    // --- Controls ---
    TSeznGrid *DBGridEh1 = nullptr;
    TDBNavigatorMX *DBNavigatorV1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QAction *actPovolitUpravy = nullptr;
    QAction *actKompletniSeznam = nullptr;
    QToolButton *tbZaznam = nullptr;
    QAction *actZaznam = nullptr, *mNovyZaznam = nullptr, *mKopieZaznamu = nullptr, *mSmazatZaznam = nullptr;
    QToolButton *tbSoubor = nullptr;
    QAction *actSoubor = nullptr, *mUlozitZaznam = nullptr, *mNacistZaznam = nullptr;
    QAction *actTisk = nullptr;
    QWidget *panelDetail = nullptr;
    QWidget *PanelVyber = nullptr;
    QPushButton *BtnVyber = nullptr, *BtnZavritVyber = nullptr;
    QWidget *PanelTlacitka = nullptr;
    QPushButton *BtnUlozit = nullptr, *BtnZavrit = nullptr;
    std::unique_ptr<DataSource> DSCis;

    // --- Properties ---
    bool ReadOnlyCis() const { return FReadOnlyCis; }
    void SetReadOnlyCis(bool value);
    QString ReadOnlyText() const { return FReadOnlyText; }
    void SetReadOnlyText(const QString &value) { FReadOnlyText = value; }
    bool PovolitUpravyGrid() const { return FPovolitUpravyGrid; }
    void SetPovolitUpravyGrid(bool value);
    TCisOptions CisOptions() const { return FCisOptions; }
    void SetCisOptions(TCisOptions value);
    bool Vyber() const { return FVyber; }
    void SetBtnVyber(bool value);
    const ENavClick &DBNavigClick() const { return FOnDBNavigClick; }
    void SetDBNavigClick(const ENavClick &value);
    bool DataChangedCis() const { return FDataChanged; }
    void SetDataChanged(bool value);
    bool HighLightTopItem() const { return FHighLightTopItem; }
    void SetHighLightTopItem(bool value) { FHighLightTopItem = value; }
    int ResID() const { return FResID; }
    // The code list's class; null over a record class that is no code list.
    const TCisZaznamClass *CisClass() const { return FCisClass; }
    // The class of the rows shown.
    const TZaznamClass *ZaznamClass() const { return FZaznamClass; }
    const TTypTabAg &TypTabAg() const { return FTypTabAg; }
    DataSet *DataSetCis() const;
    TPripojeni Pripojeni() const { return FPripojeni; }
    void SetPripojeni(const TPripojeni &value) { FPripojeni = value; }
    bool VytvoritKopiiFlag() const { return FVytvoritKopiiFlag; }
    // Remember the current row's id per window class for the program's run
    // when the window closes, and go back to it when it shows again.
    bool LocateBylID() const { return FLocateBylID; }
    void SetLocateBylID(bool value) { FLocateBylID = value; }
    // The remembered ids, lines "class=id".
    static QStringList &BylIdList();
    // The user detail card shown under the grid, null without one.
    QWidget *FormDetail() const { return FFormDetail.get(); }

    // --- Virtual operations ---
    virtual void DBNavigatorV1ClickDelete();
    virtual void DBNavigatorV1ClickInsert();
    // "Výběr": pick the current row.
    virtual void BtnOKClick();
    virtual void GridKeyDown(int &key, Qt::KeyboardModifiers shift);
    virtual bool CanDelete();
    virtual QString GetDetailFormName() const;
    virtual bool AllowEdit() const;
    virtual bool AllowDelete() const;
    virtual const TfFormUrEditClass *GetCisEditClass() const { return nullptr; }
    virtual void BeforeOpenCisEdit(TfFormUrEdit &form) { (void)form; }
    // 0 open read-only, 1 a new row copied from it, 2 edit after the manager's check.
    virtual void AllowEditLocked(int &kind);
    virtual void AllowDeleteLocked(bool &allowed);
    virtual void AfterDeleteConfirm() {}
    virtual void AfterDelete() {}
    virtual void DataEdit();
    virtual void DataInsert();
    virtual void Init(const TTypTabAg &typTabAg, const QString &nadpis, DataSet *dataSet, bool vytvoritColumn,
                      const QString &kod);
    // The same over the rows of a record class that is no code list (the
    // users, say): no detail card, no rows saved to or loaded from files.
    void InitZaznamy(const TZaznamClass &cls, const QString &nadpis, DataSet *dataSet, bool vytvoritColumn,
                     const QString &kod);
    // Runs in pick mode before the row is taken; empty here.
    virtual void BeforeVyber() {}

    // The row a new row copies: the current one when copying is allowed and
    // Ctrl is held or the copy flag is set; else -1.
    int GetIdSablona() const;
    TFormStyleMX EditFormStyle() const { return fsShowModal; }

    // Actions of the tool bar and keys, public for the caller and tests.
    void KopieZaznamu();
    void KompletniSeznamClick();
    void EditPoznText();
    void Tisk();
    void UlozitAktZaznam();
    void NacistZaznamZeSouboru();
    // Loads one row from a file (record XML, or the older text form).
    void NacistZaznam(const QString &fileName);
    void BtnZavritVyberClick();

    // The manager's access check; a hook so that lists without the product's
    // data module (and tests) can answer it. Empty: the running product data
    // module is asked, and without one the check passes.
    // Runs the manager's access check (raises when refused).
    static void MngrPristup();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool KeyDown(QKeyEvent *e) override;

    void OpenCisEdit(bool novy);
    // Deletes the current row: CanDelete, then AfterDeleteConfirm, the
    // deletion (or the mark of a two-phase class) and AfterDelete.
    void SmazatAktualni();
    void RefreshRadek(int id);
    void RefreshNavigator();
    QString ExportDir() const;
    void SetExportDir(const QString &dir);
    int FindKod(const QString &kod) const;

    bool FReadOnlyCis = false;
    QString FReadOnlyText;
    bool FPovolitUpravyGrid = false;
    bool FFullExpand = false;
    ENavClick FOnDBNavigClick;
    bool FHighLightTopItem = false;
    TTypTabAg FTypTabAg;
    int FResID = -1;
    int Fid = -1;
    bool FDataChanged = false;
    bool FLockEvent = false;
    TCisOptions FCisOptions;
    TPripojeni FPripojeni;
    bool FVytvoritKopiiFlag = false;
    bool FVyber = false;
    bool FLocateBylID = false;
    const TCisZaznamClass *FCisClass = nullptr;
    const TZaznamClass *FZaznamClass = nullptr;
    std::unique_ptr<QWidget> FFormDetail; // the user detail card under the grid

private:
    // The list-print settings, made on the first print.
    std::shared_ptr<TTiskSeznNas> FTiskSeznNas;
    void buildUi();
    void gridDoubleClick();
    bool rowDeleted(int row) const;
    QString bylIdKey() const;
    void loadDetailCard();
};

// Stores one row of the old text form: the row's fields from the data text
// under the class's kind; mode 1 overwrites an existing row, mode 2 leaves a
// user's own row alone. The stored row's id, -1 when nothing was stored.
struct TCiselnikZaznam {
    QString Popis, Nazev, Verze, Cislo;
    int TypTab = 0, TypAg = 0;
    QString data;
    // Reads the file; raises EUrError when it is not of the form.
    void LoadFromFile(const QString &fileName);
};
int ImportCisZaznam(const TCiselnikZaznam &radek, const TCisZaznamClass &cls, int mode, const TPripojeni &pripojeni,
                    bool zapisKodUziv);
