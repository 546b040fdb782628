#pragma once
// The record list: the list window over one register of records. It
// composes and runs the SELECT that fills its in-memory table (the
// mandatory condition, the quick time filter or a stored filter on top),
// opens edit forms for new and existing records, deletes and cancels
// records, edits a field of the marked records at once, and keeps itself
// current when records change here or in another instance (the registry of
// open lists calls it through its registration).
//
// Callers create it (two steps, FormUrSeznClass.h), set PovinneSQLWhere,
// ReadOnlySezn or the pick mode, call Init and then OpenTableDefFiltr.

#include "FormUrSeznClass.h"
#include "SeznFiltrEngine.h"
#include "SeznSql.h"
#include "uFormUrEditClass.h"
#include "uFormUrSeznBase.h"
#include "uUrClass.h"
#include "uValidateMsg.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QDateEdit;
class QLabel;
class TButtonItem;
class TCategoryButtons;
class TCategoryButtonsMX;
class QMenu;
class TDBNavigatorMX;
class TDetailFormMX;
class TfFormUrEdit;
class TfFormUrSeznBaseClass;
class TSeznCloseButton;
class TSeznDetailPanel;
class TSeznFiltr;
class TSeznPresun;
class TSeznRefresh;
class TSeznTisk;
class TSeznUpzn;
class TSeznZpravy;
class TZobrazitUpozorneni;
struct TDefFiltrRec;
struct THistorieDokladuClass;

// A message of the delete or mass-edit check about one record.
struct TValidateMsgIdRec {
    TTypeVM TypeVM = tvmNull;
    QString Msg;
    int Id = 0;
};
using TValidateMsgIdRecs = std::vector<TValidateMsgIdRec>;

class TfFormUrSezn : public TfFormUrSeznBase {
public:
    explicit TfFormUrSezn(QWidget *owner = nullptr);
    ~TfFormUrSezn() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // --- Controls ---
    QWidget *panelQuickFiltr;
    QLabel *Label1;
    QCheckBox *checkboxQuickFiltr;
    QDateEdit *dateEditQuickFiltr;
    QWidget *StatusBar1;
    QLabel *labStatusFiltr; // panel 0
    QLabel *labStatusSort;  // panel 1
    QPushButton *BtnZrusFiltr;
    QWidget *panelDBNavig;
    TDBNavigatorMX *DBNavigatorV1;
    QAction *mNovyZaznam, *mNovaPolozka, *mNovaPolozkaVzor, *mKopiePolozky;
    QAction *mOpravaMenu, *mOprava, *mHromadnaOprava, *mSmazatStorno, *Vyhledat2;
    QAction *mFiltr, *Vbrfiltru1, *mQuickFiltr, *mZrusitFiltr, *mOddelovacNasFiltru, *Nastavenvchozchfiltr1;
    QAction *mOznacitDleFiltru, *mSpecialSelect;

    // --- Properties ---
    bool ReadOnlySezn() const { return FReadOnlySezn; }
    virtual void SetReadOnlySezn(bool value);
    bool FiltrVisible() const;
    void SetFiltrVisible(bool value);
    ISeznFiltrEngine *Filtr() const;
    const QString &PovinneSQLWhere() const { return FPovinneSQLWhere; }
    void SetPovinneSQLWhere(const QString &value) { FPovinneSQLWhere = value; }
    const QString &PravePouzivaneSQLWhere() const { return FPravePouzivaneSQLWhere; }
    TRozpracMod RozpracMod() const { return FRozpracMod; }
    void SetRozpracMod(TRozpracMod value) { FRozpracMod = value; }
    const TDefFiltrRec &DefFiltrRec() const;
    // A new default filter (the default-filter dialog): the quick filter follows it.
    void SetDefFiltrRec(const TDefFiltrRec &rec);
    // The last balloon hint the list showed (for the status of a load).
    const QString &LastHint() const { return FLastHint; }
    // The connection the list reads through.
    TAdoConnectionMX *SeznConnection();
    TTypDB SeznTypDB();

    // --- The register ---
    virtual const TZaznamClass *GetZaznamClass() const { return nullptr; }
    // Whether the current user may open the list; with vyvolatChybu the
    // access check runs (it raises when refused).
    virtual bool CanOpen(bool vyvolatChybu) const;
    void AddRequiredField(const QString &fieldName);
    void AddRequiredField(const StringArray &fieldNames);
    void DeleteRequiredField(const QString &fieldName);

    // --- Loading ---
    void Init() override;
    virtual void GetSqlFrom(bool variabilniTabulka, QString &text);
    virtual void GetPovinneSqlWhere(QString &text);
    QString PovinnaPodminka();
    virtual void GetRequiredFields(StringArray &names);
    virtual int GetMaxRecordCount() const { return 100000; }
    virtual void GetQuickFiltrFieldName(QString &text);
    virtual void GetDefFiltrFieldName(QString &text) { text.clear(); }
    virtual bool GetFiltrPovinny() const { return false; }
    virtual void BeforeCreateFieldDefs() {}
    virtual void AfterCreateColumns(bool defaultColumns) { (void)defaultColumns; }
    // Loads the list with the condition (see the fallback in the source).
    virtual void OpenTable(const QString &whereSQL);
    virtual void OpenTableInternal(TAdoMD &table, const QString &whereSQL, StringArray fieldNames);
    // The saved filters of the register's filter agenda; none without one.
    virtual std::unique_ptr<ISeznFiltrEngine> CreateFiltrEngine();

    // --- Filters ---
    void OpenTableFiltr(const QString &kod, bool bezDotazu);
    void OpenTableDefFiltr(bool hlasitChybuDefFiltr, bool bezDotazu);
    // "Výběr filtru", "Označit dle filtru", "Zrušit filtr" and the status-bar button.
    void VyberFiltru();
    void OznacitDleFiltru();
    void MarkByFiltr(const QString &kod);
    // "Nastavení výchozího filtru": the user's default filter of the list.
    void NastaveniVychozihoFiltru();
    void ZrusitFiltrMenu();
    void ZrusitFiltrTlacitko();
    // "Časový filtr": asks for the days and turns the quick filter on.
    void QuickFiltrMenu();
    void SetQuickFiltr(bool on, TDateTime date);
    void ShowFind(const StringArray &visibleFieldNames) override;

    // --- Refresh ---
    void OpenTable();
    void CloseTable();
    void RefreshTable();
    void RefreshRecord(int id, bool zaznamSeradit);
    virtual void RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                               bool afterInsertLocateRec);
    void DeleteRecordAdoMD(int id);
    virtual void DeleteRecordAdoMD(const IntegerArray &poleId);
    bool LocateZaznam(const QString &keyFields, const Variant &keyValues, TLocateOptions options = {});
    void SetSelMemoryRecord(bool value, Bookmark record) override;
    // Marked ids a list class keeps across reloads; none here.
    virtual TIntegerList *GetIdListSel() { return nullptr; }
    virtual bool SkipIdListSel() const { return false; }

    // --- Record actions ---
    // The edit form of the records; none (product lists open theirs).
    using TEditFormFactory = std::function<std::unique_ptr<TfFormUrEdit>(TFormUrEditFlags flags)>;
    virtual TEditFormFactory GetEditFormClass() const { return {}; }
    // What a new record needs first: a writable register, not a pick of documents in progress.
    void CheckInsertRecord();
    virtual void InsertRecord(int idSablona, bool jeVzor);
    virtual void EditRecord(TFormUrEditFlags flags);
    // The flags of an edit command: editable unless read-only or picking.
    TFormUrEditFlags EditableFlags();
    void NovaPolozkaDleVzoru();
    void KopiePolozky();
    void DBNavigatorV1ClickInsert();
    void DBNavigatorV1ClickEdit();
    void DBNavigatorV1ClickDelete();
    virtual void DeleteRecords();
    virtual void DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM);
    virtual void CheckDeleteRecords(TValidateMsgIdRecs &items);
    virtual void GetTypSmazani(bool marked, TTypSmazaniDoklSet &set) { (void)marked, (void)set; }
    virtual void BeforeDeleteRecords(const IntegerArray &ids) { (void)ids; }
    virtual bool DeleteMarkedRecords(TTypSmazaniDoklSet set, const IntegerArray &ids);
    virtual TTypStornoDokl GetTypStornoDokl() const { return tsdSmazat; }
    virtual void AfterDeleteRecords();
    virtual QString GetTextZaznamSmazan() const { return QStringLiteral("Záznam je již smazán."); }
    virtual bool IsInsertKey(int key, Qt::KeyboardModifiers shift) const;
    void DBGridEhKeyDown(TDBGridMX &grid, int &key, Qt::KeyboardModifiers shift) override;
    virtual void DoTagAction(int tag);
    void LinkClick(const QString &linkParam);

    // --- Mass edit ---
    virtual bool HromadnaOpravaSkryta() const { return false; }
    virtual void GetHromadnaOpravaFieldDefs(TFieldDefsMXArray &defs) { defs = FFieldDefsMX; }
    // "Hromadná oprava": the field chooser, the value, the edit.
    void HromadnaOprava();
    // The field's value and mode; False when cancelled.
    virtual bool InputHromadnaOpravaValue(const TFieldDefMX &def, Variant &value, QString &separator, bool &extended,
                                          bool &atEnd);
    virtual void SetHromadnaOpravaValue(const TFieldDefMX &def, const Variant &value, TZaznamBase &zaznam,
                                        bool extended, bool atEnd, const QString &separator);
    // Edits the field of the marked records in slices, in one transaction.
    void DoHromadnaOprava(const TFieldDefMX &def, const Variant &value, const QString &separator, bool extended,
                          bool atEnd, bool refreshRows);
    virtual void BeforeHromadnaOprava() {}
    virtual void HromadnaOpravaDataset(bool after, DataSet &ds, const QString &fieldName)
    {
        (void)after, (void)ds, (void)fieldName;
    }
    virtual void AfterHromadnaOprava() {}
    // "Speciální označování": the chooser of the categories FillSpecSelect
    // fills (none here); a click remembers its category and button and
    // closes the chooser (a descendant acts in SpecSelectClick).
    void SpecialSelect();
    virtual void FillSpecSelect(TCategoryButtonsMX &buttons);
    virtual void SpecSelectClick(TCategoryButtons &sender, const TButtonItem &item);
    int SpecSelectBtnIndex() const;
    int SpecSelectCtgIndex() const;

    // The field chosen for the mass edit; the chooser asks the user (tests replace it).
    std::function<bool(const TFieldDefsMXArray &defs, QString &fieldName)> ChooseMassEditField;

    // --- Pick mode ---
    void SetVyberZaznamu(bool value) override;
    // Opens a list of the class as a modal picker; id becomes the picked
    // row's id, -1 when cancelled. True when a row was picked.
    static bool VyberRecord(const TfFormUrSeznBaseClass &cls, int &id, TRozpracMod rozpracMod, bool readOnly,
                            const QString &povinneSQLWhere);
    // The same by the record class's number field: cislo preselects and
    // becomes the picked row's number, "" when cancelled.
    static bool VyberRecord(const TfFormUrSeznBaseClass &cls, QString &cislo, TRozpracMod rozpracMod, bool readOnly,
                            const QString &povinneSQLWhere);
    // The same by any field of the list (a lookup into a register): a value
    // that is not empty preselects the row holding it in the field (none:
    // the first row); the picked row's text of the field replaces it.
    // Cancelled, value is left as it was.
    static bool VyberHodnotu(const TfFormUrSeznBaseClass &cls, const QString &fieldName, QString &value);

    // --- The sort of a list class ---
    // The ORDER BY of an open list of the class; without one, of the sort a
    // new list of the class would restore.
    static QString GetSortSql(const TfFormUrSeznBaseClass &cls);
    // The same sort copied into sort.
    static void AssignSort(const TfFormUrSeznBaseClass &cls, TSortBase &sort);
    // On activation: an empty editable list points at its insert button.
    virtual void FormActivate();

    // --- Detail panel ---
    // The panel of user cards under the grid; made with the list.
    TSeznDetailPanel *DetailPanel() const { return FDetailPanel.get(); }
    // The loader of the card closes its connection (it reopens for the next row).
    void CloseDetailConnection();
    void RefreshDetail(int reason) override;
    // The detail datasets of a user print over its print table (SeznPrintDetail.h).
    std::vector<std::unique_ptr<TDetailFormMX>> GetDatasetPrintDetail(TAdoMD &master, const TPripojeni &pripojeni);
    // A user print's detail data sets: the grid cards' tables follow the
    // print table's rows (all of them while the template is designed, those
    // the template prints otherwise) and are printed under their report names.
    void UzivatelskyTiskMaster(TAdoMD &master) override;
    void UzivatelskyTiskDatasety(QList<std::pair<QString, DataSet *>> &datasets) override;
    void UzivatelskyTiskKonec() override;
    void SetUzivatelskyTiskDefinovaneDatasety(const StringArray &value) override;
    // Prints read their rows again from the database: the master of a user
    // print (the visible definitions' fields and what they need, named by
    // the record class) and the table of a print by stored settings.
    std::unique_ptr<TAdoMD> GetDatasetPrintMaster(const TFieldDefsMXArray &fieldDefs, TDotazTiskVyberZaznamu vyber,
                                                  QString &name) override;
    std::unique_ptr<TAdoMD> TabulkaTiskuNastaveni(TDotazTiskVyberZaznamu vyber, const StringArray &fieldNames) override;
    // The chosen rows (the current one, the marked ones, or all the list's
    // condition gives, the marked ones marked) with the definitions' fields
    // of fieldNames; useBeforeOpenTable: the rows are completed as the list's.
    std::unique_ptr<TAdoMD> CreatePrintTable(TDotazTiskVyberZaznamu vyber, const TFieldDefsMXArray &fieldDefs,
                                             bool useBeforeOpenTable, const StringArray &fieldNames);
    // The names with the fields the list always needs and those the named definitions require.
    StringArray RequiredFieldNames(StringArray names);
    // The report name of a user print's master; a list that offers user
    // prints names it (an assertion here).
    virtual QString GetPrintDatasetName() const;

    // --- Document print ---
    // "Tisk dokladu" on the print page and "Dokladu" under "Tisk (F5)" (which
    // presses the button) show once a descendant gives the button its action.
    QGroupBox *gbTiskDokl;
    QLabel *labTiskDokl;
    QPushButton *btnTiskDokl;
    QAction *mTiskDokladu;
    QAction *mTiskDokladuOddelovac;
    void SetTiskDokladuClick(const std::function<void()> &click);
    bool MaTiskDokladu() const;
    // The documents printed with the record class's document-print right.
    using TfFormUrSeznBase::TiskDokladu;
    void TiskDokladu(int id, TTypTisk typTisk);
    // The document button while it has an action.
    QPushButton *DefaultPrintButton() const override;
    // "Dokladu" names the current record's number when the table has it.
    void DoAfterScroll(DataSet &dataSet) override;

    // --- Moves, document history, close button ---
    // "Přesun na" of the main menu shows the enabled items of the grid
    // popup's "Přesun na ... (kl. Tab)" (pmDetailSeznPresun) whenever a menu
    // of the tool bar opens. "Historie dokladu" and "Zpět na ..." are in both.
    QAction *mPresun, *mPresunZpet, *mPresunHistorie;
    // The grid's popup.
    QMenu *pmDetailSezn, *pmDetailSeznPresun;
    QAction *pmDetailSeznOtevrit, *pmDetailSeznEditovat, *pmDetailSeznZavrit;
    // Tags of the base's move items; a descendant's items carry positive tags of their own.
    static constexpr int TagPresunZpet = 10001;
    static constexpr int TagPresunHistorie = 10002;
    // A move item of a descendant under pmDetailSeznPresun (before the base's items).
    QAction *AddPresunItem(const QString &caption, int tag);
    // Moves are offered: the menus are enabled and the list sits on a page of the main window.
    bool EnabledDetailMenuPresun() const;
    void SetEnabledDetailMenuPresun(bool value);
    bool GetEnabledDetailMenuPresun() const;
    // Enables and captions "Zpět na ..." from the main window's previous register.
    void RefreshPresunZpet(DataSet &table);
    // Enables a descendant's move items for the current row; nothing here.
    virtual void RefreshPresunMenu(DataSet &table) { (void)table; }
    // Before the grid's popup and the tool bar's menus open.
    void pmDetailSeznPopup();
    void ToolBarMX1PopupMenu();
    // Tab: the move items in a chooser; the chosen one runs.
    void ShowPresunChooser();
    // How the documents of the history are shown; the plain items.
    virtual THistorieDokladuClass GetHistorieDokladuClass() const;
    // "Historie dokladu": the documents related to the current record.
    void ShowHistorieDokladu();
    // The caption the close button shows while the button panel is wide.
    void SetBtnZavritCaption(const QString &value);
    TSeznCloseButton *CloseButton() const;

    // --- Notifications ---
    // The current record's notification in the main window's notification
    // window, when its show setting (its own or the class's central one)
    // allows it while browsing.
    void ShowUpzn();
    void CloseUpzn() override;
    // Closes the notification and reads the central show setting anew next time.
    void DestroyUpzn();
    bool GetUpznDocasneUzavren() const;
    // After a row was re-read: shows the row's notification when the window is showing.
    void RefreshUpznIfShowing();
    void AfterScrollHook() override;
    // The class whose notifications the list shows, and their column.
    virtual const TZaznamClass *GetUpznClass() const { return GetZaznamClass(); }
    virtual QString GetUpznFieldName() const { return QStringLiteral("Upzn"); }
    // Whether a show setting shows notifications while browsing the list.
    virtual bool IsZobrazitUpozorneni(const TZobrazitUpozorneni &setting) const;
    // Posted to the list to show its notification once an activation is over.
    static constexpr int WM_SHOW_UPZN = 5125;

    // --- E-mail and SMS ---
    // A message about the current record or the marked ones.
    void VytvoritEmail();
    void VytvoritSms();
    // The e-mail template type of the list's records: the composition's default.
    virtual int TypEmailSablonySezn() const { return 0; }
    // The SMS template type: the registered SMS composition's default.
    virtual int GetTypSms() const;

    // --- Overrides of the base ---
    bool LocalConnection() const override;
    void GetPripojeni(TPripojeni &pripojeni) override;
    void AddFieldDefVyber(TFieldDefsMXArray &fieldDefs) override;
    void NormalizeMemoryRecord(MemTable &data, Bookmark record) override;
    void SaveLastSort() override;
    void RefreshFieldDefsMX() override;
    // The column editor adds and removes the table's columns; after a
    // change the fields follow the columns and the list loads again.
    void ShowColumnsEditor() override;
    QString GetIniSectionPrefixName() const override;
    void SetEvidenceIdentifikace(const TEvidenceIdentifikace &value) override;
    void CellParams(GridColumn &column, GridCellLook &look) override;
    void AutoHeight() override;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    std::unique_ptr<TSortBase> CreateSort() override;
    std::unique_ptr<TDispecerFieldNameBase> CreateDispecerFieldName() override;

private:
    // The list's private part (uFormUrSezn_p.h): its answers to what the
    // collaborators ask of it, each through its own host interface.
    class THosts;
    // The list as the registry of open lists sees it (uFormUrSezn.cpp).
    class TSeznRegistration;

    void buildControls();
    void buildMenu();
    void wireEvents();
    bool ownRecordsOnly() const;
    void showDeleteMessages(const TValidateMsgIdRecs &items, IntegerArray &ids);
    QString currentUserCode() const;
    void SetFiltrText(const QString &text, bool cancelVisible);
    void ShowHint(QWidget *at, const QString &text, int timeMs, int width = 300);

    QString FPovinneSQLWhere;
    bool FEnterEditRecord = true;
    bool FCachedFieldReadRecordAfter = false;
    std::unique_ptr<THosts> FHosts;
    TSeznRegistration *FRegistration = nullptr;
    // The collaborators (see the folder's README), each working on the list through FHosts.
    std::unique_ptr<TSeznDetailPanel> FDetailPanel;
    std::unique_ptr<TSeznFiltr> FSeznFiltr;
    std::unique_ptr<TSeznUpzn> FUpzn;
    std::unique_ptr<TSeznPresun> FPresun;
    std::unique_ptr<TSeznTisk> FTisk;
    std::unique_ptr<TSeznZpravy> FZpravy;
    std::unique_ptr<TSeznRefresh> FRefresh;
    StringArray FRequireFields;
    bool FReadOnlySezn = false;
    TRozpracMod FRozpracMod = rmNeresit;
    QString FHromadnaOpravaFieldName;
    QString FPravePouzivaneSQLWhere;
    QString FLastHint;

    static TfFormUrSezn *OpenInstance(const TfFormUrSeznBaseClass &cls);
    static bool vyber(const TfFormUrSeznBaseClass &cls, TRozpracMod rozpracMod, bool readOnly,
                      const QString &povinneSQLWhere, const std::function<void(TfFormUrSezn &)> &locate,
                      const std::function<void(TfFormUrSezn &)> &take);
};

class TfFormUrSeznClass : public TfFormUrSeznClassOf<TfFormUrSeznClass, TfFormUrSeznBaseClass, TfFormUrSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TfFormUrSezn"); }
    bool PicksValues() const override { return true; }
    bool VyberHodnotu(const QString &fieldName, QString &value) const override
    {
        return TfFormUrSezn::VyberHodnotu(*this, fieldName, value);
    }
};

// A record list as the registry of open lists sees it (IFormUrSezn): each
// answer forwards to the list, its grid or its detail panel. The list's own
// registration is one; the main window's page of a hosted list holds another.
// The adapter does not own the list.
class TFormUrSeznAdapter : public IFormUrSezn {
public:
    explicit TFormUrSeznAdapter(TfFormUrSezn &list) : m_list(&list) {}

    // The list; null once a registration has let it go.
    TfFormUrSezn *Form() const { return m_list; }

    const TZaznamClass *GetZaznamClass() const override;
    MemTable *MemoryTable() const override;
    TEvidenceIdentifikace EvidenceIdentifikace() const override;
    QString FormName() const override;
    QString Caption() const override;
    void RefreshTable() override;
    void RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                       bool afterInsertLocateRec) override;
    void DeleteRecordAdoMD(const IntegerArray &poleId) override;
    void RefreshFieldDefsDS() override;
    bool CanOpen(bool vyvolatChybu) const override;
    void DestroyUpzn() override;
    // Closes the list's window (a list that is not modal frees itself then).
    void Close() override;
    void SetGridFont(int size, const QString &name) override;
    TDetailCardKind DetailCardKind() const override;
    bool DetailHasGrid() const override;
    void SetDetailGridFont(int size, const QString &name) override;
    int TabSetDetailIndex() const override;
    void TabSetDetailChange(int newTab) override;
    bool GetDetailMultiThread() const override;

protected:
    TfFormUrSezn *m_list;
};
