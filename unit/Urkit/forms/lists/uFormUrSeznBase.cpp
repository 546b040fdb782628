/*
 * Base window of a record list: a grid over the in-memory table FAdoMD, with menu, find, record
 * picking, footer and print page. The constructor builds the widgets, AfterConstruction makes the
 * replaceable helpers, and Init fills the field definitions that columns, cell texts and footer
 * read. Column changes mark the footer dirty, and the next recalculation rebuilds its items. The
 * user's layout is read from the INI file on opening and written back by BeforeDestruction, which
 * should run while the derived object still exists; FreeSezn and closeEvent see to that.
 */
#include "uFormUrSeznBase_p.h"
#include "FormPieces.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Colors.h"
#include "DataLink.h"
#include "Field.h"
#include "FormBuilder.h"
#include "GridColumnsFromFieldDefs.h"
#include "IniFile.h"
#include "LogMX.h"
#include "MemTableTree.h"
#include "PoznTextRtf.h"
#include "SeznGrid.h"
#include "SeznLayout.h"
#include "SeznTextWindow.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "UrFormsServices.h"
#include "dbUtilsMX.h"
#include "uDataSetUr.h"
#include "uColumnsUrEdit.h"
#include "uDispecerFieldNameBase.h"
#include "uSortBase.h"
#include "uTabSpolUr.h"
#include "uToolBarMX.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Posted to a list that opens its find as soon as it is shown.
const QEvent::Type ShowFindEvent = static_cast<QEvent::Type>(QEvent::User + 5890);

constexpr TColor FooterColor = 16311512;    // light blue
constexpr TColor FooterMarkedColor = clSilver;
constexpr TColor ButtonStripColor = 11529214; // light yellow
constexpr TColor MarkedRowColor = clYellow;
// The texts of a marked and an unmarked row in the mark column.
const QString MarkDisplayValues = QStringLiteral("\u2714;");

// A button at the end of `row`, with its hint.
QPushButton *seznBaseButton(QBoxLayout *row, QWidget *parent, const char *name, const QString &caption,
                            const QString &hint = {})
{
    QPushButton *b = AddRowButton(row, parent, caption, QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// The object name is set next to the caption so that an item can be found by name whatever its
// text.
QAction *makeItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

// The order matters: the table exists before the grid is bound to it, buildMenu needs the ToolBar1
// made by buildControls, buildPrintPage fills the page tsTisk made there, and wireEvents connects
// what all of them made. Helpers from virtual factories wait for AfterConstruction, because a
// virtual call from here would not reach a descendant.
TfFormUrSeznBase::TfFormUrSeznBase(QWidget *owner) : TFormMX(owner), d(std::make_unique<TPrivate>())
{
    setObjectName(QStringLiteral("fFormUrSeznBase"));
    setMinimumSize(450, 200);
    d->FAdoMDOwned = std::make_unique<TAdoMD>();
    FAdoMD = d->FAdoMDOwned.get();
    FAdoMD->SetName(QStringLiteral("mdSezn"));
    DSqSezn.SetDataSet(FAdoMD);
    buildControls();
    buildMenu();
    buildPrintPage();
    wireEvents();
    resize(640, 408);
}

TfFormUrSeznBase::~TfFormUrSeznBase()
{
    // The derived part is already destroyed at this point, hence the qualified call. Exceptions
    // are swallowed because one leaving a destructor would end the program.
    if (!d->FDestructionPrepared) {
        // Deleted without FreeSezn: the base's part of the preparation.
        try {
            TfFormUrSeznBase::BeforeDestruction();
        } catch (...) {
        }
    }
    // The footer link goes first, so that detaching the grid and the source below can no longer
    // start a footer recalculation. The table itself is owned by d and is destroyed after this
    // body.
    d->FFooterLink.reset();
    DBGridEh1->SetDataSource(nullptr);
    DSqSezn.SetDataSet(nullptr);
}

// --- Properties kept in the private part ---
bool TfFormUrSeznBase::LockEvent() const { return d->FLockEvent > 0; }
bool TfFormUrSeznBase::MultiSelect() const { return d->FMultiSelect; }
void TfFormUrSeznBase::SetMultiSelect(bool value) { d->FMultiSelect = value; }
bool TfFormUrSeznBase::ResMultiSelect() const { return d->FResMultiSelect; }
void TfFormUrSeznBase::SetIniSectionPrefixName(const QString &value) { d->FIniSectionRefixName = value; }
QString TfFormUrSeznBase::GetIniSectionPrefixName() const { return d->FIniSectionRefixName; }
const TEvidenceIdentifikace &TfFormUrSeznBase::EvidenceIdentifikace() const { return d->FEvidenceIdentifikace; }
bool TfFormUrSeznBase::RestoreFormSizeMX() const { return d->FRestoreFormSizeMX; }
void TfFormUrSeznBase::SetRestoreFormSizeMX(bool value) { d->FRestoreFormSizeMX = value; }
bool TfFormUrSeznBase::SortEnabled() const { return d->FSortEnabled; }
TTypSel TfFormUrSeznBase::TypSel() const { return d->FTypSel; }
bool TfFormUrSeznBase::ShowVyhledavani() const { return d->FShowVyhledavani; }
void TfFormUrSeznBase::SetShowVyhledavani(bool value) { d->FShowVyhledavani = value; }
bool TfFormUrSeznBase::NedovolitSchovatPoleVyber() const { return d->FNedovolitSchovatPoleVyber; }
void TfFormUrSeznBase::SetNedovolitSchovatPoleVyber(bool value) { d->FNedovolitSchovatPoleVyber = value; }
const TSeznFooterCalc &TfFormUrSeznBase::FooterCalc() const { return d->FFooterCalc; }
bool TfFormUrSeznBase::FooterExternal() const { return d->FFooterExternal; }
int TfFormUrSeznBase::IdCisPrint() const { return d->FIdCisPrint; }
bool TfFormUrSeznBase::UzivatelskyTiskDesign() const { return d->FUzivatelskyTisk_Design; }
void TfFormUrSeznBase::SetUzivatelskyTiskDesign(bool value) { d->FUzivatelskyTisk_Design = value; }
const StringArray &TfFormUrSeznBase::UzivatelskyTiskDefinovaneDatasety() const
{
    return d->FUzivatelskyTisk_DefinovaneDatasety;
}
void TfFormUrSeznBase::SetUzivatelskyTiskDefinovaneDatasety(const StringArray &value)
{
    d->FUzivatelskyTisk_DefinovaneDatasety = value;
}

// Prepares the list while the whole object, derived part included, still exists, and then deletes
// it. The destructor sees the preparation flag and does not repeat the work. A null list is
// ignored.
void FreeSezn(TfFormUrSeznBase *list)
{
    if (!list) return;
    list->BeforeDestruction();
    delete list;
}

// Builds the widgets from the top down: PageList holds the list page and an empty print page.
// Parts that depend on the mode of the list, such as the description, the detail, the pick buttons
// and the filter bar, are created hidden, and later code shows them.
void TfFormUrSeznBase::buildControls()
{
    FormBuilder b(this, Lay::column().tight());
    PageList = b.stack("PageList", [&] {
        tsSeznam = b.page("tsSeznam", {}, Lay::column().tight(), [&] {
            panelHeader = b.panel("panelHeader", Lay::row().margins(0), [&] {
                ToolBar1 = b.add(b.make<TToolBarMX>("ToolBar1"));
            });

            DBGridEh1 = b.add(b.make<TSeznGrid>("DBGridEh1"), {.stretch = 1});
            DBGridEh1->SetDataSource(&DSqSezn);
            DBGridEh1->SetFooterColor(TColorToQColor(FooterColor));
            // Labels with "|" are titles of several lines.
            DBGridEh1->SetUseMultiTitle(true);
            // The list keeps the footer values itself (of every row or of the marked rows).
            DBGridEh1->SetFooterExternalRecalc(true);

            gbPopisSeznamu = b.group("gbPopisSeznamu", {}, Lay::row(), [&] {
                b.label({})->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
                labPopisSeznamu = b.label("Popis seznamu", "labPopisSeznamu", {.stretch = 1});
                labPopisSeznamu->setWordWrap(true);
            });
            gbPopisSeznamu->setVisible(false);

            panelDetail = b.panel("panelDetail", Lay::column().margins(0), [&] {
                b.label("Detail aktuální položky", "labDetail");
            });
            panelDetail->setVisible(false);

            panelTlacitka = b.panel("panelTlacitka", Lay::column().margins(0, 0, 0, 4).spacing(4), [&] {
                b.add(MakeColorStrip(b.host(), QStringLiteral("panelProuzek"), TColorToQColor(ButtonStripColor), 3));
                b.nest(Lay::row().margins(6, 0, 6, 0), [&] {
                    BtnVyhledat = b.button("BtnVyhledat", "VYHLEDAT");
                    BtnVyhledat->setToolTip(QStringLiteral("Vyhledat záznam (F7)"));
                    BtnVyhledat->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"),
                                                          style()->standardIcon(QStyle::SP_FileDialogContentsView)));
                    btnNahled = b.button("btnNahled", "Náhled");
                    // The base gives the button no action; a descendant that does shows it.
                    btnNahled->setVisible(false);
                    b.stretch(1);
                    BtnZavrit = b.button("BtnZavrit", "ZAVŘÍT");
                });
            });

            // Not the OK/Zrušit builder: OK is the default button only while the
            // list picks (SetVyberZaznamu).
            PanelVyber = b.panel("PanelVyber", Lay::row().margins(6, 0, 6, 4), [&] {
                b.stretch(1);
                btnOK = b.button("btnOK", "OK");
                btnZrusit = b.button("btnZrusit", "Zrušit");
            });
            PanelVyber->setVisible(false);

            StatusBarBase = b.panel("StatusBarBase", Lay::row().margins(4, 0, 4, 0), [&] {
                labStatusBarBase = b.make<QLabel>({});
                BtnZrusFiltrBase = b.button("BtnZrusFiltrBase", "Zobrazit vše");
                BtnZrusFiltrBase->setToolTip(
                    QStringLiteral("Zruší filtr položek, který jste zadali při vyhledávání (kl. mínus)"));
                b.add(labStatusBarBase, {.stretch = 1});
            });
            StatusBarBase->setFixedHeight(ScaleByDPI(19) + 6);
            StatusBarBase->setVisible(false);
            BtnZrusFiltrBase->setVisible(false);
        });
        // The print page, laid out by buildPrintPage.
        tsTisk = b.add(b.make<QWidget>("tsTisk"));
    });
    PageList->setCurrentWidget(tsSeznam);
}

// MainMenu1 itself stays hidden; it holds the actions, and ToolBar1 is given the menu to present.
// The actions are members so that setters such as SetSortEnabled can switch their visibility
// later.
void TfFormUrSeznBase::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setVisible(false);
    // Stores the menu's own action in the member, because hiding a whole top menu goes through
    // that action and not through the QMenu.
    auto topMenu = [this](const char *name, const QString &caption, QAction *&item) {
        QMenu *menu = MainMenu1->addMenu(caption);
        item = menu->menuAction();
        item->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    QMenu *admin = topMenu("mAdmin", QStringLiteral("Admin"), mAdmin);
    mVypisSloupcu = makeItem(admin, "mVypisSloupcu", QStringLiteral("Výpis sloupců"));
    mVypisFieldDefsMX = makeItem(admin, "mVypisFieldDefsMX", QStringLiteral("Výpis FieldDefsMX"));
    mAdmin->setVisible(IsAdminParam());

    QMenu *marks = topMenu("mOznacovani", QStringLiteral("Označování"), mOznacovani);
    mOznacitAktualni = makeItem(marks, "mOznacitAktualni", QStringLiteral("Označit aktuální položku"));
    mOznacitVse = makeItem(marks, "mOznacitVse", QStringLiteral("Označit vše"));
    mZrusitOznaceni = makeItem(marks, "mZrusitOznaceni", QStringLiteral("Zrušit označení"));
    mProhoditOznaceni = makeItem(marks, "mProhoditOznaceni", QStringLiteral("Prohodit označení"));
    // Shown in the menu; the grid handles the keys itself.
    for (auto [item, key] : {std::pair{mOznacitVse, Qt::Key_Plus}, std::pair{mZrusitOznaceni, Qt::Key_Minus},
                             std::pair{mProhoditOznaceni, Qt::Key_Asterisk}}) {
        item->setShortcut(QKeySequence(Qt::KeypadModifier | key));
        // With the widget scope the shortcut does not fire while the grid has the focus, so the
        // keypad key still reaches the grid.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    marks->addSeparator();
    mVyhledat = makeItem(marks, "mVyhledat", QStringLiteral("Vyhledat"));
    mVyhledatOdPozice = makeItem(marks, "mVyhledatOdPozice", QStringLiteral("Vyhledat od pozice"));

    QMenu *print = topMenu("mTisk", QStringLiteral("Tisk (F5)"), mTisk);
    mTiskSeznamu = makeItem(print, "mTiskSeznamu", QStringLiteral("Tisk seznamu"));
    QMenu *exportMenu = topMenu("mExport", QStringLiteral("Export"), mExport);
    mExportSeznamu = makeItem(exportMenu, "mExportSeznamu", QStringLiteral("Export seznamu"));

    QMenu *columns = topMenu("mNastaveniSloupcuMenu", QStringLiteral("Nastavení sloupců"), mNastaveniSloupcuMenu);
    mNastaveniSloupcu = makeItem(columns, "mNastaveniSloupcu", QStringLiteral("Nastavení sloupců"));
    mZmenitPoradi = makeItem(columns, "mZmenitPoradi", QStringLiteral("Změnit pořadí sloupců"));
    mTrideni = makeItem(columns, "mTrideni", QStringLiteral("Třídění"));
    mNastaveniSloupcu->setVisible(false);

    ToolBar1->SetMenu(MainMenu1);
}

// Fills tsTisk with the print and the export group. The buttons get their actions in
// wirePrintPage, and Init enables those that need a print class.
void TfFormUrSeznBase::buildPrintPage()
{
    auto *page = new QVBoxLayout(tsTisk);
    panelTisk = new QWidget(tsTisk);
    panelTisk->setObjectName(QStringLiteral("panelTisk"));
    page->addWidget(panelTisk);
    page->addStretch(1);
    auto *panel = new QVBoxLayout(panelTisk);

    gbTiskSeznamu = new QGroupBox(QStringLiteral("Tisk seznamu"), panelTisk);
    gbTiskSeznamu->setObjectName(QStringLiteral("gbTiskSeznamu"));
    auto *tisk = new QVBoxLayout(gbTiskSeznamu);
    auto *popis =
        new QLabel(QStringLiteral("Uživatelské sestavy lze vytvářet a měnit v editoru tiskových sestav."), gbTiskSeznamu);
    popis->setWordWrap(true);
    tisk->addWidget(popis);
    btnVyberSloupcuPredTiskem = seznBaseButton(tisk, gbTiskSeznamu, "btnVyberSloupcuPredTiskem",
                                               QStringLiteral("Výběr sloupců\r\npřed tiskem"));
    btnAktualniSeznam = seznBaseButton(tisk, gbTiskSeznamu, "btnAktualniSeznam", QStringLiteral("Aktuální seznam"));
    btnVyberSloupcuZDefinic =
        seznBaseButton(tisk, gbTiskSeznamu, "btnVyberSloupcuZDefinic", QStringLiteral("Výběr sloupců z definic"));
    btnUzivatelskyTisk = seznBaseButton(tisk, gbTiskSeznamu, "btnUzivatelskyTisk", QStringLiteral("Uživatelský tisk"));
    panel->addWidget(gbTiskSeznamu);

    gbExportSeznamu = new QGroupBox(QStringLiteral("Export seznamu"), panelTisk);
    gbExportSeznamu->setObjectName(QStringLiteral("gbExportSeznamu"));
    auto *exportBox = new QVBoxLayout(gbExportSeznamu);
    // The office programs of this system, whichever opens the documents.
    btnMSWord = seznBaseButton(exportBox, gbExportSeznamu, "btnMSWord", QStringLiteral("Textový editor"),
                               QStringLiteral("Odešle seznam položek do textového editoru"));
    btnMSExcel = seznBaseButton(exportBox, gbExportSeznamu, "btnMSExcel", QStringLiteral("Tabulkový procesor"),
                                QStringLiteral("Odešle seznam položek do tabulkového procesoru"));
    btnSchranka = seznBaseButton(exportBox, gbExportSeznamu, "btnSchranka", QStringLiteral("Do schránky"),
                                 QStringLiteral("Zkopíruje seznam položek do schránky. \r\nPomocí kláves Ctrl+V "
                                                "položky vložíte do jiné aplikace."));
    panel->addWidget(gbExportSeznamu);

    for (auto [button, name] : {std::pair{btnAktualniSeznam, "TISK_16"}, std::pair{btnUzivatelskyTisk, "TISK_16"},
                                std::pair{btnMSWord, "Word_16"}, std::pair{btnMSExcel, "Excel_16"}}) {
        const int index = LoadBitmapFromRes(QString::fromLatin1(name));
        // A picture that is not found leaves the button with its text alone.
        if (index >= 0) button->setIcon(ImageList16().at(index));
    }
}

// Connects the finished widgets. The handlers capture this and look up FDispecerFieldName when
// they run, which is why they can be connected before AfterConstruction creates it; the find
// therefore works with the columns of the moment of the click.
void TfFormUrSeznBase::wireEvents()
{
    d->FFooterLink = std::make_unique<TPrivate::FooterLink>(*this);
    d->FFooterLink->SetDataSource(&DSqSezn);
    wirePrintPage();

    WireGridEvents(*DBGridEh1);
    // The header follows the bar's rows; later, as the bar reports it while it is laid out.
    ToolBar1->OnActualHeightChange = [this](int) {
        // The height is read when the queued call runs, not taken from the reported argument, so
        // several reports in a row end with the latest height.
        QMetaObject::invokeMethod(
            this, [this] { panelHeader->setFixedHeight(ToolBar1->ActualHeight() + 5); }, Qt::QueuedConnection);
    };

    connect(BtnVyhledat, &QPushButton::clicked, this, Guarded([this] { ShowFind(FDispecerFieldName->FFieldNamesCol); }));
    connect(BtnZavrit, &QPushButton::clicked, this, Guarded([this] { BtnZavritClick(); }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { btnOKClick(); }));
    connect(btnZrusit, &QPushButton::clicked, this, Guarded([this] { btnZrusitClick(); }));
    connect(BtnZrusFiltrBase, &QPushButton::clicked, this, Guarded([this] { ZobrazitVse(); }));

    connect(mOznacitAktualni, &QAction::triggered, this, Guarded([this] { SetCurrentMark(true); }));
    connect(mOznacitVse, &QAction::triggered, this, Guarded([this] { SetSelRecAll(tsOznacitVse); }));
    connect(mZrusitOznaceni, &QAction::triggered, this, Guarded([this] { SetSelRecAll(tsZrusitOznaceni); }));
    connect(mProhoditOznaceni, &QAction::triggered, this, Guarded([this] { SetSelRecAll(tsInverze); }));
    connect(mVyhledat, &QAction::triggered, this, Guarded([this] { ShowFind(FDispecerFieldName->FFieldNamesCol); }));
    connect(mVyhledatOdPozice, &QAction::triggered, this, Guarded([this] { VyhledatOdPozice(); }));
    connect(mTrideni, &QAction::triggered, this, Guarded([this] { ShowSortDialog(); }));
    connect(mNastaveniSloupcu, &QAction::triggered, this, Guarded([this] { ShowColumnsEditor(); }));
    connect(mZmenitPoradi, &QAction::triggered, this, Guarded([] {
        MsgBox(QStringLiteral("Pořadí sloupců změníte uchopením (stiskem a držením tlačítka myši) \r\npříslušného "
                              "sloupce a jeho přesunem na novou pozici."),
               MB_ICONINFORMATION);
    }));
    connect(mVypisSloupcu, &QAction::triggered, this, Guarded([this] { ShowAdminListing(false); }));
    connect(mVypisFieldDefsMX, &QAction::triggered, this, Guarded([this] { ShowAdminListing(true); }));
}

// Gives a grid the common handlers of the list. Key, mouse and title handlers also capture the
// grid, so one set of methods can serve several grids over the same table and still know which one
// was used.
void TfFormUrSeznBase::WireGridEvents(TSeznGrid &grid)
{
    TSeznGrid *g = &grid;
    grid.OnCanEditShow = [this](QObject *, GridColumn *column, bool &enabled) { DBGridEh1CanEditShow(column, enabled); };
    grid.OnGetCellParams = [this](GridColumn &column, GridCellLook &look) {
        // The grid may paint while the table is closed, and then there is no row to take colours
        // from.
        if (FAdoMD->Active()) CellParams(column, look);
    };
    grid.OnKeyDownFirst = [this, g](int &key, Qt::KeyboardModifiers modifiers) { gridKeyDown(*g, key, modifiers); };
    grid.OnMouseDownFirst = [this, g](QMouseEvent *e) { return gridMouseDown(*g, e); };
    grid.OnTitleClick = [this, g](int column) { gridTitleClick(*g, column); };
    grid.OnGetFooterParams = [this](GridColumn &column, QColor &background, QString &text) {
        // The text is set before the virtual FooterParams, which may then change or extend it.
        text = footerText(column);
        FooterParams(column, background, text);
    };
}

// Footer, repaint and definition refresh loop over this list, so a further grid over the table has
// to be returned here to take part. The order counts in syncFooterItems, where the first grid with
// a footer for a field decides how it is computed.
QList<TSeznGrid *> TfFormUrSeznBase::ListGrids() const
{
    return {DBGridEh1};
}

void TfFormUrSeznBase::repaintGrids()
{
    for (TSeznGrid *grid : ListGrids()) grid->viewport()->update();
}

// Must run after construction and before columns are made or the find is opened, since both use
// FDispecerFieldName. Being outside the constructor, the calls to the virtual factories reach the
// overrides of a descendant.
void TfFormUrSeznBase::AfterConstruction()
{
    FDispecerFieldName = CreateDispecerFieldName();
    FSort = CreateSort();
    btnVyberSloupcuPredTiskem->setEnabled(CisTiskClass() != nullptr);
    btnVyberSloupcuZDefinic->setEnabled(CisTiskClass() != nullptr);
    btnUzivatelskyTisk->setEnabled(CisPrintSeznClass() != nullptr);
    DBGridEh1->setFocus();
}

std::unique_ptr<TSortBase> TfFormUrSeznBase::CreateSort()
{
    return std::make_unique<TSortBase>(this);
}

std::unique_ptr<TDispecerFieldNameBase> TfFormUrSeznBase::CreateDispecerFieldName()
{
    return std::make_unique<TDispecerFieldNameBase>(this);
}

// --- Properties --------------------------------------------------------------

void TfFormUrSeznBase::SetLockEvent(bool value)
{
    // A counter and not a flag: locks nest, and LockEvent() turns false after as many calls with
    // false as there were with true.
    d->FLockEvent += value ? 1 : -1;
}

// Keeps the two flags opposite: with the column editor on, not every field has to be created.
// CreateColumnsAll reads the setting to decide whether the visible columns are stored, so it has
// to be set before that.
void TfFormUrSeznBase::SetFieldEditorEnabled(bool value)
{
    FFieldEditorEnabled = value;
    FVytvoritVsechnaPole = !value;
    mNastaveniSloupcu->setVisible(value);
    RefreshMenu();
}

void TfFormUrSeznBase::SetSortEnabled(bool value)
{
    d->FSortEnabled = value;
    mTrideni->setVisible(value);
    RefreshMenu();
}

void TfFormUrSeznBase::SetColMoving(bool value)
{
    DBGridEh1->ColMoving = value;
    mZmenitPoradi->setVisible(value);
    RefreshMenu();
}

// Sets the visibility of an item and of everything below it; a null item means the whole menu. The
// lambda is held in a std::function because it calls itself for the submenus.
void TfFormUrSeznBase::MenuVisible(QAction *item, bool visible)
{
    std::function<void(QAction *)> apply = [&](QAction *a) {
        a->setVisible(visible);
        if (a->menu())
            for (QAction *sub : a->menu()->actions()) apply(sub);
    };
    if (item) apply(item);
    else
        for (QAction *top : MainMenu1->actions()) apply(top);
    RefreshMenu();
}

// Takes the menu off the bar and hands it over again. The setters here call it after changing an
// item's visibility; do the same when changing an action directly.
void TfFormUrSeznBase::RefreshMenu()
{
    ToolBar1->SetMenu(nullptr);
    ToolBar1->SetMenu(MainMenu1);
    ToolBar1->SetImages(ImageList16());
}

// --- Virtual operations ------------------------------------------------------

void TfFormUrSeznBase::DBGridEh1CanEditShow(GridColumn *, bool &enabled)
{
    enabled = false;
}

// Switches between browsing and picking: the OK and cancel buttons take the place of the close
// button. The flag also makes closeEvent insist on a current record when the pick is confirmed.
void TfFormUrSeznBase::SetVyberZaznamu(bool value)
{
    FVyberZaznamu = value;
    PanelVyber->setVisible(value);
    BtnZavrit->setVisible(!value);
    // Enter outside the grid confirms the pick, never "VYHLEDAT".
    btnOK->setDefault(value);
}

// A list need not have a mark field; this tells whether the open table definition contains one.
bool TfFormUrSeznBase::DatasetHasVyber() const
{
    return FAdoMD->FindField(QStringLiteral("_vyber")) != nullptr;
}

// Supplies the shown text of a field. A field without an open dataset keeps the text it came with.
// The mark shows the part of MarkDisplayValues before the semicolon when set and nothing when not
// set; other fields go to the common formatting, which gets the definitions and the date fields
// collected by Init.
void TfFormUrSeznBase::FieldGetText(Field &field, QString &text, bool displayText)
{
    const DataSet *ds = field.GetDataSet();
    if (!ds || !ds->Active()) return;
    if (field.FieldName().compare(QLatin1String("_vyber"), Qt::CaseInsensitive) == 0) {
        text = field.AsBoolean() ? MarkDisplayValues.section(QLatin1Char(';'), 0, 0) : QString();
        return;
    }
    TDataSetUr::FieldGetText(field, text, displayText, d->FFieldDefsMXItems, false, d->FFieldDatumJakoText, ds != FAdoMD);
}

QString TfFormUrSeznBase::GetPopisDat() const
{
    return windowTitle();
}

void TfFormUrSeznBase::NormalizeMemoryRecord(MemTable &data, Bookmark record)
{
    // Every loaded record comes here: columns that nothing applies to are not read.
    for (int c = 0; c < data.ColumnCount(); ++c) {
        const Field *f = data.ColumnField(c);
        const TFieldType type = f->DataType();
        const QString &name = f->FieldName();
        // The mark field counts as a mark whatever its type, so an empty one becomes false and not
        // 0.
        const bool mark = type == ftBoolean || name.compare(QLatin1String("_vyber"), Qt::CaseInsensitive) == 0;
        const bool number = IsIntegerFieldType(type) || IsMoneyFieldType(type);
        const bool note = (type == ftMemo || type == ftWideMemo) &&
                          name.compare(QLatin1String("PoznText"), Qt::CaseInsensitive) == 0;
        if (!mark && !number && !note) continue;
        const Variant v = data.RecordValue(record, f);
        // An empty mark becomes false and an empty number 0, while an empty note stays empty.
        if (v.isNull()) {
            if (mark) data.SetRecordValue(record, f, Variant(false));
            else if (number) data.SetRecordValue(record, f, Variant(0));
        } else if (note) {
            const QString text = v.toString();
            // A note that already begins as RTF is kept; converting it again would turn its
            // control words into visible text.
            if (!text.startsWith(QLatin1String("{\\rtf"))) data.SetRecordValue(record, f, Variant(PoznTextToRtf(text)));
        }
    }
}

void TfFormUrSeznBase::FooterParams(GridColumn &column, QColor &background, QString &text)
{
    // The other background tells the user that the values now cover the marked rows and not the
    // whole list.
    if (FSelCount > 0) background = TColorToQColor(FooterMarkedColor);
    const TSeznFooterItem *item = d->FFooterCalc.Find(column.FieldName());
    // Turns a count of 12 into "Počet: 12"; an empty text gets no caption.
    if (item && item->Kind == TSeznFooterKind::Count && !text.isEmpty())
        text = QStringLiteral("Počet") + QStringLiteral(": ") + text;
}

// Colours a cell by its row. The rules run in order and a later one wins, so "--" in a row flagged
// "del" is silver and not gray. The mark changes just the background and therefore combines with
// both.
void TfFormUrSeznBase::CellParams(GridColumn &column, GridCellLook &look)
{
    if (look.Row < 0 || look.Row >= FAdoMD->RecordCount()) return;
    if (Field *vyber = vyberField(); vyber && rowMarked(look.Row)) look.Background = TColorToQColor(MarkedRowColor);
    if (Field *del = FAdoMD->FindField(QStringLiteral("del"))) {
        const Variant v = FAdoMD->RowValue(look.Row, del);
        // An empty "del" is tested first and counts as not deleted.
        if (!v.isClear() && v.toBool()) look.Foreground = TColorToQColor(clGray);
    }
    // The focused cell keeps its colour.
    if (look.Text == QLatin1String("--") && !look.Focused) look.Foreground = TColorToQColor(clSilver);
    (void)column;
}

// Appends the two hidden definitions of the base: id, which exists in the database, and _Filtr,
// which lives in memory alone. No mark field is added here, so code that needs one has to look it
// up and cope with its absence. Init and RefreshFieldDefsMX call this with an empty array.
void TfFormUrSeznBase::AddFieldDefVyber(TFieldDefsMXArray &fieldDefs)
{
    TFieldDefMX id;
    id.FieldName = QStringLiteral("id");
    id.FieldType = ftInteger;
    id.Visible = false;
    id.ExistsInDB = true;
    fieldDefs.push_back(id);
    TFieldDefMX filtr;
    filtr.FieldName = QStringLiteral("_Filtr");
    filtr.FieldType = ftBoolean;
    filtr.Visible = false;
    filtr.ExistsInDB = false;
    fieldDefs.push_back(filtr);
}

void TfFormUrSeznBase::SetEvidenceIdentifikace(const TEvidenceIdentifikace &value)
{
    d->FEvidenceIdentifikace = value;
}

// Zero leaves that side as it is: restoreFormSize applies a side only when it is above 0.
void TfFormUrSeznBase::GetDefaultFormSize(int &width, int &height)
{
    width = 0;
    height = 0;
}

// Clears the connection and then fails the assertion with the list's object name; a list that is
// asked for its connection has to override this.
void TfFormUrSeznBase::GetPripojeni(TPripojeni &pripojeni)
{
    ClearPripojeni(pripojeni);
    MX_ASSERT_MSG(false, QStringLiteral("%1 gives no connection (unit uFormUrSeznBase)").arg(objectName()));
}

// Decides whether a row belongs in the footer. With nothing marked every row does, otherwise the
// marked ones do. The basis therefore changes when FSelCount goes from 0 to 1 or back, and the
// footer must then be summed afresh; adding or removing one row is not enough.
bool TfFormUrSeznBase::CanRecalcRecord(Field *markField, int row)
{
    return !markField || FSelCount == 0 || rowMarked(row);
}

bool TfFormUrSeznBase::NeedExternalRecalc() const
{
    return FAdoMD->TreeList().Active();
}

// --- Settings and layout -----------------------------------------------------

QString TfFormUrSeznBase::UserIniFileName() const
{
    // Empty when the shared tables are not there; the callers then neither read nor write a
    // layout.
    return TabSpolUr() ? TabSpolUr()->IniAppLoc() : QString();
}

QString TfFormUrSeznBase::AplKodSekce() const
{
    return UrServiceWrapper() ? AplKod(UrServiceWrapper()->Apl()) : QString();
}

// The section depends on where the list sits, so a list has its own layout as a page and as a
// separate window. Reading and storing have to happen in the same placement to meet the same
// section.
QString TfFormUrSeznBase::IniSection(const QString &name) const
{
    return SeznIniSection(GetIniSectionPrefixName(), name, AplKodSekce(), UrIsOnMainPage(this));
}

// Prepares the list for its data: definitions first, then what is derived from them, then events,
// font and window size. Settings that it reads, such as RestoreFormSizeMX, must be made before the
// call.
void TfFormUrSeznBase::Init()
{
    FFieldDefsMX.clear();
    AddFieldDefVyber(FFieldDefsMX);
    // Derived from FFieldDefsMX, so it has to be rebuilt whenever the definitions change, as
    // RefreshFieldDefsMX does.
    d->FFieldDefsMXItems = TFieldDefsMXClass::FieldDefsItem(FFieldDefsMX);
    d->FFieldDatumJakoText.clear();
    // Collected once, so that FieldGetText need not search the definitions for this property at
    // every cell.
    for (const TFieldDefMX &def : FFieldDefsMX)
        if (def.Vlastnosti.contains(fdvDatumJakoText)) d->FFieldDatumJakoText << def.FieldName;
    btnVyberSloupcuPredTiskem->setEnabled(CisTiskClass() != nullptr);
    btnVyberSloupcuZDefinic->setEnabled(CisTiskClass() != nullptr);
    btnUzivatelskyTisk->setEnabled(CisPrintSeznClass() != nullptr);
    RefreshMenuItemTiskUziv();
    FAdoMD->AfterScroll = [this](DataSet &ds) {
        // While the controls are disabled the table is being walked by code, and the detail is not
        // refreshed for each record passed.
        if (!ds.ControlsDisabled()) RowChangeHooks(1);
    };
    if (TabSpolUr() && TabSpolUr()->mdParSys_User && TabSpolUr()->mdParSys_User->Active()) {
        MemTable *user = TabSpolUr()->mdParSys_User;
        QFont font = DBGridEh1->font();
        // A size of 0 or an empty font name keeps that part of the grid's present font.
        if (const Field *size = user->FindField(QStringLiteral("VelikostFontGridSezn")); size && size->AsInteger() > 0)
            font.setPointSize(size->AsInteger());
        if (const Field *name = user->FindField(QStringLiteral("FontNameGridSezn")); name && !name->AsString().isEmpty())
            font.setFamily(name->AsString());
        DBGridEh1->setFont(font);
    }
    if (d->FRestoreFormSizeMX) restoreFormSize();
}

void TfFormUrSeznBase::restoreFormSize()
{
    QSize stored;
    if (!UserIniFileName().isEmpty()) {
        IniFile ini(UserIniFileName());
        const QString section = IniSection(QStringLiteral("FormSize"));
        stored = QSize(ini.ReadInteger(section, QStringLiteral("Width"), 0),
                       ini.ReadInteger(section, QStringLiteral("Height"), 0));
    }
    int w = 0, h = 0;
    GetDefaultFormSize(w, h);
    const QWidget *main = UrMainWindow();
    const QSize size = ChooseSeznFormSize(stored, IsShiftDown(), QSize(w, h), main ? main->size() : QSize());
    // A side that is not above 0 keeps its present value.
    resize(size.width() > 0 ? size.width() : width(), size.height() > 0 ? size.height() : height());
}

// Runs from closeEvent and again from BeforeDestruction, under the same setting that lets Init
// restore the size. Both write the current size to the section that restoreFormSize reads.
void TfFormUrSeznBase::saveFormSize()
{
    if (!d->FRestoreFormSizeMX || UserIniFileName().isEmpty()) return;
    try {
        IniFile ini(UserIniFileName());
        const QString section = IniSection(QStringLiteral("FormSize"));
        ini.WriteInteger(section, QStringLiteral("Width"), width());
        ini.WriteInteger(section, QStringLiteral("Height"), height());
    } catch (const Exception &) {
        // The size is a convenience; a file that cannot be written keeps the old one.
    }
}

void TfFormUrSeznBase::CreateFieldDefs(TFieldDefsMXView fieldDefs, DataSet &dataSet, bool validateVyber,
                                       const StringArray &fieldNames)
{
    DoCreateFieldDefs(fieldDefs, dataSet, validateVyber, fieldNames);
}

void TfFormUrSeznBase::DoCreateFieldDefs(TFieldDefsMXView fieldDefs, DataSet &dataSet, bool validateVyber,
                                         const StringArray &fieldNames)
{
    StringArray names = fieldNames;
    // Without given names, every definition that the dataset lacks is created, except IsVP ones
    // that are not visible. Names given by the caller are passed on as they are.
    if (names.isEmpty())
        for (const TFieldDefMX &def : fieldDefs)
            if (!dataSet.FindField(def.FieldName) && (!def.IsVP || def.Visible)) names << def.FieldName;
    if (!names.isEmpty()) CreateMissingFields(fieldDefs, dataSet, names, nullptr);
    if (Field *vyber = dataSet.FindField(QStringLiteral("_Vyber"))) {
        // A mark shows as a tick.
        vyber->SetDisplayValues(MarkDisplayValues);
        vyber->SetAlignment(taCenter);
        // Set on request, so that a dataset whose marks may be written directly can do without the
        // guard.
        if (validateVyber) vyber->OnValidate = [this](Field &f) { guardVyber(f); };
    }
}

// Rejects a direct write to the mark while FLockSetValueVyber is set. The footer and FSelCount
// depend on the marks, so a write past SetSelRec would leave them wrong; code that legitimately
// sets a mark has to lower the lock around the write.
void TfFormUrSeznBase::guardVyber(Field &)
{
    if (d->FLockSetValueVyber)
        throw Exception(QStringLiteral("Nelze přiřazovat hodnotu \"_Vyber\" přímo. Použit SetSelRec"));
}

// Attaches the record and text handlers. The text handler goes to the fields that exist now, so
// fields should be created before this runs; one added later shows its raw text until the next
// call.
void TfFormUrSeznBase::BeforeOpenTable(TAdoMD &table, QString &)
{
    table.OnReadRecordAfter = [this](MemTable &data, Bookmark record) { NormalizeMemoryRecord(data, record); };
    for (const auto &f : table.GetFields())
        f->OnGetText = [this](Field &field, QString &text, bool displayText) { FieldGetText(field, text, displayText); };
}

// Reads the definitions again for a list that is already running. Fields get their new labels and
// columns whose definition is gone are deleted, but a new definition does not bring a column by
// itself.
void TfFormUrSeznBase::RefreshFieldDefsMX()
{
    FFieldDefsMX.clear();
    AddFieldDefVyber(FFieldDefsMX);
    d->FFieldDefsMXItems = TFieldDefsMXClass::FieldDefsItem(FFieldDefsMX);
    d->FFieldDatumJakoText.clear();
    for (const TFieldDefMX &def : FFieldDefsMX)
        if (def.Vlastnosti.contains(fdvDatumJakoText)) d->FFieldDatumJakoText << def.FieldName;
    for (const auto &f : FAdoMD->GetFields()) {
        const int i = IndexOfFieldDef(f->FieldName(), FFieldDefsMX);
        if (i >= 0) f->SetDisplayLabel(GetFieldDefLabel(FFieldDefsMX[static_cast<size_t>(i)]));
    }
    // Backwards, because DeleteColumn shifts the columns that follow.
    for (int c = DBGridEh1->ColumnCount() - 1; c >= 0; --c) {
        const QString name = DBGridEh1->Column(c)->FieldName();
        if (IndexOfFieldDef(name, FFieldDefsMX) < 0) DeleteColumn(name);
    }
    // The other grids over the table lose such columns too.
    for (TSeznGrid *grid : ListGrids())
        if (grid != DBGridEh1)
            for (int c = grid->ColumnCount() - 1; c >= 0; --c)
                if (IndexOfFieldDef(grid->Column(c)->FieldName(), FFieldDefsMX) < 0) {
                    // Tested before the deletion, while the column still exists. These columns are
                    // deleted directly because the column count and the field names kept by
                    // DeleteColumn belong to the main grid.
                    if (grid->Column(c)->FooterValue != FooterValueType::None) d->FFooterDirty = true;
                    grid->DeleteColumn(c);
                }
}

// --- Columns -----------------------------------------------------------------

GridColumn *TfFormUrSeznBase::CreateColumn(const QString &fieldName)
{
    const int i = IndexOfFieldDef(fieldName, FFieldDefsMX);
    // The table must already have the field: a definition alone gives no column and returns null.
    if (i < 0 || !FAdoMD->FindField(fieldName)) return nullptr;
    const TFieldDefMX &def = FFieldDefsMX[static_cast<size_t>(i)];
    GridColumn *column =
        AddGridColumnFromFieldDef(def, DBGridEh1, def.FieldName, d->FColumnCount, FDispecerFieldName.get(), 0);
    if (column && column->FooterValue != FooterValueType::None) d->FFooterDirty = true;
    return column;
}

// A name without a definition fails the assertion or is skipped, depending on ignoreMissing. A
// name that has a definition but no field in the table is passed over in both cases, since the
// result of CreateColumn is not checked.
void TfFormUrSeznBase::CreateColumns(const StringArray &fieldNames, bool ignoreMissing)
{
    for (const QString &name : fieldNames) {
        if (IndexOfFieldDef(name, FFieldDefsMX) < 0) {
            MX_ASSERT_MSG(ignoreMissing, QStringLiteral("FieldName: ") + name);
            continue;
        }
        CreateColumn(name);
    }
}

// Deletes from the main grid and keeps three things in step: the dirty flag of the footer, the
// column count and the names used by find and sort. An unknown name changes nothing. Deleting
// straight from the grid would leave those names behind.
void TfFormUrSeznBase::DeleteColumn(const QString &fieldName)
{
    const int index = DBGridEh1->FindColumn(fieldName);
    if (index < 0) return;
    if (DBGridEh1->Column(index)->FooterValue != FooterValueType::None) d->FFooterDirty = true;
    DBGridEh1->DeleteColumn(index);
    --d->FColumnCount;
    if (FDispecerFieldName) FDispecerFieldName->DeleteFieldNameCol(fieldName);
}

void TfFormUrSeznBase::DeleteColumnAll()
{
    DBGridEh1->ClearColumns();
    d->FColumnCount = 0;
    if (FDispecerFieldName) FDispecerFieldName->DeleteFieldNameColAll();
    d->FFooterDirty = true;
}

// Builds the columns of a freshly opened list from the stored choice or the defaults. Definitions
// and table fields have to be ready, and RestoreColumnPosWidth comes after it, because positions
// and widths can be applied only to columns that exist.
void TfFormUrSeznBase::CreateColumnsAll()
{
    QString stored;
    if (!UserIniFileName().isEmpty()) {
        IniFile ini(UserIniFileName());
        stored = ini.ReadString(IniSection(QStringLiteral("DBGridEh1")), SeznKeyColVisible, QString());
    }
    const TSeznColumnChoice choice = ChooseSeznColumns(FFieldDefsMX, GetIniSectionPrefixName(), FFieldEditorEnabled,
                                                       stored, IsShiftDown(), FPrvniSpusteniZobrazitVsechnySloupce);
    // Remembered for SaveColVisible, which writes nothing for a list that does not store its
    // columns.
    d->FStoredVisibleColumns = choice.StoresColumns;
    AddGridColumnsFromFieldDefs(DBGridEh1, choice.Names, FFieldDefsMX, d->FColumnCount, FDispecerFieldName.get(), 0);
    d->FFooterDirty = true;
    // The snapshot is the baseline for saving: a layout equal to it is not written back.
    d->FColumnsAtLoad = ColumnsSnapshot();
    RecalcSumList();
}

// Holding Shift while opening skips the stored positions and widths, as it skips the stored
// columns and window size.
void TfFormUrSeznBase::RestoreColumnPosWidth()
{
    if (!IsShiftDown() && !UserIniFileName().isEmpty())
        DBGridEh1->RestoreColumnsLayoutIniMX(UserIniFileName(), IniSection(QStringLiteral("DBGridEh1")),
                                             TColumnRestoreParams(crpColIndex) | crpColWidths);
    // Taken again after the stored layout is applied; otherwise the restored widths would look
    // like changes made by the user.
    d->FColumnsAtLoad = ColumnsSnapshot();
}

QString TfFormUrSeznBase::ColumnsSnapshot() const
{
    return GridColumnsSnapshot(*DBGridEh1);
}

// Describes order, width and visibility as text that can be compared, for example
// "id:50:0;nazev:120:1". Two equal texts mean that there is nothing to store.
QString TfFormUrSeznBase::GridColumnsSnapshot(const TDBGridMX &grid)
{
    QStringList parts;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const GridColumn *c = grid.Column(i);
        // The mark column is left out because storeLayout removes it before comparing.
        if (c->FieldName().compare(QLatin1String("_vyber"), Qt::CaseInsensitive) == 0) continue;
        // An automatically fitted width is written as 0, so that resizing the window does not
        // count as a changed layout.
        const bool fitted = grid.AutoFitColWidths() && c->AutoFitColWidth();
        parts << QStringLiteral("%1:%2:%3").arg(c->FieldName()).arg(fitted ? 0 : c->Width()).arg(c->Visible());
    }
    return parts.join(QLatin1Char(';'));
}

// Leaves out the mark field, so that the editor does not offer to hide the column used for
// marking.
TFieldDefsMXArray TfFormUrSeznBase::ColumnsEditorDefs() const
{
    TFieldDefsMXArray defs;
    for (const TFieldDefMX &def : FFieldDefsMX)
        if (def.FieldName.compare(QLatin1String("_vyber"), Qt::CaseInsensitive) != 0) defs.push_back(def);
    return defs;
}

// Passing false picks the show-and-hide mode: the fields stay in the table and the data need not
// be loaded again.
void TfFormUrSeznBase::ShowColumnsEditor()
{
    TfColumnsUrEdit::ColumnsEdit(this, *DBGridEh1, UrServices().pristupProcedure, false, ColumnsEditorDefs());
}

// Writes the visible columns in grid order if the list stores them and something changed. Hidden
// columns are left out, so they are not created at the next opening. If nothing is visible, an
// empty text is written, which ChooseSeznColumns reads as nothing stored.
void TfFormUrSeznBase::SaveColVisible()
{
    if (!d->FStoredVisibleColumns || UserIniFileName().isEmpty() || ColumnsSnapshot() == d->FColumnsAtLoad) return;
    StringArray visible;
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i)
        if (DBGridEh1->Column(i)->Visible()) visible << DBGridEh1->Column(i)->FieldName();
    IniFile ini(UserIniFileName());
    ini.WriteString(IniSection(QStringLiteral("DBGridEh1")), SeznKeyColVisible, visible.join(QLatin1Char(';')));
}

void TfFormUrSeznBase::storeLayout()
{
    try {
        // The mark column leaves before anything is compared or saved, so it does not get into the
        // stored layout or shift the positions of the others. It is taken to be one of the frozen
        // columns, hence one fewer.
        if (const int mark = DBGridEh1->FindColumn(QStringLiteral("_vyber")); mark >= 0) {
            if (DBGridEh1->FrozenCols() > 0) DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() - 1);
            DeleteColumn(QStringLiteral("_vyber"));
        }
        SaveColVisible();
        DBGridEh1->SetAutoFitColWidths(false);
        if (!UserIniFileName().isEmpty() && ColumnsSnapshot() != d->FColumnsAtLoad)
            DBGridEh1->SaveColumnsLayoutIni(UserIniFileName(), IniSection(QStringLiteral("DBGridEh1")), false);
    } catch (const Exception &e) {
        // Logged and not passed on: this runs while the list is going away, and a layout that
        // cannot be written must not stop that.
        WriteLog(lsError, e.message());
    }
}

// Stores layout and size and reports a closed page. The flag is set before the work, so a second
// call, be it from the destructor or from within these steps, returns at once.
void TfFormUrSeznBase::BeforeDestruction()
{
    if (d->FDestructionPrepared) return;
    d->FDestructionPrepared = true;
    storeLayout();
    saveFormSize();
    // No report while the application is shutting down, when the main window may be closing as
    // well.
    if (UrIsOnMainPage(this) && !QCoreApplication::closingDown())
        if (const auto &closed = UrFormsServices().ListPageClosed) closed(this);
}

void TfFormUrSeznBase::AutoHeight()
{
    const QWidget *main = UrMainWindow();
    TSeznHeightParts parts;
    // isVisibleTo(this) tells whether the part would show with the window, so the height can also
    // be worked out before the window is on the screen; isVisible() would then be false for every
    // part.
    parts.Header = panelHeader->isVisibleTo(this) ? panelHeader->height() : -1;
    parts.Description = gbPopisSeznamu->isVisibleTo(this) ? gbPopisSeznamu->height() : -1;
    // Hidden buttons give 0 and not -1, because SeznAutoHeight adds this part without cutting
    // negatives.
    parts.Buttons = panelTlacitka->isVisibleTo(this) ? panelTlacitka->height() : 0;
    parts.RowHeight = DBGridEh1->RowHeightMX();
    parts.Rows = FAdoMD->Active() ? FAdoMD->RecordCount() : 0;
    parts.FooterRows = DBGridEh1->FooterRowCount();
    parts.Detail = panelDetail->isVisibleTo(this) ? panelDetail->height() : -1;
    parts.Pick = PanelVyber->isVisibleTo(this) ? PanelVyber->sizeHint().height() : -1;
    const int height = SeznAutoHeight(parts, main ? main->height() : 0);
    // A result of -1, when there is no main window, leaves the height alone.
    if (height > 0) resize(width(), height);
}

// --- Footer ------------------------------------------------------------------

void TfFormUrSeznBase::syncFooterItems()
{
    // Rebuilds the items from the footer settings of the columns. The new items start at zero, so
    // the rows have to be added afterwards, as RecalcSumList does.
    d->FFooterCalc.Items.clear();
    // One item per column field; a field summed in both grids is computed once.
    for (TSeznGrid *grid : ListGrids()) {
        bool hasFooter = false;
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            const GridColumn *c = grid->Column(i);
            TSeznFooterItem item;
            item.ColumnField = c->FieldName();
            switch (c->FooterValue) {
            case FooterValueType::Sum: item.Kind = TSeznFooterKind::Sum; break;
            case FooterValueType::Count: item.Kind = TSeznFooterKind::Count; break;
            case FooterValueType::Avg: item.Kind = TSeznFooterKind::Avg; break;
            default: continue;
            }
            // Set before the duplicate test, so that a second grid showing the same field still
            // gets its footer row although the value is computed once.
            hasFooter = true;
            if (d->FFooterCalc.Find(item.ColumnField)) continue;
            // The column's own footer field comes first. Without it a count gets an empty name and
            // counts rows, while a sum or average takes the field of the column.
            item.FieldName = !c->FooterFieldName.isEmpty() ? c->FooterFieldName
                             : item.Kind == TSeznFooterKind::Count ? QString()
                                                                   : c->FieldName();
            d->FFooterCalc.Items.push_back(item);
        }
        grid->SetFooterRowCount(hasFooter ? 1 : 0);
    }
    d->FFooterDirty = false;
}

// Computes the footer from scratch over the rows that CanRecalcRecord admits, and repaints it.
// With the table closed the items stay at zero. It does not look at FFooterExternal; that is up to
// the callers.
void TfFormUrSeznBase::RecalcSumList()
{
    syncFooterItems();
    d->FFooterCalc.Clear();
    if (FAdoMD->Active()) {
        // Looked up once per item and not per row. A null stands for an item that counts rows or
        // whose field is missing, and its value then reads as empty.
        std::vector<Field *> fields;
        for (const TSeznFooterItem &item : d->FFooterCalc.Items)
            fields.push_back(item.FieldName.isEmpty() ? nullptr : FAdoMD->FindField(item.FieldName));
        Field *mark = vyberField();
        const bool tree = FAdoMD->TreeList().Active();
        const int count = FAdoMD->RecordCount();
        // Declared outside the loop because the value lambda captures it by reference and reads
        // the row being added.
        int row = 0;
        const auto value = [&](size_t i) { return fields[i] ? FAdoMD->RowValue(row, fields[i]) : Variant(); };
        // In a tree, rows below the first level are counted but not summed. A parent of 100 with
        // children of 60 and 40 adds 100 to the sum and 3 to the count.
        for (; row < count; ++row)
            if (CanRecalcRecord(mark, row)) d->FFooterCalc.AddRow(1, value, !tree || FAdoMD->TreeList().NodeLevel(row) == 0);
    }
    RefreshFooter();
}

// Adjusts the footer by one row, with sign 1 when it enters and -1 when it leaves. The values are
// not repainted on this path, so the caller follows with RefreshFooter.
void TfFormUrSeznBase::addRowToFooter(int sign, int row)
{
    // The full recalculation reads the marks as they stand and so already covers this row;
    // adjusting afterwards would count it twice. The mark must therefore be changed before the
    // call.
    if (d->FFooterDirty) {
        RecalcSumList();
        return;
    }
    if (row < 0 || row >= FAdoMD->RecordCount()) return;
    const auto value = [&](size_t i) {
        const QString &name = d->FFooterCalc.Items[i].FieldName;
        Field *f = name.isEmpty() ? nullptr : FAdoMD->FindField(name);
        return f ? FAdoMD->RowValue(row, f) : Variant();
    };
    const bool tree = FAdoMD->TreeList().Active();
    d->FFooterCalc.AddRow(sign, value, !tree || FAdoMD->TreeList().NodeLevel(row) == 0);
}

// While on, changes of the data do not start a recalculation and the footer is maintained by other
// code. Switching it off sums everything at once, which makes up for the changes skipped in
// between.
void TfFormUrSeznBase::setFooterExternal(bool on)
{
    d->FFooterExternal = on;
    if (!on) RecalcSumList();
}

void TfFormUrSeznBase::footerDataChanged()
{
    // Sums over every row follow the rows; the marked rows' sums follow the marks.
    if (d->FFooterExternal || d->FTypSel != tsNull || d->FFooterRecalcPending) return;
    // Many changes in one pass of the event loop lead to one recalculation: after the first, the
    // others find it pending and return.
    d->FFooterRecalcPending = true;
    QTimer::singleShot(0, this, [this] {
        d->FFooterRecalcPending = false;
        // Tested again because external mode may have been switched on while the timer waited.
        // With this as its context the timer is dropped if the list is destroyed first.
        if (!d->FFooterExternal) RecalcSumList();
    });
}

void TfFormUrSeznBase::RefreshFooter()
{
    for (TSeznGrid *grid : ListGrids()) grid->RecalcFooter();
}

// Formats a footer value like the cells of its field. A column without an item and an average
// without values give an empty text. Counts are plain numbers, and a value whose field is not in
// the table is shown unformatted.
QString TfFormUrSeznBase::footerText(GridColumn &column)
{
    const TSeznFooterItem *item = d->FFooterCalc.Find(column.FieldName());
    if (!item) return {};
    const Variant value = TSeznFooterCalc::Value(*item);
    if (value.isClear()) return {};
    if (item->Kind == TSeznFooterKind::Count) return QString::number(value.toInt());
    Field *f = FAdoMD->FindField(item->FieldName);
    if (!f) return value.toString();
    const Currency amount = value.toCurrency();
    try {
        if (IsIntegerFieldType(f->DataType())) {
            // Currency holds ten-thousandths, so raw 120000 becomes 12 for the integer format. An
            // average of integers may have decimals and is therefore written as an amount.
            if (item->Kind == TSeznFooterKind::Sum) return f->FormatValue(Variant(amount.raw() / 10000), true);
            return CurrToStr(amount);
        }
        if (IsMoneyFieldType(f->DataType())) return f->FormatValue(Variant(amount), true);
        return f->FormatValue(Variant(amount.toDouble()), true);
    } catch (const Exception &) {
        // If the field cannot format the value, the plain amount is shown instead of letting the
        // exception out into painting.
        return CurrToStr(amount);
    }
}

// --- Showing and closing -----------------------------------------------------

void TfFormUrSeznBase::showEvent(QShowEvent *e)
{
    // Centres a separate window over the main one when the program shows it. A spontaneous show
    // event, such as restoring a minimised window, must not move it away from where the user put
    // it.
    if (isWindow() && !e->spontaneous())
        if (QWidget *main = UrMainWindow(); main && main != this)
            move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    TFormMX::showEvent(e);
    if (d->FShowVyhledavani) {
        // Cleared before posting, so the find opens once and not at every later show. Posting lets
        // the show event finish first; event() then opens the find.
        d->FShowVyhledavani = false;
        QCoreApplication::postEvent(this, new QEvent(ShowFindEvent));
    }
}

bool TfFormUrSeznBase::event(QEvent *e)
{
    if (e->type() == ShowFindEvent) {
        ShowFind(FDispecerFieldName->FFieldNamesCol);
        return true;
    }
    return TFormMX::event(e);
}

void TfFormUrSeznBase::closeEvent(QCloseEvent *e)
{
    // The window system's close is no confirmation.
    if (e->spontaneous()) FRes = false;
    // Stays true when no pick is being confirmed, since CanAcceptSelection is then not asked.
    bool accepted = true;
    if (!RunCloseStep(*e, [&] {
            if (d->FMultiSelect && FSelCount > 0) {
                const int answer = UserDialog(QStringLiteral("Přejete si vybrat aktuální záznam nebo všechny označené?"),
                                              QStringLiteral("Vložit"),
                                              {QStringLiteral("Aktuální záznam"), QStringLiteral("Označené záznamy")},
                                              true, MB_ICONINFORMATION);
                // Answer 1 stands for the second button, the marked records.
                d->FResMultiSelect = answer == 1;
            }
            // A cancelled pick needs no current record, so it can be closed even when the list is
            // empty.
            if (FVyberZaznamu && FRes && isVisible()) {
                if (!FAdoMD->Active() || FAdoMD->IsEmpty()) RaiseError(QStringLiteral("Není vybrán žádný záznam!"));
                accepted = CanAcceptSelection();
            }
        }))
        return;
    // A refused selection keeps the window open, with nothing saved and the dialog not yet
    // finished.
    if (!accepted) {
        e->ignore();
        return;
    }
    saveFormSize();
    e->accept();
    // Both values are read before done(), which hides the window and would make the later test see
    // it as not visible.
    const bool modal = isModal() || testAttribute(Qt::WA_ShowModal);
    const bool wasVisible = isVisible();
    if (wasVisible) done(FRes ? QDialog::Accepted : QDialog::Rejected);
    if (wasVisible && !modal && isWindow()) {
        // A list that is not modal is freed when closed.
        BeforeDestruction();
        deleteLater();
    }
}

// FRes has to be set before close(), because closeEvent reads it to tell a confirmed pick from a
// cancelled one. The check for a current record comes first, so that a failure leaves FRes
// unchanged.
void TfFormUrSeznBase::btnOKClick()
{
    if (!FAdoMD->Active() || FAdoMD->IsEmpty()) RaiseError(QStringLiteral("Není vybrán žádný záznam!"));
    FRes = true;
    close();
}

void TfFormUrSeznBase::btnZrusitClick()
{
    FRes = false;
    close();
}

// On the main page, closing the last visible page closes the main window instead of leaving it
// empty. If the service that tells this is not set, the list closes in the ordinary way.
void TfFormUrSeznBase::BtnZavritClick()
{
    const TUrFormsServices &s = UrFormsServices();
    if (UrIsOnMainPage(this) && s.IsOnlyVisiblePage && s.IsOnlyVisiblePage(this)) {
        if (s.CloseMainWindow) s.CloseMainWindow();
        return;
    }
    FRes = true;
    close();
}

// Shows the definitions with the values of the current record, or the columns of the main grid,
// depending on fieldDefs.
void TfFormUrSeznBase::ShowAdminListing(bool fieldDefs)
{
    const QString text = fieldDefs ? SeznFieldDefsListing(FFieldDefsMX, FAdoMD) : SeznColumnsListing(*DBGridEh1);
    ShowSeznTextWindow(this, QStringLiteral("Info - %1").arg(ApplicationTitle()), text);
}

// Runs the steps that follow a change of the current row in a fixed order: the scroll handling,
// then the detail, then the hook for descendants, which can thus rely on a refreshed detail. Init
// passes reason 1 when the table scrolls; the value is handed on to RefreshDetail.
void TfFormUrSeznBase::RowChangeHooks(int reason)
{
    DoAfterScroll(*FAdoMD);
    RefreshDetail(reason);
    AfterScrollHook();
}
