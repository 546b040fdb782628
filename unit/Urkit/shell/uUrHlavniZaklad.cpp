/*
 * Runs a main window with a register tree, a tab pager of list pages and a tool bar fed from a
 * hidden menu bar. A click in the tree goes through OpenEvidence to OpenSezn, which activates the
 * page of the same identity or creates a list and borrows its panel for a new page. Closing goes
 * through the list, whose page is then removed. FormCreate sets FEvidence, which must be there
 * before the tree is built or a page opened. FRestoringForm mutes notifications and page-change
 * handling while stored pages reopen.
 */
#include "uUrHlavniZaklad.h"

#include "ShellServices.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Colors.h"
#include "DebugThreadMX.h"
#include "DialogService.h"
#include "Format.h"
#include "HostedSezn.h"
#include "IniFile.h"
#include "LogMX.h"
#include "MenuPath.h"
#include "ShellImages.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "UrPristup.h"
#include "uAdvOfficePagerMX.h"
#include "uFormInfo.h"
#include "uNasPodevidenci.h"
#include "uTabSpolUr.h"
#include "uToolBarMX.h"
#include "uUrAdmin.h"
#include "uUrDialogServices.h"
#include "uSendLog.h"
#include "uUrModulDb.h"
#include "uUrServiceWrapper.h"
#include "uUrSpolUtils.h"
#include "uUrUkonceni.h"
#include "uUrUpznForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <thread>

namespace {
// Set at the end of the constructor and cleared first in the destructor, so fUrHlavniZaklad()
// gives null before and after the window's life. It holds the window constructed last.
TfUrHlavniZaklad *g_instance = nullptr;

// Ini keys: the first holds the open pages as "id,code;" items, the second the active page's
// identity in the same form. Stored layouts are found by these spellings.
const QString kFormSezn = QStringLiteral("FormSezn");
const QString kFormSeznAktivni = QStringLiteral("FormSezn_Aktivni");

// The stored form of an identity, "%d,%s".
QString identitaToStr(const TEvidenceIdentifikace &a)
{
    // Id 12 with the code "0001" gives "12,0001". Without a code the comma stays, "12,", and
    // strToIdentita reads that back as an empty code.
    return Format(QStringLiteral("%d,%s"), {a.IdEvidence, a.KodFiltruPodevidence});
}

// The reverse: id -1 for an empty text or an id that is no number; the code is everything after the first ",".
TEvidenceIdentifikace strToIdentita(const QString &text)
{
    TEvidenceIdentifikace a;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    bool ok = false;
    // Without a comma the whole text is the number: "12" gives id 12 and an empty code, while
    // "12,a,b" gives 12 and "a,b".
    a.IdEvidence = text.left(comma < 0 ? text.size() : comma).trimmed().toInt(&ok);
    // toInt leaves 0 on failure, which the callers' test for IdEvidence >= 0 would take for a
    // register.
    if (!ok) a.IdEvidence = -1;
    if (comma >= 0) a.KodFiltruPodevidence = text.mid(comma + 1);
    return a;
}

// Carries the message number in the event type itself, as QEvent::User plus the number, so it
// needs no data of its own. customEvent subtracts QEvent::User to get the number back. The sum
// must stay within Qt's user range, up to QEvent::MaxUser.
class QEventMessage : public QEvent {
public:
    explicit QEventMessage(int message) : QEvent(QEvent::Type(QEvent::User + message)) {}
};

// A register that may not be opened is drawn in a lighter text.
class StromDelegate : public QStyledItemDelegate {
public:
    explicit StromDelegate(TfUrHlavniZaklad *owner) : QStyledItemDelegate(owner), m_owner(owner) {}

protected:
    // Looks the register up each time the style of a row is asked for, so a change of Enabled
    // shows at the next repaint without touching the tree items.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int id = index.data(evidence_node::RoleIdEvidence).toInt();
        if (FindEvidence(id, m_owner->Evidence()).Enabled) return;
        const QColor text = TColorToQColor(LightenColor(QColorToTColor(option->palette.color(QPalette::Text)), 50));
        option->palette.setColor(QPalette::Text, text);
        // The selected row is drawn with HighlightedText, so without this line a register that is
        // not enabled would lose its lighter colour once it is selected.
        option->palette.setColor(QPalette::HighlightedText, text);
    }

private:
    TfUrHlavniZaklad *m_owner;
};

// The administrator's test of the thread exception handling.
class TExceptionThread : public TDebugThreadMX {
public:
    TExceptionThread() : TDebugThreadMX(QStringLiteral("ExceptionThread")) {}

protected:
    // The exception leaves Execute uncaught, so the base class has to deal with it. The second's
    // sleep delays it while threadedException waits in the GUI thread.
    void Execute() override
    {
        QThread::msleep(1000);
        throw Exception(QStringLiteral("Test"));
    }
};
} // namespace

// ---- small routines -------------------------------------------------------------

void ClearEvidenceData(TEvidenceData &data)
{
    data = TEvidenceData();
}

// The node type is dropped. An identity tells a register from its sub-registers by the code alone,
// which is empty for the register itself.
TEvidenceIdentifikace EvidenceDataToIdentifikace(const TEvidenceData &data)
{
    return {data.IdEvidence, data.KodFiltr};
}

QString PageCaption(const QString &caption)
{
    // "KNIHA FAKTUR" has 12 characters and two words, so it becomes "KNIHA" above "FAKTUR".
    // Captions of up to ten characters and single words come back unchanged. Repeated spaces
    // collapse only in a caption that is broken.
    const QStringList words = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (caption.size() <= 10 || words.size() < 2) return caption;
    return words.first() + QLatin1Char('\n') + words.mid(1).join(QLatin1Char(' '));
}

// Trims the items, then drops empty ones and repeats while keeping the order of first appearance:
// "12,;15,;12,;" gives "12," and "15,". The ";" that GetFormSeznList writes after the last item
// therefore adds no page.
QStringList SplitFormSezn(const QString &text)
{
    QStringList result;
    for (const QString &item : text.split(QLatin1Char(';'))) {
        const QString t = item.trimmed();
        if (!t.isEmpty() && !result.contains(t)) result << t;
    }
    return result;
}

QString AktivniZaznamyText(const std::vector<std::pair<QString, int>> &zaznamy, const QString &error,
                           const QStringList &otevreneSeznamy)
{
    QString text = QStringLiteral("Aktivni zaznamy:\r\n");
    // The sentence that there are no records needs both an empty list and no error: after a failed
    // query an empty list says nothing about what is active.
    if (zaznamy.empty() && error.isEmpty()) text += QStringLiteral("Nejsou žádné aktivní záznamy\r\n\r\n");
    for (const auto &[name, id] : zaznamy) text += name + QLatin1Char('\t') + QString::number(id) + QStringLiteral("\r\n");
    if (!error.isEmpty()) text += QStringLiteral("\r\n") + error;
    if (!otevreneSeznamy.isEmpty()) {
        if (!zaznamy.empty()) text += QStringLiteral("\r\n\r\n");
        text += QStringLiteral("FormUrSeznList:\r\n");
        for (const QString &line : otevreneSeznamy) text += line + QStringLiteral("\r\n");
    }
    return text;
}

TfUrHlavniZaklad *fUrHlavniZaklad()
{
    return g_instance;
}

// ---- creation ---------------------------------------------------------------------

TfUrHlavniZaklad::TfUrHlavniZaklad(QWidget *parent) : TFormMX(parent)
{
    // The object name is also the ini section of the tree width and the last menu, and the
    // beginning of SekceFormSezn(). Under another name the stored settings would not be found.
    setObjectName(QStringLiteral("fUrHlavniZaklad"));
    setWindowFlags(Qt::Window);
    // -1 stands for no previous register; OpenSeznPredesla opens only ids from 0 up.
    FPredchoziEvidence.IdEvidence = -1;

    // This bar only holds the menus and stays hidden; FormCreate hands it to ToolBarMX1, through
    // which the user reaches them.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->hide();
    buildMenu();
    ToolBarMX1 = new TToolBarMX(this);
    ToolBarMX1->setObjectName(QStringLiteral("ToolBarMX1"));
    ToolBarMX1->SetShowCaptions(true);
    ToolBarMX1->SetXPMenu(true);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    // A widget created with the splitter as parent joins it in order of creation: 0 icons, 1 tree,
    // 2 pager. The stretch factors, the sizes below and the stored tree width in FormCreate use
    // these indexes, so the order must not change.
    panelIcon = new QWidget(Splitter1);
    panelIcon->setObjectName(QStringLiteral("panelIcon"));
    JvScrollingWindow1 = new QScrollArea(panelIcon);
    JvScrollingWindow1->setObjectName(QStringLiteral("JvScrollingWindow1"));
    JvScrollingWindow1->setWidgetResizable(true);
    JvScrollingWindow1->setFrameShape(QFrame::NoFrame);
    auto *iconLayout = new QVBoxLayout(panelIcon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(JvScrollingWindow1);
    // Empty until the product adds its large buttons.
    panelIcon->hide();

    PanelStrom = new QWidget(Splitter1);
    PanelStrom->setObjectName(QStringLiteral("PanelStrom"));
    jvStrom = new QTreeWidget(PanelStrom);
    jvStrom->setObjectName(QStringLiteral("jvStrom"));
    jvStrom->setHeaderLabel(QStringLiteral("Evidence a číselníky"));
    // A view does not take ownership of its delegate; the window, given as parent in the
    // StromDelegate constructor, deletes it.
    jvStrom->setItemDelegate(new StromDelegate(this));
    jvStrom->setIconSize(QSize(16, 16));
    PanelNasPodevidence = new QWidget(PanelStrom);
    PanelNasPodevidence->setObjectName(QStringLiteral("PanelNasPodevidence"));
    sbNasPodevidene = new QToolButton(PanelNasPodevidence);
    sbNasPodevidene->setObjectName(QStringLiteral("sbNasPodevidene"));
    sbNasPodevidene->setText(QStringLiteral("Nastavení podevidencí"));
    sbNasPodevidene->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sbNasPodevidene->setAutoRaise(true);
    if (ShellImageExists(QStringLiteral("nastaveni_16")))
        sbNasPodevidene->setIcon(LoadShellImage(QStringLiteral("nastaveni_16"), 16));
    auto *podLayout = new QHBoxLayout(PanelNasPodevidence);
    podLayout->setContentsMargins(2, 2, 2, 2);
    podLayout->addWidget(sbNasPodevidene);
    podLayout->addStretch();
    auto *stromLayout = new QVBoxLayout(PanelStrom);
    stromLayout->setContentsMargins(0, 0, 0, 0);
    stromLayout->setSpacing(0);
    stromLayout->addWidget(jvStrom, 1);
    stromLayout->addWidget(PanelNasPodevidence);

    AdvOfficePager1 = new TAdvOfficePagerMX(Splitter1);
    // Only the pager has a stretch factor above 0, so it takes the space when the window grows and
    // the tree keeps its width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setStretchFactor(2, 1);
    Splitter1->setSizes({0, ScaleByDPI(220), ScaleByDPI(800)});

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(ToolBarMX1);
    main->addWidget(Splitter1, 1);
    resize(ScaleByDPI(1024), ScaleByDPI(700));

    connect(jvStrom, &QTreeWidget::itemClicked, this, Guarded([this](QTreeWidgetItem *item) { OpenEvidence(item); }));
    connect(sbNasPodevidene, &QToolButton::clicked, this, Guarded([this] { nastaveniPodevidenci(); }));
    AdvOfficePager1->OnClosePage = [this](TAdvOfficePageMX *page) { closePage(page); };
    AdvOfficePager1->OnChanging = [this](TAdvOfficePageMX *from, TAdvOfficePageMX *to) { pagerChanging(from, to); };
    AdvOfficePager1->OnChange = [this] {
        if (FRestoringForm) return;
        if (IHostedSezn *list = AktivniSeznam()) list->CloseDetailConnection();
    };
    SetKeyPreview(true);
    g_instance = this;
}

void TfUrHlavniZaklad::buildMenu()
{
    Admin1 = new QMenu(QStringLiteral("Admin"), this);
    Admin1->setObjectName(QStringLiteral("Admin1"));
    auto add = [this](const char *name, const QString &caption) {
        QAction *a = Admin1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mAdminException = add("Exception1", QStringLiteral("Exception"));
    mAdminThreadedException = add("Threadedexception1", QStringLiteral("Threaded exception"));
    mAdminListClassDataSet = add("ListClassDataSet1", QStringLiteral("ListClassDataSet"));
    mAdminSelfTest = add("Selftest1", QStringLiteral("Self test"));
    mAdminAktivniZaznamy = add("AktivniZaznamy1", QStringLiteral("Aktivní záznamy"));
    mAdminSendLog = add("SendLog1", QStringLiteral("SendLog"));
    MainMenu1->addMenu(Admin1);
    Admin1->menuAction()->setObjectName(QStringLiteral("Admin1"));

    // Throws on purpose in the GUI thread, to try the exception handling there; the next item does
    // the same from a worker thread.
    connect(mAdminException, &QAction::triggered, this, Guarded([] { throw Exception(QStringLiteral("Test")); }));
    connect(mAdminThreadedException, &QAction::triggered, this, Guarded([this] { threadedException(); }));
    connect(mAdminListClassDataSet, &QAction::triggered, this, Guarded([] {
        // The hook is read at the click, not when the menu is built, so services installed later
        // are used. Whether the item is enabled, however, is decided once in FormCreate.
        if (const auto &open = ShellServices().OpenListClassDataSet) open();
    }));
    connect(mAdminSelfTest, &QAction::triggered, this, Guarded([this] { SelfTest(); }));
    connect(mAdminAktivniZaznamy, &QAction::triggered, this, Guarded([this] { showAktivniZaznamy(); }));
    connect(mAdminSendLog, &QAction::triggered, this, Guarded([] { TfSendLog::Open(); }));
}

TfUrHlavniZaklad::~TfUrHlavniZaklad()
{
    g_instance = nullptr;
    // The lists outlive the window: their panels go back to them before the pages go.
    for (int i = AdvOfficePager1->count() - 1; i >= 0; --i) {
        TAdvOfficePageMX *page = AdvOfficePager1->Page(i);
        if (!page) continue;
        if (IHostedSezn *list = page->GetFormUrSezn()) {
            list->Panel1()->hide();
            list->Panel1()->setParent(list->Form());
        }
    }
    jvStrom->clear();
    CloseUpzn();
    FUpznForm.reset();
    // Cleared only while it still refers to this window's bar, which is about to be destroyed; a
    // bar set by someone else since then stays.
    if (MainToolBar == ToolBarMX1) MainToolBar = nullptr;
    // Cuts the state-change connection made in FormCreate while this object is still whole. The
    // QObject destructor would do it only after the members CloseUpzn relies on are gone.
    disconnect(qApp, nullptr, this, nullptr);
}

// Prepares the menu, the registers and the sub-registers, then the placement. It does not fill the
// tree: VytvoritStrom has to follow, and must run before the first show if AfterFirstShow is to
// find nodes to expand and select.
void TfUrHlavniZaklad::FormCreate()
{
    FHlavniOknoInicializovano = false;
    if (const TUrServiceWrapper *w = UrServiceWrapper(); w && !w->NazevApl().isEmpty()) {
        QApplication::setApplicationDisplayName(w->NazevApl());
        setWindowTitle(w->NazevApl());
    }
    EscClose = false;
    CtrlEnterClose = false;
    // The product's menus come first, the administrator's last.
    MainMenu1->removeAction(Admin1->menuAction());
    MainMenu1->addAction(Admin1->menuAction());
    Admin1->menuAction()->setVisible(UrAdminMode());
    mAdminListClassDataSet->setEnabled(bool(ShellServices().OpenListClassDataSet));
    ToolBarMX1->SetMenu(MainMenu1);
    MainToolBar = ToolBarMX1;
    // When the program loses the focus, the notification window hides.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, Guarded([this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && !QCoreApplication::closingDown()) CloseUpzn();
    }));
    FEvidence = GetEvidence();
    // A failure in the stored sub-registers goes to HandleAppException and the start goes on. The
    // registers themselves are set already and do not depend on it.
    try {
        loadPodEvidence();
    } catch (Exception &e) {
        HandleAppException(e, false, nullptr, 0, true, true);
    }

    const QString ini = IniAppLoc();
    // The window opens maximized when there is no ini file or LoadPlacement returns false.
    if (ini.isEmpty() || !LoadPlacement(ini, poScreenCenter)) setWindowState(windowState() | Qt::WindowMaximized);
    // Shift held down at the start skips the stored tree width and the last menu, but not the
    // placement, which is loaded above.
    if (!ini.isEmpty() && !IsShiftDown()) {
        // Nothing stored keeps the designed width.
        const int width = IniFile(ini).ReadInteger(objectName(), QStringLiteral("PanelStrom_Width"), -1);
        // Only the tree's entry changes. setSizes keeps the splitter's total and spreads what is
        // left over or missing among the panes, so the other two numbers need no adjusting.
        QList<int> sizes = Splitter1->sizes();
        if (sizes.size() == 3 && width > 0) {
            sizes[1] = width;
            Splitter1->setSizes(sizes);
        }
        LoadLastMenuName(ini, objectName());
    }
}

void TfUrHlavniZaklad::loadPodEvidence()
{
    const TPodEvidenceNastaveni &nas = ShellServices().PodEvidence;
    if (!nas.LoadXml) {
        PanelNasPodevidence->hide();
        return;
    }
    PanelNasPodevidence->show();
    const QString xml = nas.LoadXml();
    // The defaults are taken only when no XML is stored and, if the filter check is supplied, when
    // it confirms each default's filter. One filter that is not a system filter rules out all
    // defaults, and the empty text goes to LoadPodEvidenceXml instead. Without the check the
    // defaults are taken as they are.
    bool defaults = xml.trimmed().isEmpty();
    if (defaults && nas.IsSystemFilter)
        for (const TPodEvidence &p : nas.Defaults)
            if (!nas.IsSystemFilter(p.IdEvidence, p.KodFiltru)) defaults = false;
    FPodEvidence.clear();
    if (defaults) FPodEvidence = nas.Defaults;
    else LoadPodEvidenceXml(xml, FPodEvidence);
}

void TfUrHlavniZaklad::nastaveniPodevidenci()
{
    const TPodEvidenceNastaveni &nas = ShellServices().PodEvidence;
    if (!nas.LoadXml) return;
    TfNasPodevidenci dialog(this);
    // The list registers with their sub-registers, drawn as in the main tree.
    VytvoritStrom(dialog.tvEvidence, true);
    dialog.ZaznamClassEvidence = [](int idEvidence) -> const TZaznamClass * {
        const auto &seznClass = ShellServices().SeznClass;
        const THostedSeznClass *cls = seznClass ? seznClass(idEvidence) : nullptr;
        return cls ? cls->ZaznamClass : nullptr;
    };
    dialog.ShowModal();
    if (!dialog.Res()) return;
    const TPodEvidenceArray items = dialog.GetPodevidenceArray();
    // Storing comes before FPodEvidence and the tree change. If SaveXml throws, the window goes on
    // showing the sub-registers it had, in line with what was stored before.
    if (nas.SaveXml) nas.SaveXml(SavePodEvidenceXml(items));
    FPodEvidence = items;
    VytvoritStrom(jvStrom, false);
    jvStrom->expandAll();
    // Pages of sub-registers close: their filters may have changed or be gone.
    for (int i = AdvOfficePager1->count() - 1; i >= 0; --i) {
        TAdvOfficePageMX *page = AdvOfficePager1->Page(i);
        if (page && !page->FEvidenceIdentifikace.KodFiltruPodevidence.isEmpty())
            if (IHostedSezn *list = page->GetFormUrSezn()) list->CloseSezn();
    }
}

// ---- settings, connection --------------------------------------------------------

QString TfUrHlavniZaklad::IniAppLoc() const
{
    const TTabSpolUr *spol = TabSpolUr();
    return spol ? spol->IniAppLoc() : QString();
}

int TfUrHlavniZaklad::CisloUloziste() const
{
    const TTabSpolUr *spol = TabSpolUr();
    return spol ? spol->CisloDbSpol() : 0;
}

int TfUrHlavniZaklad::CisloDatabaze() const
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->CisloDb() : 0;
}

bool TfUrHlavniZaklad::ProduktPripojen() const
{
    const auto &connected = ShellServices().ProduktPripojen;
    return connected && connected();
}

void TfUrHlavniZaklad::CheckPripojeniAktivni() const
{
    if (!ProduktPripojen()) RaiseError(QStringLiteral("Žádná databáze není aktivní."), MB_ICONWARNING);
}

// Empty here, so the range checks in VytvoritStrom and OpenSezn turn each image index into a null
// icon. A list returned from here is indexed by ImageIndex and GetSkupinaImageIndex(), so its
// order matters.
QList<QIcon> TfUrHlavniZaklad::StromImages() const
{
    return {};
}

// ---- first show, notifications, messages -----------------------------------------

void TfUrHlavniZaklad::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    // Qt also sends show events when a minimized window is restored, so the flag limits
    // AfterFirstShow to the first one after FormCreate. It is set before the call, so a show event
    // raised inside does not run it again.
    if (!FHlavniOknoInicializovano) {
        FHlavniOknoInicializovano = true;
        AfterFirstShow();
    }
}

void TfUrHlavniZaklad::AfterFirstShow()
{
    jvStrom->expandAll();
    if (QTreeWidgetItem *first = jvStrom->topLevelItem(0)) {
        jvStrom->setCurrentItem(first);
        jvStrom->scrollToItem(first);
    }
}

void TfUrHlavniZaklad::Init()
{
    // The window owns the notification form. Position and ini file are set before its Init, and
    // SetUrUpznForm publishes it last, so other code gets it only after it is set up.
    FUpznForm = std::make_unique<TfUrUpznForm>();
    FUpznForm->SetOwnerFormPosition(screen()->availableGeometry());
    FUpznForm->SetIniFile(IniAppLoc());
    FUpznForm->Init();
    SetUrUpznForm(FUpznForm.get());
}

// Queues the message and returns at once; Qt owns the posted event and deletes it after delivery.
// Work that shows a window or deletes a page can thus wait until the handler now running has
// finished.
void TfUrHlavniZaklad::PostMessage(int message)
{
    QCoreApplication::postEvent(this, new QEventMessage(message));
}

void TfUrHlavniZaklad::changeEvent(QEvent *e)
{
    // Activation only posts the request for the notification, so the change of focus is over
    // before another window appears. Losing activation cancels the tool bar's menu instead. While
    // pages are being restored nothing is posted; RestoreFormSezn shows the notification at its
    // end.
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (!FRestoringForm) {
                IHostedSezn *list = AktivniSeznam();
                if (list && list->IsRecordList() && !list->UpznDocasneZavreno()) PostMessage(WM_SHOW_UPZN);
            }
        } else {
            ToolBarMX1->CancelMenu();
        }
    }
    TFormMX::changeEvent(e);
}

void TfUrHlavniZaklad::customEvent(QEvent *e)
{
    switch (int(e->type()) - QEvent::User) {
    case WM_SHOW_UPZN:
        // Time has passed since the message was posted, so the conditions are checked again: the
        // user may have moved to a dialog or another program, where the notification should not
        // pop up.
        if (!QCoreApplication::closingDown() && QGuiApplication::applicationState() == Qt::ApplicationActive &&
            QApplication::activeWindow() == this)
            ShowAktivniUpzn();
        return;
    case WM_SHORTCUT_CTRL_N: ShortcutCtrlN(); return;
    case WM_FREE_INFO_PAGE: freeInfoPage(); return;
    default: TFormMX::customEvent(e);
    }
}

void TfUrHlavniZaklad::ShowAktivniUpzn()
{
    IHostedSezn *list = AktivniSeznam();
    if (list && list->IsRecordList()) list->ShowUpzn();
}

// Acts on the window that is active, which need not be this one. Here the notification belongs to
// the active list, in another TFormMX to that form, hence the two branches; windows of other types
// are left alone.
void TfUrHlavniZaklad::CloseUpzn()
{
    QWidget *active = QApplication::activeWindow();
    if (!active) return;
    if (active == this) {
        IHostedSezn *list = AktivniSeznam();
        if (list && list->IsRecordList()) list->CloseUpzn();
    } else if (auto *form = dynamic_cast<TFormMX *>(active)) {
        form->CloseUpzn();
    }
}

void TfUrHlavniZaklad::freeInfoPage()
{
    // Deleting a page also takes its tab out of the pager. The pointer must be nulled afterwards,
    // since closePage, GetFormSeznList and SaveFormSezn compare pages with it; with null a second
    // call does nothing.
    delete FTabSheetInfo;
    FTabSheetInfo = nullptr;
}

void TfUrHlavniZaklad::resizeEvent(QResizeEvent *e)
{
    // Layouts place the active list anew by themselves.
    TFormMX::resizeEvent(e);
}

// ---- the tree -------------------------------------------------------------------------

TEvidenceData TfUrHlavniZaklad::NodeData(const QTreeWidgetItem *item)
{
    return EvidenceNodeData(item);
}

QTreeWidgetItem *TfUrHlavniZaklad::FindStromIdEvidence(QTreeWidget *tree, int idEvidence, const QString &kodFiltru,
                                                       TTypNode typNode) const
{
    // Walks the whole tree and returns the first node where id, type and code all match. The id
    // alone is not enough: a register and its sub-registers share it, and group nodes carry 0.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const TEvidenceData d = NodeData(*it);
        if (d.IdEvidence == idEvidence && d.TypNode == typNode && d.KodFiltr == kodFiltru) return *it;
    }
    return nullptr;
}

void TfUrHlavniZaklad::VytvoritStrom(QTreeWidget *tree, bool jenSeznamy)
{
    // clear() deletes the nodes, so a QTreeWidgetItem pointer kept from before the call must not
    // be used after it.
    tree->clear();
    const QList<QIcon> images = StromImages();
    auto icon = [&images](int index) { return index >= 0 && index < images.size() ? images[index] : QIcon(); };
    auto setData = [](QTreeWidgetItem *item, int id, TTypNode typ, const QString &kod) {
        SetEvidenceNodeData(item, {id, typ, kod});
    };
    const QStringList skupiny = GetSkupiny();
    const auto &seznClass = ShellServices().SeznClass;
    // Group 0 is skipped: a register whose SkupinaEvidence is 0, or beyond the last group, gets no
    // node. Within a group the registers keep their order in FEvidence.
    for (int n = 1; n < skupiny.size(); ++n) {
        auto *group = new QTreeWidgetItem(tree, {skupiny[n]});
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setIcon(0, icon(GetSkupinaImageIndex()));
        setData(group, 0, tnSkupina, QString());
        for (const TEvidence &ev : FEvidence) {
            if (ev.SkupinaEvidence != n) continue;
            if (jenSeznamy) {
                // For the settings dialog only registers with a record list are kept. Without a
                // class provider none qualifies and the groups stay empty.
                const THostedSeznClass *cls = seznClass ? seznClass(ev.IdEvidence) : nullptr;
                if (!cls || !cls->IsRecordList) continue;
            }
            QTreeWidgetItem *parent = group;
            bool root = false;
            // The master's node must exist by now, so the master has to come earlier in FEvidence
            // or in an earlier group. If it does, the register goes under it even from another
            // group; if not, it becomes a top-level node rather than a child of its own group.
            if (ev.IdEvidenceMaster > 0) {
                parent = FindStromIdEvidence(tree, ev.IdEvidenceMaster, QString(), tnEvidence);
                root = !parent;
            }
            auto *item = root ? new QTreeWidgetItem(tree, {ev.Nazev}) : new QTreeWidgetItem(parent, {ev.Nazev});
            item->setIcon(0, icon(ev.ImageIndex));
            if (!ev.Hint.isEmpty()) item->setToolTip(0, ev.Hint);
            setData(item, ev.IdEvidence, tnEvidence, QString());
        }
    }
    if (!ShellServices().PodEvidence.LoadXml) return;
    for (const TPodEvidence &p : FPodEvidence) {
        // Sub-registers are added last, when the register nodes they hang on exist. One whose
        // register has no node is left out of the tree but stays in FPodEvidence.
        QTreeWidgetItem *node = FindStromIdEvidence(tree, p.IdEvidence, QString(), tnEvidence);
        if (!node) continue;
        auto *item = new QTreeWidgetItem(node, {p.Nazev});
        item->setIcon(0, node->icon(0));
        setData(item, p.IdEvidence, tnPodevidence, p.KodFiltru);
    }
}

void TfUrHlavniZaklad::OpenEvidence(QTreeWidgetItem *item)
{
    CheckPripojeniAktivni();
    if (!item) return;
    const TEvidenceData data = NodeData(item);
    const TEvidenceIdentifikace identita = EvidenceDataToIdentifikace(data);
    const TEvidence ev = FindEvidence(data.IdEvidence, FEvidence);
    // The Enabled flag is tested on this path, from a click in the tree. OpenSezn does not test it
    // and asks only the class's CanOpen, so code that calls OpenSezn directly decides about
    // Enabled itself.
    if (!ev.Enabled) {
        MsgBox(ev.DuvodZnepristupneni.isEmpty() ? QStringLiteral("Evidence není přístupná") : ev.DuvodZnepristupneni,
               MB_ICONERROR, QString());
        return;
    }
    BeforeOpenEvidence(ev.IdEvidence);
    const auto &seznClass = ShellServices().SeznClass;
    // The register's type decides how it opens: on a page, in a modal window, in a window of its
    // own, or by a routine that gets the id. Only the page way passes on the sub-register's code;
    // the others open the register as a whole.
    switch (ev.TypEvidence) {
    case teCis: OpenEvidenceTyp1(ev.IdEvidence); break;
    case teSezn: OpenSezn(identita); break;
    case teSeznModal:
        if (const THostedSeznClass *cls = seznClass ? seznClass(ev.IdEvidence) : nullptr) OpenSeznModal(*cls);
        break;
    case teShow:
        if (const THostedSeznClass *cls = seznClass ? seznClass(ev.IdEvidence) : nullptr) {
            IHostedSezn *list = cls->Create();
            list->Init();
            list->Form()->Show();
        }
        break;
    default: OpenEvidenceOther(ev.IdEvidence);
    }
}

void TfUrHlavniZaklad::OpenSeznModal(const THostedSeznClass &seznClass)
{
    IHostedSezn *list = seznClass.Create();
    // The list frees itself when it closes; until then it is ours to show.
    const QPointer<TFormMX> form = list->Form();
    list->Init();
    if (list->IsRecordList()) list->OpenTableDefFiltr(true, true);
    form->ShowModal();
    // If the list closed during the modal loop it has freed itself and the QPointer is null. The
    // plain list pointer is then dangling too, so the form has to be tested before list is used.
    if (form) list->CloseSezn();
}

// ---- pages ------------------------------------------------------------------------------

IHostedSezn *TfUrHlavniZaklad::AktivniSeznam() const
{
    // Null when no page is active or the active page carries no list, so callers must test the
    // result.
    TAdvOfficePageMX *page = AdvOfficePager1->ActivePage();
    return page ? page->GetFormUrSezn() : nullptr;
}

TEvidenceIdentifikace TfUrHlavniZaklad::AktivniEvidence() const
{
    if (IHostedSezn *list = AktivniSeznam()) return list->Sezn().EvidenceIdentifikace();
    TEvidenceIdentifikace none;
    none.IdEvidence = -1;
    return none;
}

void TfUrHlavniZaklad::setPredchozi()
{
    if (TAdvOfficePageMX *page = AdvOfficePager1->ActivePage()) FPredchoziEvidence = page->FEvidenceIdentifikace;
}

IHostedSezn *TfUrHlavniZaklad::OpenSezn(int idEvidence)
{
    return OpenSezn(TEvidenceIdentifikace{idEvidence, QString()});
}

// Returns the list of the page, or null when the register has no class or CanOpen refuses. An
// identity is id plus code, so a register and its sub-registers can stand on pages side by side,
// but one identity gets one page. A page already open is only activated and its data are not
// loaded again.
IHostedSezn *TfUrHlavniZaklad::OpenSezn(const TEvidenceIdentifikace identita)
{
    const TEvidence ev = FindEvidence(identita.IdEvidence, FEvidence);
    CheckPripojeniAktivni();
    // The info page goes before setPredchozi runs, so it cannot be recorded as the previous
    // register.
    freeInfoPage();
    setPredchozi();

    const auto &provider = ShellServices().SeznClass;
    const THostedSeznClass *cls = provider ? provider(identita.IdEvidence) : nullptr;
    if (!cls) return nullptr;
    MX_ASSERT_MSG(cls->IsRecordList, QStringLiteral("Evidence %1 nemá seznam záznamů.").arg(identita.IdEvidence));
    // The flag is false while RestoreFormSezn runs and true otherwise. OpenTableFiltr and
    // OpenTableDefFiltr get the same value below.
    if (cls->CanOpen && !cls->CanOpen(!FRestoringForm)) return nullptr;

    for (int i = 0; i < AdvOfficePager1->count(); ++i) {
        TAdvOfficePageMX *page = AdvOfficePager1->Page(i);
        if (!page || !EvidenceIdentifikaceEqual(page->FEvidenceIdentifikace, identita)) continue;
        if (IHostedSezn *active = AktivniSeznam()) active->CloseDetailConnection();
        AdvOfficePager1->setCurrentWidget(page);
        return page->GetFormUrSezn();
    }

    if (IHostedSezn *active = AktivniSeznam()) active->CloseDetailConnection();
    IHostedSezn *list = cls->Create();
    list->SetEvidenceIdentifikace(identita);
    auto *page = new TAdvOfficePageMX(AdvOfficePager1);
    // Asks for the active list at the time of showing instead of capturing this one, so the
    // handler keeps no pointer to a list that may be freed. The grid gets the focus only when it
    // is able to take it.
    page->OnShow = [this] {
        IHostedSezn *active = AktivniSeznam();
        QWidget *grid = active ? active->Grid() : nullptr;
        if (grid && grid->isVisible() && grid->isEnabled() && grid->focusPolicy() != Qt::NoFocus) grid->setFocus();
    };
    const QString kod = identita.KodFiltruPodevidence;
    QString name = QStringLiteral("ts_") + list->Sezn().FormName();
    // Digits may stand inside a name: a code such as "0001" keeps them.
    if (!kod.isEmpty()) name = MakeIdent(name + QLatin1Char('_') + kod);
    page->setObjectName(name);
    page->FEvidenceIdentifikace = identita;
    page->SetFormUrSezn(list);
    // The layout makes the page the parent of the panel, so deleting the page would delete the
    // panel with it. removePage and the destructor therefore hand it back to the list's form
    // first.
    page->layout()->addWidget(list->Panel1());
    list->Panel1()->show();
    // If the list takes its panel away, the page goes with it.
    connect(list->Panel1(), &QObject::destroyed, this, Guarded([this, page = QPointer<TAdvOfficePageMX>(page)] {
        if (!page) return;
        page->SetFormUrSezn(nullptr); // the panel is going: nothing to give back
        removePage(page);
    }));
    const QList<QIcon> images = StromImages();
    const QIcon icon = ev.ImageIndex >= 0 && ev.ImageIndex < images.size() ? images[ev.ImageIndex] : QIcon();
    // The list being left hides its notification; the new one is not ready
    // for the page-change handling yet.
    pagerChanging(AdvOfficePager1->ActivePage(), nullptr);
    {
        // The first tab added to an empty pager becomes current at once and would signal a change.
        // The block holds that back, because Init of the new list has not run yet.
        const QSignalBlocker block(AdvOfficePager1);
        AdvOfficePager1->addTab(page, icon, QStringLiteral("Načítám"));
    }
    AdvOfficePager1->ActivateQuietly(page);
    list->Init();

    // The caption is read only after Init; until then the tab says "Načítám". A register shows its
    // caption in capitals, a sub-register its name from the tree.
    const QString caption = kod.isEmpty() ? list->Sezn().Caption().toUpper() : PodevidenceNazev(identita.IdEvidence, kod);
    AdvOfficePager1->setTabText(AdvOfficePager1->indexOf(page), PageCaption(caption));
    if (QPushButton *close = list->CloseButton())
        close->setText(QStringLiteral("Zavřít evidenci ") + list->Sezn().Caption().toLower());

    // EAbort ends the loading quietly: the page stays, the list is returned and PageChanged is
    // skipped. Another exception gets the list's caption put before its message and goes on to the
    // caller. Neither handler removes the page.
    try {
        if (!kod.isEmpty()) list->OpenTableFiltr(kod, !FRestoringForm);
        else list->OpenTableDefFiltr(false, !FRestoringForm);
    } catch (const EAbort &) {
        return list;
    } catch (Exception &e) {
        e.setMessage(QStringLiteral("Chyba otevření evidence") + QStringLiteral(": ") + list->Sezn().Caption() +
                     QStringLiteral("\r\n") + e.message());
        throw;
    }
    PageChanged();
    return list;
}

void TfUrHlavniZaklad::OpenSeznPredesla()
{
    // A copy: opening changes the previous register.
    const TEvidenceIdentifikace predchozi = FPredchoziEvidence;
    if (predchozi.IdEvidence >= 0) OpenSezn(predchozi);
}

// Either page may be null; OpenSezn passes null for the new one because its list is not ready. The
// notification being left closes before the next one shows, so the two do not overlap. The page
// left becomes the previous register.
void TfUrHlavniZaklad::pagerChanging(TAdvOfficePageMX *from, TAdvOfficePageMX *to)
{
    if (FRestoringForm) return;
    IHostedSezn *leaving = from ? from->GetFormUrSezn() : nullptr;
    IHostedSezn *entering = to ? to->GetFormUrSezn() : nullptr;
    if (leaving && leaving->IsRecordList()) leaving->CloseUpzn();
    if (entering && entering->IsRecordList()) entering->ShowUpzn();
    if (from) FPredchoziEvidence = from->FEvidenceIdentifikace;
}

void TfUrHlavniZaklad::closePage(TAdvOfficePageMX *page)
{
    if (!page) return;
    if (page == FTabSheetInfo) {
        freeInfoPage();
        return;
    }
    // The list frees itself and tells us (ListPageClosed), which takes the page away.
    if (IHostedSezn *list = page->GetFormUrSezn()) list->CloseSezn();
    else removePage(page);
}

TAdvOfficePageMX *TfUrHlavniZaklad::findPage(const QWidget *listForm) const
{
    for (int i = 0; i < AdvOfficePager1->count(); ++i) {
        TAdvOfficePageMX *page = AdvOfficePager1->Page(i);
        // The form identifies the page. A null form, or that of a list shown in its own window,
        // matches none.
        if (page && listForm && page->Form() == listForm) return page;
    }
    return nullptr;
}

void TfUrHlavniZaklad::removePage(TAdvOfficePageMX *page)
{
    const int index = AdvOfficePager1->indexOf(page);
    // A page can get here twice, once when its list reports closing and once when the panel is
    // destroyed. After the first time it is no longer in the pager and the second call ends here.
    if (index < 0) return;
    if (IHostedSezn *list = page->GetFormUrSezn()) {
        // The panel belongs to the list: back to it before the page goes.
        list->Panel1()->hide();
        list->Panel1()->setParent(list->Form());
    }
    // The neighbour that becomes active is a change the user sees.
    AdvOfficePager1->removeTab(index);
    // removeTab does not delete the page. Deletion waits for the event loop, because the call may
    // come from a signal or handler of the page or of something on it.
    page->deleteLater();
}

void TfUrHlavniZaklad::ListPageClosed(QWidget *listForm)
{
    // Once the application object is being destroyed the pager is no longer touched. Otherwise a
    // list that stands on no page, such as a modal one, is not found and nothing happens.
    if (QCoreApplication::closingDown()) return;
    if (TAdvOfficePageMX *page = findPage(listForm)) removePage(page);
}

bool TfUrHlavniZaklad::IsOnPage(const QWidget *listForm) const
{
    return findPage(listForm) != nullptr;
}

bool TfUrHlavniZaklad::IsOnlyVisiblePage(const QWidget *listForm) const
{
    // Hidden tabs do not count: with three pages of which two are hidden, the answer is true for
    // the third.
    TAdvOfficePageMX *page = findPage(listForm);
    return page && AdvOfficePager1->isTabVisible(AdvOfficePager1->indexOf(page)) &&
           VisiblePagerTabCount(AdvOfficePager1) == 1;
}

QString TfUrHlavniZaklad::PodevidenceNazev(int idEvidence, const QString &kodFiltru) const
{
    // The name comes from the tree, not from FPodEvidence, so jvStrom must be filled first. If
    // there is no such node the text is empty.
    const QTreeWidgetItem *node = FindStromIdEvidence(jvStrom, idEvidence, kodFiltru, tnPodevidence);
    return node ? node->text(0) : QString();
}

QString TfUrHlavniZaklad::EvidenceNazev(int idEvidence) const
{
    return FindEvidence(idEvidence, FEvidence).Nazev;
}

// ---- saving and restoring the pages ---------------------------------------------------

QString TfUrHlavniZaklad::SekceFormSezn() const
{
    // Storage and database number are part of the section, so each database remembers its own
    // pages: storage 2 and database 5 give "fUrHlavniZaklad_2_5". A missing module counts as 0.
    return Format(QStringLiteral("%s_%d_%d"), {objectName(), CisloUloziste(), CisloDatabaze()});
}

QString TfUrHlavniZaklad::GetFormSeznList() const
{
    // Register 12 and the sub-register "0001" of register 15 give "12,;15,0001;". The info page
    // and hidden tabs are left out, so an empty result means that no list is visible;
    // RestoreFormSezn relies on that.
    QString result;
    for (int i = 0; i < AdvOfficePager1->count(); ++i) {
        const TAdvOfficePageMX *page = AdvOfficePager1->Page(i);
        if (page && page != FTabSheetInfo && AdvOfficePager1->isTabVisible(i))
            result += identitaToStr(page->FEvidenceIdentifikace) + QLatin1Char(';');
    }
    return result;
}

void TfUrHlavniZaklad::RestoreFormSezn()
{
    if (!ProduktPripojen()) {
        OnRestoreNoConnection();
        return;
    }
    ToolBarMX1->setEnabled(true);
    panelIcon->setEnabled(true);
    repaint();
    std::unique_ptr<TfFormInfo> info;
    const QString progress = QStringLiteral("Otevírám seznamy...");
    // When UrAddUvodText does not take the progress text, a separate info window shows it.
    if (!UrAddUvodText(progress)) info.reset(ShowFormInfo(progress));

    FRestoringForm = true;
    setUpdatesEnabled(false);
    // Runs on each way out, also after an exception. It lives to the end of the routine, so the
    // default list opened at the bottom still counts as restored. The notification comes last and
    // makes up for those pagerChanging left out.
    auto always = qScopeGuard([&] {
        setUpdatesEnabled(true);
        info.reset();
        FRestoringForm = false;
        if (QApplication::activeWindow() == this) ShowAktivniUpzn();
    });
    try {
        IniFile ini(IniAppLoc());
        const QString sekce = SekceFormSezn();
        QStringList items = SplitFormSezn(ini.ReadString(sekce, kFormSezn, QString()));
        // The older form kept the pages under the window's name alone.
        const bool older = items.isEmpty() && ini.ValueExists(objectName(), kFormSezn);
        if (older) items = SplitFormSezn(ini.ReadString(objectName(), kFormSezn, QString()));
        if (items.isEmpty()) {
            OpenDefaultSezn();
        } else {
            // An EAbort during loading is caught inside OpenSezn and the loop goes on. Another
            // exception ends the restoring and is logged as a warning; the pages opened so far
            // stay.
            for (const QString &item : items) OpenSezn(strToIdentita(item));
            const TEvidenceIdentifikace aktivni = strToIdentita(ini.ReadString(sekce, kFormSeznAktivni, QString()));
            // The active page is normally open by now, so this call only switches to it. Without
            // it the last page opened would stay in front.
            if (aktivni.IdEvidence >= 0) OpenSezn(aktivni);
        }
        // The old entry is emptied only after the pages have opened. If opening throws, this line
        // is skipped and the next start can read the entry again.
        if (older) ini.WriteString(objectName(), kFormSezn, QString());
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        LogException(e.message(), ProgramLog(), QStringLiteral("RestoreFormSezn"), lsWarning);
    }
    // Whatever the stored layout held, the window never stays without a list.
    if (GetFormSeznList().isEmpty()) {
        try {
            OpenDefaultSezn();
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            LogException(e.message(), ProgramLog(), QStringLiteral("RestoreFormSezn"), lsWarning);
        }
    }
}

void TfUrHlavniZaklad::SaveFormSezn()
{
    try {
        IniFile ini(IniAppLoc());
        const QString sekce = SekceFormSezn();
        ini.WriteString(sekce, kFormSezn, GetFormSeznList());
        // Only a list page is stored as active. With the info page in front, or none, the entry
        // written earlier stays.
        if (TAdvOfficePageMX *page = AdvOfficePager1->ActivePage(); page && page != FTabSheetInfo)
            ini.WriteString(sekce, kFormSeznAktivni, identitaToStr(page->FEvidenceIdentifikace));
    } catch (const Exception &e) {
        WriteLog(lsError, QStringLiteral("Chyba ukládání otevřených seznamů. ") + e.message());
    }
}

void TfUrHlavniZaklad::SaveFormSettings()
{
    try {
        // The pages are saved only while the product is connected. Without a connection the pager
        // may hold no lists, and saving would replace the stored layout with an empty one.
        if (ProduktPripojen()) SaveFormSezn();
        const QString ini = IniAppLoc();
        if (ini.isEmpty()) return;
        SavePlacement(ini);
        SaveLastMenuName(ini, objectName());
    } catch (...) {
        // The settings of the window are not worth an error at exit.
    }
}

// ---- keyboard -----------------------------------------------------------------------------

bool TfUrHlavniZaklad::KeyDown(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    bool consumed = false;

    if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        const int count = AdvOfficePager1->count();
        if (count > 0) {
            // Qt usually reports Shift+Tab as Key_Backtab rather than Tab with Shift, so both
            // forms count as a step back.
            const int step = key == Qt::Key_Backtab || mods.testFlag(Qt::ShiftModifier) ? -1 : 1;
            // Adding count keeps the number from going below zero: with 4 tabs, back from index 0
            // gives (0 - 1 + 4) % 4 = 3, and forward from 3 gives (3 + 1 + 4) % 4 = 0. The test
            // above avoids a division by zero.
            AdvOfficePager1->setCurrentIndex((AdvOfficePager1->currentIndex() + step + count) % count);
        }
        consumed = true;
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ToolBarMX1->InMenuLoop()) {
        consumed = true;
    } else if (key == Qt::Key_N && ctrl) {
        ShortcutCtrlN();
    } else if (key == Qt::Key_Escape && !ToolBarMX1->TempMenu() && ToolBarMX1->isVisible() &&
               ToolBarMX1->isEnabled() && !LastMenuName.isEmpty()) {
        // A running incremental search takes Escape first: it stops and the routine ends. Only an
        // Escape outside a search puts the focus on the grid and opens the menu used last.
        IHostedSezn *list = AktivniSeznam();
        if (list && list->GridInIncSearch()) {
            list->StopIncSearch();
            return true;
        }
        if (QWidget *grid = list ? list->Grid() : nullptr; grid && grid->isVisible() && grid->isEnabled())
            grid->setFocus();
        consumed = true;
        ReopenLastMenu();
    }
    if (key == Qt::Key_Left) return consumed;
    if (IHostedSezn *list = AktivniSeznam()) {
        // The key goes to the list in a copy, which GridKeyDown sets to 0 when it has used the
        // key. That is the only way the grid's use of a key gets into the result.
        int k = key;
        list->GridKeyDown(k, mods);
        if (k == 0) consumed = true;
    }
    return consumed;
}

void TfUrHlavniZaklad::ReopenLastMenu()
{
    QList<int> path = MenuPathToItem(MainMenu1->actions(), LastMenuName);
    if (path.isEmpty()) return;
    int right = 0;
    // The path is a row of key strokes: the leading Rights choose the top-level menu, the rest
    // lead to the item inside it. Right, Right, Down, Down gives right = 2 and leaves two Downs to
    // replay.
    while (!path.isEmpty() && path.first() == Qt::Key_Right) {
        ++right;
        path.removeFirst();
    }
    // The top-level menu the Rights lead to, counted as the path counts them, and its button.
    QAction *top = nullptr;
    const QList<QAction *> menus = MainMenu1->actions();
    // Hidden menus are passed over, except that the first one counts in any case. With menus A,
    // hidden B and C, one Right leads to C.
    for (qsizetype i = 0, n = 0; i < menus.size() && !top; ++i)
        if ((i == 0 || menus[i]->isVisible()) && n++ == right) top = menus[i];
    TToolButtonMX *button = nullptr;
    for (int i = 0; i < ToolBarMX1->ButtonCount() && !button; ++i)
        if (ToolBarMX1->Button(i)->MenuItem() == top) button = ToolBarMX1->Button(i);
    if (!top || !button || !button->isVisible()) return;
    // The keys are queued before the menu opens, so they reach it from the event loop even if
    // TrackMenu returns only after the menu has closed.
    replayKeys(path);
    ToolBarMX1->TrackMenu(button);
}

void TfUrHlavniZaklad::replayKeys(QList<int> keys)
{
    if (keys.isEmpty()) return;
    // One key per turn of the event loop, to the menu that is open by then.
    QTimer::singleShot(0, this, [this, keys]() mutable {
        // The popup is looked up for each key, because the key before may have opened a submenu
        // that now takes the input. If no popup is open the remaining keys are dropped, so they
        // cannot end up in the grid.
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup) return;
        QKeyEvent press(QEvent::KeyPress, keys.takeFirst(), Qt::NoModifier);
        QCoreApplication::sendEvent(popup, &press);
        // Schedules the rest for the next turn; an empty list ends the chain. The timer has the
        // window as its context, so keys still waiting are dropped when it is destroyed.
        replayKeys(keys);
    });
}

// ---- administrator tools and other operations ---------------------------------------------

void TfUrHlavniZaklad::threadedException()
{
    TExceptionThread thread;
    thread.start();
    // The thread is a local object and must have finished before it is destroyed at the end of the
    // routine. The caller waits at least the second that Execute sleeps.
    thread.WaitFor();
}

void TfUrHlavniZaklad::showAktivniZaznamy()
{
    std::vector<std::pair<QString, int>> zaznamy;
    QString error;
    // A failure becomes part of the text instead of ending the routine, so the open lists are
    // still shown.
    try {
        if (const auto &aktivni = ShellServices().AktivniZaznamy) zaznamy = aktivni();
    } catch (const Exception &e) {
        error = e.message();
    }
    QStringList seznamy;
    if (const TfFormUrSeznList *lists = FormUrSeznList()) {
        const QString text = lists->GetOtevreneSeznamyText();
        if (!text.isEmpty()) seznamy = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    TFormMX window(this);
    window.setObjectName(QStringLiteral("fAktivniZaznamy"));
    window.setWindowTitle(QStringLiteral("TabUr.AktivniZaznamy a FormUrSeznList"));
    auto *memo = new QPlainTextEdit(&window);
    memo->setReadOnly(true);
    // The text is built with CR LF; the edit works with single line feeds, so the pairs are
    // replaced before it gets the text.
    memo->setPlainText(QString(AktivniZaznamyText(zaznamy, error, seznamy)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(memo);
    window.resize(ScaleByDPI(400), ScaleByDPI(650));
    Dialogs().exec(window, DialogRequest{QStringLiteral("Memo"), window.windowTitle(), memo->toPlainText(), {}, 0});
}

void TfUrHlavniZaklad::CheckAllUnlocked()
{
    if (const TUrServiceWrapper *w = UrServiceWrapper()) w->CheckAllUnlocked();
}

void TfUrHlavniZaklad::ConfirmUkonceni()
{
    TUrModulDb *modul = UrModulDb();
    // Cleared before asking, so if the confirmation ends in an exception no request for a backup
    // is left over from an earlier attempt. The answer is stored only after a normal return.
    if (modul) modul->UkoncitSeZalohou = false;
    TUrUkonceniPodminky p = UkonceniPodminkyModulu();
    p.CanRecommendBackup = CanRecommendBackup();
    // The "::" calls the free function; the method of the same name would otherwise hide it.
    const bool seZalohou = ::ConfirmUkonceni(p, windowTitle());
    if (modul) modul->UkoncitSeZalohou = seZalohou;
}

// Passes the call to the free function of the same name. The "::" is essential, as without it the
// method would call itself without end.
void TfUrHlavniZaklad::OfferSendLog()
{
    ::OfferSendLog();
}

void TfUrHlavniZaklad::EditUziv(const std::function<TFormMX *(QWidget *owner)> &formClass, int pravo)
{
    // The right is checked before the info window appears and the form is created.
    UrKontrolaPristupu(pravo);
    std::unique_ptr<TFormMX> form;
    {
        // The inner block ends the life of the info window before the modal form opens; otherwise
        // it would stay on the screen while the user edits.
        std::unique_ptr<TfFormInfo> info(ShowFormInfo(QStringLiteral("Načítám uživatele...")));
        // formClass must return a form, as the result is used without a test. The window is passed
        // as owner, but the unique_ptr deletes the form when the routine ends, and Qt then takes a
        // child off its parent's list.
        form.reset(formClass(this));
    }
    form->ShowModal();
}
