// A record list's moves: the grid's popup with "Přesun na ... (kl. Tab)",
// the main menu's "Přesun na" that follows it, "Zpět na ..." to the main
// window's previous register, the Tab chooser, the document history, and
// the caption of the close button.
#include "SeznPresun.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "EvidenceIdentifikace.h"
#include "ExceptionBoundary.h"
#include "Field.h"
#include "LogMX.h"
#include "SeznCloseButton.h"
#include "SeznGrid.h"
#include "SeznHistorieDokladu.h"
#include "SignalGuard.h"
#include "UrFormsServices.h"
#include "uCategoryButtonsMX.h"
#include "uFormUrSeznBase.h"
#include "uToolBarMX.h"
#include "uUrClass.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {
// The action belongs to the menu, so nobody deletes it by hand; the object name is set here
// because addAction gives it none.
QAction *popupItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Without a hook the identification carries IdEvidence -1, which RefreshPresunZpet takes as no
// register, since it asks for 0 or more.
TEvidenceIdentifikace mainWindowEvidence(const std::function<TEvidenceIdentifikace()> &hook)
{
    if (hook) return hook();
    TEvidenceIdentifikace none;
    none.IdEvidence = -1;
    return none;
}
} // namespace

TSeznPresun::TSeznPresun(ISeznPresunHost &host) : FHost(host), FList(host.PresunHostList()) {}

// Runs once, before the methods that work on FMenu, because they use its pointers without a test.
// The connections have the list as their context and end with it, but the lambdas hold this
// object, which therefore has to live as long as the list can still emit signals.
const TSeznPresunMenu &TSeznPresun::Build()
{
    TfFormUrSeznBase *list = &FList;
    TSeznPresunMenu &m = FMenu;

    // The grid's popup.
    m.pmDetailSezn = new QMenu(list->DBGridEh1);
    m.pmDetailSezn->setObjectName(QStringLiteral("pmDetailSezn"));
    m.pmDetailSeznOtevrit = popupItem(m.pmDetailSezn, "pmDetailSeznOtevrit", QStringLiteral("&Otevřít"));
    m.pmDetailSeznEditovat = popupItem(m.pmDetailSezn, "pmDetailSeznEditovat", QStringLiteral("&Editovat"));
    m.pmDetailSezn->addSeparator();
    m.pmDetailSeznPresun = m.pmDetailSezn->addMenu(QStringLiteral("Přesun na ... (kl. Tab)"));
    m.pmDetailSeznPresun->setObjectName(QStringLiteral("pmDetailSeznPresun"));
    m.pmDetailSeznPresun->menuAction()->setObjectName(QStringLiteral("pmDetailSeznPresunItem"));
    m.mPresunHistorie = popupItem(m.pmDetailSeznPresun, "mPresunHistorie", QStringLiteral("Historie dokladu"));
    // ShowPresunChooser finds an item by its tag and gives up on a menu with an untagged one, so
    // the base's items need tags as well.
    SetMenuItemTag(m.mPresunHistorie, TagPresunHistorie);
    m.mPresunZpet = popupItem(m.pmDetailSeznPresun, "mPresunZpet", QStringLiteral("Zpět na ..."));
    SetMenuItemTag(m.mPresunZpet, TagPresunZpet);
    m.mPresunZpet->setEnabled(false);
    m.pmDetailSezn->addSeparator();
    m.pmDetailSeznZavrit = popupItem(m.pmDetailSezn, "pmDetailSeznZavrit", QStringLiteral("&Zavřít evidenci"));

    // Under this policy Qt emits customContextMenuRequested instead of handling the context menu
    // itself; without it the lambda below would not run.
    list->DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list->DBGridEh1, &QWidget::customContextMenuRequested, list, Guarded([this, list](const QPoint &pos) {
        RunGuarded([this] { PopupMenu(); });
        // Opened after PopupMenu, so the move items already have the state of the current row. The
        // position comes relative to the viewport of the scroll area, hence the mapping through
        // it.
        FMenu.pmDetailSezn->popup(list->DBGridEh1->viewport()->mapToGlobal(pos));
    }));
    QObject::connect(m.pmDetailSeznOtevrit, &QAction::triggered, list, Guarded([this] { FHost.PresunHostEditRecord(); }));
    QObject::connect(m.pmDetailSeznEditovat, &QAction::triggered, list, Guarded([this] { FHost.PresunHostEditRecord(); }));
    // As the close button: on a page of the main window the page goes too.
    QObject::connect(m.pmDetailSeznZavrit, &QAction::triggered, list, Guarded([list] { list->BtnZavrit->click(); }));
    QObject::connect(m.mPresunHistorie, &QAction::triggered, list, Guarded([this] { ShowHistorieDokladu(); }));
    // The hook is looked up at the click, so one set after Build still works, and an absent one
    // makes the item do nothing.
    QObject::connect(m.mPresunZpet, &QAction::triggered, list, Guarded([] {
                         if (const auto &open = UrFormsServices().OpenSeznPredesla) open();
                     }));

    // The main menu's "Přesun na": the popup's items.
    auto *menu = new QMenu(QStringLiteral("Přesun na"), list->MainMenu1);
    m.mPresun = menu->menuAction();
    m.mPresun->setObjectName(QStringLiteral("mPresun"));
    list->MainMenu1->addAction(m.mPresun);
    // Both menus show the same QAction objects, so caption, state and handler are shared and the
    // popup's menu stays their owner. Items added later by AddPresunItem get here when
    // ToolBarPopupMenu refills the menu.
    menu->addActions(m.pmDetailSeznPresun->actions());
    QObject::connect(menu, &QMenu::aboutToShow, list, Guarded([this] { ToolBarPopupMenu(); }));
    // A handler the list has already given its tool bar is kept.
    if (!list->ToolBar1->OnPopupMenu) list->ToolBar1->OnPopupMenu = [this](QObject *) { ToolBarPopupMenu(); };

    FCloseButton = new TSeznCloseButton(list->panelTlacitka, list->BtnZavrit);
    return FMenu;
}

// Needs Build first, as the item goes in front of mPresunHistorie; a list's items thus stand in
// the order of their adding, ahead of the base's two. The tag must be positive and differ from
// 10001 and 10002, because the chooser triggers the first item whose tag matches. The caller
// connects the returned action.
QAction *TSeznPresun::AddPresunItem(const QString &caption, int tag)
{
    MX_ASSERT(tag > 0 && tag != TagPresunZpet && tag != TagPresunHistorie);
    auto *item = new QAction(caption, FMenu.pmDetailSeznPresun);
    SetMenuItemTag(item, tag);
    FMenu.pmDetailSeznPresun->insertAction(FMenu.mPresunHistorie, item);
    return item;
}

// mPresun follows this flag alone, while the popup's submenu is set again by each refresh(), which
// also asks whether the list sits on a main window page.
void TSeznPresun::SetEnabled(bool value)
{
    FEnabled = value;
    FMenu.mPresun->setEnabled(value);
    FMenu.pmDetailSeznPresun->menuAction()->setEnabled(value);
    FList.RefreshMenu();
}

bool TSeznPresun::Offered() const
{
    return FEnabled && UrIsOnMainPage(&FList);
}

void TSeznPresun::RefreshPresunZpet()
{
    const TUrFormsServices &s = UrFormsServices();
    const TEvidenceIdentifikace predchozi = mainWindowEvidence(s.PredchoziEvidence);
    const TEvidenceIdentifikace aktivni = mainWindowEvidence(s.AktivniEvidence);
    // Going back needs a previous register that differs from the active one. With IdEvidence -1,
    // or the same register twice, the item is grey and reads "Zpět na ..."; otherwise it reads
    // "Zpět na: " and the register's name.
    const bool zpet = predchozi.IdEvidence >= 0 && !EvidenceIdentifikaceEqual(predchozi, aktivni);
    FMenu.mPresunZpet->setEnabled(zpet);
    FMenu.mPresunZpet->setText(zpet ? QStringLiteral("Zpět na") + QStringLiteral(": ") +
                                          GetEvidenceIdentifikaceNazev(predchozi)
                                    : QStringLiteral("Zpět na") + QStringLiteral(" ..."));
}

// When no moves are offered the single items keep their last state: their submenu is disabled, and
// the tool bar menu and the chooser stop on the false result. The host comes after the base's item
// and sets its own items for the current row.
bool TSeznPresun::refresh()
{
    const bool offered = Offered();
    FMenu.pmDetailSeznPresun->menuAction()->setEnabled(offered);
    if (offered) {
        RefreshPresunZpet();
        FHost.PresunHostRefreshMenu(*FList.AdoMd());
    }
    return offered;
}

void TSeznPresun::PopupMenu()
{
    refresh();
}

// Emptied before the test, so a list that offers no moves shows an empty menu and not the items of
// last time. removeAction only takes an action out of this menu; it lives on in the popup.
// Disabled items are left out here, whereas the popup shows them grey.
void TSeznPresun::ToolBarPopupMenu()
{
    QMenu *menu = FMenu.mPresun->menu();
    for (QAction *a : menu->actions()) menu->removeAction(a);
    if (!refresh()) return;
    for (QAction *a : FMenu.pmDetailSeznPresun->actions())
        if (a->isEnabled() && !a->isSeparator()) menu->addAction(a);
}

void TSeznPresun::ShowPresunChooser()
{
    if (!refresh()) return;
    bool any = false;
    for (QAction *a : FMenu.pmDetailSeznPresun->actions()) {
        if (a->isSeparator()) continue;
        // The result of the chooser is a tag, and 0 or less ends the method below, so an item
        // without a positive tag could not be chosen. One such item, even a hidden one, stops the
        // whole chooser.
        if (MenuItemTag(a) <= 0) {
            WriteLog(lsError, QStringLiteral("Polozky v menu podrizene pod pmDetailSeznPresun nemaji tag. Evidence") +
                                  FList.windowTitle());
            return;
        }
        any = any || (a->isVisible() && a->isEnabled());
    }
    if (!any) return;
    const int tag = TCategoryButtonsMX::InputBtnFromMenu(
        FMenu.pmDetailSeznPresun, nullptr, QStringLiteral("Přesun z evidence %1 na ...").arg(FList.windowTitle()));
    if (tag <= 0) return;
    for (QAction *a : FMenu.pmDetailSeznPresun->actions())
        if (MenuItemTag(a) == tag) {
            // Goes the same way as a click in the menu: tag 10001, for instance, runs the handler
            // of mPresunZpet.
            a->trigger();
            return;
        }
}

// Works on a record object of its own, loaded by the id of the current row, so the list's table is
// only read. Without a record class, an open table or a row nothing happens.
void TSeznPresun::ShowHistorieDokladu()
{
    const TZaznamClass *cls = FHost.PresunHostZaznamClass();
    TAdoMD *table = FList.AdoMd();
    if (!cls || !table->Active() || table->IsEmpty()) return;
    const TPripojeni pripojeni = FList.Pripojeni();
    std::unique_ptr<TZaznamBase> record = cls->Create(pripojeni);
    record->Load(table->FieldByName(QStringLiteral("id"))->Value().toInt());
    THistorieDokladu history;
    CollectHistorieDokladu(history, *record, *cls, pripojeni, FHost.PresunHostHistorieDokladuClass());
    TfHistorieDokladu::ZobrazDoklady(history, pripojeni);
}

// Acts once the list is shown. Both entries are hidden, not just disabled, and nothing in this
// class shows them again.
void TSeznPresun::AfterShow()
{
    if (FList.isModal() && FEnabled) {
        FMenu.mPresun->setVisible(false);
        FMenu.pmDetailSeznPresun->menuAction()->setVisible(false);
        FList.RefreshMenu();
    }
}

// Before Build there is no button, and a caption given then is not remembered.
void TSeznPresun::SetBtnZavritCaption(const QString &value)
{
    if (FCloseButton) FCloseButton->SetBtnZavritCaption(value);
}
