#pragma once
// The base of every form that edits one record. A descendant supplies the
// record class, creates the record bound to its memory dataset, its details
// and its controls; the base opens the form in one of four styles, loads or
// creates the record, switches between browsing and edit mode, guards the
// record with the multi-user lock while it is changed, saves it in one
// transaction with its details and number-series numbering, and shows the
// short help of the focused control.

#include "ChybaPristupu.h"
#include "uClassMX.h"
#include "uFormUrEditClass.h"
#include "uKratkyPopis.h"
#include "uFormMX.h"
#include "uUrPripojeni.h"
#include "uUrSpol.h"

#include <QPointer>
#include <memory>

class DBGrid;
class DataSet;
class DataSource;
class TDBEditCisRada;
class Field;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QWidget;
class TDetail;
class TDetailList;
class TKratkyPopisPanel;
class TStdZaznamBaseClass;
class TValidateMsg;
struct TUpznEditPage;
class TZaznamBase;
class TZaznamClass;
class TfFormUrSeznBase;
class TfFormUrEdit;
class TfPripojeneDokFormUr;
class TfVolnePoziceForm;


// Whether numbers are drawn as soon as a series is chosen (else at save):
// the running data module's answer. Without a data module (forms used on
// their own) the value set here, False unless set.
bool PridelovatCisloPredem();
void SetPridelovatCisloPredem(bool value);

class TfFormUrEdit : public TFormMX, public IFormUrEditRun, public IKratkyPopisForm {
public:
    explicit TfFormUrEdit(TFormUrEditFlags flags, QWidget *parent = nullptr);
    ~TfFormUrEdit() override;

    // Opens an editor of class F. fsHidden returns the initialised form,
    // which the caller shows and frees; fsShowSingle and fsShowMultiple the
    // shown form (it frees itself on close); fsShowModal runs it and returns
    // null, the outcome in *result.
    template <class F>
    static F *OpenForm(const TFormUrEditOpen &args, TFormUrEditResult *result = nullptr)
    {
        return static_cast<F *>(OpenFormOf(
            args, [](QWidget *w) { return dynamic_cast<F *>(w) != nullptr; },
            [flags = args.Flags] { return std::unique_ptr<TfFormUrEdit>(new F(flags)); }, result));
    }
    // The same with a form the caller created (it takes ownership).
    static TfFormUrEdit *OpenCreated(std::unique_ptr<TfFormUrEdit> form, const TFormUrEditOpen &args,
                                     TFormUrEditResult *result = nullptr);

    // What code below the edit forms runs of an opened form.
    TfFormUrEdit &EditForm() override { return *this; }
    void RunModal() override { ShowModal(); }
    bool RunSaved() const override { return Res(); }
    int RunId() const override { return ID(); }

    // --- State ---
    int ID() const { return FID; }
    bool NewRecord() const { return FNewRecord; }
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool value);
    bool DataChanged() const { return GetDataChanged(); }
    void SetDataChanged(bool value);
    bool LockEvent() const override { return FLockEvent > 0; }
    void SetLockEvent(bool value) override { FLockEvent += value ? 1 : -1; }
    QWidget *KratkyPopisWidget() override { return this; }
    bool ReadOnly() const { return FReadOnly; }
    bool PriUzavreniNeukladat() const { return FPriUzavreniNeukladat; }
    void SetPriUzavreniNeukladat(bool value);
    void SetStatusBarText(const QString &value);
    QString StatusBarText() const;
    TZaznamBase *Zaznam() const { return FZaznam.get(); }
    DataSet *Master() const { return FdsMaster; }
    TDetailList &Details() const { return *DetailList; }
    TValidateMsg &ValidateMsg() const { return *FValidateMsg; }
    const TPripojeni &Pripojeni() const { return FPripojeni; }
    TTypTabAg GetTypTabAg() const;
    virtual const TZaznamClass *GetZaznamClass() const { return nullptr; }

    // --- Save cycle ---
    // True when saved, False on "No"; Cancel or a failed check abort silently.
    virtual bool DataSave(bool neptatSe, bool aValidateData);
    virtual bool ValidateData(bool zobrazitInfoWarn);
    virtual bool IsCisloUnique();
    // The open lists of the record learn of the save.
    void RefreshSezn(const StringArray &changeFieldNames);

    // --- Number series ---
    bool UsesCisRada() const;
    // Assigns a number from the chosen series now or marks it for the save.
    void PriradCisloZRady();
    // The next number of the chosen series; with zapisHodnotu the counter moves on.
    QString GetNextCislo(bool zapisHodnotu);
    // Clears the number and the series choice.
    void VynulujCislo();
    // Chooses a series of a class: none, the only one, or the user's pick
    // (Null when cancelled); with nezobrazovatDialog several leave result as given.
    static void VyberCisRadu(const TStdZaznamBaseClass &cls, int typ, Variant &result, bool nezobrazovatDialog = false,
                             const IntegerArray &poleZakazanaId = {}, const IntegerArray &poleId = {},
                             int kodPokl = 0);
    // The number edit's handlers (bound by AfterInit).
    void EditCisRadaUpdateData();
    void EditCisRadaButtonClick();
    bool FieldCisRadaPending() const;
    bool FieldCisRadaChanged() const { return FFieldCisRadaChanged; }

    // Form parts a descendant or a test reaches by name.
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsZakladni = nullptr, *tsVP = nullptr, *tsUpzn = nullptr, *TSPripojeneDok = nullptr;
    QWidget *PanelPozadi = nullptr;
    QWidget *panelBtn = nullptr;
    QPushButton *btnSave = nullptr, *BtnClose = nullptr;
    QToolButton *SBEdit = nullptr, *SBPoznText = nullptr, *sbSysInfo = nullptr, *sbTisk = nullptr;
    QWidget *ToolBarMX1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    TKratkyPopisPanel *KratkyPopis() const { return FKratkyPopis; }
    // The user-field page and the attachments list; null without the feature.
    TfVolnePoziceForm *VolnePoziceForm() const { return FfVolnePoziceForm; }
    TfPripojeneDokFormUr *PripojeneDokForm() const { return FfPripojeneDokForm; }
    QString GetLogoResNameForPanel() const override { return GetLogoResName(); }

    // Dataset handlers for descendants to bind (the base binds them to the
    // master in AfterInit and to details as they are created).
    void mdAfterChangeRecord(DataSet &);
    void BeforeEditMasterDataset(DataSet &);
    void BeforeEditDetail(DataSet &ds);
    void BeforeInsertDetail(DataSet &ds);
    virtual void BeforeDeleteDetail(DataSet &ds);
    // Enter in a detail grid that always shows its editor: an empty lookup or
    // pick-list cell drops its list down, any other cell moves on to the next
    // column. Sets key to 0 when it took the key.
    void DBGridDetailKeyPress(DBGrid &grid, int &key);
    // Adds a detail and binds its dataset's and grid's handlers to the form.
    TDetail &AddDetail(std::unique_ptr<TDetail> detail);

    void BtnCloseClick();
    void btnSaveClick();
    void SBEditClick();
    void SBPoznTextClick();
    void SBLogClick();
    // The administrator's raw view of the record's fields.
    void ZaznamData();
    // The notification page shown: its editor is built the first time.
    void tsUpznShow();

    // The copy name of a copied record.
    static QString GetNazevKopie(const QString &nazev);

    // The lifecycle; public so that a hidden form can be driven by code.
    virtual void Init();
    virtual void AfterInit();
    virtual void NewDataToMD(bool neptatSeNaCisRadu, int typCisRady);
    virtual void TableToMD();
    virtual void DataToForm();

protected:
    bool GetRes() const override { return FDataSaved; }
    virtual bool GetDataChanged() const { return FDataChanged; }
    virtual void SetEnabledControls();
    virtual void PrepareCopiedRecord();
    virtual bool SkipTableWrite() const { return true; }
    virtual void UpznToMD();
    virtual void AfterSaveHook() {}
    virtual void ValidateFormData() {}
    virtual void MDToTable();
    virtual int AskSaveRecord();
    virtual bool HideKratkyPopis() const { return false; }
    // The notification page's editor in its short layout.
    virtual bool GetUpznZkracenaVerze() const { return false; }
    virtual QString GetLogoResName() const { return QStringLiteral("AplLogo_48"); }
    virtual void SetPageImages();
    virtual void SetDisplayLabelsDataset();
    virtual bool CanOpenForm() const { return true; }
    virtual int GetTypCisRady() const { return 0; }
    virtual int GetKodPokl() const { return 0; }
    virtual bool CanEditByRights() const;
    // Disables (labels greyed) the controls of the fields named in a ";" list.
    void DisableControlsFromParSys(const QString &fieldList);
    // The change-log viewer of the record and its details.
    virtual void ShowChangeLog();

public:
    // The element name of the form's short help.
    QString GetKratkyPopisKey() const override;
    // The form's class name, the key of its short help.
    virtual QString ClassName() const { return QStringLiteral("TfFormUrEdit"); }
    // The name of the series chosen for a pending number.
    QString NazevCisRady() const;
    // Scroll Lock: on a new record with a "KodUziv", another user logs in
    // (the shell's log-in dialog) and the record becomes theirs.
    void PrihlasitJinehoUzivatele();

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

    // Set by the descendant.
    std::unique_ptr<TZaznamBase> FZaznam;
    DataSet *FdsMaster = nullptr;
    TDBEditCisRada *FEditCisRada = nullptr;
    std::unique_ptr<TDetailList> DetailList;

    int FID = -1;
    bool FNewRecord = false;
    TPripojeni FPripojeni;
    QPointer<TfFormUrSeznBase> FSender;
    int FIdSablona = -1;
    bool FJeVzor = false;
    bool FFieldCisRadaChanged = false;
    QString CisloPevnaCast;
    int CisloPromennaCast = 0;
    QString FTextSaveRecord;
    bool FLockEditMode = false;

private:
    using FormMatch = std::function<bool(QWidget *)>;
    using FormFactory = std::function<std::unique_ptr<TfFormUrEdit>()>;
    static TfFormUrEdit *OpenFormOf(const TFormUrEditOpen &args, const FormMatch &isOfClass,
                                    const FormFactory &create, TFormUrEditResult *result);
    static TfFormUrEdit *OpenPrepared(std::unique_ptr<TfFormUrEdit> form, const TFormUrEditOpen &args,
                                      TFormUrEditResult *result);
    void forceEditMode(bool value);
    // Every control of the form takes the edit mode (or browsing) through its data source.
    void applyEditState(bool edit);
    // The steps of MDToTable.
    bool checkConcurrency();
    bool numberBeforeWrite(bool &assigned);
    bool drawNumberAtSave();
    void buildUi();
    void showFirstUseHint();
    bool releaseLock();

    std::unique_ptr<TValidateMsg> FValidateMsg;
    std::unique_ptr<TUpznEditPage> FfrmUrUpznEdit;
    TfVolnePoziceForm *FfVolnePoziceForm = nullptr;    // a child of the form
    TfPripojeneDokFormUr *FfPripojeneDokForm = nullptr; // a child of the form
    TKratkyPopisPanel *FKratkyPopis = nullptr;
    QLabel *FStatusLabel = nullptr;
    int FLockEvent = 0;
    bool FDataChanged = false;
    bool FDataSaved = false;
    bool FEditMode = false;
    bool FReadOnly = false;
    bool FPriUzavreniNeukladat = false;
    bool FAutoFree = false;
    bool FFormClosing = false;
    bool FLocked = false; // this form holds the record's lock
    TTypTabAg FLockTypTabAg;
    int FLockId = -1;
    bool FHintShown = false;
};


// The pages an edit form gets from its record class's features: the
// user-defined fields, the attached documents and the change-log viewer
// (uFormUrEditPages.cpp).
// Builds the user-field page of a class with user fields; null otherwise.
TfVolnePoziceForm *AttachVolnePozice(TfFormUrEdit &form);
// Builds the attachments page and its detail of a class with attachments
// (when the data module names an attachment class); null otherwise.
TfPripojeneDokFormUr *AttachPripojeneDok(TfFormUrEdit &form);
// The definitions dialog for the form's table; when they changed, the
// user-field editors are rebuilt keeping the dataset's rows.
void OpenVolnePoziceEdit(TfFormUrEdit &form, TfVolnePoziceForm &panel);
// The change-log viewer of the form's record and details.
void ShowFormUrEditLog(TfFormUrEdit &form);
