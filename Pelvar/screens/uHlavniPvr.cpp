/*
 * Builds the program's main window on the framework's base window and carries out its commands.
 * The constructor makes the menus, side buttons and status bar, FormCreate then extends the
 * administrator menu and sizes the tree, and AfterFirstShow restores the lists and posts the
 * first-start check, which comes back through customEvent. The first-start wizard and the update
 * are function members set in the constructor, so callers reach them through those members and
 * another function can be put in. Closing comes together in closeEvent, where m_bezDotazu decides
 * whether the user is asked.
 */
#include "uHlavniPvr.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Exception.h"
#include "HostedSezn.h"
#include "ProgramFolder.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uAbout.h"
#include "uCisUziv.h"
#include "uInputChybaPvr.h"
#include "uNasPvr.h"
#include "uPelvarInfo.h"
#include "uPrvniSpusteni.h"
#include "uPrintCtvrtletniVykaz.h"
#include "uPrintMesicniERU_1_12.h"
#include "uPrintRocniHlaseniOdhad.h"
#include "uPvrAktualizaceProgramu.h"
#include "uPvrBackup.h"
#include "uPvrClass.h"
#include "uPvrConst.h"
#include "uStartPvr.h"
#include "uTabPvr.h"
#include "uTabSpolVCLUr.h"
#include "uTabVCLPvr.h"
#include "uTabZaklad.h"
#include "uToolBarMX.h"
#include "uUrDialogServices.h"
#include "uUrServiceWrapper.h"
#include "uUrShellServices.h"
#include "uUrSpolUtils.h"
#include "uVyrobnaSezn.h"
#include "uZapisVyuctovani.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
// The tree and the side panel: light blue (0xF8E4D8 as a BGR value).
const QColor BarvaPanelu(0xD8, 0xE4, 0xF8);

// Sets both roles because plain widgets paint with Window and item views with Base; without the
// auto-fill a plain widget would leave its background to its parent.
void obarvit(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, BarvaPanelu);
    p.setColor(QPalette::Base, BarvaPanelu);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A hint for a printed register: where the document is printed instead.
QString napovedaTisku(const QString &prvniRadek)
{
    return QStringLiteral("<b>%1</b><br>").arg(prvniRadek) +
           QStringLiteral("Nastavte se na konkrétní záznam a stiskněte tlačítko Tisk.");
}

// Runs a counting query and returns its first value. Without the data module or an active
// connection the answer is 0, which the caller cannot tell from an empty table.
int pocet(const QString &sql)
{
    TTabPvr *modul = TabPvr();
    if (!modul || !modul->GetPripojeni().FActive) return 0;
    return SelectFirstValue(sql, modul->GetPripojeni().dbServer).toInt();
}
} // namespace

TfHlavniPvr::TfHlavniPvr(QWidget *parent) : TfUrHlavniZaklad(parent)
{
    setObjectName(QStringLiteral("fHlavniPvr"));

    // Menus of the product, before the base's administrator menu.
    mNastaveni = MainMenu1->addMenu(QStringLiteral("Nastavení"));
    // The numbers are page positions in the settings window. They jump from 2 to 5 because pages 3
    // and 4 have no visible tab there. The init-capture copies the number into the callback, which
    // outlives the loop.
    for (const auto &[text, stranka] : {std::pair{"Nastavení výrobce", 0}, std::pair{"Nastavení fakturace", 1},
                                        std::pair{"Systémové nastavení", 2}, std::pair{"Nastavení zápisu vyúčtování", 5},
                                        std::pair{"Nastavení připomenutí fakturace", 6}})
        mNastaveni->addAction(QString::fromUtf8(text), this, Guarded([stranka = stranka] { TfNasPvr::OpenNasPvr(stranka, true); }));
    mSystem = MainMenu1->addMenu(QStringLiteral("Systém"));
    QMenu *zaloha = mSystem->addMenu(QStringLiteral("Záloha dat"));
    mZalohaNaDisk = zaloha->addAction(QStringLiteral("Záloha dat na disk"));
    mObnovaZalohy = zaloha->addAction(QStringLiteral("Obnova zálohy dat"));
    mSystem->addSeparator();
    mSystem->addAction(QStringLiteral("Odeslání námětu k programu"), this, Guarded([this] { odeslatPripominku(tprNamet); }));
    mSystem->addAction(QStringLiteral("Odeslání dotazu k programu"), this, Guarded([this] { odeslatPripominku(tprDotaz); }));
    mSystem->addAction(QStringLiteral("Komunikace se servisním technikem"), this,
                       Guarded([this] { odeslatPripominku(tprChyba); }));
    mSystem->addSeparator();
    mAktualizace = mSystem->addAction(QStringLiteral("Aktualizace programu"), this,
                                      Guarded([this] { AktualizovatProgram(); }));
    mOProgramu = mSystem->addAction(QStringLiteral("O programu Pelvar"), this, Guarded([this] { TfAbout::Open(this); }));
    mSystem->addSeparator();
    mUkoncit = mSystem->addAction(QStringLiteral("Ukončit aplikace"), this, Guarded([this] { close(); }));

    connect(mZalohaNaDisk, &QAction::triggered, this, Guarded([] { ZalohaDB(true); }));
    connect(mObnovaZalohy, &QAction::triggered, this, Guarded([] { ZalohaDB(false); }));

    // The side buttons.
    auto *panel = new QWidget;
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    // The panel and its layout must be in place before the first addSideButton, which finds the
    // layout through this scrolling window's widget.
    JvScrollingWindow1->setWidget(panel);
    connect(addSideButton(QStringLiteral("Nastavení výrobce"), TtabVCLPvr::oNastaveniVyrobce), &QPushButton::clicked,
            this, Guarded([] { TfNasPvr::OpenNasPvr(0, true); }));
    connect(addSideButton(QStringLiteral("Nastavení fakturace"), TtabVCLPvr::oNastaveniFakturace), &QPushButton::clicked,
            this, Guarded([] { TfNasPvr::OpenNasPvr(1, true); }));
    connect(addSideButton(QStringLiteral("Nastavení výrobny"), TtabVCLPvr::oNastaveniVyrobny), &QPushButton::clicked, this,
            Guarded([] { TfVyrobnaSezn::OpenVyrobna(); }));
    connect(addSideButton(QStringLiteral("Zapsat vyúčtování"), TtabVCLPvr::oZapsatVyuctovani), &QPushButton::clicked,
            this, Guarded([this] { ZapsatVyuctovani(); }));
    sbAktualizace = addSideButton(QStringLiteral("Aktualizace programu"), TtabVCLPvr::oAktualizace);
    connect(sbAktualizace, &QPushButton::clicked, this, Guarded([this] { AktualizovatProgram(); }));
    connect(addSideButton(QStringLiteral("Odeslat dotaz"), TtabVCLPvr::oDotaz), &QPushButton::clicked, this,
            Guarded(Guarded([this] { odeslatPripominku(tprDotaz); })));
    // The stretch comes after the last button and keeps them together at the top; a button added
    // later would land below it.
    panelLayout->addStretch();
    // The panel is as wide as its widest caption.
    int sirka = 0;
    for (const QPushButton *b : SideButtons) sirka = std::max(sirka, b->sizeHint().width());
    // The widest caption, the left margin counted twice and 4 pixels to spare: a widest button of
    // 180 gives 180 + 8 + 4 = 192.
    panelIcon->setMinimumWidth(sirka + 2 * panelLayout->contentsMargins().left() + 4);
    panelIcon->show();

    btnPripominkaFakturace = new QPushButton(QStringLiteral("Připomenutí fakturace"), PanelStrom);
    btnPripominkaFakturace->setObjectName(QStringLiteral("btnPripominkaFakturace"));
    connect(btnPripominkaFakturace, &QPushButton::clicked, this, Guarded([] { TfNasPvr::OpenNasPvr(6, true); }));
    PanelStrom->layout()->addWidget(btnPripominkaFakturace);

    StatusBar1 = new QStatusBar(this);
    StatusVerze = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusVerze);
    layout()->addWidget(StatusBar1);

    // Defaults for the two replaceable steps. They are set here, so a replacement has to be
    // assigned after the window is constructed.
    PrvniSpusteniWizard = [] { TfPrvniSpusteni::Open(); };
    AktualizaceProgramuClass = [] { return std::make_unique<TPvrAktualizaceProgramu>(); };
}

void TfHlavniPvr::ZalohaDB(bool zaloha)
{
    ZalohaDBPvr(zaloha);
}

TfHlavniPvr::~TfHlavniPvr()
{
    // Init puts a callback on the service wrapper, which this window does not own; it is taken off
    // again when the window goes.
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->OnUpdateInfo = nullptr;
}

// Creates a button, appends it to the side panel and records it in SideButtons. The caller
// connects the click. Without the image module, or with an image number past the end of the list,
// the button simply has no icon.
QPushButton *TfHlavniPvr::addSideButton(const QString &caption, int image)
{
    auto *b = new QPushButton(caption);
    // The name comes from the count before the button is appended, so the first is sb0 and the
    // sixth sb5; changing the order of the calls changes the names.
    b->setObjectName(QStringLiteral("sb") + QString::number(SideButtons.size()));
    if (const TtabVCLUr *obrazky = TabVCLUr(); obrazky && image < obrazky->ImageList48.size()) {
        b->setIcon(obrazky->ImageList48[image]);
        b->setIconSize(QSize(32, 32));
    }
    b->setFlat(true);
    b->setMinimumHeight(44);
    JvScrollingWindow1->widget()->layout()->addWidget(b);
    SideButtons << b;
    return b;
}

void TfHlavniPvr::FormCreate()
{
    TfUrHlavniZaklad::FormCreate();
    // From the menu the wizard runs without the conditions prvniSpusteni checks. The title is set
    // again afterwards because it shows the producer's name.
    mPruvodce = Admin1->addAction(QStringLiteral("Pruvodce"), this, Guarded([this] {
        if (PrvniSpusteniWizard) PrvniSpusteniWizard();
        NastavCaption();
    }));
    mPruvodce->setObjectName(QStringLiteral("Pruvodce1"));
    // The users of the shared database, after the manager password.
    mUzivatele = Admin1->addAction(QStringLiteral("Uživatelé"), this,
                                   Guarded([] { TfCisUziv::OpenUzivatele(); }));
    mUzivatele->setObjectName(QStringLiteral("Uzivatele1"));
    obarvit(jvStrom);
    obarvit(panelIcon);
    obarvit(JvScrollingWindow1->widget());
    // The tree has to be filled before the loop below, which measures its items.
    VytvoritStrom(jvStrom, false);
    // The tree is as wide as its longest caption at its depth.
    int sirka = 0;
    for (QTreeWidgetItemIterator it(jvStrom); *it; ++it) {
        // A root item has depth 1 and its child depth 2. With an indentation of 20 and icons of
        // 16, a child caption 100 pixels wide needs 100 + 40 + 16 + 24 = 180.
        int hloubka = 1;
        for (const QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent()) ++hloubka;
        sirka = std::max(sirka, QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0)) + hloubka * jvStrom->indentation() +
                                    jvStrom->iconSize().width() + 24);
    }
    PanelStrom->setMinimumWidth(sirka);
    if (const TtabVCLUr *obrazky = TabVCLUr()) setWindowIcon(obrazky->ImageList16.value(TtabVCLPvr::oVyrobna));
    SetEnabledControls();
}

void TfHlavniPvr::Init()
{
    TfUrHlavniZaklad::Init();
    StatusVerze->setText(QStringLiteral("%1: %2 %3").arg(QStringLiteral("Verze"), GetAppVersion(), QString()));
    // The callback installed here does nothing when it is called; the destructor removes it.
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->OnUpdateInfo = [] {};
}

QStringList TfHlavniPvr::GetSkupiny() const
{
    return QStringList(SkupinyEvidenceText.begin(), SkupinyEvidenceText.end());
}

TEvidenceArray TfHlavniPvr::GetEvidence() const
{
    // The product's registers are taken into a local array and each is switched on there, whatever
    // its Enabled value was.
    TEvidenceArray evidence = EvidencePvr();
    for (TEvidence &e : evidence) e.Enabled = true;
    return evidence;
}

QList<QIcon> TfHlavniPvr::StromImages() const
{
    // Without the image module the tree gets an empty list and so no icons.
    const TtabVCLUr *obrazky = TabVCLUr();
    return obrazky ? obrazky->ImageList16 : QList<QIcon>();
}

void TfHlavniPvr::OnRestoreNoConnection()
{
    Abort();
}

void TfHlavniPvr::OpenDefaultSezn()
{
    OpenSezn(1);
}

void TfHlavniPvr::OpenEvidenceOther(int idEvidence)
{
    // The base handles the number first, for every register; the switch then adds what the product
    // does for some of them. Numbers 5, 6 and 12 only tell the user where to print, 10 and 11 run
    // an evaluation, and 7 to 9 start a printed report.
    TfUrHlavniZaklad::OpenEvidenceOther(idEvidence);
    switch (idEvidence) {
    case 5: MsgBox(napovedaTisku(QStringLiteral("Fakturu vytiskněte v seznamu faktur.")), MB_ICONINFORMATION); break;
    case 6:
        MsgBox(napovedaTisku(QStringLiteral("Měsíční výkaz o výrobě/spotřebě vytiskněte v seznamu faktur.")),
                 MB_ICONINFORMATION);
        break;
    case 10: TInfoFunkceBase::Run<THodnoceniVyroby>(); break;
    case 11: TInfoFunkceBase::Run<THodnoceniZisku>(); break;
    case 12:
        MsgBox(QStringLiteral("<b>Výkaz OTE vytiskněte v seznamu faktur nebo výroby.</b><br>Nastavte se na záznam, "
                                "který je z roku <b>2013</b> a má nastaven výkup v režimu <b>zeleného bonusu</b>.<br>"
                                "V seznamu stiskněte tl. Tisk"),
                 MB_ICONINFORMATION);
        break;
    case 7: TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz(); break;
    case 8: TPrintRocniHlaseniOdhad::TiskRocniHlaseni(); break;
    case 9: TPrintMesicniERU_1_12::TiskVykaz(); break;
    default: break; // every other register is a list, opened by the base
    }
}

void TfHlavniPvr::TestVyrobny()
{
    // The line is a parameter because __LINE__ inside the lambda would always give the lambda's
    // own line, not that of the failed check.
    const auto selhal = [](int radek) {
        AssertionFailed("TestVyrobny", "uHlavniPvr", radek, QStringLiteral("Assertion failure"));
    };
    TTabPvr *modul = TabPvr();
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), modul ? modul->GetPripojeni() : TPripojeni());
    // The opposite of the present value is written, so a write that did nothing would show: a
    // record starting with false must read back true.
    const bool bonus = !vyrobna->GetBooleanValue(TVyrobna::iZelenyBonus);
    vyrobna->SetBooleanValue(TVyrobna::iZelenyBonus, bonus);
    if (vyrobna->GetVariant(QStringLiteral("ZelenyBonus")).toBool() != bonus) selhal(__LINE__);
    vyrobna->SetIntegerValue(TVyrobna::iVykon, 100);
    if (vyrobna->GetVariant(QStringLiteral("Vykon")).toInt() != 100) selhal(__LINE__);
    // 300 days ahead usually falls in the next year: day 200 of a 365-day year becomes day 135 of
    // the one after. A year taken from today instead of the stored date would then be noticed.
    const TDateTime pripojeni = Date() + 300;
    vyrobna->SetDateTimeValue(TVyrobna::idPripojeni, pripojeni);
    if (vyrobna->RokUvedeniDoProvozu() != YearOf(pripojeni)) selhal(__LINE__);
    // The other direction: written through the field's name, read through its index.
    vyrobna->SetVariant(QStringLiteral("VykupniCena"), Variant(1));
    if (vyrobna->GetCurrencyValue(TVyrobna::iVykupniCena) != Currency(1)) selhal(__LINE__);
}

void TfHlavniPvr::SelfTest()
{
    TestVyrobny();
    MsgBox(QStringLiteral("Self test výrobny proběhl bez chyby."), MB_ICONINFORMATION);
}

void TfHlavniPvr::ZapsatVyuctovani()
{
    // The invoice list is in front, so that the new invoice shows in it.
    OpenSezn(1);
    TfZapisVyuctovani::Open(false);
}

void TfHlavniPvr::AktualizovatProgram()
{
    bool pripraveno = false;
    {
        ToolBarMX1->setEnabled(false);
        // The toolbar is off only while the update is being prepared. The guard turns it on again
        // on an exception too, and the inner block ends before close(), so the window is usable if
        // the update is not ready.
        const auto povolit = qScopeGuard([this] { ToolBarMX1->setEnabled(true); });
        pripraveno = AktualizaceProgramuClass()->AktualizaceProgramu();
    }
    if (!pripraveno) return;
    // The update runs once the program has ended: nothing may hold the end up.
    SetNormalniUkonceni(false);
    close();
}

void TfHlavniPvr::NastavCaption()
{
    // Without the data module or a producer's name the title is just the program's name, with no
    // trailing space.
    const TPvrModul *pvr = PvrModul();
    const QString vyrobce = pvr ? pvr->NazevVyrobce() : QString();
    setWindowTitle(vyrobce.isEmpty() ? QStringLiteral("Pelvar") : QStringLiteral("Pelvar ") + vyrobce);
}

QString TfHlavniPvr::VarovaniAdresare(const QString &root)
{
    if (ProgramFolder::isWritable(root)) return QString();
    // The path is escaped because the message is rich text and a folder name may hold an ampersand
    // or angle brackets. Both arguments go into one arg call, so a folder name containing %1 is
    // not replaced in turn.
    return QStringLiteral("<b>Program %1 detekoval následující problém.</b><br>"
                          "Do adresáře programu \"%2\" nelze zapisovat.<br><br>"
                          "Program %1 v něm ukládá data, nastavení a zálohy; bez práva zápisu nebude pracovat správně.<br>"
                          "Požádejte správce počítače o právo zápisu nebo spusťte program s jiným adresářem "
                          "(proměnná prostředí PELVAR_HOME).")
        .arg(QStringLiteral("Pelvar"), root.toHtmlEscaped());
}

void TfHlavniPvr::AfterFirstShow()
{
    TfUrHlavniZaklad::AfterFirstShow();
    NastavCaption();
    // Holding Shift during the start skips the restoring of the last open lists.
    if (!IsShiftDown()) RestoreFormSezn();
    if (TTabPvr *modul = TabPvr()) modul->SetLockApplicationEvents(false);
    // Posted, not called: prvniSpusteni runs when an event loop delivers the message to
    // customEvent, outside this sequence of steps.
    PostMessage(WM_PRVNI_SPUSTENI);
    // The folder object is asked for only when it exists; otherwise the check for write access is
    // left out.
    if (ProgramFolder::exists()) {
        const QString varovani = VarovaniAdresare(ProgramFolder::instance().root());
        if (!varovani.isEmpty()) MsgBox(varovani, MB_ICONWARNING, QStringLiteral("Důležité upozornění"));
    }
}

void TfHlavniPvr::customEvent(QEvent *e)
{
    // The message number is carried as an offset from QEvent::User: 0x2401 is 9217, so the event
    // has type 1000 + 9217 = 10217 and is turned back here. Other events go to the base.
    if (int(e->type()) - QEvent::User == WM_PRVNI_SPUSTENI) {
        prvniSpusteni();
        return;
    }
    TfUrHlavniZaklad::customEvent(e);
}

// Decides whether the first-start wizard opens by itself. It needs the plant table open with
// exactly one record; with none, or with two, nothing happens.
void TfHlavniPvr::prvniSpusteni()
{
    const TPvrModul *pvr = PvrModul();
    if (!pvr || !pvr->mdVyrobny->Active()) return;
    const int vyrobny = pvr->mdVyrobny->RecordCount();
    if (vyrobny != 1) return;
    const bool mesicni = pvr->MesicniVyuctovaciObdobi();
    // Only the table that matters for the billing period is counted: invoices for monthly billing,
    // production otherwise. The other count is passed on as 0 without a query.
    const int faktury = mesicni ? pocet(QStringLiteral("select count(id) as Pocet from fak")) : 0;
    const int vyroba = mesicni ? 0 : pocet(QStringLiteral("select count(id) as Pocet from Vyroba"));
    // The wizard member is tested as well, since calling an empty std::function would throw.
    if (!SpustitPrvniSpusteni(vyrobny, mesicni, faktury, vyroba) || !PrvniSpusteniWizard) return;
    PrvniSpusteniWizard();
    NastavCaption();
}

void TfHlavniPvr::odeslatPripominku(int typ)
{
    const TTabPvr *modul = TabPvr();
    // Feedback can be sent without the data module too; the database type then falls back to
    // tdMSJet.
    const TTypDB typDB = modul ? modul->GetPripojeni().TypDB : tdMSJet;
    TfInputChyba::InputChyba(InputChybaPvrClass(), ExceptDlgJmenoUziv(), QString(), TTypPripominky(typ), typDB, false,
                             PvrDodavatel(), PvrNazevProgramu());
}

void TfHlavniPvr::ZavritBezDotazu()
{
    // Set before anything is closed and never cleared here, so the delayed repeat and closeEvent
    // both see it.
    m_bezDotazu = true;
    // A modal window (the first-start wizard, a message) runs a loop of its
    // own: it is closed first, and this window once that loop has returned.
    bool modalni = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isModal()) {
            w->close();
            modalni = true;
        }
    if (modalni) {
        // Each pass closes the modal windows it finds and tries again 50 ms later, until a pass
        // finds none. With this window as the timer's context, the repeat is dropped if the window
        // has been destroyed meanwhile.
        QTimer::singleShot(50, this, Guarded([this] { ZavritBezDotazu(); }));
        return;
    }
    close();
}

void TfHlavniPvr::closeEvent(QCloseEvent *e)
{
    // The question comes before any step that changes something. A refusal arrives as EAbort and
    // leaves the window open with its list and settings untouched.
    if (!m_bezDotazu) {
        try {
            ConfirmUkonceni();
        } catch (EAbort &) {
            e->ignore();
            return;
        }
    }
    // From here on the closing goes ahead: the active list is closed first, then the settings are
    // saved and the hook is called. The offer to send the log is left out when the system ends the
    // program, as nobody may be there to answer.
    if (IHostedSezn *list = AktivniSeznam()) list->CloseSezn();
    SaveFormSettings();
    if (OnCloseMainForm) OnCloseMainForm();
    if (!m_bezDotazu) OfferSendLog();
    CheckAllUnlocked();
    TfUrHlavniZaklad::closeEvent(e);
}
