/*
 * Runs the life of a record's editing window: opening it over a stored, copied or new record,
 * switching between viewing and editing, tracking changes, and saving or dropping them on close.
 * OpenPrepared drives the order: Init, AfterInit, data into the datasets, DataToForm,
 * forceEditMode, and only then the window is shown. A user's change reaches mdAfterChangeRecord
 * through the dataset events, which marks the form as changed and takes the record lock in
 * SetDataChanged. Code here that fills datasets itself holds a TFormLockEvent, and the handlers
 * then stand aside. Details added through AddDetail share the master's edit mode, change flag and
 * lock.
 */
#include "uFormUrEdit.h"
#include "FormPieces.h"

#include "SignalGuard.h"
#include "uTabUr.h"
#include "ControlsServices.h"

#include "StrUtilsMX.h"
#include <QCheckBox>
#include <typeinfo>
#include <utility>
#include "ControlsServices.h"
#include "AdoDbMX.h"
#include "IniFile.h"
#include "uTabSpolUr.h"
#include "uZaznamDelete.h"
#include "FieldTypes.h"
#include "DateTime.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "GridColumn.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DBFieldControl.h"
#include "DialogService.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uDBEls.h"
#include "uDBGridMX.h"
#include "uDBNavigatorMX.h"
#include "ChybaPristupu.h"
#include "ScopeGuard.h"
#include "DatasetDisplayFormat.h"
#include "uDetail.h"
#include "uDBEditCisRada.h"
#include "uFormUrSeznBase.h"
#include "uFormUrSeznList.h"
#include "uInputDBGrid.h"
#include "uRtfEdit.h"
#include "uSortBase.h"
#include "uStdZaznamBase.h"
#include "uCisZaznam.h"
#include "uUrClass.h"
#include "uUrServiceWrapper.h"
#include "uValidateMsg.h"
#include "UrFormsServices.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool g_pridelovatCisloPredem = false;

// Gives whatever window is active, of any class, or null; the caller has to compare the type
// itself before treating it as a form of its own kind.
QWidget *activeEditForm()
{
    return QApplication::activeWindow();
}

// Hands the Enter key of a detail grid and of its cell editors to the form
// before the grid's own handling. The editors come and go in the viewport;
// each gets this filter when it is polished, after the grid's delegate put
// its own, so this one runs first.
class DetailGridKeys : public QObject {
public:
    // The grid is the parent of the filter and frees it, so nobody else needs to keep a pointer.
    // Both the grid and its viewport are watched, because keys and new editors can arrive at
    // either.
    DetailGridKeys(DBGrid &grid, std::function<void(int &key)> onKey) : QObject(&grid), m_onKey(std::move(onKey))
    {
        grid.installEventFilter(this);
        grid.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) w->installEventFilter(this);
        } else if (event->type() == QEvent::KeyPress) {
            // The handler gets a copy of the key by reference. Setting it to 0 means the key is
            // used up and the event stops here; any other value lets the grid act on Enter as
            // usual.
            int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onKey(key);
                if (key == 0) return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int &key)> m_onKey;
};

const QString kZaznamNelzeUpravovat = QStringLiteral("Záznam nelze upravovat");

} // namespace

// The module's own setting wins; the value stored by SetPridelovatCisloPredem counts only while
// TabUr() gives no module.
bool PridelovatCisloPredem()
{
    if (const TTabUr *modul = TabUr()) return modul->PridelovatCisloPredem();
    return g_pridelovatCisloPredem;
}

void SetPridelovatCisloPredem(bool value)
{
    g_pridelovatCisloPredem = value;
}

// --- Construction ---

TfFormUrEdit::TfFormUrEdit(TFormUrEditFlags flags, QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fFormUrEdit"));
    DetailList = std::make_unique<TDetailList>(this);
    // The flags only give the starting mode. The controls are brought into line later, when
    // OpenPrepared passes the final mode through forceEditMode.
    FEditMode = flags.contains(faefEditMode);
    FReadOnly = flags.contains(faefReadOnly);
    FValidateMsg = std::make_unique<TValidateMsg>();
    FTextSaveRecord = QStringLiteral("Uložit záznam?");
    buildUi();
}

TfFormUrEdit::~TfFormUrEdit()
{
    // The short-help panel follows the focus and asks this form for its lock;
    // as a child widget it would live on until QWidget's destructor, where
    // deleting the other children moves the focus while this form is gone.
    delete std::exchange(FKratkyPopis, nullptr);
    // A form freed with unsaved changes (the program ending) gives the lock back.
    releaseLock();
}

// Builds the frame from top to bottom: colour line, tool bar, pages, button bar, status bar. All
// four pages are created here whatever the record class; AfterInit later hides the tabs that the
// record has no use for.
void TfFormUrEdit::buildUi()
{
    setWindowTitle(QStringLiteral("Záznam"));
    // The short-help panel goes in front of the form's column.
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *outer = new QVBoxLayout;
    root->addLayout(outer, 1);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The form's light yellow: the line over the tool bar and the button bar.
    const QColor stripColor(254, 235, 175);
    outer->addWidget(MakeColorStrip(this, QStringLiteral("panelCaraTop"), stripColor, 4));

    ToolBarMX1 = new QWidget(this);
    ToolBarMX1->setObjectName(QStringLiteral("ToolBarMX1"));
    auto *tb = new QHBoxLayout(ToolBarMX1);
    tb->setContentsMargins(4, 2, 4, 2);
    auto tool = [this, tb](QToolButton *&b, const char *name, const char *text) {
        b = new QToolButton(ToolBarMX1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        tb->addWidget(b);
    };
    tool(SBEdit, "SBEdit", "Opravit údaje");
    // A checkable button flips before its clicked signal arrives, so SBEditClick reads the wanted
    // mode from isChecked(), and SetEditMode has to flip the button back when it refuses the
    // switch.
    SBEdit->setCheckable(true);
    SBEdit->setShortcut(QKeySequence(Qt::Key_F6));
    tool(SBPoznText, "SBPoznText", "Textová poznámka");
    tool(sbSysInfo, "sbSysInfo", "Protokol změn");
    tool(sbTisk, "sbTisk", "Tisk");
    // Shown by a form that prints its record; elsewhere it would do nothing.
    sbTisk->setVisible(false);
    tb->addStretch();
    outer->addWidget(ToolBarMX1);
    QObject::connect(SBEdit, &QToolButton::clicked, this, Guarded([this] { SBEditClick(); }));
    QObject::connect(SBPoznText, &QToolButton::clicked, this, Guarded([this] { SBPoznTextClick(); }));
    QObject::connect(sbSysInfo, &QToolButton::clicked, this, Guarded([this] { SBLogClick(); }));

    PanelPozadi = new QWidget(this);
    PanelPozadi->setObjectName(QStringLiteral("PanelPozadi"));
    auto *pl = new QVBoxLayout(PanelPozadi);
    pl->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(PanelPozadi);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto page = [this](QWidget *&w, const char *name, const char *caption) {
        w = new QWidget(PageControl1);
        w->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(w, QString::fromUtf8(caption));
    };
    page(tsZakladni, "tsZakladni", "Základní údaje");
    page(tsVP, "tsVP", "Volné údaje");
    page(tsUpzn, "tsUpzn", "Text k upozornění");
    page(TSPripojeneDok, "TSPripojeneDok", "Dokumenty");
    auto *upznLayout = new QVBoxLayout(tsUpzn);
    upznLayout->setContentsMargins(0, 0, 0, 0);
    auto *panelUpzn = new QWidget(tsUpzn);
    panelUpzn->setObjectName(QStringLiteral("PanelUpzn"));
    new QVBoxLayout(panelUpzn);
    panelUpzn->layout()->setContentsMargins(0, 0, 0, 0);
    upznLayout->addWidget(panelUpzn);
    // The editor of the notification text is built when its page is first shown. The page is
    // recognised by its widget and not by its index, so the order of the tabs does not matter.
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this](int index) {
        if (PageControl1->widget(index) == tsUpzn) RunGuarded([this] { tsUpznShow(); });
    }));
    pl->addWidget(PageControl1);
    outer->addWidget(PanelPozadi, 1);

    QWidget *panel1 = MakeColorStrip(this, QStringLiteral("Panel1"), stripColor);
    auto *bl = new QHBoxLayout(panel1);
    bl->setContentsMargins(6, 4, 6, 4);
    bl->addStretch();
    panelBtn = new QWidget(panel1);
    panelBtn->setObjectName(QStringLiteral("panelBtn"));
    auto *pbl = new QHBoxLayout(panelBtn);
    pbl->setContentsMargins(0, 0, 0, 0);
    btnSave = AddRowButton(pbl, panelBtn, QStringLiteral("Uložit"), QStringLiteral("btnSave"));
    // Save becomes available with the first change: SetDataChanged enables and disables the button
    // together with the flag.
    btnSave->setEnabled(false);
    BtnClose = AddRowButton(pbl, panelBtn, QStringLiteral("Zavřít"), QStringLiteral("BtnClose"));
    bl->addWidget(panelBtn);
    outer->addWidget(panel1);
    QObject::connect(btnSave, &QPushButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    QObject::connect(BtnClose, &QPushButton::clicked, this, Guarded([this] { BtnCloseClick(); }));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    FStatusLabel = new QLabel(StatusBar1);
    StatusBar1->addWidget(FStatusLabel, 1);
    // Hidden as long as there is no text; SetStatusBarText shows the bar and makes the window
    // taller for it.
    StatusBar1->setVisible(false);
    outer->addWidget(StatusBar1);

    PageControl1->setCurrentIndex(0);
    if (IsAdminParam()) {
        // The raw field view of the record, an administrator's tool.
        auto *admin = new QToolButton(ToolBarMX1);
        admin->setObjectName(QStringLiteral("sbZaznamData"));
        admin->setText(QStringLiteral("Zaznam data"));
        admin->setAutoRaise(true);
        // The stretch is the last item of the tool bar, so count() - 1 puts the button in front of
        // it: with four tools and the stretch, five items, it goes in at index 4, right after
        // sbTisk.
        tb->insertWidget(tb->count() - 1, admin);
        QObject::connect(admin, &QToolButton::clicked, this, Guarded([this] { ZaznamData(); }));
    }
}

// --- Opening ---

TfFormUrEdit *TfFormUrEdit::OpenFormOf(const TFormUrEditOpen &args, const FormMatch &isOfClass,
                                       const FormFactory &create, TFormUrEditResult *result)
{
    // The guard gives the normal cursor back on each early way out of the style checks, by return
    // as well as by exception.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TfFormUrEdit *open = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isOfClass(w) && w->isVisible()) {
            // The cast is unchecked, so isOfClass must accept nothing but widgets that really are
            // TfFormUrEdit forms.
            open = static_cast<TfFormUrEdit *>(w);
            break;
        }
    switch (args.Style) {
    case fsHidden:
        break;
    // One window of the class at a time. If record 5 is open, a request for 5 brings that window
    // forward and returns it; a request for 8 also brings it forward, but then tells the user to
    // close it and aborts.
    case fsShowSingle:
        if (open) {
            if (open->isMinimized()) open->showNormal();
            open->Show();
            if (open->FID != args.Id) {
                MsgBox(QStringLiteral("Uzavřete otevřené okno"), MB_ICONWARNING);
                Abort();
            }
            return open;
        }
        break;
    case fsShowMultiple:
        if (open && open->FID == args.Id) {
            if (open->isMinimized()) open->showNormal();
            open->Show();
            return open;
        }
        break;
    // The test of Id >= 0 leaves new records out: with Id -1 a form can open while another new
    // record is being entered, whereas a stored record that the found window already shows is
    // refused.
    case fsShowModal:
        if (open && args.Id >= 0 && open->FID == args.Id)
            RaiseError(QStringLiteral("Pokus o znovuotevření stejného záznamu. Uzavřete v aplikaci všechna okna."),
                       MB_ICONWARNING);
        break;
    default:
        RaiseError(QStringLiteral("Divná hodnota FormStyle!"));
    }
    std::unique_ptr<TfFormUrEdit> form = create();
    // The cursor is restored by hand before OpenPrepared, because a modal form runs its whole
    // dialog inside that call and the user would work under the wait cursor. Dismissing the guard
    // keeps the cursor from being restored twice.
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    return OpenPrepared(std::move(form), args, result);
}

TfFormUrEdit *TfFormUrEdit::OpenCreated(std::unique_ptr<TfFormUrEdit> form, const TFormUrEditOpen &args,
                                        TFormUrEditResult *result)
{
    return OpenPrepared(std::move(form), args, result);
}

// The common path of OpenFormOf and OpenCreated. The arguments are copied into the form before
// Init, since the loading steps read FID, FPripojeni and FIdSablona from it. The form belongs to
// the local unique_ptr until release(), so an exception in any step before that destroys it, and
// its destructor gives back a lock already taken.
TfFormUrEdit *TfFormUrEdit::OpenPrepared(std::unique_ptr<TfFormUrEdit> form, const TFormUrEditOpen &args,
                                         TFormUrEditResult *result)
{
    MX_ASSERT(form->CanOpenForm());
    TfFormUrEdit &f = *form;
    f.FAutoFree = args.Style == fsShowModal;
    f.FSender = args.Sender;
    f.FPripojeni = args.Pripojeni;
    f.FID = args.Id;
    // Only -1 means a new record. NewDataToMD gives the same id to a copy made from a template.
    f.FNewRecord = args.Id == -1;
    f.FIdSablona = args.IdSablona;
    f.FJeVzor = args.JeVzor;

    // A second editor of the same class cascades over the first.
    if (QWidget *active = activeEditForm(); active && typeid(*active) == typeid(f))
        f.move(active->pos() + QPoint(20, 20));

    if (!f.HideKratkyPopis() && !f.FKratkyPopis) f.FKratkyPopis = TKratkyPopisPanel::Attach(&f);
    // AfterInit has to come before the data: it attaches the extra pages, the dataset handlers and
    // the display formats that the loaded values are shown with.
    f.Init();
    f.AfterInit();
    if (f.FNewRecord) {
        f.DetailList->OpenMDs();
        f.NewDataToMD(args.Flags.contains(faefNeptatSeNaCiselnouRadu), args.TypCisRady);
        f.sbSysInfo->setVisible(false);
    } else {
        f.TableToMD();
    }
    f.DataToForm();

    const TZaznamClass *cls = f.GetZaznamClass();
    if (f.FNewRecord) {
        if (cls && cls->GetPristup(tpNovy) > 0) ChybaPristupu(cls->GetPristup(tpNovy));
        // Forced as for a stored record: the flags may have set the mode
        // already, and the button and the controls must show it.
        f.forceEditMode(true);
    } else if (args.Flags.contains(faefEditMode)) {
        // A missing right is no error here: the form just opens for viewing. With a right number
        // of 0 it opens for editing, with number 7 only if the user holds right 7.
        f.forceEditMode(!cls || cls->GetPristup(tpOprava) < 1 ? true : f.CanEditByRights());
    } else {
        f.forceEditMode(false);
    }

    switch (args.Style) {
    case fsShowModal: {
        f.setWindowModality(Qt::ApplicationModal);
        DialogRequest request{QStringLiteral("FormUrEdit"), f.windowTitle(), QString(), {}, 0};
        Dialogs().exec(f, request);
        // The closed form can still be read, because the unique_ptr owns it and WA_DeleteOnClose
        // is not set for this style. The caller gets a null pointer and learns the outcome only
        // from result, which may be null.
        if (result) {
            result->Saved = f.FDataSaved;
            result->Id = f.FID;
        }
        return nullptr; // the form goes with `form`
    }
    case fsShowSingle:
    case fsShowMultiple:
        // From here the window owns itself: closing it deletes it, and the returned pointer is
        // valid only until then.
        f.setAttribute(Qt::WA_DeleteOnClose);
        f.Show();
        return form.release();
    default:
        // A form that was not shown goes to the caller together with its ownership.
        // WA_DeleteOnClose is not set, so closing does not free it.
        return form.release();
    }
}

void TfFormUrEdit::Init()
{
    SetPageImages();
}

// Connects the form with its record class and its master dataset. It relies on what Init has set
// up: the handlers go only to a master and a series editor that already exist at this point.
void TfFormUrEdit::AfterInit()
{
    const TZaznamClass *cls = GetZaznamClass();
    auto hideTab = [this](QWidget *page) {
        const int i = PageControl1->indexOf(page);
        if (i >= 0) PageControl1->setTabVisible(i, false);
    };
    // A null from either attach call means that the form has no such page, and its tab is hidden.
    // The page widget itself stays, so tsVP and TSPripojeneDok remain valid pointers.
    FfVolnePoziceForm = AttachVolnePozice(*this);
    FfPripojeneDokForm = AttachPripojeneDok(*this);
    if (!FfVolnePoziceForm) hideTab(tsVP);
    if (!cls || !cls->GetMaUpzn()) hideTab(tsUpzn);
    if (!FfPripojeneDokForm) hideTab(TSPripojeneDok);

    if (FEditCisRada) {
        FEditCisRada->OnButtonClick = [this](DBEdit &, int index, bool) {
            if (index == 0) EditCisRadaButtonClick();
        };
        FEditCisRada->OnUserUpdate = [this] { EditCisRadaUpdateData(); };
        // While FieldCisRadaPending() holds, the field displays the name of the number series
        // instead of its value, and nothing at all while its editor has the focus, so that the
        // name is not there to be edited as if it were the number.
        if (Field *f = FdsMaster ? FdsMaster->FindField(FEditCisRada->DataField()) : nullptr)
            f->OnGetText = [this](Field &field, QString &text, bool displayText) {
                if (FieldCisRadaPending())
                    text = FEditCisRada && FEditCisRada->hasFocus() ? QString() : NazevCisRady();
                else
                    text = field.FormatValue(field.Value(), displayText);
            };
    }
    if (FdsMaster) {
        SBPoznText->setVisible(FdsMaster->FindField(QStringLiteral("PoznText")) != nullptr);
        if (cls) SetDisplayFormatDataset(*cls, *FdsMaster);
        SetDisplayLabelsDataset();
        // BeforeEdit checks the mode first and raises outside edit mode, so the row never opens.
        // Once an insert or an edit has begun, the shared handler marks the form as changed and
        // takes the lock.
        auto changed = [this](DataSet &ds) { mdAfterChangeRecord(ds); };
        FdsMaster->AfterInsert = changed;
        FdsMaster->AfterEdit = changed;
        FdsMaster->BeforeEdit = [this](DataSet &ds) { BeforeEditMasterDataset(ds); };
    }
}

void TfFormUrEdit::SetPageImages()
{
    const struct {
        QWidget *page;
        const char *res;
    } pages[] = {{tsZakladni, "zaznam_16"},
                 {tsVP, "volne_udaje_16"},
                 {TSPripojeneDok, "prilozene_dokumenty_16"},
                 {tsUpzn, "upzn_16"}};
    for (const auto &p : pages) {
        const int i = LoadBitmapFromRes(QString::fromLatin1(p.res));
        // A negative index means that no picture was loaded for the name; the tab then stays
        // without an icon.
        if (i >= 0) PageControl1->setTabIcon(PageControl1->indexOf(p.page), ImageList16().at(i));
    }
}

// Copies the labels of the record class to the master's fields and those of each detail's class to
// the detail's fields. A definition without a label, or without a matching field in the dataset,
// is passed over.
void TfFormUrEdit::SetDisplayLabelsDataset()
{
    const TZaznamClass *cls = GetZaznamClass();
    auto apply = [](const TZaznamClass &c, DataSet &ds) {
        for (const TFieldDefMX &d : c.GetFieldDefsMX()) {
            if (d.DisplayLabel.isEmpty()) continue;
            Field *f = ds.FindField(d.FieldName);
            if (!f) continue;
            QString label = d.DisplayLabel;
            // A bar separates the parts of a label: "|Adresa|Ulice" first loses its leading bar
            // and then becomes "Adresa - Ulice". Without the first step the text would begin with
            // a dash.
            if (label.startsWith(QLatin1Char('|'))) label.remove(0, 1);
            f->SetDisplayLabel(label.replace(QLatin1Char('|'), QStringLiteral(" - ")));
        }
    };
    if (cls && FdsMaster) apply(*cls, *FdsMaster);
    for (int i = 0; i < DetailList->Count(); ++i) {
        TDetail &d = DetailList->GetDetail(i);
        apply(d.ZaznamClass(), d.MD());
    }
}

// Fills the master with one new row, from the defaults or from a template, and may give it a
// number from a series. The event lock is held throughout, so the values filled in here do not
// count as changes by the user.
void TfFormUrEdit::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    if (!FZaznam || !FdsMaster) return;
    TFormLockEvent lock(*this);
    FdsMaster->Append();
    if (FIdSablona < 0) {
        FZaznam->SetDefaultValues();
    } else {
        // The template is loaded into a record of its own and copied over. SetId(-1) turns the
        // copy into a new record, and PrepareCopiedRecord comes last because it overwrites values
        // that Assign has just brought in.
        auto sablona = FZaznam->Class().Create(FPripojeni);
        sablona->Load(FIdSablona);
        FZaznam->Assign(*sablona);
        FZaznam->ClearOldData();
        FZaznam->SetId(-1);
        PrepareCopiedRecord();
    }
    if (UsesCisRada() && !neptatSeNaCisRadu) {
        // A form whose UsesCisRada() is true must have a record class derived from
        // TStdZaznamBaseClass, as the cast below is not checked. The id starts as null, and
        // whatever VyberCisRadu leaves in it is written to the row.
        Variant id = Variant::null();
        VyberCisRadu(static_cast<const TStdZaznamBaseClass &>(FZaznam->Class()), typCisRady, id, false, {}, {},
                     GetKodPokl());
        FdsMaster->FieldByName(QStringLiteral("_IdCisRady"))->SetValue(id);
        PriradCisloZRady();
    }
    // Posting ends the insert, so that the user's first change opens a new edit and fires
    // AfterEdit, which marks the form as changed. A row left open here would take changes without
    // that event.
    if (FdsMaster->State() == dsEdit || FdsMaster->State() == dsInsert) FdsMaster->Post();
}

// The suffix is added only once: "Smlouva" gives "Smlouva - Kopie", and a copy of that copy keeps
// the same name.
QString TfFormUrEdit::GetNazevKopie(const QString &nazev)
{
    const QString suffix = QStringLiteral(" - Kopie");
    return nazev.endsWith(suffix) ? nazev : nazev + suffix;
}

// Runs on a row that already holds the template's values and replaces those that belong to the
// original: the note, the name, the deletion mark, the date and the user. Fields that the dataset
// does not have are passed over.
void TfFormUrEdit::PrepareCopiedRecord()
{
    auto set = [this](const char *name, const Variant &value) {
        if (Field *f = FdsMaster->FindField(QString::fromLatin1(name))) f->SetValue(value);
    };
    set("PoznText", Variant::null());
    if (Field *f = FdsMaster->FindField(QStringLiteral("nazev"))) f->SetValue(Variant(GetNazevKopie(f->AsString())));
    const QString del = FZaznam->Class().GetFieldDel();
    // The temporary array from toLatin1() lives until the end of the statement, which is long
    // enough for set to use its pointer.
    if (!del.isEmpty()) set(del.toLatin1().constData(), Variant(false));
    set("dZaloz", Variant(TDateTime(Date())));
    set("KodUziv", Variant(UrAktualniKodUziv()));
}

// The details must know the master's id before they read their rows, so SetIdRec comes first.
// Without the event lock the loading itself would be taken for a change and would ask for the
// record lock.
void TfFormUrEdit::TableToMD()
{
    TFormLockEvent lock(*this);
    if (FZaznam) FZaznam->Load(FID);
    DetailList->SetIdRec(FID);
    DetailList->TablesToMDs();
}

// Shows the note button in bold when the record has a note. SBPoznTextClick calls this again after
// the note was edited, so it has to cope with being run repeatedly.
void TfFormUrEdit::DataToForm()
{
    QFont f = SBPoznText->font();
    const Field *pozn = FdsMaster ? FdsMaster->FindField(QStringLiteral("PoznText")) : nullptr;
    f.setBold(pozn && !pozn->AsString().isEmpty());
    SBPoznText->setFont(f);
}

TTypTabAg TfFormUrEdit::GetTypTabAg() const
{
    const TZaznamClass *cls = GetZaznamClass();
    return cls ? cls->GetTypTabAg() : TTypTabAg{};
}

// --- Edit mode ---

bool TfFormUrEdit::CanEditByRights() const
{
    const TZaznamClass *cls = GetZaznamClass();
    // No record class, or a right number of 0 or less, means that there is no right to ask for and
    // editing is allowed.
    if (!cls || cls->GetPristup(tpOprava) <= 0) return true;
    return UrMaPristup(cls->GetPristup(tpOprava));
}

// SetEditMode returns at once when the mode does not change. Storing the opposite value first
// makes it run in full, so that the button, the colours, the data sources and the details all take
// the mode.
void TfFormUrEdit::forceEditMode(bool value)
{
    FEditMode = !value;
    SetEditMode(value);
}

void TfFormUrEdit::SetEditMode(bool value)
{
    // All that can refuse the switch comes before FEditMode is changed, so after an exception the
    // form is still wholly in its former mode. The controls and details are switched only after
    // that.
    if (value == FEditMode) return;
    {
        // A refused switch puts the button back.
        const auto restore = OnScopeFailure([this] { SBEdit->setChecked(FEditMode); });
        const TZaznamClass *cls = GetZaznamClass();
        if (value && FPripojeni.ReadOnly)
            RaiseError(QStringLiteral("Nelze měnit údaje, protože máte evidenci otevřenou jen pro čtení."));
        if (value && cls && cls->GetPristup(tpOprava) > 0) ChybaPristupu(cls->GetPristup(tpOprava));
        if (value && FReadOnly) RaiseError(QStringLiteral("Záznam je otevřen v režimu pouze pro čtení."), MB_ICONWARNING);
        // Leaving edit mode with changes goes through saving. If DataSave returns false, Abort
        // ends the switch without a message and the form stays in edit mode.
        if (!value && DataChanged() && !DataSave(false, true)) Abort();
    }
    SBEdit->setChecked(value);
    FEditMode = value;
    // An edit still open on the master is dropped, so that no row stays half edited while the form
    // only shows the record. The event lock keeps the handlers out of it.
    if (!value && FdsMaster && FdsMaster->State() == dsEdit) {
        TFormLockEvent lock(*this);
        FdsMaster->Cancel();
    }
    QPalette pal = PanelPozadi->palette();
    pal.setColor(QPalette::WindowText, value ? palette().color(QPalette::WindowText) : QColor(Qt::gray));
    PanelPozadi->setPalette(pal);
    applyEditState(value);
    // Must follow the assignment of FEditMode, from which the colour of the number field is worked
    // out.
    SetEnabledControls();
    for (int i = 0; i < DetailList->Count(); ++i) DetailList->GetDetail(i).SetEditMode(value);
    // Outside edit mode this button is the way back in, so it is shown even if it was hidden
    // before.
    if (!value) SBEdit->setVisible(true);
}

void TfFormUrEdit::applyEditState(bool edit)
{
    // The bound controls follow their data sources: out of edit mode no
    // source of the form lets a control start an edit, so every control
    // bound through it shows its record read-only and holds its buttons and
    // drop-downs off, whatever the form's own rules enable on it. The
    // sources are those of the form's own controls: a drop-down's list in
    // its pop-up window belongs to others too.
    QSet<DataSource *> sources;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->window() != this) continue;
        if (auto *fc = dynamic_cast<DBFieldControl *>(w)) sources.insert(fc->GetDataSource());
        else if (auto *els = dynamic_cast<TCustomDBEls *>(w)) sources.insert(els->GetDataSource());
        else if (auto *g = dynamic_cast<DBGrid *>(w)) sources.insert(g->GetDataSource());
        // The few controls without a field of the record are switched themselves.
        else if (dynamic_cast<QCheckBox *>(w) || dynamic_cast<TDBNavigatorMX *>(w)) w->setEnabled(edit);
    }
    // A control without a data source has put null into the set, and it has to go before the loop
    // uses the pointers. Being a set, it holds a source shared by several controls only once.
    sources.remove(nullptr);
    for (DataSource *s : std::as_const(sources)) s->SetAutoEdit(edit);
}

void TfFormUrEdit::SetEnabledControls()
{
    if (!FEditCisRada) return;
    // Changing the number has a right of its own besides the right to edit. The field is only ever
    // made read-only here and never released, so a form that locked it for its own reasons keeps
    // it locked.
    const TZaznamClass *cls = GetZaznamClass();
    if (cls && cls->GetPristup(tpOpravaCisla) > 0 && !UrMaPristup(cls->GetPristup(tpOpravaCisla)))
        FEditCisRada->SetReadOnly(true);
    const bool grey = FEditCisRada->ReadOnly() || FieldCisRadaPending() || !FEditMode;
    QPalette pal = FEditCisRada->palette();
    const QColor text = palette().color(QPalette::WindowText);
    pal.setColor(QPalette::Text, grey ? text.lighter(150).lighter(150) : text);
    FEditCisRada->setPalette(pal);
}

void TfFormUrEdit::SBEditClick()
{
    HideBalloonHint(QString());
    SetEditMode(SBEdit->isChecked());
}

// --- Changes and the record lock ---

void TfFormUrEdit::mdAfterChangeRecord(DataSet &ds)
{
    if (LockEvent()) return;
    // Another instance holds the record: the change is refused.
    const auto refuse = OnScopeFailure([this, &ds] {
        // Cancel runs under the event lock, so nothing it sets off in the dataset is taken for
        // another change by the user.
        TFormLockEvent lock(*this);
        ds.Cancel();
    });
    SetDataChanged(true);
}

void TfFormUrEdit::BeforeEditMasterDataset(DataSet &)
{
    if (!LockEvent() && !FEditMode) RaiseError(kZaznamNelzeUpravovat);
}

// --- Detail handlers ---

namespace {
const QString kDetailNotEditable = QStringLiteral("Záznam není v režimu oprav. Stiskněte tl. Opravit");
}

// Takes over the detail and ties its dataset to the form, so a change in any of its rows marks the
// whole form as changed and takes the master's record lock. The returned reference is valid while
// DetailList holds the detail.
TDetail &TfFormUrEdit::AddDetail(std::unique_ptr<TDetail> detail)
{
    TDetail &d = DetailList->Add(std::move(detail));
    DataSet &ds = d.MD();
    auto changed = [this](DataSet &set) { mdAfterChangeRecord(set); };
    ds.AfterInsert = changed;
    ds.AfterEdit = changed;
    ds.BeforeEdit = [this](DataSet &set) { BeforeEditDetail(set); };
    ds.BeforeInsert = [this](DataSet &set) { BeforeInsertDetail(set); };
    ds.BeforeDelete = [this](DataSet &set) { BeforeDeleteDetail(set); };
    if (DBGrid *grid = d.Grid()) {
        new DetailGridKeys(*grid, [this, grid](int &key) { DBGridDetailKeyPress(*grid, key); });
        // A deleted row that was already stored stays in the grid until the save, grey and struck
        // out. The value is read for the row being painted, which need not be the current one, and
        // an empty _del counts as not deleted.
        grid->OnGetCellParams = [grid](GridColumn &, GridCellLook &look) {
            DataSet *set = grid->GetDataSet();
            const Field *del = set ? set->FindField(QStringLiteral("_del")) : nullptr;
            if (!del || look.Row < 0 || look.Row >= set->RecordCount() || !VarToBoolDef(set->RowValue(look.Row, del), false)) return;
            look.Foreground = QColor(Qt::gray);
            look.Font.setStrikeOut(true);
        };
    }
    return d;
}

// Makes Enter walk through the cells of a grid with a permanently open editor, or open the choice
// of an empty cell. Setting key to 0 tells DetailGridKeys that Enter is used up; each return that
// leaves it alone passes Enter on to the grid.
void TfFormUrEdit::DBGridDetailKeyPress(DBGrid &grid, int &key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !grid.Options().testFlag(dgAlwaysShowEditor)) return;
    GridColumn *column = grid.SelectedColumn();
    Field *field = column ? column->GetField() : nullptr;
    if (!field) return;
    if (!column->ReadOnly()) {
        QString text;
        // The text is taken from the open editor, since what was just typed may not have reached
        // the field yet; the field's value serves when the editor is neither a combo box nor a
        // line edit.
        if (auto *combo = qobject_cast<QComboBox *>(grid.Editor())) text = combo->currentText();
        else if (auto *line = qobject_cast<QLineEdit *>(grid.Editor())) text = line->text();
        else text = field->AsString();
        if (column->EditButtons.size() == 1) {
            // An empty cell with one button (an ellipsis opening its list)
            // presses it; a handler that clears handled keeps the cursor.
            if (text.isEmpty() && !column->ClickEditButton(0)) {
                key = 0;
                return;
            }
        } else if ((field->FieldKind() == fkLookup || !column->PickList.isEmpty()) && text.isEmpty() &&
                   grid.DropDownEditor(false)) {
            key = 0; // the cursor stays for the choice
            return;
        }
    }
    auto *mx = dynamic_cast<TCustomDBGridMX *>(&grid);
    // Only TCustomDBGridMX knows NextColumn; in another grid the key stays set and the grid
    // handles Enter itself.
    if (!mx) return;
    // The typed text goes into the field before the cursor leaves the cell.
    if (QWidget *editor = grid.Editor())
        QMetaObject::invokeMethod(&grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    mx->NextColumn();
    key = 0;
}

// Builds the text editor on the first visit of the page; later visits find FfrmUrUpznEdit and
// return. Without a factory, a record class or a master dataset the page stays empty.
void TfFormUrEdit::tsUpznShow()
{
    const auto &create = UrFormsServices().CreateUpznEdit;
    const TZaznamClass *cls = GetZaznamClass();
    if (FfrmUrUpznEdit || !create || !cls || !FdsMaster) return;
    const Field *upzn = FdsMaster->FindField(QStringLiteral("Upzn"));
    auto *panel = tsUpzn->findChild<QWidget *>(QStringLiteral("PanelUpzn"));
    FfrmUrUpznEdit = std::make_unique<TUpznEditPage>(create(panel, *cls, FdsMaster, upzn ? upzn->AsString() : QString(),
                                                                 GetUpznZkracenaVerze()));
    // Built after the mode was set: its controls take it now.
    applyEditState(FEditMode);
}

void TfFormUrEdit::UpznToMD()
{
    // A page that was never opened, or whose text was not modified, writes nothing, so the stored
    // text cannot be overwritten by an editor that has nothing new.
    if (!FfrmUrUpznEdit || !FdsMaster || !FfrmUrUpznEdit->Modified || !FfrmUrUpznEdit->Modified()) return;
    Field *upzn = FdsMaster->FindField(QStringLiteral("Upzn"));
    if (!upzn) return;
    const QString xml = FfrmUrUpznEdit->GetXml ? FfrmUrUpznEdit->GetXml() : QString();
    TFormLockEvent lock(*this);
    if (FdsMaster->State() != dsEdit && FdsMaster->State() != dsInsert) FdsMaster->Edit();
    // An empty text is stored as null. The row is not posted here and stays open for whoever
    // called.
    upzn->SetValue(xml.isEmpty() ? Variant::null() : Variant(xml));
}

void TfFormUrEdit::BeforeEditDetail(DataSet &ds)
{
    if (LockEvent()) return;
    // A struck-out row waits for its deletion and takes no more edits; Abort refuses without a
    // message. BeforeDeleteDetail can still write the mark itself, because it holds the event lock
    // and returns above.
    if (const Field *del = ds.FindField(QStringLiteral("_del")); del && del->AsBoolean()) Abort();
    if (!FEditMode) RaiseError(kDetailNotEditable);
}

void TfFormUrEdit::BeforeInsertDetail(DataSet &)
{
    if (!LockEvent() && !FEditMode) RaiseError(kDetailNotEditable);
}

// Decides between a real and a soft delete. A row with id -1 was never stored, so the dataset's
// own delete goes ahead; a row with id 15 gets _del = true and stays in the dataset, where the
// save can still find it.
void TfFormUrEdit::BeforeDeleteDetail(DataSet &ds)
{
    if (LockEvent()) return;
    if (!FEditMode) RaiseError(kDetailNotEditable);
    Field *del = ds.FindField(QStringLiteral("_del"));
    if (!del) return;
    // This comes before the row is touched, as it may raise when another instance holds the
    // record; the row then stays as it was.
    SetDataChanged(true);
    const Field *id = ds.FindField(QStringLiteral("id"));
    if (!id || id->AsInteger() <= 0) return; // never stored: deleted at once
    // A stored row is struck out and leaves the database at the next save.
    {
        TFormLockEvent lock(*this);
        ds.Edit();
        del->SetValue(Variant(true));
        ds.Post();
    }
    // Stops the dataset's own delete, which would otherwise remove the row that has just been
    // marked.
    Abort();
}

// The first change takes the record lock, and clearing the changes gives it back. LockTable can
// raise, and since it runs before the flag is set, the form then still counts as unchanged and
// Save keeps its state. A new record has no id above 0 and therefore nothing to lock.
void TfFormUrEdit::SetDataChanged(bool value)
{
    if (FID > 0 && UrServiceWrapper() && UrServiceWrapper()->Enabled()) {
        if (value && !FDataChanged && !FLockEditMode && !FLocked) {
            // Raises, naming the holder, when another instance edits the record.
            UrServiceWrapper()->LockTable(GetTypTabAg(), FID, lbError);
            FLocked = true;
            // The locked pair is remembered because releaseLock also runs from the destructor,
            // where virtual calls no longer reach the derived form and GetTypTabAg could not find
            // its record class.
            FLockTypTabAg = GetTypTabAg();
            FLockId = FID;
        } else if (!value && FDataChanged) {
            releaseLock();
        }
    }
    FDataChanged = value;
    btnSave->setEnabled(value);
}

bool TfFormUrEdit::releaseLock()
{
    if (!FLocked) return false;
    // Cleared before the call, so that an unlock that fails is not tried again by the destructor.
    // The result says whether there was a lock to give back.
    FLocked = false;
    if (UrServiceWrapper()) UrServiceWrapper()->UnLockTable(FLockTypTabAg, FLockId);
    return true;
}

// --- Closing ---

void TfFormUrEdit::closeEvent(QCloseEvent *e)
{
    // While the application is shutting down nobody is asked about saving; a lock still held is
    // given back by the destructor.
    if (QCoreApplication::closingDown()) {
        TFormMX::closeEvent(e);
        return;
    }
    for (int i = 0; i < DetailList->Count(); ++i) {
        try {
            DetailList->GetDetail(i).SaveLayout();
        } catch (const Exception &ex) {
            // A layout that cannot be saved only goes to the log and must not keep the window from
            // closing.
            WriteLog(lsError, ex.message());
            break;
        }
    }
    FFormClosing = true;
    // The flag is true only while the closing is being decided and is reset on all ways out,
    // including when the user chooses to stay.
    auto done = qScopeGuard([this] { FFormClosing = false; });
    if (DataChanged() && !FPriUzavreniNeukladat) {
        // The lock stays until the user has chosen: Cancel, or a failed save,
        // keeps the form open and locked with its data; so does a value a
        // control cannot write (a number too large for its field), reported
        // for its correction.
        if (!RunCloseStep(*e, [this] {
                // Posting the open edit first brings the last values into the row before DataSave
                // works with it.
                if (FdsMaster && FdsMaster->State() == dsEdit) FdsMaster->Post();
                DataSave(false, true);
            }))
            return;
    }
    if (DataChanged()) {
        // "No", or closing without saving: the changes go and so does the lock.
        releaseLock();
        FDataChanged = false;
    }
    TFormMX::closeEvent(e);
}

void TfFormUrEdit::BtnCloseClick()
{
    close();
}

void TfFormUrEdit::btnSaveClick()
{
    try {
        // A false result and EAbort both mean that the save did not go through, and the window
        // stays open with its data. Other exceptions pass on to the wrapper of the button's click.
        if (!DataSave(true, true)) return;
    } catch (const EAbort &) {
        return;
    }
    // With the administrator's switch the window stays open after a save.
    if (!IsAdminParam()) close();
}

// With true, closing the form drops its changes: closeEvent skips the question, and the Save
// button disappears as it would have no part in that.
void TfFormUrEdit::SetPriUzavreniNeukladat(bool value)
{
    FPriUzavreniNeukladat = value;
    btnSave->setVisible(!value);
}

void TfFormUrEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_ScrollLock) {
        // Another user takes a new record over; the key is consumed either way.
        e->accept();
        RunGuarded([this] { PrihlasitJinehoUzivatele(); });
        return;
    }
    TFormMX::keyPressEvent(e);
}

void TfFormUrEdit::PrihlasitJinehoUzivatele()
{
    // For a stored record the pointer stays null and the key does nothing; the user can be
    // replaced only on a new record whose dataset has the field.
    Field *kodUziv = FNewRecord && FdsMaster ? FdsMaster->FindField(QStringLiteral("KodUziv")) : nullptr;
    if (!kodUziv) return;
    const auto &login = UrFormsServices().LoginUr;
    const TZaznamClass *cls = GetZaznamClass();
    if (!login || !login(cls ? cls->GetPristup(tpNovy) : 0)) return;
    const TUrServiceWrapper *w = UrServiceWrapper();
    if (!w) return;
    // NewDataToMD left the row posted, so it must be opened before the write. No event lock is
    // held, so this counts as a change by the user and enables Save.
    if (FdsMaster->State() == dsBrowse) FdsMaster->Edit();
    kodUziv->SetAsString(w->KodUziv());
}

void TfFormUrEdit::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    SetEnabledControls();
}

void TfFormUrEdit::changeEvent(QEvent *e)
{
    TFormMX::changeEvent(e);
    // The event comes both when the window gains and when it loses activation, so isActiveWindow()
    // decides: the buttons are grey in an inactive window, and the hint waits for an active one.
    if (e->type() == QEvent::ActivationChange) {
        QPalette pal = panelBtn->palette();
        pal.setColor(QPalette::ButtonText, isActiveWindow() ? palette().color(QPalette::WindowText)
                                                              : palette().color(QPalette::Disabled, QPalette::WindowText));
        panelBtn->setPalette(pal);
        if (isActiveWindow()) showFirstUseHint();
    }
}

// Shows the hint once for each kind of form. FHintShown spares further reads of the settings by
// this window, and the stored key, such as FormShow_fFormUrEdit, carries the fact over to later
// runs. A form that is in edit mode now returns before FHintShown is set, so its hint can still
// come later.
void TfFormUrEdit::showFirstUseHint()
{
    if (FHintShown || FEditMode || FReadOnly || !SBEdit->isEnabled() || !ToolBarMX1->isVisible()) return;
    FHintShown = true;
    if (!TabSpolUr() || TabSpolUr()->IniAppLoc().isEmpty()) return;
    IniFile ini(TabSpolUr()->IniAppLoc());
    const QString key = QStringLiteral("FormShow_") + objectName();
    if (ini.ReadBool(QStringLiteral("PrvniNapoveda"), key, false)) return;
    ShowBalloonHint(this, SBEdit, QStringLiteral("Záznam přepnete do editace tl. Opravit nebo kl. F6"),
                    TBalloonIcon::Info, QString(), 10000, 0);
    ini.WriteBool(QStringLiteral("PrvniNapoveda"), key, true);
}

// --- Status bar, note, change log ---

void TfFormUrEdit::SetStatusBarText(const QString &value)
{
    // isHidden() and not isVisible() is asked, because before the window is shown isVisible() is
    // false even for a bar that is set to show, and each further text would make the window taller
    // again.
    const bool wasVisible = !StatusBar1->isHidden();
    FStatusLabel->setText(value);
    StatusBar1->setVisible(!value.isEmpty());
    if (!value.isEmpty() && !wasVisible) resize(width(), height() + 30);
}

QString TfFormUrEdit::StatusBarText() const
{
    return FStatusLabel->text();
}

void TfFormUrEdit::SBPoznTextClick()
{
    Field *pozn = FdsMaster ? FdsMaster->FindField(QStringLiteral("PoznText")) : nullptr;
    if (!pozn) return;
    if (EditRtfField(*pozn, QStringLiteral("Textová poznámka"), !FEditMode) && FdsMaster->State() == dsEdit)
        FdsMaster->Post();
    // The note may have been filled in or emptied, and the bold face of the button has to follow.
    DataToForm();
}

void TfFormUrEdit::ShowChangeLog()
{
    ShowFormUrEditLog(*this);
}

void TfFormUrEdit::SBLogClick()
{
    if (!FZaznam) {
        MsgBox(QStringLiteral("Systémové informace nejsou v tento okamžik k dispozici."), MB_ICONINFORMATION);
        return;
    }
    ShowChangeLog();
}

void TfFormUrEdit::ZaznamData()
{
    // Raw field editing can bypass every rule of the form: with the switch
    // and the manager password only, and logged.
    if (!FZaznam || !IsAdminParam() || !ControlsMngrPristup()) return;
    TfInputDBGrid dlg(this);
    dlg.setWindowTitle(FZaznam->Class().GetName());
    // Tall enough to show a good part of the record's fields.
    dlg.resize(600, std::max(dlg.height(), ScaleByDPI(420)));
    dlg.AddField(QStringLiteral("FieldName"), QStringLiteral("FieldName"), 20, true, 20, ftWideString);
    dlg.AddField(QStringLiteral("DisplayLabel"), QStringLiteral("DisplayLabel"), 30, true, 100, ftWideString);
    dlg.AddField(QStringLiteral("Value"), QStringLiteral("Value"), 40, true, 200, ftWideString);
    // A hidden column that marks the rows the user has touched, so that only those are written
    // back and the other values do not make the trip through text.
    dlg.AddField(QStringLiteral("zmena"), QStringLiteral("zmena"), 0, false, 0, ftBoolean);
    dlg.md1.Open();
    for (const TFieldDefMX &d : FZaznam->Class().GetFieldDefsMX_Serazeno(true)) {
        if (FdsMaster && !FdsMaster->FindField(d.FieldName)) continue;
        const Variant v = FZaznam->GetVariant(d.FieldName);
        dlg.md1.AppendRecord({Variant(d.FieldName), Variant(d.DisplayLabel),
                              Variant(v.isClear() ? QStringLiteral("--") : VarToStr(v)), Variant(false)});
    }
    // Set only after the rows were appended; earlier it would have marked each of them as changed
    // while the grid was being filled.
    dlg.md1.BeforePost = [](DataSet &ds) { ds.FieldByName(QStringLiteral("zmena"))->SetValue(Variant(true)); };
    if (!dlg.Execute()) return;
    for (dlg.md1.First(); !dlg.md1.Eof(); dlg.md1.Next()) {
        if (!dlg.md1.FieldByName(QStringLiteral("zmena"))->AsBoolean()) continue;
        const QString name = dlg.md1.FieldByName(QStringLiteral("FieldName"))->AsString();
        const QString value = dlg.md1.FieldByName(QStringLiteral("Value"))->AsString();
        // "--" stands for null in both directions: a null value is shown that way, and typing it
        // writes null, while an empty cell writes an empty string.
        FZaznam->SetVariant(name, value == QStringLiteral("--") ? Variant::null() : Variant(value));
        WriteLog(lsInfo, Format("Zaznam data: %s.%s = %s (Id %d)", {FZaznam->ClassName(), name, value, FID}));
    }
}

// Takes field names separated by semicolons, in any letter case: "Nazev;KodUziv" disables the
// controls bound to these two fields. Empty parts are skipped, so a trailing semicolon cannot
// match a control without a field name. The effect outlasts a change of mode, because
// applyEditState switches bound controls through their data source and does not enable them again.
void TfFormUrEdit::DisableControlsFromParSys(const QString &fieldList)
{
    const QStringList names = fieldList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *fc = dynamic_cast<DBFieldControl *>(w);
        if (fc && names.contains(fc->DataField(), Qt::CaseInsensitive)) {
            w->setEnabled(false);
            DisableFocusLabels(w);
        }
    }
}

QString TfFormUrEdit::GetKratkyPopisKey() const
{
    return ClassName();
}

// Asks with the text held in FTextSaveRecord, for which the constructor sets the general wording,
// and hands the answer of MsgBox to the caller unchanged.
int TfFormUrEdit::AskSaveRecord()
{
    return MsgBox(FTextSaveRecord, 35);
}
