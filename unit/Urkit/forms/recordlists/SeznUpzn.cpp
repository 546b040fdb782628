// A record list's notifications: the current record's notification shown in
// the main window's notification window while the user browses the list.
#include "SeznUpzn.h"

#include "AdoMD.h"
#include "ApplicationMX.h"
#include "ExceptionBoundary.h"
#include "Field.h"
#include "LogMX.h"
#include "UrFormsServices.h"
#include "uFormUrSeznBase.h"
#include "uUrClass.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>

namespace {
const QEvent::Type ShowUpznEvent = static_cast<QEvent::Type>(QEvent::User + TSeznUpzn::WM_SHOW_UPZN);

// The list whose record the notification window shows last; it closes the
// window when it goes.
const TSeznUpzn *g_upznOwner = nullptr;
} // namespace

TSeznUpzn::TSeznUpzn(ISeznUpznHost &host) : FHost(host), FList(host.UpznHostList()) {}

TSeznUpzn::~TSeznUpzn() = default;

void TSeznUpzn::LoadCentral()
{
    const TZaznamClass *cls = FHost.UpznHostClass();
    const std::unique_ptr<TUpznNasCentral> central = cls->CreateUpznNasCentral();
    cls->GetUpznNasCentral(*central);
    FVelikostOkna = central->VelikostOkna;
    // Kept of the class's own setting class, as the central settings made it.
    FZobrazitUpozorneniCentral = std::move(central->ZobrazitUpozorneni);
}

void TSeznUpzn::Show()
{
    if (FChyba || FShowing) return;
    FShowing = true;
    const auto done = qScopeGuard([this] { FShowing = false; });
    const TZaznamClass *cls = FHost.UpznHostClass();
    TAdoMD *table = FList.AdoMd();
    if (!cls || !cls->GetMaUpzn() || !table->Active()) return;
    FHost.UpznHostClose();
    Field *field = table->FindField(FHost.UpznHostFieldName());
    if (!field || table->IsEmpty()) return;
    const QString xml = field->AsString();
    if (xml.isEmpty()) return;
    Field *idField = table->FindField(QStringLiteral("id"));
    const int id = idField ? idField->AsInteger() : 0;

    std::unique_ptr<TUpznNas> nas = cls->CreateUpznNas();
    try {
        if (!FZobrazitUpozorneniCentral) LoadCentral();
        cls->GetUpznNas(*nas, xml);
    } catch (const Exception &e) {
        // Browsing goes on: a damaged notification is reported in the log, not in a box per row.
        WriteLog(lsError, QStringLiteral("Chybné upozornění záznamu %1 (id %2): %3").arg(cls->GetName()).arg(id).arg(e.message()));
        return;
    }
    bool show = false;
    if (nas->ZobrazitUpozorneniIndividual) {
        show = FHost.UpznHostIsZobrazit(*nas->ZobrazitUpozorneni);
    } else {
        MX_ASSERT(FZobrazitUpozorneniCentral);
        show = FHost.UpznHostIsZobrazit(*FZobrazitUpozorneniCentral);
    }
    if (!show) return;
    const auto &hook = UrFormsServices().UpznShow;
    if (hook && hook(*nas, FVelikostOkna, *cls, id, FList.Pripojeni())) g_upznOwner = this;
}

void TSeznUpzn::Close()
{
    if (const auto &hook = UrFormsServices().UpznClose) hook();
}

void TSeznUpzn::Destroy()
{
    FHost.UpznHostClose();
    FZobrazitUpozorneniCentral.reset();
}

bool TSeznUpzn::DocasneUzavren()
{
    const auto &hook = UrFormsServices().UpznDocasneUzavren;
    return hook && hook();
}

void TSeznUpzn::RefreshIfShowing()
{
    const auto &showing = UrFormsServices().UpznShowing;
    if (showing && showing()) Show();
}

void TSeznUpzn::AfterScroll()
{
    const TUrFormsServices &s = UrFormsServices();
    if (s.RestoringForm && s.RestoringForm()) return;
    QWidget *active = QApplication::activeWindow();
    const bool activePage = s.AktivniSeznam && s.AktivniSeznam() == &FList && active && active == UrMainWindow();
    if (activePage || active == &FList) Show();
}

void TSeznUpzn::ActivationChanged()
{
    // A plain activation (not a click into the window) shows the notification
    // once the activation is over, unless the user closed the window for now.
    if (FList.isActiveWindow() && QGuiApplication::mouseButtons() == Qt::NoButton && !DocasneUzavren())
        QCoreApplication::postEvent(&FList, new QEvent(ShowUpznEvent));
}

bool TSeznUpzn::HandleEvent(QEvent *e)
{
    if (e->type() != ShowUpznEvent) return false;
    RunGuarded([this] { Show(); });
    return true;
}

void TSeznUpzn::Release()
{
    if (g_upznOwner != this) return;
    g_upznOwner = nullptr;
    FHost.UpznHostClose();
}
