/*
 * Builds and serves the window that lists the rows of an analysis, adding a second grid, detail
 * pages, a chart button and menus to the base list form. Init takes the column definitions,
 * CreateResultFields gives the table its fields, and after loading CreateResultColumns and
 * FinishLoad complete the list, in that order. User actions end in optional handlers such as
 * OnRozepsani, OnKomplexInfo and OnOpenRecord, and an unset handler makes the action do nothing.
 * Each SetPovolit method keeps its flag, button and menu item in step. The sort class at the end
 * swaps displayed columns for the fields that really order the rows.
 */
#include "uInfoResults.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Exception.h"
#include "Field.h"
#include "GridColumnsFromFieldDefs.h"
#include "LogMX.h"
#include "ScopeGuard.h"
#include "SeznGrid.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uInfoCharts.h"
#include "uTabUr.h"
#include "uUrClass.h"
#include "uUrClassList.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QBoxLayout>
#include <QGroupBox>
#include <QStackedWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

namespace {

QPushButton *addButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

bool hasDef(const TFieldDefsMXArray &defs, const char *name)
{
    return IndexOfFieldDef(QLatin1String(name), defs) >= 0;
}

} // namespace

TfInfoResults::TfInfoResults(QWidget *owner) : TfFormUrSeznBase(owner)
{
    setWindowTitle(QStringLiteral("Výsledky analýzy"));
    buildResultControls();
    SetFieldEditorEnabled(true);
    SetPrvniSpusteniZobrazitVsechnySloupce(true);
    // Qt must not delete the list when it closes, because ShowModalAndFree frees it itself
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TfInfoResults::~TfInfoResults()
{
    // Deleted without FreeSezn: the second grid's part of the preparation.
    try {
        // Does nothing when BeforeDestruction has already stored the layout. A failure is
        // swallowed because an exception leaving a destructor would end the program.
        storeSecondGridLayout();
    } catch (...) {
    }
    // Qt destroys child widgets in the QWidget base destructor, when the data source may be gone
    // already, so the grid is detached while both still exist.
    DBGridEh2->SetDataSource(nullptr);
}

void TfInfoResults::buildResultControls()
{
    // The cast relies on the list page having a box layout. Positions are looked up from
    // neighbouring widgets, so controls added to the base page do not shift them.
    auto *page = static_cast<QBoxLayout *>(tsSeznam->layout());
    // The second caption and the sort go under the list's description.
    auto *captions = new QWidget(tsSeznam);
    captions->setObjectName(QStringLiteral("panelPopisy"));
    auto *captionsLayout = new QVBoxLayout(captions);
    captionsLayout->setContentsMargins(6, 2, 6, 2);
    labDetailPopisu = new QLabel(captions);
    labDetailPopisu->setObjectName(QStringLiteral("labDetailPopisu"));
    labDetailPopisu->setWordWrap(true);
    LSetridenoDle = new QLabel(captions);
    LSetridenoDle->setObjectName(QStringLiteral("LSetridenoDle"));
    captionsLayout->addWidget(labDetailPopisu);
    captionsLayout->addWidget(LSetridenoDle);
    page->insertWidget(page->indexOf(gbPopisSeznamu) + 1, captions);

    // The detail page list under the grid, behind a splitter.
    const int gridIndex = page->indexOf(DBGridEh1);
    // The splitter takes the grid's place in the page. Adding the grid to it then removes the grid
    // from the page layout, which is why the index is read beforehand.
    Splitter = new QSplitter(Qt::Vertical, tsSeznam);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    page->insertWidget(gridIndex, Splitter, 1);
    Splitter->addWidget(DBGridEh1);
    PLDetail = new QTabWidget(Splitter);
    PLDetail->setObjectName(QStringLiteral("PLDetail"));
    Splitter->addWidget(PLDetail);
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);
    PLDetail->setVisible(false);
    buildSecondGrid();

    // Expects the button row to be the second item of the panel's layout; rearranging that panel
    // in the base form means changing this index.
    auto *row = static_cast<QBoxLayout *>(panelTlacitka->layout()->itemAt(1)->layout());
    btnRozepsat = addButton(panelTlacitka, "btnRozepsat", QStringLiteral("Rozepsat údaje..."));
    btnOtevrit = addButton(panelTlacitka, "btnOtevrit", QStringLiteral("Otevřít kartu"));
    btnKomplexInfo = addButton(panelTlacitka, "btnKomplexInfo", QStringLiteral("Info o položce..."));
    btnGraf = addButton(panelTlacitka, "btnGraf", QStringLiteral("Graf"));
    // The four buttons follow btnNahled in the listed order: with btnNahled at position 2 they
    // land at 3, 4, 5 and 6.
    int at = row->indexOf(btnNahled) + 1;
    for (QPushButton *b : {btnRozepsat, btnOtevrit, btnKomplexInfo, btnGraf}) row->insertWidget(at++, b);
    // The chart button stays off until InitGraf supplies the chart settings, and the item
    // information until SetKomplexInfoMenu supplies a menu.
    btnGraf->setEnabled(false);
    btnKomplexInfo->setEnabled(false);

    aOtevrit = new QAction(QStringLiteral("Otevřít kartu"), this);
    aOtevrit->setObjectName(QStringLiteral("aOtevrit"));
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    miRozepsat = PopupMenu->addAction(QStringLiteral("Rozepsat údaje..."));
    miRozepsat->setObjectName(QStringLiteral("miRozepsat"));
    // Both names refer to one action, so enabling or disabling aOtevrit covers the menu item as
    // well. btnOtevrit is separate and must be switched with it.
    miOtevrit = aOtevrit;
    PopupMenu->addAction(aOtevrit);
    miKomplexInfo = PopupMenu->addAction(QStringLiteral("Info o položce"));
    miKomplexInfo->setObjectName(QStringLiteral("miKomplexInfo"));
    miKomplexInfo->setEnabled(false);
    SetMenuItemOnClick(miRozepsat, [this](QAction *) { Rozepsat(0); });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint &p) { PopupMenu->popup(DBGridEh1->viewport()->mapToGlobal(p)); }));
    // The handler is looked up at each click, so rebuildMenu can replace it without reconnecting.
    // It is empty while the item carries a submenu, and the click then does nothing.
    connect(miRozepsat, &QAction::triggered, this, Guarded([this] {
        if (const MenuClick click = MenuItemOnClick(miRozepsat)) click(miRozepsat);
    }));
    connect(aOtevrit, &QAction::triggered, this, Guarded([this] { OtevritKartu(); }));
    connect(btnOtevrit, &QPushButton::clicked, this, Guarded([this] { OtevritKartu(); }));
    connect(btnRozepsat, &QPushButton::clicked, this, Guarded([this] { btnRozepsatClick(); }));
    connect(btnKomplexInfo, &QPushButton::clicked, this, Guarded([this] { btnKomplexInfoClick(); }));
    connect(btnGraf, &QPushButton::clicked, this, Guarded([this] { ShowGraf(); }));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, Guarded([this] { OtevritKartu(); }));
}

void TfInfoResults::buildSecondGrid()
{
    DBGridEh2 = new TSeznGrid(Splitter);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    // The grid reads DSqSezn, the same source GetDataSet uses, so it is another view of the result
    // rows and not a copy of them.
    DBGridEh2->SetDataSource(&DSqSezn);
    DBGridEh2->SetFooterColor(DBGridEh1->FooterColor());
    DBGridEh2->SetUseMultiTitle(true);
    DBGridEh2->SetFooterExternalRecalc(true);
    Splitter->insertWidget(Splitter->indexOf(DBGridEh1) + 1, DBGridEh2);
    // The detail pages move to index 2 but keep their factor, which Qt stores in the widget's size
    // policy. Spare height is therefore shared 3:2:1 between main grid, second grid and detail
    // pages.
    Splitter->setStretchFactor(Splitter->indexOf(DBGridEh2), 2);
    DBGridEh2->setVisible(false);
    WireGridEvents(*DBGridEh2);
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint &p) { PopupMenu->popup(DBGridEh2->viewport()->mapToGlobal(p)); }));
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, Guarded([this] { OtevritKartu(); }));
}

// Rebuilds the second grid's columns from the given names, each of which must have a definition.
// An empty list selects the visible columns except the selection mark. The field definitions must
// be ready, so call it after Init.
void TfInfoResults::CreateDBGridEh2Columns(const StringArray &fieldNames)
{
    StringArray names = fieldNames;
    for (const QString &name : fieldNames)
        MX_ASSERT_MSG(IndexOfFieldDef(name, FFieldDefsMX) >= 0, QStringLiteral("FieldName: ") + name);
    if (names.isEmpty())
        for (const TFieldDefMX &def : FFieldDefsMX)
            if (def.Visible && def.FieldName.compare(QLatin1String("_vyber"), Qt::CaseInsensitive) != 0)
                names << def.FieldName;
    DBGridEh2->ClearColumns();
    AddGridColumnsByNames(DBGridEh2, FFieldDefsMX, names);
    // Holding Shift skips the stored layout, which lets the user get back to the default columns.
    if (!IsShiftDown() && !UserIniFileName().isEmpty())
        DBGridEh2->RestoreColumnsLayoutIniMX(UserIniFileName(), IniSection(QStringLiteral("DBGridEh2")),
                                             TColumnRestoreParams(crpColIndex) | crpColWidths | crpColVisible);
    // Taken after the restore, so storeSecondGridLayout sees just the changes made since then and
    // leaves the INI file alone when there are none.
    FGrid2ColumnsAtLoad = GridColumnsSnapshot(*DBGridEh2);
    FGrid2Stored = false;
    FSort->SetSortMarkerTitle();
    RecalcSumList();
}

bool TfInfoResults::DBGridEh2Visible() const
{
    // Asks relative to the splitter, because plain isVisible would answer false as long as the
    // window itself is not shown.
    return DBGridEh2->isVisibleTo(Splitter);
}

void TfInfoResults::SetDBGridEh2Visible(bool value)
{
    DBGridEh2->setVisible(value);
}

void TfInfoResults::storeSecondGridLayout()
{
    if (FGrid2Stored) return;
    // Set before the work, so a store that throws in BeforeDestruction is not tried again by the
    // destructor.
    FGrid2Stored = true;
    if (UserIniFileName().isEmpty() || GridColumnsSnapshot(*DBGridEh2) == FGrid2ColumnsAtLoad) return;
    DBGridEh2->SetAutoFitColWidths(false);
    DBGridEh2->SaveColumnsLayoutIni(UserIniFileName(), IniSection(QStringLiteral("DBGridEh2")), false);
}

void TfInfoResults::BeforeDestruction()
{
    // A layout that cannot be saved is logged and must not keep the base class from finishing its
    // own part.
    try {
        storeSecondGridLayout();
    } catch (const Exception &e) {
        WriteLog(lsError, e.message());
    }
    TfFormUrSeznBase::BeforeDestruction();
}

QList<TSeznGrid *> TfInfoResults::ListGrids() const
{
    QList<TSeznGrid *> grids{DBGridEh1};
    if (DBGridEh2) grids << DBGridEh2;
    return grids;
}

void TfInfoResults::Init(bool komplexInfo, const QString &caption, const TFieldDefsMXArray &fieldDefs,
                         const QString &detailCaption)
{
    // AddFieldDefVyber and ShowGraf read this copy, so it has to be in place before the base Init
    // starts.
    FFieldDefsMXAnalysis = fieldDefs;
    TfFormUrSeznBase::Init();
    DBGridEh2->setFont(DBGridEh1->font());
    labPopisSeznamu->setText(caption);
    gbPopisSeznamu->setVisible(!caption.isEmpty());
    labDetailPopisu->setText(detailCaption);
    labDetailPopisu->setVisible(!detailCaption.isEmpty());
    setWindowTitle((komplexInfo ? QStringLiteral("Info o položce") : QStringLiteral("Výsledky analýzy"))
                   + QStringLiteral(" - ") + caption);
    // The list print goes through the choice of columns before printing.
    btnVyberSloupcuZDefinic->setEnabled(false);
    btnAktualniSeznam->setEnabled(false);
    btnVyberSloupcuPredTiskem->setEnabled(true);
}

void TfInfoResults::CreateResultFields()
{
    CreateFieldDefs(FFieldDefsMX, *FAdoMD, true, {});
    // OnCalcFields is read at each calculation, so a handler assigned after the fields were
    // created still takes effect.
    FAdoMD->OnCalcFields = [this](DataSet &ds) {
        if (OnCalcFields) OnCalcFields(ds);
    };
}

void TfInfoResults::CreateResultColumns()
{
    CreateColumnsAll();
}

void TfInfoResults::FinishLoad()
{
    TAdoMD &table = *FAdoMD;
    // Walks the stored records by index, without moving the table's cursor. FillResults calls this
    // after the merge, so ExtraReadRecordAfter sees the merged values.
    for (int i = 0; i < table.StoredRecordCount(); ++i) NormalizeMemoryRecord(table, table.StoredRecord(i));
    table.First();
    SetSelRecAll(tsZrusitOznaceni);
    // Comes last, so the sums include the values written during normalisation and reflect the
    // cleared selection.
    RecalcSumList();
}

void TfInfoResults::SetFrozenCols(int count)
{
    DBGridEh1->SetFrozenCols(count);
}

void TfInfoResults::showEvent(QShowEvent *e)
{
    // An embedded list is no window of its own and keeps the size its host gives it.
    if (FMaximalizovat && isWindow()) FitFormToWorkArea(this);
    TfFormUrSeznBase::showEvent(e);
}

void TfInfoResults::ShowModalAndFree()
{
    // Closing may already have freed a list that was not shown modally.
    const QPointer<TfInfoResults> self(this);
    ShowModal();
    if (self) FreeSezn(self);
}

// Moves the page list into the host while this form stays behind as the host's child, keeping the
// handlers alive. The button panel is hidden, so its actions remain reachable through the context
// menu, a double click or the keyboard.
void TfInfoResults::Embed(QWidget &parent)
{
    panelTlacitka->setVisible(false);
    // The list goes with the parent, and before its page, which it still needs while it is freed.
    setParent(&parent, windowFlags());
    // A layout built with a widget installs itself there; a layout the host already has is reused.
    if (!parent.layout()) new QVBoxLayout(&parent);
    parent.layout()->setContentsMargins(0, 0, 0, 0);
    parent.layout()->addWidget(PageList);
}

void TfInfoResults::SetDefaultSort()
{
    FSort->SetSortDefault();
}

// Stores the chart settings for later clicks on the button. Calling it again replaces them, and it
// also undoes DisableGraf.
void TfInfoResults::InitGraf(const QString &xLabelsSource, bool carovyEnabled, const StringArray &zakazaneSloupce)
{
    FGrafXLabelsSource = xLabelsSource;
    FCarovyEnabled = carovyEnabled;
    FZakazaneSloupce = zakazaneSloupce;
    btnGraf->setEnabled(true);
}

void TfInfoResults::DisableGraf()
{
    btnGraf->setEnabled(false);
}

void TfInfoResults::ShowGraf()
{
    MX_ASSERT_MSG(FAdoMD != nullptr, QStringLiteral("The result list's table is no in-memory table"));
    // The analysis' default columns are the chart's first choice.
    StringArray vychozi;
    for (const TFieldDefMX &def : FFieldDefsMXAnalysis)
        if (def.DefaultField) vychozi << def.FieldName;
    TfInfoCharts::ShowChart(*FAdoMD, FGrafXLabelsSource, FZakazaneSloupce, FCarovyEnabled, labPopisSeznamu->text(),
                            vychozi);
}

// Activity is tested first, since a closed table has no rows to ask about. Rozepsat and
// KomplexInfoClick call this before their handlers, which may therefore count on a current row.
void TfInfoResults::requireCurrentRow() const
{
    if (!FAdoMD->Active() || FAdoMD->IsEmpty()) throw EErrorMX(QStringLiteral("Není vybrán žádný záznam!"), MB_ICONWARNING);
}

// The tag tells the handler which breakdown was chosen: 0 from the plain item or button, otherwise
// the tag of the chosen menu item.
void TfInfoResults::Rozepsat(int tag)
{
    requireCurrentRow();
    if (OnRozepsani) OnRozepsani(*FAdoMD, tag);
}

void TfInfoResults::KomplexInfoClick(int tag)
{
    requireCurrentRow();
    if (OnKomplexInfo) OnKomplexInfo(*FAdoMD, tag);
}

void TfInfoResults::btnRozepsatClick()
{
    if (!FButtonMenu) {
        Rozepsat(0);
        return;
    }
    // Opens the menu slightly inside the button, 10 pixels from its top left corner, translated to
    // screen coordinates.
    FButtonMenu->popup(btnRozepsat->mapToGlobal(QPoint(10, 10)));
}

void TfInfoResults::btnKomplexInfoClick()
{
    if (FKomplexInfoMenu) FKomplexInfoMenu->popup(btnKomplexInfo->mapToGlobal(QPoint(10, 10)));
}

void TfInfoResults::OtevritKartu()
{
    // Returns silently where requireCurrentRow would throw, because a double click or Enter also
    // arrives here on an empty list.
    if (!FPovolitOtevreni || !FAdoMD->Active() || FAdoMD->IsEmpty()) return;
    if (OnOpenRecord) OnOpenRecord(*this);
}

// Replaces the submenu of the popup item and the menu of the matching button in one go. Choosing a
// leaf in either calls onLeaf with its tag, so a leaf tagged 3 in the breakdown menu ends in
// Rozepsat(3). The caller's menu is cloned and remains the caller's.
void TfInfoResults::rebuildMenu(QAction *popupItem, QMenu *&buttonMenu, const QMenu *menu,
                                const IntegerArray &disabledTags, const std::function<void(int)> &onLeaf,
                                const QString &caption)
{
    delete buttonMenu;
    buttonMenu = nullptr;
    if (QMenu *sub = popupItem->menu()) {
        // Detached before deletion, so the action never points to a destroyed menu.
        popupItem->setMenu(nullptr);
        delete sub;
    }
    // onLeaf is copied because the menus keep using it after this call returns. The lambda below
    // may hold a reference, as it runs just within this method.
    const MenuClick leaf = [onLeaf](QAction *item) { onLeaf(MenuItemTag(item)); };
    const auto disable = [&disabledTags](QMenu *m) {
        for (QAction *item : m->actions())
            if (disabledTags.contains(MenuItemTag(item))) item->setEnabled(false);
    };
    // Without a menu the item acts directly with tag 0, and its caption gains dots: "Rozepsat
    // údaje" becomes "Rozepsat údaje...".
    if (!menu) {
        popupItem->setText(caption + QStringLiteral("..."));
        SetMenuItemOnClick(popupItem, [onLeaf](QAction *) { onLeaf(0); });
        return;
    }
    popupItem->setText(caption);
    // The item now merely opens its submenu, so the direct handler of an earlier call without a
    // menu is removed.
    SetMenuItemOnClick(popupItem, {});
    auto *sub = CloneMenu(menu, this);
    AssignPopupLeafOnClick(sub, leaf);
    disable(sub);
    popupItem->setMenu(sub);
    // The button gets a clone of its own, because each of the two menus is deleted separately on
    // the next rebuild.
    buttonMenu = CloneMenu(menu, this);
    AssignPopupLeafOnClick(buttonMenu, leaf);
    disable(buttonMenu);
}

void TfInfoResults::SetRozepsatMenu(const QMenu *menu, const IntegerArray &vynechatPolozky)
{
    rebuildMenu(miRozepsat, FButtonMenu, menu, vynechatPolozky, [this](int tag) { Rozepsat(tag); },
                QStringLiteral("Rozepsat údaje"));
}

void TfInfoResults::SetKomplexInfoMenu(const QMenu *menu)
{
    rebuildMenu(miKomplexInfo, FKomplexInfoMenu, menu, {}, [this](int tag) { KomplexInfoClick(tag); },
                QStringLiteral("Info o položce"));
    // Both a menu and the permission are needed, whichever of the two setters is called first.
    const bool on = menu != nullptr && FPovolitKomplexInfo;
    btnKomplexInfo->setEnabled(on);
    miKomplexInfo->setEnabled(on);
    // Removing the menu also drops the handler, so OnKomplexInfo has to be assigned again along
    // with a new menu.
    if (!menu) OnKomplexInfo = {};
}

void TfInfoResults::SetKomplexInfoEnabled(int tag, bool enabled)
{
    // The popup and the button hold separate clones, so the item is switched in both. Either may
    // be null before a menu is set.
    for (QMenu *m : {miKomplexInfo->menu(), FKomplexInfoMenu})
        if (m)
            if (QAction *item = FindPopupItemByTag(m, tag, false)) item->setEnabled(enabled);
}

void TfInfoResults::SetPovolitRozepsani(bool value)
{
    FPovolitRozepsani = value;
    btnRozepsat->setEnabled(value);
    miRozepsat->setEnabled(value);
    // Forbidding the breakdown discards its menu; allowing it again later brings back the plain
    // item until SetRozepsatMenu is called.
    if (!value) SetRozepsatMenu(nullptr);
}

void TfInfoResults::SetPovolitOtevreni(bool value)
{
    FPovolitOtevreni = value;
    btnOtevrit->setEnabled(value);
    aOtevrit->setEnabled(value);
    // The handler is lost with the permission and must be assigned again after a later
    // SetPovolitOtevreni(true).
    if (!value) OnOpenRecord = {};
}

void TfInfoResults::SetPovolitKomplexInfo(bool value)
{
    // Stored before SetKomplexInfoMenu is called below, since that method reads the flag.
    // Permission without a menu leaves the button disabled.
    FPovolitKomplexInfo = value;
    btnKomplexInfo->setEnabled(value && FKomplexInfoMenu);
    miKomplexInfo->setEnabled(value && FKomplexInfoMenu);
    if (!value) SetKomplexInfoMenu(nullptr);
}

bool TfInfoResults::DetailVisible() const
{
    return FDetailVisible;
}

void TfInfoResults::SetDetailVisible(bool value)
{
    // Remembered even while the pages sit in the row detail panel, so that leaving the panel can
    // apply the latest wish.
    FDetailVisible = value;
    // In the row detail panel the grid shows and hides the page list.
    if (!FRowDetailPanelVisible) PLDetail->setVisible(value);
}

void TfInfoResults::SetRowDetailPanelVisible(bool value)
{
    // Repeating the current state must not attach the page list again or pull it out of the
    // splitter.
    if (value == FRowDetailPanelVisible) return;
    FRowDetailPanelVisible = value;
    if (value) {
        // Rows need a MaDetail value, which decides whether a row can be expanded.
        DBGridEh1->OnRowHasDetail = [this](int row) {
            return DBGridEh1->RowValue(row, QStringLiteral("MaDetail")).toBool();
        };
        DBGridEh1->OnRowDetailPanelShow = [this](int) { RowDetailPanelShow(); };
        PLDetail->show();
        DBGridEh1->SetRowDetailPanel(PLDetail);
        return;
    }
    DBGridEh1->SetRowDetailPanel(nullptr);
    DBGridEh1->OnRowHasDetail = {};
    DBGridEh1->OnRowDetailPanelShow = {};
    // The grid has released the page list, so it returns to the end of the splitter, below both
    // grids.
    Splitter->addWidget(PLDetail);
    PLDetail->setVisible(FDetailVisible);
}

void TfInfoResults::SetExternalRecalc(bool value)
{
    FExternalRecalc = value;
    RecalcSumList();
}

DataSet *TfInfoResults::GetDataSet() const
{
    return DSqSezn.GetDataSet();
}

void TfInfoResults::TitulekTisku(QList<TNV> &title)
{
    title.clear();
    title.append({QStringLiteral("Datum tisku:"), DateToStr(Date())});
    title.append({QStringLiteral("Položek:"), QString::number(FAdoMD->RecordCount())});
    QString sort;
    FSort->GetNameSort(sort);
    // "--" stands for no sorting, and the title then leaves the line out.
    if (sort != QStringLiteral("--")) title.append({QStringLiteral("Setříděno:"), sort});
    if (TabUr() && !TabUr()->NazevDatabase().isEmpty())
        title.append({QStringLiteral("Databáze:"), TabUr()->NazevDatabase()});
    QString filtr;
    // The implementation in this class raises, so a list whose title is printed must override
    // GetFiltrText.
    GetFiltrText(filtr);
    title.append({QStringLiteral("Omezení:"), filtr});
}

TApl TfInfoResults::GetApl() const
{
    RaiseUnexpected(QStringLiteral("%1 names no application").arg(objectName()));
}

std::vector<TTiskSeznNasTrida> TfInfoResults::TiskSeznNasTridy() const
{
    return {{windowTitle(), [](const TCisZaznamClass *cis, const QString &owner, const TFieldDefsMXArray &defs) {
                 return std::unique_ptr<TTiskSeznNas>(TTiskSeznNas::Create<TTiskSeznNasInfoResult>(cis, owner, defs));
             }}};
}

std::unique_ptr<TAdoMD> TfInfoResults::GetDatasetPrintDetail(const TFieldDefsMXArray &detailDefs,
                                                             QString &masterFields, QString &detailFields)
{
    DetailKlice(masterFields, detailFields);
    // Without keys on both sides the detail cannot be tied to its master rows, and null tells the
    // caller there is none. DetailDataset is not asked in that case.
    if (masterFields.isEmpty() || detailFields.isEmpty()) return nullptr;
    DataSet &zdroj = *DetailDataset();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    auto kopie = std::make_unique<TAdoMD>();
    // The key fields first, then the detail columns the settings print.
    StringArray names = masterFields.split(QLatin1Char(';')) + detailFields.split(QLatin1Char(';'));
    // Master keys "Id;Typ" and detail key "IdPol" put Id, Typ and IdPol ahead of the columns. A
    // name the detail table does not know is skipped below.
    for (const TFieldDefMX &d : detailDefs) names << d.FieldName;
    for (const QString &name : names)
        if (const Field *f = zdroj.FindField(name); f && !kopie->FindField(name))
            kopie->GetFieldDefs().add(f->FieldName(), f->DataType(), f->Size());
    kopie->CreateDataSet();
    if (zdroj.Active() && !zdroj.IsEmpty()) {
        const Bookmark current = zdroj.GetBookmark();
        const DisableControls off(zdroj);
        // Destroyed before the controls are enabled again, so the visible detail returns to its
        // row without showing the walk through the table.
        const auto back = qScopeGuard([&zdroj, current] { zdroj.GotoBookmark(current); });
        TTableDump dump;
        dump.NoLocate = nlAppend;
        dump.NazevPoleId.clear();
        dump.Dump(zdroj, *kopie);
    }
    kopie->First();
    return kopie;
}

DataSet *TfInfoResults::DetailDataset() const
{
    RaiseUnexpected(QStringLiteral("%1 has no detail table").arg(objectName()));
}

void TfInfoResults::GetFiltrText(QString &) const
{
    RaiseUnexpected(QStringLiteral("%1 describes no restriction").arg(objectName()));
}

// Replaces the text of TypTabAgStr with the name of the class found for the row's TypTab and
// TypAg. Other fields, missing key fields and an unknown combination keep the text of the base
// class. GetApl must be overridden for lists with these fields, as it raises here.
void TfInfoResults::FieldGetText(Field &field, QString &text, bool displayText)
{
    TfFormUrSeznBase::FieldGetText(field, text, displayText);
    if (field.FieldName().compare(QStringLiteral("TypTabAgStr"), Qt::CaseInsensitive) != 0) return;
    DataSet *ds = field.GetDataSet();
    Field *typTab = ds ? ds->FindField(QStringLiteral("TypTab")) : nullptr;
    Field *typAg = ds ? ds->FindField(QStringLiteral("TypAg")) : nullptr;
    if (!typTab || !typAg || !UrClassList()) return;
    const TTypTabAg key{GetApl(), typTab->AsInteger(), typAg->AsInteger()};
    const int index = UrClassList()->FindUrClass(key);
    if (index >= 0) text = UrClassList()->GetItem(index)->GetName();
}

void TfInfoResults::SaveLastSort()
{
    TfFormUrSeznBase::SaveLastSort();
    QString name;
    FSort->GetNameSort(name);
    LSetridenoDle->setText(QStringLiteral("Setříděno dle sloupce: ") + name);
}

void TfInfoResults::NormalizeMemoryRecord(MemTable &data, Bookmark record)
{
    TfFormUrSeznBase::NormalizeMemoryRecord(data, record);
    if (ExtraReadRecordAfter) ExtraReadRecordAfter(data, record);
}

void TfInfoResults::AddFieldDefVyber(TFieldDefsMXArray &fieldDefs)
{
    TfFormUrSeznBase::AddFieldDefVyber(fieldDefs);
    // The analysis' columns join those of the base class, and the selection column follows. The
    // final sort decides the order, so the order of appending is not the order shown.
    for (const TFieldDefMX &def : FFieldDefsMXAnalysis) fieldDefs.push_back(def);
    TFieldDefMX vyber;
    vyber.FieldName = QStringLiteral("_vyber");
    vyber.FieldType = ftBoolean;
    vyber.Visible = true;
    vyber.DisplayLabel = QStringLiteral("Výběr");
    vyber.DisplayWidth = 45;
    fieldDefs.push_back(vyber);
    fieldDefs = TFieldDefsMXClass::FieldDefsMXSort(fieldDefs);
}

void TfInfoResults::DoAfterScroll(DataSet &dataSet)
{
    TfFormUrSeznBase::DoAfterScroll(dataSet);
    if (AdvAfterScroll) AdvAfterScroll(*this);
}

void TfInfoResults::GetPripojeni(TPripojeni &pripojeni)
{
    if (TabUr()) {
        pripojeni = TabUr()->GetPripojeni();
        return;
    }
    // Without a data module the caller gets an emptied connection and not whatever the variable
    // held before.
    ClearPripojeni(pripojeni);
}

bool TfInfoResults::CanRecalcRecord(Field *markField, int row)
{
    bool can = TfFormUrSeznBase::CanRecalcRecord(markField, row);
    if (OnExternalCanRecalcRecord) {
        const int keep = FAdoMD->RecNo();
        const DisableControls vypnuto(*FAdoMD);
        // Declared after the disabled controls, so the row is restored first and the grids never
        // show the temporary position, even when the handler throws.
        const auto zpet = OnScopeExit([&] { FAdoMD->SetRecNo(keep); });
        // Grid rows count from 0 and record numbers from 1, so row 4 is record 5. The handler
        // receives the base answer in can and may turn it either way.
        FAdoMD->SetRecNo(row + 1);
        OnExternalCanRecalcRecord(*FAdoMD, can);
    }
    return can;
}

bool TfInfoResults::NeedExternalRecalc() const
{
    return FExternalRecalc || TfFormUrSeznBase::NeedExternalRecalc();
}

void TfInfoResults::DBGridEhKeyDown(TDBGridMX &grid, int &key, Qt::KeyboardModifiers shift)
{
    TfFormUrSeznBase::DBGridEhKeyDown(grid, key, shift);
    if (&grid == DBGridEh2 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Zero marks the key as handled. Return and the keypad's Enter are separate key codes in
        // Qt, so both are tested.
        key = 0;
        OtevritKartu();
    }
}

std::unique_ptr<TSortBase> TfInfoResults::CreateSort()
{
    return std::make_unique<TSortInfoResults>(this);
}

// Swaps displayed columns for the fields that give the right order, and adds the parts a code or
// number is split into when the list defines them. Added fields take the direction of the column
// they come from. The order of the steps matters, as the combined code first becomes Kod and is
// then treated like any other Kod.
void TSortInfoResults::ReplaceFieldNames()
{
    const TFieldDefsMXArray &defs = FfFormUrSeznBase->FieldDefsMX();
    auto find = [this](const char *name) {
        for (int i = 0; i < FFieldNames.size(); ++i)
            if (FFieldNames[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    // Sorted as text, a period starting with "10" would come before one starting with "2"; the
    // date field gives the order in time.
    if (int i = find("ObdobiStr"); i >= 0) FFieldNames[i] = QStringLiteral("Obdobi");
    if (int i = find("KodZbozi_KodPodskladu"); i >= 0) {
        FFieldNames[i] = QStringLiteral("Kod");
        if (hasDef(defs, "KodPodskladu")) AddFiledName(QStringLiteral("KodPodskladu"), FDesc[i]);
    }
    if (int i = find("Kod"); i >= 0) {
        // Copied first, because adding names can change the list of directions. The position of
        // Kod is looked up anew for each call, as the first addition may have moved it.
        const bool desc = FDesc[i];
        if (hasDef(defs, "KodFix")) AddFiledName(QStringLiteral("KodFix"), desc, find("Kod"));
        if (hasDef(defs, "KodVar")) AddFiledName(QStringLiteral("KodVar"), desc, find("Kod"));
    }
    if (int i = find("Cislo"); i >= 0) {
        // With Cislo at position 2, CisloFix is passed position 2 and CisloVar position 3.
        const bool desc = FDesc[i];
        if (hasDef(defs, "CisloFix")) AddFiledName(QStringLiteral("CisloFix"), desc, i);
        if (hasDef(defs, "CisloVar")) AddFiledName(QStringLiteral("CisloVar"), desc, i + 1);
    }
}
