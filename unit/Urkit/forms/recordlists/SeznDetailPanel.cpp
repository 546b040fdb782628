/*
 * Shows the current row of a record list on a card chosen by tab. The shared DFMInfoCache supplies
 * the tabs, whose data holds the card names; TabSetDetailChange turns such a name into
 * FDetailForm, connects it to the list's table and lets it fill cardHost. FPanelDetailVisible
 * governs the whole panel, FPanelDetailZobrazeni only the card below the tab strip. RestoreState
 * fills the tabs before it picks the stored card, and StoreState writes the choice back. The menu
 * handlers change the card files first and then rebuild tabs or card from them.
 */
#include "SeznDetailPanel.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DetailCardDesigner.h"
#include "DetailCardFiles.h"
#include "Field.h"
#include "FormUrSeznClass.h"
#include "IniFile.h"
#include "SignalGuard.h"
#include "UrFormsServices.h"
#include "uDispecerFieldNameBase.h"
#include "SeznDetailHost.h"
#include "uFormUrSeznBase.h"
#include "uInputValueMX.h"
#include "uTabSpolUr.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTabBar>
#include <QToolButton>

namespace {
const QString KeyCard = QStringLiteral("SheetDetail_FileNameDfm");
const QString KeyZobrazeni = QStringLiteral("SheetDetail_Zobrazeni");
const QString SectionGrid = QStringLiteral("DBGridEh1");

QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

TSeznDetailPanel::TSeznDetailPanel(ISeznDetailHost &list) : FHost(list), FList(list.DetailHostList())
{
    // The cache is shared; the first list finds it empty and loads it.
    if (DFMInfoCache().empty()) LoadDFMInfoCache();

    QWidget *panel = FList.panelDetail;
    auto *layout = qobject_cast<QBoxLayout *>(panel->layout());
    // May be null in a panel without this label, hence the checks wherever it is used.
    FHeading = panel->findChild<QLabel *>(QStringLiteral("labDetail"));

    panelTabs = new QWidget(panel);
    panelTabs->setObjectName(QStringLiteral("panelTabSetDetail"));
    auto *tabs = new QHBoxLayout(panelTabs);
    tabs->setContentsMargins(0, 0, 0, 0);
    TabSetDetail = new QTabBar(panelTabs);
    TabSetDetail->setObjectName(QStringLiteral("TabSetDetail"));
    TabSetDetail->setShape(QTabBar::RoundedNorth);
    TabSetDetail->setDrawBase(false);
    TabSetDetail->setExpanding(false);
    SpeedButton1 = new QToolButton(panelTabs);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Nastavení detailů"));
    SpeedButton1->setToolTip(QStringLiteral("Nastavení detailů"));
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);
    SpeedButton1->setAutoRaise(true);
    tabs->addWidget(TabSetDetail, 1);
    tabs->addWidget(SpeedButton1);
    layout->insertWidget(0, panelTabs);

    cardHost = new QWidget(panel);
    cardHost->setObjectName(QStringLiteral("panelDetailKarta"));
    auto *host = new QVBoxLayout(cardHost);
    host->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cardHost);

    pmDetail = new QMenu(SpeedButton1);
    pmDetail->setObjectName(QStringLiteral("pmDetail"));
    mUpravitkartu = item(pmDetail, "mUpravitkartu", QStringLiteral("Upravit kartu"));
    mNovaKarta = item(pmDetail, "mNovaKarta", QStringLiteral("Nová karta"));
    mSmazatKartu = item(pmDetail, "mSmazatKartu", QStringLiteral("Smazat kartu"));
    mPrejmenovatKartu = item(pmDetail, "mPrejmenovatKartu", QStringLiteral("Přejemenovat kartu"));
    pmDetail->addSeparator();
    mPanelDetailZobrazeni = item(pmDetail, "mPanelDetailZobrazeni", QStringLiteral("Zobrazit detaily"));
    SpeedButton1->setMenu(pmDetail);

    // A list without the column menu gets a free-standing action, so the code below can set its
    // text and visibility without a check.
    QMenu *columns = FList.mNastaveniSloupcuMenu ? FList.mNastaveniSloupcuMenu->menu() : nullptr;
    mZobrazeniDetailu = columns ? item(columns, "mZobrazeniDetailu", QStringLiteral("Zobrazit detaily"))
                                : new QAction(QStringLiteral("Zobrazit detaily"), &FList);
    mZobrazeniDetailu->setVisible(false);

    QObject::connect(pmDetail, &QMenu::aboutToShow, pmDetail, Guarded([this] { pmDetailPopup(); }));
    QObject::connect(mUpravitkartu, &QAction::triggered, pmDetail, Guarded(this, &TSeznDetailPanel::mUpravitkartuClick));
    QObject::connect(mNovaKarta, &QAction::triggered, pmDetail, Guarded(this, &TSeznDetailPanel::mNovaKartaClick));
    QObject::connect(mSmazatKartu, &QAction::triggered, pmDetail, Guarded(this, &TSeznDetailPanel::mSmazatKartuClick));
    QObject::connect(mPrejmenovatKartu, &QAction::triggered, pmDetail,
                     Guarded(this, &TSeznDetailPanel::mPrejmenovatKartuClick));
    QObject::connect(mPanelDetailZobrazeni, &QAction::triggered, pmDetail,
                     Guarded(this, &TSeznDetailPanel::mPanelDetailZobrazeniClick));
    QObject::connect(mZobrazeniDetailu, &QAction::triggered, pmDetail,
                     Guarded(this, &TSeznDetailPanel::mZobrazeniDetailuClick));
    QObject::connect(TabSetDetail, &QTabBar::currentChanged, TabSetDetail,
                     Guarded([this](int index) { TabSetDetailChange(index); }));

    // Card and heading start hidden; SetPanelDetailZobrazeni shows them.
    cardHost->setVisible(false);
    if (FHeading) FHeading->setVisible(false);
}

TSeznDetailPanel::~TSeznDetailPanel()
{
    FreeDetailForm();
}

// Null without a card and also for a card of another kind; callers use it as the test for cards
// that are refreshed by a join id.
TDetailFormMX *TSeznDetailPanel::DetailFormMX() const
{
    return dynamic_cast<TDetailFormMX *>(FDetailForm.get());
}

// The order of the tests matters: a TDetailFormGridBase is a TDetailFormMX too, so testing MX
// earlier would hide the grid kinds. No card, or a card of none of these classes, gives None.
TDetailCardKind TSeznDetailPanel::Kind() const
{
    if (dynamic_cast<TDetailFormGrid *>(FDetailForm.get())) return TDetailCardKind::Grid;
    if (dynamic_cast<TDetailFormGridBase *>(FDetailForm.get())) return TDetailCardKind::GridBase;
    if (DetailFormMX()) return TDetailCardKind::MX;
    return TDetailCardKind::None;
}

bool TSeznDetailPanel::DetailMultiThread()
{
    // Without TabSpolUr the cards work in a single thread.
    return TabSpolUr() && TabSpolUr()->Uloziste().DetailMultiThread;
}

// The key that ties cards to a list: FillDetailTabs compares it with each card's FormName, and
// mNovaKartaClick stores it in a new card.
QString TSeznDetailPanel::DetailFormName() const
{
    return FList.FormClass() ? FList.FormClass()->ClassName() : FList.objectName();
}

// Only appends, so callers empty the tab bar first. They also block its signals, because the first
// tab added becomes the current one and would start building a card at once.
void TSeznDetailPanel::FillDetailTabs()
{
    const bool docked = UrIsOnMainPage(&FList);
    const QString formName = DetailFormName();
    for (const TDFMInfo &info : DFMInfoCache()) {
        if (info.FormName.compare(formName, Qt::CaseInsensitive) != 0 || !info.Visible) continue;
        // A card is left out only when its class is known and declares itself unavailable for a
        // docked or free list; an unknown class still gets its tab.
        if (const TDetailFormClass *cls = FDetailFormClassList.Find(info.DetailFormClassName))
            if (cls->IsAvailable && !cls->IsAvailable(docked)) continue;
        const int index = TabSetDetail->addTab(info.UserName);
        // The card is later found by this data, not by the caption, which the user can change.
        TabSetDetail->setTabData(index, info.CardName());
    }
    // A hidden tab bar does not tell its layout that it grew: the strip
    // would keep the height of an empty bar and show no captions.
    TabSetDetail->updateGeometry();
}

void TSeznDetailPanel::ReloadDetailTabs(const QString &cardName)
{
    // The files may have changed, so the cache is read again before the tabs are built from it.
    LoadDFMInfoCache();
    {
        // Removing the current tab would select its neighbour and build a card for each step.
        const QSignalBlocker quiet(TabSetDetail);
        while (TabSetDetail->count() > 0) TabSetDetail->removeTab(0);
        FillDetailTabs();
    }
    // Only the base name is compared, so "card1.dfm" and "card1" both find the tab with the data
    // "card1".
    int select = -1;
    for (int i = 0; i < TabSetDetail->count(); ++i)
        if (TabSetDetail->tabData(i).toString().compare(QFileInfo(cardName).completeBaseName(), Qt::CaseInsensitive) ==
            0)
            select = i;
    // When the wanted card is gone, the first tab takes over, but only in a visible panel;
    // otherwise the old card is dropped and nothing replaces it.
    if (select < 0 && FPanelDetailVisible && TabSetDetail->count() > 0) select = 0;
    if (select < 0) {
        FreeDetailForm();
        return;
    }
    {
        const QSignalBlocker quiet(TabSetDetail);
        TabSetDetail->setCurrentIndex(select);
    }
    // Called directly, since the tab bar sends no signal when the index stays the same, as it does
    // for tab 0 after the refill.
    TabSetDetailChange(select);
}

void TSeznDetailPanel::SheetDetail_Refresh()
{
    // The name is read before the reload empties the tab bar, so the same card is chosen again if
    // it still exists.
    ReloadDetailTabs(SelectedCard());
}

QString TSeznDetailPanel::SelectedCard() const
{
    const int index = TabSetDetail->currentIndex();
    return index >= 0 ? TabSetDetail->tabData(index).toString() : QString();
}

// The result points into the shared cache: use it at once and do not keep it across
// LoadDFMInfoCache.
const TDFMInfo *TSeznDetailPanel::selectedInfo() const
{
    const QString card = SelectedCard();
    if (card.isEmpty()) return nullptr;
    for (const TDFMInfo &info : DFMInfoCache())
        if (info.CardName().compare(card, Qt::CaseInsensitive) == 0) return &info;
    return nullptr;
}

void TSeznDetailPanel::FreeDetailForm()
{
    FDetailForm.reset();
}

// The value that joins the card to the list's current row; -1 stands for a closed or empty table,
// a missing field or a null value.
int TSeznDetailPanel::currentJoinId(const TDetailFormMX &mx) const
{
    TAdoMD *table = FList.AdoMd();
    if (!table || !table->Active() || table->IsEmpty()) return -1;
    Field *join = table->FindField(mx.GetFieldNameJoin());
    return join && !join->Value().isNull() ? join->Value().toInt() : -1;
}

void TSeznDetailPanel::TabSetDetailChange(int newTab)
{
    if (newTab < 0 || newTab >= TabSetDetail->count()) return;
    // The old card goes first, as the new one is built into the same cardHost.
    FreeDetailForm();
    const QString card = TabSetDetail->tabData(newTab).toString();
    QString file = card;
    TDFMInfo info;
    // Without an ini file info keeps its defaults and the card's own name serves as the file name.
    if (IsDetailCardName(card) && QFileInfo::exists(DetailCardPath(card, QStringLiteral(".ini"))))
        info = ReadDFMInfo(DetailCardPath(card, QStringLiteral(".ini")));
    if (!info.FileNameDfm.isEmpty()) file = QFileInfo(info.FileNameDfm).completeBaseName();
    const TDetailFormClass *cls = FDetailFormClassList.Find(info.DetailFormClassName);
    // A class that is not registered or cannot create a card falls back to TDetailFormDataset.
    FDetailForm = cls && cls->Create ? cls->Create(file) : std::make_unique<TDetailFormDataset>(file);
    FDetailForm->SetPanelDetail(cardHost, FHeading);

    const bool thread = DetailMultiThread();
    TAdoMD *table = FList.AdoMd();
    if (auto *link = dynamic_cast<TDetailFormLinkLabelUr *>(FDetailForm.get()))
        link->SetPopis(FList.labPopisSeznamu->text(), [this](const QString &l) { FHost.DetailHostLinkClick(l); });
    // The card needs its table, connection and definitions before Init, so all the kinds are
    // supplied here; a card may match more than one of these casts.
    auto *mx = DetailFormMX();
    auto *dataset = dynamic_cast<TDetailFormDataset *>(FDetailForm.get());
    if (mx) {
        mx->InitValue(table, FList.Pripojeni(), FHost.DetailHostZaznamClass());
        mx->SetMultiThread(thread);
    }
    if (auto *mem = dynamic_cast<TDetailFormMemGrid *>(FDetailForm.get()))
        mem->InitValue(cardHost, table, FList.Pripojeni(), FHost.DetailHostZaznamClass());
    if (dataset) {
        QString from;
        FHost.DetailHostSqlFrom(from);
        dataset->InitList(
            FList.FieldDefsMX(), [this](MemTable &data, Bookmark rec) { FList.NormalizeMemoryRecord(data, rec); },
            [this](Field &f, QString &text, bool display) { FList.FieldGetText(f, text, display); }, from);
    }
    // In a single thread the list's own rows must carry the card's fields. The table is closed
    // while Init runs and the fields change, and loaded again below only if it was open; a list
    // not opened yet just has the fields registered.
    bool wasOpen = false;
    if (!thread && dataset && table) {
        wasOpen = table->Active();
        if (wasOpen) table->Close();
    }
    FDetailForm->Init();
    applyHeight();
    if (!thread && dataset && table) {
        // The list's own row carries the card's fields.
        StringArray names;
        dataset->GetFieldNames(names);
        FHost.DetailHostAddRequiredFields(names);
        if (wasOpen) {
            // Defines the table's fields again from the names the list now knows, then loads the
            // rows; defining must come first, as an open table has its fields fixed.
            StringArray all;
            FList.DispecerFieldName()->GetFieldNames(all);
            FList.CreateFieldDefs(FList.FieldDefsMX(), *table, true, all);
            FHost.DetailHostOpenTable();
        }
        // Attached last, when the table already has the fields the card shows.
        dataset->AttachListSource(&FList.DSqSezn);
    }
    // Init may end without a form; such a card is dropped, so FDetailForm never stays set without
    // one after this method.
    if (!FDetailForm->Form()) {
        FreeDetailForm();
        return;
    }
    // Shows the current row at once instead of waiting for the next move in the list.
    if (mx && table && table->Active()) mx->Refresh(currentJoinId(*mx), false);
}

// Creates separate cards for printing, so the one on screen is not touched. Every registered class
// is tried with an empty card name; those that are not grids are destroyed at the end of their
// pass. The caller owns the result.
TDetailFormMXArray TSeznDetailPanel::GetDatasetPrintDetail(TAdoMD &master, const TPripojeni &pripojeni)
{
    TDetailFormMXArray details;
    for (const TDetailFormClass &cls : FDetailFormClassList.Items()) {
        if (!cls.Create) continue;
        std::unique_ptr<TDetailForm> form = cls.Create(QString());
        auto *grid = dynamic_cast<TDetailFormGridBase *>(form.get());
        if (!grid) continue;
        // The ownership moves from form to detail: nothing between these two lines can throw, so
        // the object ends with exactly one owner.
        std::unique_ptr<TDetailFormMX> detail(grid);
        form.release();
        // No host widget, since this card is not shown on the panel.
        if (auto *mem = dynamic_cast<TDetailFormMemGrid *>(grid)) mem->InitValue(nullptr, &master, pripojeni, FHost.DetailHostZaznamClass());
        else grid->InitValue(&master, pripojeni, FHost.DetailHostZaznamClass());
        // Threading and printing mode are set before Init, which prepares the card by them.
        grid->SetMultiThread(false);
        grid->SetPrinting(true);
        grid->Init();
        details.push_back(std::move(detail));
    }
    return details;
}

void TSeznDetailPanel::applyHeight()
{
    if (!FDetailForm) return;
    const int height = FDetailForm->GetHeight(FPanelDetailZobrazeni);
    // A hidden card must not hold space, so its minimum height is 0.
    cardHost->setMinimumHeight(FPanelDetailZobrazeni ? height : 0);
}

// Acts only on a TDetailFormMX card and an open table. An empty table still refreshes the card,
// with the id -1.
void TSeznDetailPanel::RefreshDetail(bool nevolatRequery)
{
    if (TDetailFormMX *mx = DetailFormMX()) {
        TAdoMD *table = FList.AdoMd();
        if (table && table->Active()) mx->Refresh(currentJoinId(*mx), nevolatRequery);
    }
}

void TSeznDetailPanel::CloseDetailConnection()
{
    if (TDetailFormMX *mx = DetailFormMX()) mx->CloseConnection();
}

// Switches the whole panel including the tab strip, and the list's menu item with it; whether the
// card is unfolded stays as it was.
void TSeznDetailPanel::SetPanelDetailVisible(bool value)
{
    FPanelDetailVisible = value;
    FList.panelDetail->setVisible(value);
    mZobrazeniDetailu->setVisible(value);
}

// Folds or unfolds the card while the tab strip stays. Unfolding a folded card also picks the
// stored tab; a call with true on an unfolded one only applies the height.
void TSeznDetailPanel::SetPanelDetailZobrazeni(bool value)
{
    const bool wasHidden = !FPanelDetailZobrazeni;
    FPanelDetailZobrazeni = value;
    cardHost->setVisible(value);
    if (FHeading) FHeading->setVisible(value);
    const QString caption = value ? QStringLiteral("Skrýt detaily") : QStringLiteral("Zobrazit detaily");
    mZobrazeniDetailu->setText(caption);
    mPanelDetailZobrazeni->setText(caption);
    if (!value) {
        cardHost->setMinimumHeight(0);
        return;
    }
    if (wasHidden) {
        QString card;
        // Holding Shift ignores the stored card, so the first tab opens; a way past a card that
        // the user does not want loaded.
        if (!IsShiftDown() && !FList.UserIniFileName().isEmpty())
            card = IniFile(FList.UserIniFileName()).ReadString(FList.IniSection(SectionGrid), KeyCard, QString());
        // A stored card that no longer has a tab leaves 0, the first one.
        int select = 0;
        for (int i = 0; i < TabSetDetail->count(); ++i)
            if (TabSetDetail->tabData(i).toString().compare(card, Qt::CaseInsensitive) == 0) select = i;
        if (TabSetDetail->count() > 0) {
            // Silent, because the check below decides whether a card has to be built at all.
            const QSignalBlocker quiet(TabSetDetail);
            TabSetDetail->setCurrentIndex(select);
        }
        // A card already built under the selected name is kept, so folding and unfolding does not
        // build it again.
        if (TabSetDetail->count() > 0 && (!FDetailForm || FDetailForm->FileNameDfm() != SelectedCard()))
            TabSetDetailChange(select);
    }
    applyHeight();
}

void TSeznDetailPanel::mZobrazeniDetailuClick()
{
    SetPanelDetailZobrazeni(!FPanelDetailZobrazeni);
}

void TSeznDetailPanel::mPanelDetailZobrazeniClick()
{
    // Only hiding brings the message, which tells where the panel can be shown again; the item in
    // the list's menu switches without it.
    if (FPanelDetailZobrazeni) {
        UserDialog(QStringLiteral("Panel detailu položky bude schován.<br>Později jej znovu zobrazíte volbou Menu "
                                  "seznamu / Nastavení sloupců / %1")
                       .arg(QStringLiteral("Zobrazit detaily")),
                   QStringLiteral("Skrýt detaily"), {QStringLiteral("Schovat")}, true, MB_ICONINFORMATION);
    }
    SetPanelDetailZobrazeni(!FPanelDetailZobrazeni);
}

void TSeznDetailPanel::pmDetailPopup()
{
    const TDFMInfo *info = selectedInfo();
    // A folded card can be changed only with Shift held while the menu opens; a read-only card not
    // even then.
    const bool editable = info && !info->ReadOnly && (FPanelDetailZobrazeni || IsShiftDown());
    mUpravitkartu->setEnabled(editable);
    mSmazatKartu->setEnabled(editable);
    mPrejmenovatKartu->setEnabled(editable);
    mNovaKarta->setEnabled(FPanelDetailVisible);
    // Without tabs there is nothing to unfold, yet an unfolded area can still be folded.
    mPanelDetailZobrazeni->setEnabled(TabSetDetail->count() > 0 || FPanelDetailZobrazeni);
}

void TSeznDetailPanel::mUpravitkartuClick()
{
    const QString card = SelectedCard();
    if (card.isEmpty()) return;
    if (!EditCardDesign(DetailCardPath(card, QStringLiteral(".dfm")), FList.FieldDefsMX(), &FList)) return;
    // The designer has changed the card's file: the cache is read again and the card rebuilt from
    // it, while the tabs stay.
    LoadDFMInfoCache();
    TabSetDetailChange(TabSetDetail->currentIndex());
}

void TSeznDetailPanel::mNovaKartaClick()
{
    QString userName;
    if (!InputString(userName, QStringLiteral("Zadejte název nové karty"), FList.windowTitle())) return;
    const QString card = CreateDetailCardFromTemplate(DetailFormName());
    // A card the user does not save leaves no files behind.
    auto cleanup = qScopeGuard([&card] { DeleteDetailCardFiles(card); });
    TDFMInfo info;
    info.FormName = DetailFormName();
    info.UserName = userName;
    info.Poradi = NextDetailCardPoradi();
    if (!EditCardDesign(DetailCardPath(card, QStringLiteral(".dfm")), FList.FieldDefsMX(), &FList)) return;
    WriteDFMInfo(DetailCardPath(card, QStringLiteral(".ini")), info);
    // Up to here a cancelled designer or an exception deletes the new files; the ini file is
    // written before the guard is released, so a kept card has its description.
    cleanup.dismiss();
    ReloadDetailTabs(card);
    SetPanelDetailZobrazeni(true);
}

void TSeznDetailPanel::mSmazatKartuClick()
{
    const QString card = SelectedCard();
    if (card.isEmpty()) return;
    // The card is released before its files are deleted.
    FreeDetailForm();
    DeleteDetailCardFiles(card);
    // The empty name matches no card, so a visible panel moves to the first remaining tab.
    ReloadDetailTabs(QString());
    // With the last card gone the empty area is folded.
    if (TabSetDetail->count() == 0 && FPanelDetailZobrazeni) SetPanelDetailZobrazeni(false);
}

void TSeznDetailPanel::mPrejmenovatKartuClick()
{
    const QString card = SelectedCard();
    if (card.isEmpty()) return;
    const QString iniName = DetailCardPath(card, QStringLiteral(".ini"));
    // The whole description is read and written back, so only the caption changes. The card keeps
    // its file name, and the reload finds its tab by it.
    TDFMInfo info = ReadDFMInfo(iniName);
    QString userName = info.UserName;
    if (!InputString(userName, QStringLiteral("Zadejte nový název"), FList.windowTitle())) return;
    info.UserName = userName;
    WriteDFMInfo(iniName, info);
    ReloadDetailTabs(card);
}

void TSeznDetailPanel::StoreState()
{
    // A list whose panel is not visible leaves the stored choice alone.
    if (FList.UserIniFileName().isEmpty() || !FPanelDetailVisible) return;
    IniFile ini(FList.UserIniFileName());
    const QString section = FList.IniSection(SectionGrid);
    // Without a selected tab the card stored earlier stays in the file.
    if (!SelectedCard().isEmpty()) ini.WriteString(section, KeyCard, SelectedCard());
    ini.WriteBool(section, KeyZobrazeni, FPanelDetailZobrazeni);
}

void TSeznDetailPanel::RestoreState()
{
    {
        const QSignalBlocker quiet(TabSetDetail);
        while (TabSetDetail->count() > 0) TabSetDetail->removeTab(0);
        FillDetailTabs();
    }
    // Three tabs and nothing stored unfold the card; three tabs and a stored false keep it folded;
    // without tabs it is folded even when true is stored.
    bool show = TabSetDetail->count() > 0;
    if (!FList.UserIniFileName().isEmpty())
        show = IniFile(FList.UserIniFileName()).ReadBool(FList.IniSection(SectionGrid), KeyZobrazeni, show);
    // Cleared so that the call below sees the change from folded to unfolded and reads the stored
    // card; with the flag already true it would skip that.
    FPanelDetailZobrazeni = false;
    SetPanelDetailZobrazeni(show && TabSetDetail->count() > 0);
}
