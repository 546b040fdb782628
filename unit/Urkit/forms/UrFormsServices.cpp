/*
 * Holds the one set of shell hooks the process shares and lets a scope object replace it for a
 * while. The shortcuts look their hook up at each call, so they follow whichever set is installed
 * at that moment.
 */
#include "UrFormsServices.h"

#include <utility>

TUrFormsServices &GetUrFormsServices()
{
    static TUrFormsServices services;
    return services;
}

QStringList MissingUrFormsServices(const TUrFormsServices &s)
{
    QStringList missing;
    if (!s.MainWindow) missing << QStringLiteral("MainWindow");
    if (!s.IsOnMainPage) missing << QStringLiteral("IsOnMainPage");
    if (!s.IsOnlyVisiblePage) missing << QStringLiteral("IsOnlyVisiblePage");
    if (!s.CloseMainWindow) missing << QStringLiteral("CloseMainWindow");
    if (!s.ListPageClosed) missing << QStringLiteral("ListPageClosed");
    if (!s.PodevidenceNazev) missing << QStringLiteral("PodevidenceNazev");
    if (!s.EvidenceNazev) missing << QStringLiteral("EvidenceNazev");
    if (!s.CreateUpznEdit) missing << QStringLiteral("CreateUpznEdit");
    return missing;
}

// The exchange installs the new set and keeps the replaced one in a single step.
TUrFormsServicesScope::TUrFormsServicesScope(TUrFormsServices services)
    : m_previous(std::exchange(GetUrFormsServices(), std::move(services)))
{
}

// Nested scopes must end in reverse order, otherwise an outer set would be put back too early.
TUrFormsServicesScope::~TUrFormsServicesScope()
{
    GetUrFormsServices() = std::move(m_previous);
}

QWidget *UrMainWindow()
{
    const auto &hook = GetUrFormsServices().MainWindow;
    return hook ? hook() : nullptr;
}

bool UrIsOnMainPage(const QWidget *list)
{
    const auto &hook = GetUrFormsServices().IsOnMainPage;
    return hook && hook(list);
}
