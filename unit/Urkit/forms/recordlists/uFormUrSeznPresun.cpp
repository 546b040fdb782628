// The record list's moves: the grid's popup with "Přesun na ... (kl. Tab)",
// the main menu's "Přesun na" that follows it, "Zpět na ..." to the main
// window's previous register, the Tab chooser, the document history, and
// the caption of the close button.
#include "uFormUrSezn.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "EvidenceIdentifikace.h"
#include "Field.h"
#include "LogMX.h"
#include "SeznCloseButton.h"
#include "SeznGrid.h"
#include "SeznHistorieDokladu.h"
#include "UrFormsServices.h"
#include "uCategoryButtonsMX.h"
#include "uToolBarMX.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {
QAction *popupItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The hook may be unset. The IdEvidence of -1 then returned fails the ">= 0" test in
// RefreshPresunZpet, so the item for going back stays disabled.
TEvidenceIdentifikace mainWindowEvidence(const std::function<TEvidenceIdentifikace()> &hook)
{
    if (hook) return hook();
    TEvidenceIdentifikace none;
    none.IdEvidence = -1;
    return none;
}
} // namespace

// The popup is built first, because the main menu takes over its actions. The close button's
// helper comes last; until then SetBtnZavritCaption does nothing.
void TfFormUrSezn::buildPresunMenu()
{
    // Wraps a handler so that it runs under RunGuarded. f is captured by value, since the slot is
    // called long after this method has returned.
    auto guarded = [this](auto &&f) {
        return [this, f] { RunGuarded([&f] { f(); }); };
    };

    // The grid's popup.
    pmDetailSezn = new QMenu(DBGridEh1);
    pmDetailSezn->setObjectName(QStringLiteral("pmDetailSezn"));
    pmDetailSeznOtevrit = popupItem(pmDetailSezn, "pmDetailSeznOtevrit", QStringLiteral("&Otevřít"));
    pmDetailSeznEditovat = popupItem(pmDetailSezn, "pmDetailSeznEditovat", QStringLiteral("&Editovat"));
    pmDetailSezn->addSeparator();
    pmDetailSeznPresun = pmDetailSezn->addMenu(QStringLiteral("Přesun na ... (kl. Tab)"));
    pmDetailSeznPresun->setObjectName(QStringLiteral("pmDetailSeznPresun"));
    pmDetailSeznPresun->menuAction()->setObjectName(QStringLiteral("pmDetailSeznPresunItem"));
    mPresunHistorie = popupItem(pmDetailSeznPresun, "mPresunHistorie", QStringLiteral("Historie dokladu"));
    SetMenuItemTag(mPresunHistorie, TagPresunHistorie);
    mPresunZpet = popupItem(pmDetailSeznPresun, "mPresunZpet", QStringLiteral("Zpět na ..."));
    SetMenuItemTag(mPresunZpet, TagPresunZpet);
    mPresunZpet->setEnabled(false);
    pmDetailSezn->addSeparator();
    pmDetailSeznZavrit = popupItem(pmDetailSezn, "pmDetailSeznZavrit", QStringLiteral("&Zavřít evidenci"));

    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The items are brought up to date before the popup appears. The position is relative to
        // the viewport, as Qt gives it for scroll areas, hence the mapping through viewport().
        RunGuarded([this] { pmDetailSeznPopup(); });
        pmDetailSezn->popup(DBGridEh1->viewport()->mapToGlobal(pos));
    });
    connect(pmDetailSeznOtevrit, &QAction::triggered, this, guarded([this] { EditRecord(EditableFlags()); }));
    connect(pmDetailSeznEditovat, &QAction::triggered, this, guarded([this] { EditRecord(EditableFlags()); }));
    // As the close button: on a page of the main window the page goes too.
    connect(pmDetailSeznZavrit, &QAction::triggered, this, [this] { BtnZavrit->click(); });
    connect(mPresunHistorie, &QAction::triggered, this, guarded([this] { ShowHistorieDokladu(); }));
    connect(mPresunZpet, &QAction::triggered, this, guarded([] {
                if (const auto &open = UrFormsServices().OpenSeznPredesla) open();
            }));

    // The main menu's "Přesun na": the popup's items.
    auto *menu = new QMenu(QStringLiteral("Přesun na"), MainMenu1);
    mPresun = menu->menuAction();
    mPresun->setObjectName(QStringLiteral("mPresun"));
    MainMenu1->addAction(mPresun);
    // Both menus hold the same QAction objects, so a text or enabled state set for one shows in
    // the other.
    menu->addActions(pmDetailSeznPresun->actions());
    connect(menu, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { ToolBarMX1PopupMenu(); }); });
    // A handler that is already installed is kept.
    if (!ToolBar1->OnPopupMenu) ToolBar1->OnPopupMenu = [this](QObject *) { ToolBarMX1PopupMenu(); };

    FCloseButton = new TSeznCloseButton(panelTlacitka, BtnZavrit);
}

// The tag must be positive and differ from the two built-in ones, because ShowPresunChooser finds
// the chosen item by tag and triggers the first match; two items with one tag would make the
// second unreachable there. New items go in front of the history item, in the order of the calls,
// and are owned by the popup's submenu.
QAction *TfFormUrSezn::AddPresunItem(const QString &caption, int tag)
{
    MX_ASSERT(tag > 0 && tag != TagPresunZpet && tag != TagPresunHistorie);
    auto *item = new QAction(caption, pmDetailSeznPresun);
    SetMenuItemTag(item, tag);
    pmDetailSeznPresun->insertAction(mPresunHistorie, item);
    return item;
}

void TfFormUrSezn::SetEnabledDetailMenuPresun(bool value)
{
    FEnabledDetailMenuPresun = value;
    mPresun->setEnabled(value);
    pmDetailSeznPresun->menuAction()->setEnabled(value);
    RefreshMenu();
}

// The stored flag alone is not enough: after SetEnabledDetailMenuPresun(true) this still returns
// false while the list is not on a main window page.
bool TfFormUrSezn::GetEnabledDetailMenuPresun() const
{
    return FEnabledDetailMenuPresun && UrIsOnMainPage(this);
}

void TfFormUrSezn::RefreshPresunZpet(DataSet &)
{
    const TUrFormsServices &s = UrFormsServices();
    const TEvidenceIdentifikace predchozi = mainWindowEvidence(s.PredchoziEvidence);
    const TEvidenceIdentifikace aktivni = mainWindowEvidence(s.AktivniEvidence);
    // An IdEvidence of 0 counts as a register; only negative ones mean none. A previous register
    // equal to the active one is not offered, as the move would lead nowhere.
    const bool zpet = predchozi.IdEvidence >= 0 && !EvidenceIdentifikaceEqual(predchozi, aktivni);
    mPresunZpet->setEnabled(zpet);
    mPresunZpet->setText(zpet ? QStringLiteral("Zpět na") + QStringLiteral(": ") + GetEvidenceIdentifikaceNazev(predchozi)
                              : QStringLiteral("Zpět na") + QStringLiteral(" ..."));
}

// Returns whether moves are offered at all. The items are refreshed only in that case, so callers
// must not rely on their state after false.
bool TfFormUrSezn::refreshPresun()
{
    const bool offered = GetEnabledDetailMenuPresun();
    pmDetailSeznPresun->menuAction()->setEnabled(offered);
    if (offered) {
        RefreshPresunZpet(*FAdoMD);
        RefreshPresunMenu(*FAdoMD);
    }
    return offered;
}

void TfFormUrSezn::pmDetailSeznPopup()
{
    refreshPresun();
}

// Rebuilds the main menu's list on each showing. removeAction only detaches the actions, which the
// popup's submenu still holds. When moves are not offered, the menu is left empty.
void TfFormUrSezn::ToolBarMX1PopupMenu()
{
    QMenu *menu = mPresun->menu();
    for (QAction *a : menu->actions()) menu->removeAction(a);
    if (!refreshPresun()) return;
    for (QAction *a : pmDetailSeznPresun->actions())
        if (a->isEnabled() && !a->isSeparator()) menu->addAction(a);
}

// Offers the submenu's items as buttons and runs the chosen one. It refreshes first, because the
// enabled states decide whether there is anything to choose from.
void TfFormUrSezn::ShowPresunChooser()
{
    if (!refreshPresun()) return;
    bool any = false;
    for (QAction *a : pmDetailSeznPresun->actions()) {
        if (a->isSeparator()) continue;
        // The chooser returns a tag and a value of 0 or less is taken as no choice, so one
        // untagged item, even a disabled one, stops the chooser with a log entry.
        if (MenuItemTag(a) <= 0) {
            WriteLog(lsError, QStringLiteral("Polozky v menu podrizene pod pmDetailSeznPresun nemaji tag. Evidence") +
                                  windowTitle());
            return;
        }
        any = any || (a->isVisible() && a->isEnabled());
    }
    if (!any) return;
    const int tag = TCategoryButtonsMX::InputBtnFromMenu(
        pmDetailSeznPresun, nullptr, QStringLiteral("Přesun z evidence %1 na ...").arg(windowTitle()));
    if (tag <= 0) return;
    for (QAction *a : pmDetailSeznPresun->actions())
        if (MenuItemTag(a) == tag) {
            // Triggering the action runs the same guarded slot as a click in the menu.
            a->trigger();
            return;
        }
}

// The default is an empty value, handed to CollectHistorieDokladu as it is.
THistorieDokladuClass TfFormUrSezn::GetHistorieDokladuClass() const
{
    return {};
}

// Needs an active, non-empty table, as the id comes from its current row. The record is loaded
// anew by that id, and the same connection serves the load, the collecting and the display.
void TfFormUrSezn::ShowHistorieDokladu()
{
    const TZaznamClass *cls = GetZaznamClass();
    if (!cls || !FAdoMD->Active() || FAdoMD->IsEmpty()) return;
    const TPripojeni pripojeni = Pripojeni();
    std::unique_ptr<TZaznamBase> record = cls->Create(pripojeni);
    record->Load(FAdoMD->FieldByName(QStringLiteral("id"))->Value().toInt());
    THistorieDokladu history;
    CollectHistorieDokladu(history, *record, *cls, pripojeni, GetHistorieDokladuClass());
    TfHistorieDokladu::ZobrazDoklady(history, pripojeni);
}

void TfFormUrSezn::SetBtnZavritCaption(const QString &value)
{
    if (FCloseButton) FCloseButton->SetBtnZavritCaption(value);
}
