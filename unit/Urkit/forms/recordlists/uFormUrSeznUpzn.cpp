// The record list's notifications: the current record's notification shown
// in the main window's notification window while the user browses the list.
#include "uFormUrSezn.h"

#include "AdoMD.h"
#include "ApplicationMX.h"
#include "Field.h"
#include "LogMX.h"
#include "UrFormsServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QScopeGuard>

namespace {
const QEvent::Type ShowUpznEvent = static_cast<QEvent::Type>(QEvent::User + TfFormUrSezn::WM_SHOW_UPZN);

// The list whose record the notification window shows last; it closes the
// window when it goes.
const TfFormUrSezn *g_upznOwner = nullptr;
} // namespace

void TfFormUrSezn::LoadUpznCentral()
{
    const TZaznamClass *cls = GetUpznClass();
    const std::unique_ptr<TUpznNasCentral> central = cls->CreateUpznNasCentral();
    cls->GetUpznNasCentral(*central);
    FVelikostOknaUpzn = central->VelikostOkna;
    // Kept of the class's own setting class, as the central settings made it.
    FZobrazitUpozorneniCentral = std::move(central->ZobrazitUpozorneni);
}

void TfFormUrSezn::ShowUpzn()
{
    if (FChybaUpzn || FShowingUpzn) return;
    FShowingUpzn = true;
    const auto done = qScopeGuard([this] { FShowingUpzn = false; });
    const TZaznamClass *cls = GetUpznClass();
    if (!cls || !cls->GetMaUpzn() || !FAdoMD->Active()) return;
    CloseUpzn();
    Field *field = FAdoMD->FindField(GetUpznFieldName());
    if (!field || FAdoMD->IsEmpty()) return;
    const QString xml = field->AsString();
    if (xml.isEmpty()) return;
    Field *idField = FAdoMD->FindField(QStringLiteral("id"));
    const int id = idField ? idField->AsInteger() : 0;

    std::unique_ptr<TUpznNas> nas = cls->CreateUpznNas();
    try {
        if (!FZobrazitUpozorneniCentral) LoadUpznCentral();
        cls->GetUpznNas(*nas, xml);
    } catch (const Exception &e) {
        // Browsing goes on: a damaged notification is reported in the log, not in a box per row.
        WriteLog(lsError, QStringLiteral("Chybné upozornění záznamu %1 (id %2): %3").arg(cls->GetName()).arg(id).arg(e.message()));
        return;
    }
    bool show = false;
    if (nas->ZobrazitUpozorneniIndividual) {
        show = IsZobrazitUpozorneni(*nas->ZobrazitUpozorneni);
    } else {
        MX_ASSERT(FZobrazitUpozorneniCentral);
        show = IsZobrazitUpozorneni(*FZobrazitUpozorneniCentral);
    }
    if (!show) return;
    const auto &hook = UrFormsServices().UpznShow;
    if (hook && hook(*nas, FVelikostOknaUpzn, *cls, id, Pripojeni())) g_upznOwner = this;
}

void TfFormUrSezn::CloseUpzn()
{
    if (const auto &hook = UrFormsServices().UpznClose) hook();
}

void TfFormUrSezn::DestroyUpzn()
{
    CloseUpzn();
    FZobrazitUpozorneniCentral.reset();
}

bool TfFormUrSezn::GetUpznDocasneUzavren() const
{
    const auto &hook = UrFormsServices().UpznDocasneUzavren;
    return hook && hook();
}

void TfFormUrSezn::RefreshUpznIfShowing()
{
    const auto &showing = UrFormsServices().UpznShowing;
    if (showing && showing()) ShowUpzn();
}

void TfFormUrSezn::AfterScrollHook()
{
    TfFormUrSeznBase::AfterScrollHook();
    const TUrFormsServices &s = UrFormsServices();
    if (s.RestoringForm && s.RestoringForm()) return;
    QWidget *active = QApplication::activeWindow();
    const bool activePage = s.AktivniSeznam && s.AktivniSeznam() == this && active && active == UrMainWindow();
    if (activePage || active == this) ShowUpzn();
}

void TfFormUrSezn::showEvent(QShowEvent *e)
{
    TfFormUrSeznBase::showEvent(e);
    // A modal list offers no moves.
    if (isModal() && FEnabledDetailMenuPresun) {
        mPresun->setVisible(false);
        pmDetailSeznPresun->menuAction()->setVisible(false);
        RefreshMenu();
    }
    ShowUpzn();
}

void TfFormUrSezn::closeEvent(QCloseEvent *e)
{
    TfFormUrSeznBase::closeEvent(e);
    if (e->isAccepted()) CloseUpzn();
}

void TfFormUrSezn::changeEvent(QEvent *e)
{
    TfFormUrSeznBase::changeEvent(e);
    // A plain activation (not a click into the window) shows the notification
    // once the activation is over, unless the user closed the window for now.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() &&
        QGuiApplication::mouseButtons() == Qt::NoButton && !GetUpznDocasneUzavren())
        QCoreApplication::postEvent(this, new QEvent(ShowUpznEvent));
}

bool TfFormUrSezn::upznEvent(QEvent *e)
{
    if (e->type() != ShowUpznEvent) return false;
    RunGuarded([this] { ShowUpzn(); });
    return true;
}

void TfFormUrSezn::releaseUpzn()
{
    if (g_upznOwner != this) return;
    g_upznOwner = nullptr;
    CloseUpzn();
}
