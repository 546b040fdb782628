/*
 * Shows one code list, or another record class, as a grid over a data set supplied by the caller,
 * and lets the user edit, copy, delete, print and pick rows or move one row to and from a file.
 * Init or InitZaznamy has to run before the form is used, because the handlers reach the rows
 * through DSCis and the rules through the record class. Toolbar, navigator, keys and double click
 * share the same handlers, which choose between a caller's callback, an edit form and editing in
 * the grid. The lock, the grid editing flag and the options are shared state, and their setters
 * end in RefreshNavigator.
 */
#include "uCis.h"

#include "SignalGuard.h"
#include "UrFormsServices.h"

#include "AdoMD.h"
#include "DetailCardLoader.h"
#include "AdoUtilsMX.h"
#include "StrUtilsMX.h"
#include "AppUtilsMX.h"
#include "ControlsServices.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "GridColumn.h"
#include "LogMX.h"
#include "MemTableTree.h"
#include "SeznGrid.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "Win1250.h"
#include "uCisZaznam.h"
#include "uFormUrEditClass.h"
#include "uRtfEdit.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"
#include "uUrClassList.h"
#include "uUrXML.h"
#include "WholeFileWriter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QScopeGuard>

#include <typeinfo>

namespace {

const QString kZaznamNeni = QStringLiteral("Není žádný záznam");

// A missing field reads as an empty text instead of raising an error.
QString str(const DataSet &ds, const char *name)
{
    const Field *f = ds.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// A missing field or a null counts as mode 0. AllowEdit and AllowDelete compare the result with
// the edit mode constants.
int editModeOf(const DataSet &ds)
{
    const Field *f = ds.FindField(QStringLiteral("EditMode"));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// Recognises the indicator column by its tag or, ignoring case, by its name. The note itself is in
// the separate field PoznText, which EditPoznText opens.
bool isNoteField(const Field &f)
{
    return f.Tag() == 1 || f.FieldName().compare(QStringLiteral("_MaPoznText"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Both conditions must hold, and ControlsMngrPristup is asked only after IsAdminParam has passed.
// The import uses this to decide who may load a system code.
bool CisAdminPravo()
{
    return IsAdminParam() && ControlsMngrPristup();
}

// ---- construction ---------------------------------------------------------------

TfCis::TfCis(QWidget *parent) : TFormMX(parent), DSCis(std::make_unique<DataSource>())
{
    setObjectName(QStringLiteral("fCis"));
    FReadOnlyText = QStringLiteral("Číselník je uzamčen pro změny");
    buildUi();
}

TfCis::~TfCis()
{
    // The handler captures this and touches BtnUlozit, so it is detached before the form's parts
    // go away and a late state change can't reach them.
    DSCis->OnStateChange = nullptr;
}

// Runs once from the constructor, when neither the data set nor the record class is known. The
// handlers therefore look both up when they fire, and visibility that depends on them is settled
// later by RefreshNavigator.
void TfCis::buildUi()
{
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actPovolitUpravy = ToolBar1->addAction(QStringLiteral("Povolit úpravy"));
    actPovolitUpravy->setObjectName(QStringLiteral("actPovolitUpravy"));
    actPovolitUpravy->setCheckable(true);
    connect(actPovolitUpravy, &QAction::triggered, this, Guarded([this](bool on) { SetPovolitUpravyGrid(on); }));
    actKompletniSeznam = ToolBar1->addAction(QStringLiteral("Kompletní seznam (Ctrl+F9)"));
    actKompletniSeznam->setObjectName(QStringLiteral("actKompletniSeznam"));
    actKompletniSeznam->setCheckable(true);
    connect(actKompletniSeznam, &QAction::triggered, this, Guarded([this] { KompletniSeznamClick(); }));

    // Hands back the button and, through the reference, the action the toolbar made for it. A
    // widget in a QToolBar is shown or hidden through that action, not through the widget itself,
    // so RefreshNavigator works with the actions.
    auto menuButton = [this](const QString &caption, const char *name, QAction *&action) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(new QMenu(b));
        action = ToolBar1->addWidget(b);
        return b;
    };
    tbZaznam = menuButton(QStringLiteral("Záznam"), "tbZaznam", actZaznam);
    mNovyZaznam = tbZaznam->menu()->addAction(QStringLiteral("Nový záznam"), this, Guarded([this] { DBNavigatorV1ClickInsert(); }));
    mKopieZaznamu = tbZaznam->menu()->addAction(QStringLiteral("Kopie záznamu"), this, Guarded([this] { KopieZaznamu(); }));
    mSmazatZaznam = tbZaznam->menu()->addAction(QStringLiteral("Smazat záznam"), this, Guarded([this] { DBNavigatorV1ClickDelete(); }));
    tbSoubor = menuButton(QStringLiteral("Soubor"), "tbSoubor", actSoubor);
    mUlozitZaznam = tbSoubor->menu()->addAction(QStringLiteral("Uložit aktuální záznam"), this, Guarded([this] { UlozitAktZaznam(); }));
    mNacistZaznam =
        tbSoubor->menu()->addAction(QStringLiteral("Načíst záznam ze souboru"), this, Guarded([this] { NacistZaznamZeSouboru(); }));
    actTisk = ToolBar1->addAction(QStringLiteral("Tisk"));
    actTisk->setObjectName(QStringLiteral("actTisk"));
    connect(actTisk, &QAction::triggered, this, Guarded([this] { Tisk(); }));
    actSoubor->setVisible(false);
    layout->addWidget(ToolBar1);

    DBGridEh1 = new TSeznGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->MultiSelect = false;
    DBGridEh1->SetOptions(DBGridEh1->Options() | dgIncSearch | dgRowSelect);
    // Deleting isn't among the operations given to the grid. It goes through
    // DBNavigatorV1ClickDelete, which checks the lock and leads to the confirmation.
    DBGridEh1->SetAllowedOperations(GridOperations(alopUpdate) | alopAppend | alopInsert);
    DBGridEh1->SetDataSource(DSCis.get());
    DBGridEh1->SetAutoFitColWidths(true);
    DBGridEh1->FindDialogEnabled = true;
    DBGridEh1->OnKeyDownFirst = [this](int &key, Qt::KeyboardModifiers shift) { GridKeyDown(key, shift); };
    // A row deleted in two phases stays in the table with its mark set, so it is drawn grey and
    // struck out.
    DBGridEh1->OnGetCellParams = [this](GridColumn &, GridCellLook &look) {
        if (rowDeleted(look.Row)) {
            look.Foreground = Qt::gray;
            look.Font.setStrikeOut(true);
        }
    };
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, Guarded([this] { gridDoubleClick(); }));
    layout->addWidget(DBGridEh1, 1);

    DBNavigatorV1 = new TDBNavigatorMX(this);
    DBNavigatorV1->setObjectName(QStringLiteral("DBNavigatorV1"));
    DBNavigatorV1->SetVisibleButtons({nbInsert, nbDelete});
    DBNavigatorV1->SetDataSource(DSCis.get());
    DBNavigatorV1->UpperCase();
    DBNavigatorV1->setMinimumHeight(28);
    DBNavigatorV1->OnClickInsert = [this](QObject *) { DBNavigatorV1ClickInsert(); };
    DBNavigatorV1->OnClickEdit = [this](QObject *) { DataEdit(); };
    DBNavigatorV1->OnClickDelete = [this](QObject *) { DBNavigatorV1ClickDelete(); };
    layout->addWidget(DBNavigatorV1);

    panelDetail = new QWidget(this);
    panelDetail->setObjectName(QStringLiteral("panelDetail"));
    panelDetail->hide();
    layout->addWidget(panelDetail);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    PanelVyber = new QWidget(this);
    PanelVyber->setObjectName(QStringLiteral("PanelVyber"));
    auto *pv = new QHBoxLayout(PanelVyber);
    pv->setContentsMargins(0, 0, 0, 0);
    BtnVyber = new QPushButton(QStringLiteral("Výběr"), PanelVyber);
    BtnVyber->setObjectName(QStringLiteral("BtnVyber"));
    BtnZavritVyber = new QPushButton(QStringLiteral("Zavřít"), PanelVyber);
    BtnZavritVyber->setObjectName(QStringLiteral("BtnZavritVyber"));
    pv->addWidget(BtnVyber);
    pv->addWidget(BtnZavritVyber);
    connect(BtnVyber, &QPushButton::clicked, this, Guarded([this] { BtnOKClick(); }));
    connect(BtnZavritVyber, &QPushButton::clicked, this, Guarded([this] { BtnZavritVyberClick(); }));
    PanelTlacitka = new QWidget(this);
    PanelTlacitka->setObjectName(QStringLiteral("PanelTlacitka"));
    auto *pt = new QHBoxLayout(PanelTlacitka);
    pt->setContentsMargins(0, 0, 0, 0);
    BtnUlozit = new QPushButton(QStringLiteral("Uložit"), PanelTlacitka);
    BtnUlozit->setObjectName(QStringLiteral("BtnUlozit"));
    BtnUlozit->hide();
    BtnZavrit = new QPushButton(QStringLiteral("Zavřít"), PanelTlacitka);
    BtnZavrit->setObjectName(QStringLiteral("BtnZavrit"));
    pt->addWidget(BtnUlozit);
    pt->addWidget(BtnZavrit);
    connect(BtnZavrit, &QPushButton::clicked, this, Guarded(Guarded([this] { close(); })));
    bottom->addWidget(PanelVyber);
    bottom->addWidget(PanelTlacitka);
    layout->addLayout(bottom);
    SetBtnVyber(false);
}

// ---- opening ---------------------------------------------------------------------

TfCis *TfCis::OpenCis(const TTypTabAg &typTabAg, const QString &nadpis, DataSet *dataSet, bool show, bool btnVyber,
                      ENavClick navClick, const QString &kod)
{
    // With show the form deletes itself when closed, so the returned pointer must not be used
    // after that. Without show the caller owns the form, as OpenCisVyber does with its unique_ptr.
    auto *f = new TfCis(QApplication::activeWindow());
    f->SetBtnVyber(btnVyber);
    if (navClick) f->SetDBNavigClick(navClick);
    f->Init(typTabAg, nadpis, dataSet, true, kod);
    if (show) {
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->Show();
    }
    return f;
}

// The code goes in as the row to start on and comes out as the picked one. When the user cancels,
// kod keeps its old value and the result is False.
bool TfCis::OpenCisVyber(QString &kod, const TCisZaznamClass &cisClass, bool highlightTopItem, bool readOnlyCis,
                         const QString &caption, const QString &readOnlyText, bool povolitUpravyGrid)
{
    DataSet *mt = cisClass.GetMemoryTable();
    std::unique_ptr<TfCis> f(OpenCis(cisClass.GetTypTabAg(), cisClass.GetName(), mt, false, true));
    if (!kod.isEmpty()) mt->Locate(QStringLiteral("Kod"), Variant(kod), loCaseInsensitive);
    if (Field *n = mt->FindField(QStringLiteral("Nazev"))) {
        const int col = f->DBGridEh1->FindColumn(n->FieldName());
        if (col >= 0) f->DBGridEh1->SetSelectedIndex(col);
    }
    f->SetReadOnlyCis(readOnlyCis);
    f->SetHighLightTopItem(highlightTopItem);
    // SetPovolitUpravyGrid raises an error on a locked list, so the lock wins here when the caller
    // asks for both.
    if (povolitUpravyGrid && !readOnlyCis) f->SetPovolitUpravyGrid(true);
    if (!caption.isEmpty()) f->setWindowTitle(caption);
    if (!readOnlyText.isEmpty()) f->SetReadOnlyText(readOnlyText);
    f->ShowModal();
    // BtnOKClick stores the Id of the picked row and BtnZavritVyberClick stores -1, so a value
    // below 1 means that nothing was picked. A table with the field _KodStr returns that text in
    // place of Kod.
    if (f->ResID() < 1) return false;
    kod = mt->FindField(QStringLiteral("_KodStr")) ? str(*mt, "_KodStr") : str(*mt, "Kod");
    return true;
}

// Looks up the code list class and stores it before calling InitZaznamy, which compares the two
// class pointers to tell a code list from another kind of record.
void TfCis::Init(const TTypTabAg &typTabAg, const QString &nadpis, DataSet *dataSet, bool vytvoritColumn,
                 const QString &kod)
{
    FTypTabAg = typTabAg;
    FCisClass = &TCisZaznamClass::GetCisClass(typTabAg);
    InitZaznamy(*FCisClass, nadpis, dataSet, vytvoritColumn, kod);
}

void TfCis::InitZaznamy(const TZaznamClass &cls, const QString &nadpis, DataSet *dataSet, bool vytvoritColumn,
                        const QString &kod)
{
    // When InitZaznamy is called directly with a different class, FCisClass becomes null. That
    // switches off the detail card, the file menu and the two-phase delete, which exist for code
    // lists alone.
    FZaznamClass = &cls;
    if (FZaznamClass != FCisClass) {
        FCisClass = nullptr;
        FTypTabAg = cls.GetTypTabAg();
    }
    if (cls.GetHelpContext() > 0) SetHelpContext(cls.GetHelpContext());
    // A connection that was set before stays; the class's default fills in only when there is
    // none.
    if (FPripojeni.dbServer == nullptr) FPripojeni = cls.DefaultPripojeni();
    MX_ASSERT_MSG(dataSet != nullptr, QStringLiteral("TfCis.Init: no data set"));
    if (!dataSet->Active()) dataSet->Open();

    // A tree is shown only for a MemTable whose tree list is active. It starts fully expanded, so
    // the check mark of the action is set to match.
    auto *mem = dynamic_cast<MemTable *>(dataSet);
    const bool tree = mem && mem->TreeList().Active();
    actKompletniSeznam->setVisible(tree);
    if (tree) {
        FFullExpand = true;
        FHighLightTopItem = true;
        actKompletniSeznam->setChecked(true);
        mem->TreeList().FullExpand();
    }
    // The ampersand marks a shortcut letter in a menu caption and would show up in a window title:
    // "&Sklady" becomes "Sklady".
    setWindowTitle(QString(nadpis).remove(QLatin1Char('&')));
    DSCis->SetDataSet(dataSet);

    if (!kod.isEmpty()) {
        // FindKod counts rows from 0 and SetRecNo from 1, so a code found in row 4 makes record 5
        // current. An unknown code leaves the current record where it was.
        const int row = FindKod(kod);
        if (row >= 0) dataSet->SetRecNo(row + 1);
    } else {
        dataSet->First();
    }

    if (vytvoritColumn) {
        DBGridEh1->ClearColumns();
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            Field *f = &*dataSet->GetFields()[i];
            if (!f->Visible()) continue;
            // The class's definitions decide what a user sees; memos show
            // through the note indicator.
            const TFieldDefMX def = cls.FindFieldDefMX(f->FieldName());
            const bool note = isNoteField(*f);
            // A field the class doesn't define, hides or declares as a memo gets no column. The
            // note indicator is let through first, so it needs no definition in the class.
            if (!note && (def.FieldName.isEmpty() || !def.Visible || def.FieldType == ftWideMemo)) continue;
            GridColumn *c = DBGridEh1->AddColumn();
            c->SetFieldName(f->FieldName());
            c->TitleButton = true;
            if (!def.FieldName.isEmpty() && !GetFieldDefLabel(def).isEmpty()) c->SetTitle(GetFieldDefLabel(def));
            if (note) {
                // Only rows with a note show a mark.
                f->OnGetText = [](Field &field, QString &text, bool) {
                    text = !field.IsNull() && field.AsBoolean() ? QStringLiteral("✎") : QString();
                };
                c->SetTitle(QStringLiteral("Text"));
                c->SetWidth(56);
                c->SetReadOnly(true);
            }
        }
    }
    loadDetailCard();
    // The flag is cleared before the handler is attached, so opening and positioning the data set
    // during the first setup doesn't count as a change by the user.
    FDataChanged = false;
    DSCis->OnStateChange = [this](DataSource &s) {
        if (s.State() == dsEdit || s.State() == dsInsert) SetDataChanged(true);
    };
    // Sends the unchanged options through the setter once more, because the tooltip, the navigator
    // and the toolbar have to be worked out again for the class just set.
    SetCisOptions(FCisOptions);
}

// Shows the detail card of the current row under the grid. Without a code list class, when GetTyp
// raises an error or when no form is loaded under the name from GetDetailFormName, the panel stays
// hidden and the list works without a card. The card's controls are connected to DSCis, the same
// source the grid uses.
void TfCis::loadDetailCard()
{
    FFormDetail.reset();
    panelDetail->hide();
    if (!FCisClass) return;
    try {
        (void)FCisClass->GetTyp(); // a class without its kind has no card
    } catch (const Exception &) {
        return;
    }
    // A widget that already has a layout doesn't accept another, so the panel's layout is made
    // once and reused when Init runs again.
    if (!panelDetail->layout()) panelDetail->setLayout(new QVBoxLayout);
    panelDetail->layout()->setContentsMargins(0, 0, 0, 0);
    FFormDetail = LoadDetailCardForm(GetDetailFormName(), panelDetail);
    if (!FFormDetail) return;
    panelDetail->setFixedHeight(FFormDetail->height());
    ConnectDetailCardControls(*FFormDetail, DSCis.get(), FCisClass->GetFieldDefsMX());
    panelDetail->show();
}

DataSet *TfCis::DataSetCis() const
{
    return DSCis->GetDataSet();
}

// Goes through the rows by index and returns a row counted from 0. The comparison is exact and
// case-sensitive, unlike the Locate in OpenCisVyber. A missing data set or a missing Kod field
// gives -1, the same as an unknown code.
int TfCis::FindKod(const QString &kod) const
{
    DataSet *ds = DataSetCis();
    Field *f = ds ? ds->FindField(QStringLiteral("Kod")) : nullptr;
    if (!f) return -1;
    for (int row = 0; row < ds->RecordCount(); ++row)
        if (VarToStr(ds->RowValue(row, f)) == kod) return row;
    return -1;
}

// Reads the deletion mark of any row, not just the current one, as the grid needs while drawing. A
// code list keeps the mark in _del, another record class names its own field. A null mark, a
// missing field or a row out of range counts as not deleted.
bool TfCis::rowDeleted(int row) const
{
    DataSet *ds = DataSetCis();
    Field *f = ds ? ds->FindField(FCisClass || !FZaznamClass ? QStringLiteral("_del") : FZaznamClass->GetFieldDel())
                  : nullptr;
    if (!f || row < 0 || row >= ds->RecordCount()) return false;
    const Variant v = ds->RowValue(row, f);
    return !v.isNull() && v.toBool();
}

// ---- properties ------------------------------------------------------------------

void TfCis::RefreshNavigator()
{
    const bool editForm = GetCisEditClass() != nullptr;
    // The navigator needs something to act on a click: a callback, an edit form or editing in the
    // grid. An unlocked list with none of them shows a disabled navigator, hides the record menu
    // and offers actPovolitUpravy; checking that action enables the navigator and brings the menu
    // back.
    const bool navEnabled = FOnDBNavigClick || editForm || FPovolitUpravyGrid;
    DBNavigatorV1->setEnabled(navEnabled);
    DBNavigatorV1->setVisible(!FReadOnlyCis);
    actPovolitUpravy->setEnabled(!FReadOnlyCis);
    actPovolitUpravy->setVisible(!editForm && !FOnDBNavigClick && !FReadOnlyCis);
    actZaznam->setVisible(!FReadOnlyCis && navEnabled);
    mKopieZaznamu->setEnabled(FCisOptions.testFlag(coVytvareniKopieZaznamu) && !FReadOnlyCis);
    // Loading a row changes the list: never on a locked one.
    actSoubor->setVisible(FCisOptions.testFlag(coSouborAktZaznam) && !FReadOnlyCis && FCisClass);
    actTisk->setVisible(!FCisOptions.testFlag(coNotTiskCis));
    bool any = false;
    // A toolbar with all its actions hidden would remain as an empty strip, so it is hidden as a
    // whole.
    for (QAction *a : ToolBar1->actions()) any = any || a->isVisible();
    ToolBar1->setVisible(any);
}

// A callback takes over inserting, editing and deleting. The navigator therefore gains an edit
// button and editing directly in the grid is switched off.
void TfCis::SetDBNavigClick(const ENavClick &value)
{
    FOnDBNavigClick = value;
    DBNavigatorV1->SetVisibleButtons({nbInsert, nbEdit, nbDelete});
    DBGridEh1->SetOptions(DBGridEh1->Options() & ~GridOptions(dgEditing));
    FPovolitUpravyGrid = false;
    RefreshNavigator();
}

void TfCis::SetBtnVyber(bool value)
{
    FVyber = value;
    PanelVyber->setVisible(value);
    PanelTlacitka->setVisible(!value);
    // Enter outside the grid confirms the pick.
    BtnVyber->setDefault(value);
}

void TfCis::SetReadOnlyCis(bool value)
{
    FReadOnlyCis = value;
    // Locking switches grid editing off, but unlocking doesn't bring it back; that takes a new
    // call of SetPovolitUpravyGrid.
    if (value) {
        FPovolitUpravyGrid = false;
        DBGridEh1->SetOptions(DBGridEh1->Options() & ~GridOptions(dgEditing));
    }
    RefreshNavigator();
}

void TfCis::SetPovolitUpravyGrid(bool value)
{
    if (value && FReadOnlyCis) RaiseUnexpected(QStringLiteral("SetPovolitUpravyGrid: the code list is locked"));
    FPovolitUpravyGrid = value;
    // setChecked doesn't emit triggered, the signal the action is connected to, so this call
    // doesn't come back into the method.
    actPovolitUpravy->setChecked(value);
    GridOptions o = DBGridEh1->Options();
    // Editing and whole-row selection exclude each other: a cell has to be current to be edited,
    // so turning one on turns the other off.
    if (value) o = (o | dgEditing) & ~GridOptions(dgRowSelect);
    else o = (o & ~GridOptions(dgEditing)) | dgRowSelect;
    DBGridEh1->SetOptions(o);
    RefreshNavigator();
}

void TfCis::SetCisOptions(TCisOptions value)
{
    FCisOptions = value;
    // The hints are reset first, since the insert button's tooltip is then written over the
    // default one and must match the options.
    DBNavigatorV1->SetHints({});
    if (TNavButton *b = DBNavigatorV1->Button(nbInsert))
        b->setToolTip(value.testFlag(coVytvareniKopieZaznamu) ? QStringLiteral("Přidat záznam (F3), Kopie záznamu Ctrl + F3")
                                                              : QStringLiteral("Přidat záznam"));
    RefreshNavigator();
}

void TfCis::SetDataChanged(bool value)
{
    FDataChanged = value;
    BtnUlozit->setEnabled(value);
}

// Gives the Id of the row a new record should copy, or -1 for an empty start. The copying option
// must be on, and either KopieZaznamu is running or Ctrl is held, which also covers a Ctrl click
// on the insert button. On row 42 with Ctrl down the result is 42, without Ctrl it is -1.
int TfCis::GetIdSablona() const
{
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty() || !FCisOptions.testFlag(coVytvareniKopieZaznamu)) return -1;
    if (!(FVytvoritKopiiFlag || IsCtrlDown())) return -1;
    return ds->FieldByName(QStringLiteral("Id"))->AsInteger();
}

// ---- virtual operations -------------------------------------------------------------

QString TfCis::GetDetailFormName() const
{
    // A class whose GetTyp returns 5 looks for the form uCisDetail_5; without a code list class
    // the number is 0.
    return QStringLiteral("uCisDetail_") + QString::number(FCisClass ? FCisClass->GetTyp() : 0);
}

bool TfCis::AllowEdit() const
{
    DataSet *ds = DataSetCis();
    return !ds || ds->IsEmpty() || editModeOf(*ds) != emReadOnly;
}

// Stricter than AllowEdit: only emEditAll passes, so a row in a mode that is neither emEditAll nor
// emReadOnly can be edited but not deleted. With no current row both answer True, and the callers
// test for an empty list themselves.
bool TfCis::AllowDelete() const
{
    DataSet *ds = DataSetCis();
    return !ds || ds->IsEmpty() || editModeOf(*ds) == emEditAll;
}

// Decides what OpenCisEdit does with a row that AllowEdit refuses: 0 opens it read-only, 1 opens a
// new record with the row as its template, 2 calls MngrPristup and then edits the row. Any other
// value raises an error there.
void TfCis::AllowEditLocked(int &kind)
{
    kind = 0;
}

void TfCis::AllowDeleteLocked(bool &allowed)
{
    MsgBox(QStringLiteral("Tento záznam nelze smazat."), MB_ICONERROR);
    allowed = false;
}

// A service installed by the application comes before the main table object; with neither, nothing
// is called. There is no result, so CanDelete and OpenCisEdit carry on whenever this returns.
void TfCis::MngrPristup()
{
    if (const auto &mngr = UrFormsServices().MngrPristup) mngr();
    else if (TTabUr *t = TabUr()) t->MngrPristup(true);
}

// A row that may be deleted needs a yes from the user. For any other row AllowDeleteLocked
// decides, and if it allows the deletion, MngrPristup is called and no further question is asked
// here.
bool TfCis::CanDelete()
{
    if (AllowDelete()) return MsgBox(QStringLiteral("Smazat záznam ?"), MB_YESNO | MB_ICONQUESTION) == IDYES;
    bool allowed = false;
    AllowDeleteLocked(allowed);
    if (!allowed) return false;
    MngrPristup();
    return true;
}

void TfCis::DBNavigatorV1ClickDelete()
{
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty()) return;
    // The lock is tested before the callback, so a caller's own delete handler isn't reached on a
    // locked list.
    if (FReadOnlyCis) {
        if (!FReadOnlyText.isEmpty()) MsgBox(FReadOnlyText, MB_ICONINFORMATION);
        return;
    }
    if (FOnDBNavigClick) {
        FOnDBNavigClick(this, nbDelete);
        return;
    }
    SmazatAktualni();
}

void TfCis::SmazatAktualni()
{
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty() || !CanDelete()) return;
    AfterDeleteConfirm();
    // In the two-phase case the row is only marked and stays visible, struck out through
    // rowDeleted. Otherwise it leaves the data set at once.
    if (FCisClass && FCisClass->TwoPhaseDelete()) {
        // Edit is called only from the browsing state. If the row is already being edited, the
        // mark joins the pending changes and one Post saves them together.
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("_del"))->SetAsBoolean(true);
        ds->Post();
    } else {
        ds->Delete();
    }
    AfterDelete();
}

void TfCis::DBNavigatorV1ClickInsert()
{
    if (FReadOnlyCis) {
        if (!FReadOnlyText.isEmpty()) MsgBox(FReadOnlyText, MB_ICONINFORMATION);
        return;
    }
    DataInsert();
}

void TfCis::KopieZaznamu()
{
    // GetIdSablona reads this flag further down the call. The guard clears it even when the insert
    // stops at the lock or throws, otherwise the next plain insert would make a copy too.
    FVytvoritKopiiFlag = true;
    auto reset = qScopeGuard([this] { FVytvoritKopiiFlag = false; });
    DBNavigatorV1ClickInsert();
}

void TfCis::DataInsert()
{
    DataSet *ds = DataSetCis();
    if (FOnDBNavigClick) {
        // The Id and the row count are taken before the callback, because afterwards they are the
        // only way to tell whether a row was added and where to return.
        const int id = ds->IsEmpty() ? -1 : ds->FieldByName(QStringLiteral("Id"))->AsInteger();
        const int count = ds->RecordCount();
        FOnDBNavigClick(this, nbInsert);
        auto *md = dynamic_cast<TAdoMD *>(ds);
        // With 10 rows before and 11 after, the callback is expected to have left the new row
        // current. Its Id is read before sorting, since sorting moves the rows, and is then used
        // to find it again. If nothing was added, or the data set isn't a TAdoMD, the earlier row
        // is located instead.
        if (ds->RecordCount() > count && md) {
            const int newId = ds->FieldByName(QStringLiteral("Id"))->AsInteger();
            md->SortByFields(FCisClass ? FCisClass->GetFieldNameSort() : FZaznamClass->GetFieldNumber(false));
            ds->Locate(QStringLiteral("Id"), Variant(newId));
        } else if (id >= 0) {
            ds->Locate(QStringLiteral("Id"), Variant(id));
        }
    } else if (GetCisEditClass()) {
        OpenCisEdit(true);
    } else {
        // Remembers the row that was current, or -1 for an empty list. It has to be read before
        // Append, which moves to the new row.
        Fid = ds->IsEmpty() ? -1 : ds->FieldByName(QStringLiteral("Id"))->AsInteger();
        ds->Append();
        DataEdit();
    }
}

void TfCis::DataEdit()
{
    if (FOnDBNavigClick) FOnDBNavigClick(this, nbEdit);
    else if (GetCisEditClass()) OpenCisEdit(false);
}

// Needs a non-null GetCisEditClass, which both DataInsert and DataEdit test first. In the
// arguments an Id of -1 means a new record and an IdSablona of -1 means no template.
void TfCis::OpenCisEdit(bool novy)
{
    DataSet *ds = DataSetCis();
    const TfFormUrEditClass *editClass = GetCisEditClass();
    TFormUrEditOpen args;
    args.Id = novy || ds->IsEmpty() ? -1 : ds->FieldByName(QStringLiteral("Id"))->AsInteger();
    args.IdSablona = novy ? GetIdSablona() : -1;
    args.Style = fsHidden;
    bool readOnly = false;
    if (!novy && !AllowEdit()) {
        int kind = 0;
        AllowEditLocked(kind);
        switch (kind) {
        case 0: readOnly = true; break;
        case 1:
            // A locked row 42 becomes template 42 with Id -1, so the user works on a new record
            // and the original isn't changed.
            args.IdSablona = args.Id;
            args.Id = -1;
            break;
        case 2: MngrPristup(); break;
        default: RaiseUnexpected(QStringLiteral("AllowEditLocked"));
        }
    }
    args.Flags = readOnly ? TFormUrEditFlags{faefReadOnly} : TFormUrEditFlags{faefEditMode};
    args.Pripojeni = editClass->ZaznamClass->DefaultPripojeni();
    std::unique_ptr<IFormUrEditRun> form(editClass->Open(args, nullptr));
    if (!form) return;
    // The form was opened with fsHidden, so this hook can still adjust it before RunModal puts it
    // on the screen.
    BeforeOpenCisEdit(form->EditForm());
    form->RunModal();
    // The form reports the Id it saved, which for a new record isn't known before the run. A run
    // closed without saving leaves the grid's rows alone.
    if (form->RunSaved()) RefreshRadek(form->RunId());
}

// Reads one row again after it was saved elsewhere and makes it current, without reloading the
// list. The condition carries the table name, for example Cis.Id=42. A data set that isn't a
// TAdoMD, or a negative id, is left as it is.
void TfCis::RefreshRadek(int id)
{
    auto *md = dynamic_cast<TAdoMD *>(DataSetCis());
    if (!md || id < 0) return;
    md->RefreshRecord(FZaznamClass->GetTableName() + QStringLiteral(".Id=") + QString::number(id), nullptr, false, {},
                      true);
    md->Locate(QStringLiteral("Id"), Variant(id));
}

// ---- keys and mouse ---------------------------------------------------------------

void TfCis::GridKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The key comes in by reference, and setting it to 0 tells the grid that it has been used up.
    // Branches that leave it alone let the grid handle it.
    DataSet *ds = DataSetCis();
    const bool rows = ds && !ds->IsEmpty();
    auto locked = [this] {
        if (!FReadOnlyText.isEmpty()) MsgBox(FReadOnlyText, MB_ICONINFORMATION);
    };
    switch (key) {
    case Qt::Key_F3:
        key = 0;
        if (FReadOnlyCis) locked();
        else if (shift.testFlag(Qt::ControlModifier)) KopieZaznamu();
        else DataInsert();
        break;
    case Qt::Key_F6:
        key = 0;
        if (FReadOnlyCis) locked();
        else if (rows) DataEdit();
        break;
    case Qt::Key_Delete:
        // While cells can be edited, Delete belongs to the cell's text; F8 still deletes the row
        // then.
        if (FPovolitUpravyGrid) break;
        [[fallthrough]];
    case Qt::Key_F8:
        key = 0;
        if (FReadOnlyCis) locked();
        else if (rows) DBNavigatorV1ClickDelete();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // During grid editing Enter is left to the grid. Otherwise it picks the row in pick mode
        // and opens the edit elsewhere.
        if (!rows || FPovolitUpravyGrid) break;
        key = 0;
        if (FVyber) BtnOKClick();
        else DataEdit();
        break;
    case Qt::Key_Space: {
        GridColumn *c = DBGridEh1->SelectedColumn();
        Field *f = c && ds ? ds->FindField(c->FieldName()) : nullptr;
        // Space opens the note only on the indicator column; in other columns it stays available
        // to the grid's incremental search.
        if (f && isNoteField(*f)) {
            key = 0;
            EditPoznText();
        }
        break;
    }
    case Qt::Key_F5:
        // The key follows the toolbar: where the options hide printing, F5 does nothing here.
        // Ctrl+F9 is tied to its action in the same way.
        if (actTisk->isVisible()) {
            key = 0;
            Tisk();
        }
        break;
    case Qt::Key_F9:
        if (shift.testFlag(Qt::ControlModifier) && actKompletniSeznam->isVisible()) {
            key = 0;
            // toggle changes the check mark without emitting triggered, so the handler has to be
            // called by hand, after the toggle because it reads the new state.
            actKompletniSeznam->toggle();
            KompletniSeznamClick();
        }
        break;
    default: break;
    }
}

bool TfCis::KeyDown(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // The pending edit is dropped before the form closes, because closeEvent would otherwise
        // post it. Escape thus discards changes, while closing the window saves them.
        if (DataSet *ds = DataSetCis(); ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Cancel();
        if (FVyber) BtnZavritVyberClick();
        else close();
        return true;
    }
    return TFormMX::KeyDown(e);
}

void TfCis::gridDoubleClick()
{
    // While editing is on, a double click is meant for the cell. Otherwise the note column comes
    // before picking, so a note can be opened in pick mode too.
    if (FPovolitUpravyGrid) return;
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty()) return;
    GridColumn *c = DBGridEh1->SelectedColumn();
    Field *f = c ? ds->FindField(c->FieldName()) : nullptr;
    if (f && isNoteField(*f)) EditPoznText();
    else if (FVyber) BtnOKClick();
    else DataEdit();
}

void TfCis::KompletniSeznamClick()
{
    auto *mem = dynamic_cast<MemTable *>(DataSetCis());
    if (!mem || !mem->TreeList().Active()) return;
    // Follows the check mark instead of flipping a flag, so a mouse click and Ctrl+F9 give the
    // same result.
    FFullExpand = actKompletniSeznam->isChecked();
    if (FFullExpand) mem->TreeList().FullExpand();
    else mem->TreeList().FullCollapse();
}

// One list for the whole program run, shared by all forms. Its lines have the form key=Id;
// hideEvent writes them and showEvent reads them.
QStringList &TfCis::BylIdList()
{
    static QStringList list;
    return list;
}

// The key is the real class of the object, so a derived form has its own entry and two forms of
// the same class share one.
QString TfCis::bylIdKey() const
{
    return QString::fromLatin1(typeid(*this).name());
}

void TfCis::hideEvent(QHideEvent *e)
{
    TFormMX::hideEvent(e);
    const DataSet *ds = DataSetCis();
    if (!FLocateBylID || !ds || !ds->Active() || ds->IsEmpty()) return;
    const QString prefix = bylIdKey() + QLatin1Char('=');
    QStringList &list = BylIdList();
    // The old line is removed before the new one is added, which keeps at most one line for a key.
    // An empty or closed list returns earlier and leaves the remembered row untouched.
    list.removeIf([&prefix](const QString &line) { return line.startsWith(prefix); });
    list << prefix + QString::number(ds->FieldByName(QStringLiteral("Id"))->AsInteger());
}

void TfCis::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    DataSet *ds = DataSetCis();
    if (FLocateBylID && ds && ds->Active()) {
        // The equals sign is part of the prefix, so a key that merely begins with this one doesn't
        // match. What follows it is the Id: a line ending in =42 locates row 42.
        const QString prefix = bylIdKey() + QLatin1Char('=');
        for (const QString &line : std::as_const(BylIdList()))
            if (line.startsWith(prefix)) ds->Locate(QStringLiteral("Id"), Variant(line.mid(prefix.size()).toInt()));
    }
    // The hint appears only where a new record can really be added: the list is empty and unlocked
    // and the navigator can be used.
    if (ds && ds->IsEmpty() && !FReadOnlyCis && DBNavigatorV1->isEnabled() && DBNavigatorV1->isVisible())
        ShowBalloonHint(this, DBNavigatorV1->Button(nbInsert),
                        QStringLiteral("Zadejte nový záznam kliknutím na tlačítko Přidat nebo klávesou F3"),
                        TBalloonIcon::Info, QString(), 8000, 0);
}

void TfCis::closeEvent(QCloseEvent *e)
{
    // Changes still open in the grid are saved on closing. Escape has already cancelled them by
    // this point, so nothing is posted in that case.
    if (DataSet *ds = DataSetCis(); ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Post();
    TFormMX::closeEvent(e);
}

// ---- pick -------------------------------------------------------------------------

void TfCis::BtnOKClick()
{
    DataSet *ds = DataSetCis();
    // An open edit is posted first, so that the picked row is a stored one when its Id is read.
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    if (ds->IsEmpty()) {
        MsgBox(kZaznamNeni, MB_ICONERROR);
        return;
    }
    // The hook runs before the Id is read, so whatever it does to the current row is reflected in
    // the result.
    BeforeVyber();
    FResID = ds->FieldByName(QStringLiteral("Id"))->AsInteger();
    SetRes(true);
    accept();
}

void TfCis::BtnZavritVyberClick()
{
    FResID = -1;
    SetRes(false);
    reject();
}

// ---- note, print -------------------------------------------------------------------

void TfCis::EditPoznText()
{
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty()) return;
    Field *f = ds->FindField(QStringLiteral("PoznText"));
    if (!f) return;
    // On a locked list the note still opens, but read-only. Post follows only when the editor
    // reports a change and the data set is in an editing state, since it makes no sense while
    // browsing.
    if (EditRtfField(*f, QStringLiteral("Textová poznámka"), FReadOnlyCis) &&
        (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Post();
}

void TfCis::Tisk()
{
    TFieldDefsMXArray defs;
    for (const TFieldDefMX &d : FZaznamClass->GetFieldDefsMX())
        if (d.Visible && d.FieldName.compare(QStringLiteral("PoznText"), Qt::CaseInsensitive) != 0) defs.push_back(d);
    DataSet *ds = DataSetCis();
    // A closed data set is an error, while an open but empty one only brings a message.
    if (!ds || !ds->Active()) RaiseError(QStringLiteral("Seznam je prázdný"));
    if (ds->IsEmpty()) {
        MsgBox(QStringLiteral("Seznam je prázdný"), MB_ICONINFORMATION);
        return;
    }
    const auto &tisk = UrFormsServices().TiskSeznamu;
    // Printing is a service the application may leave out, so its absence is reported to the user.
    if (!tisk) RaiseError(QStringLiteral("Tisk seznamu není v této instalaci k dispozici."));
    TSeznTiskPozadavek p;
    p.Rezim = TSeznTiskRezim::Ciselnik;
    p.OwnerName = objectName();
    p.Caption = windowTitle();
    p.FieldDefsMX = defs;
    // Collects the columns in the order the grid holds them, leaving out the hidden ones and those
    // without a field. The definitions above carry the class's own visible fields, so the two
    // lists can differ.
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i)
        if (const GridColumn *c = DBGridEh1->Column(i); c->Visible() && !c->FieldName().isEmpty())
            p.SloupceMrizky << c->FieldName();
    p.Pripojeni = FPripojeni;
    p.Grid = DBGridEh1;
    p.Data = ds;
    // The grid, the data and these settings go along as pointers, so the request must not be used
    // after the form is gone. The settings are a member, so one form passes the same object to
    // each print.
    p.Nastaveni = &FTiskSeznNas;
    tisk(p);
}

// ---- one row as a file ----------------------------------------------------------------

QString TfCis::ExportDir() const
{
    // The directory is kept in TabSpolUr. Without that object dialogs start in the home directory
    // and SetExportDir remembers nothing.
    const TTabSpolUr *spol = TabSpolUr();
    return spol ? spol->GetDirExport() : QDir::homePath();
}

void TfCis::SetExportDir(const QString &dir)
{
    if (TTabSpolUr *spol = TabSpolUr()) spol->SetDirExport(dir);
}

void TfCis::UlozitAktZaznam()
{
    MX_ASSERT_MSG(FCisClass != nullptr, QStringLiteral("Only a code list saves a row to a file"));
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty()) {
        MsgBox(kZaznamNeni, MB_ICONWARNING);
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Uložit aktuální záznam"), ExportDir());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A row with the code EUR is offered as Cis_EUR.xml. The code may hold characters that a file
    // name can't, so the whole name is adjusted.
    dialog.selectFile(MakeValidFileName(QStringLiteral("Cis_") + str(*ds, "Kod") + QStringLiteral(".xml")));
    if (!Dialogs().exec(dialog, {QStringLiteral("File"), dialog.windowTitle(), QString(), {}, 0}) ||
        dialog.selectedFiles().isEmpty())
        return;
    const QString target = dialog.selectedFiles().constFirst();
    // Remembered before the export itself, so the next dialog opens here even when the copying
    // fails.
    SetExportDir(QFileInfo(target).absolutePath() + QLatin1Char('/'));
    auto zaznam = FCisClass->Create(FPripojeni);
    // The record is loaded by its Id through the class, because the export needs a full record
    // object and not just the row the grid shows.
    zaznam->Load(ds->FieldByName(QStringLiteral("Id"))->AsInteger());
    const QString temp = ExportZaznamXml(*zaznam);
    // Removes the temporary file on every way out, including a failed copy.
    const auto removeTemp = qScopeGuard([&temp] { QFile::remove(temp); });
    // An earlier file of the name stays until the new one is whole.
    try {
        CopyFileWhole(temp, target);
    } catch (const EInOutError &e) {
        MsgBox(Format("Soubor nelze zkopírovat. %s -> %s", {temp, target}) + CRLF + e.message(), MB_ICONWARNING);
    }
}

void TfCis::NacistZaznamZeSouboru()
{
    // The lock is tested before the user has to choose a file. NacistZaznam tests it again, as it
    // also takes a file name directly.
    if (FReadOnlyCis) {
        if (!FReadOnlyText.isEmpty()) MsgBox(FReadOnlyText, MB_ICONINFORMATION);
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Načíst záznam ze souboru"), ExportDir());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!Dialogs().exec(dialog, {QStringLiteral("File"), dialog.windowTitle(), QString(), {}, 0}) ||
        dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    SetExportDir(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    NacistZaznam(fileName);
}

namespace {

// The existing row a loaded row would replace: it must not be read-only,
// and the replacement keeps its id and edit mode. Asks before overwriting;
// False when the load stops.
struct TCilImportu {
    // Remains -1 when the code isn't in the list yet, which makes the import insert a new row.
    int Id = -1;
    int EditMode = emEditAll;
};

bool urciCil(TfCis &form, const QString &kod, TCilImportu &cil)
{
    const TCisZaznamClass &cls = *form.CisClass();
    const int id = cls.KodCisToId(kod, cls.PrefDb(form.Pripojeni()));
    if (id < 0) return true;
    // The mode is read from the database, as the form's rows may not include this one. A value
    // that can't be read as a number counts as emEditAll.
    const int editMode =
        VarToIntDef(SelectFirstValue(Format("SELECT EditMode FROM Cis WHERE Id = %d", {id}), cls.PrefDb(form.Pripojeni())),
                    emEditAll);
    if (editMode == emReadOnly)
        RaiseError(Format("Záznam \"%s\" je pouze ke čtení, soubor jej nemůže přepsat.", {kod}));
    if (MsgBox(Format("Číselník obsahuje importované číslo \"%s\".<br>Přejete si záznam přepsat ?", {kod}),
               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    cil.Id = id;
    cil.EditMode = editMode;
    return true;
}

// A system code may be loaded only by a user with administrator rights. The code is tested first,
// so those rights aren't asked for with ordinary codes.
void kontrolaSystemovehoKodu(const QString &kod)
{
    if (TCisZaznamClass::SystemovyKod(kod) && !CisAdminPravo())
        RaiseError(Format("Chybně zadaný kód šablony. Kód obsahuje nepovolený znak hvězdička \"%s\"", {QStringLiteral("*")}));
}

} // namespace

void TfCis::NacistZaznam(const QString &fileName)
{
    // An .xml file is read as a full record, anything else as the old text form. Both ways check
    // the type, then the code, then the row to be replaced, and they write only after all of that
    // has passed. The static_cast relies on a code list class creating TCisZaznam objects.
    MX_ASSERT_MSG(FCisClass != nullptr, QStringLiteral("Only a code list loads a row from a file"));
    if (FReadOnlyCis) RaiseError(FReadOnlyText.isEmpty() ? QStringLiteral("Číselník je uzamčen pro změny") : FReadOnlyText);
    const QString wrongType = Format("Soubor není očekávaného typu \"%s\"", {FCisClass->GetName()});
    int id = -1;
    if (fileName.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) {
        auto zaznam = ImportZaznamXmlFile(*FCisClass, fileName, FPripojeni);
        auto &cis = static_cast<TCisZaznam &>(*zaznam);
        if (cis.GetIntegerValue(TCisZaznam::iTypAg) != FCisClass->GetTypAg()) RaiseError(wrongType);
        kontrolaSystemovehoKodu(cis.Kod());
        TCilImportu cil;
        if (!urciCil(*this, cis.Kod(), cil)) return;
        // Neither the file's id nor its edit mode is trusted.
        if (cil.Id < 0) {
            cis.SetId(-1);
            cis.SetEditMode(emEditAll);
            cis.SetLockBeforeAfterPost(true);
            cis.Post();
            // Read after Post, because the new record had the Id -1 until then.
            id = cis.Id();
        } else {
            // The existing row takes the file's values; its id and edit mode stay.
            auto cilovy = FCisClass->Create(FPripojeni);
            // The existing row is loaded first and then overwritten field by field, so the fields
            // skipped below keep their present values: those not stored in the database, the IsVP
            // ones, the id, the edit mode and those marked as not exported.
            cilovy->Load(cil.Id);
            for (const TFieldDefMX &d : cis.FieldDefs()) {
                if (!d.ExistsInDB || d.IsVP || d.Index == UrIdIndex || d.Index == TCisZaznam::iEditMode ||
                    d.Vlastnosti.contains(fdvNeexportovat))
                    continue;
                cilovy->SetVariant(d.FieldName, cis.GetVariant(d.FieldName));
            }
            cilovy->SetLockBeforeAfterPost(true);
            cilovy->Post();
            id = cilovy->Id();
        }
    } else {
        TCiselnikZaznam radek;
        radek.LoadFromFile(fileName);
        const QString verzeProgramu = GetAppVersion();
        // A different version is a question, not a refusal; the user may load the file all the
        // same.
        if (radek.Verze != verzeProgramu &&
            MsgBox(Format("Číslo verze souboru: %s<br>Číslo verze programu: %s<br><br><b>Soubor byl vygenerován v jiné "
                          "verzi programu. Přejete si přesto záznam naimportovat ?</b>",
                          {radek.Verze, verzeProgramu}),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (radek.TypAg != FCisClass->GetTypAg()) RaiseError(wrongType);
        kontrolaSystemovehoKodu(radek.Cislo);
        TCilImportu cil;
        if (!urciCil(*this, radek.Cislo, cil)) return;
        // Mode 1 allows an existing row to be overwritten. The user has already agreed to that in
        // urciCil.
        id = ImportCisZaznam(radek, *FCisClass, 1, FPripojeni, true);
    }
    // A result of -1 means that nothing was written, so there is nothing to log or show.
    if (id >= 0) {
        WriteLog(lsInfo, Format("Číselník \"%s\": načten záznam ze souboru %s", {FCisClass->GetName(), fileName}));
        RefreshRadek(id);
    }
}

// ---- the old text form ------------------------------------------------------------------

void TCiselnikZaznam::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EUrError(QStringLiteral("Nepodařilo se načíst soubor. Chyba byla:\r\n") + f.errorString());
    const QStringList lines = FromWin1250(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    const QString chyba = QStringLiteral("Soubor nemá očekávanou strukturu: Záznam číselníku");
    // The first six lines are a header read by position; the names before the equals signs aren't
    // checked. A shorter file can't be of this kind.
    if (lines.size() < 6) throw EUrError(chyba);
    auto value = [&](int i) {
        // The split is at the first equals sign, so "a=b=c" gives "b=c". A line without one gives
        // an empty text, which for the two numbers ends in the structure error.
        const int eq = lines[i].indexOf(QLatin1Char('='));
        return eq < 0 ? QString() : lines[i].mid(eq + 1);
    };
    Popis = value(0);
    if (Popis != QStringLiteral("Záznam číselníku")) throw EUrError(chyba);
    Nazev = value(1);
    Verze = value(2);
    Cislo = value(3);
    bool ok1 = false, ok2 = false;
    TypTab = value(4).trimmed().toInt(&ok1);
    TypAg = value(5).trimmed().toInt(&ok2);
    if (!ok1 || !ok2) throw EUrError(chyba);
    // Without the [Data] marker the data starts at the first line and includes the header.
    int start = lines.indexOf(QStringLiteral("[Data]"));
    start = start < 0 ? 0 : start + 1;
    data.clear();
    // Each line is ended with CR LF whatever the file used, because ImportCisZaznam passes exactly
    // that separator to StrToData.
    for (int i = start; i < lines.size(); ++i) data += lines[i] + QStringLiteral("\r\n");
}

// Writes a row read from the old text form and returns its Id, or -1 when nothing was written. An
// unknown code is inserted in any mode, while an existing one is overwritten only in mode 1 and
// only if the row isn't read-only.
int ImportCisZaznam(const TCiselnikZaznam &radek, const TCisZaznamClass &cls, int mode, const TPripojeni &pripojeni,
                    bool zapisKodUziv)
{
    const int id = cls.KodCisToId(radek.Cislo, cls.PrefDb(pripojeni));
    auto z = cls.Create(pripojeni);
    auto &cis = static_cast<TCisZaznam &>(*z);
    if (!(mode == 1 || id < 0)) return -1;
    int editMode = emEditAll;
    if (id >= 0) {
        cis.Load(id);
        if (mode == 2 && !cis.KodUziv().isEmpty()) return -1;
        editMode = cis.EditMode();
        if (editMode == emReadOnly) return -1;
    } else {
        // A new row starts from the default values and the text is laid over them, so fields the
        // text leaves out are still filled.
        cis.SetDefaultValues();
    }
    cis.StrToData(radek.data, QStringLiteral("\r\n"));
    // The row keeps its own id and edit mode whatever the text says.
    if (id >= 0) cis.SetId(id);
    // The text may carry its own edit mode and type, so both are set after StrToData; set earlier,
    // they could be overwritten. The type comes from the class, so the row lands in the list it
    // was loaded into.
    cis.SetEditMode(TEditMode(editMode));
    cis.SetTyp(cls.GetTypAg());
    cis.AfterLoad();
    cis.ZapisKodUziv = zapisKodUziv;
    if (!zapisKodUziv) cis.SetKodUziv(QString());
    cis.Post();
    return cis.Id();
}
