/*
 * Keeps one process-wide table of dialog hooks; the shortcuts test a hook before calling it, since
 * calling an empty std::function throws. A scope object swaps the table and puts the old one back
 * when destroyed. UrMsgBox uses the reporter's hooks instead, so a scope does not affect it.
 */
#include "uUrDialogServices.h"

#include "uUrSpolUtils.h"

#include <utility>

TUrDialogServices &GetUrDialogServices()
{
    static TUrDialogServices services;
    return services;
}

// Replaces the whole table: a hook left empty in services does not fall back to the previous one.
// Nested scopes must end in reverse order.
TUrDialogServicesScope::TUrDialogServicesScope(TUrDialogServices services)
    : m_previous(std::exchange(GetUrDialogServices(), std::move(services)))
{
}

TUrDialogServicesScope::~TUrDialogServicesScope()
{
    GetUrDialogServices() = std::move(m_previous);
}

void UrMsgBox(const QString &text, int icon)
{
    if (const auto &box = GetUrReporterHooks().msgBox) box(text, icon);
}

int UrUserDialog(const QString &caption, int icon, const QString &text, const QStringList &buttons)
{
    const auto &dialog = GetUrDialogServices().UserDialog;
    return dialog ? dialog(caption, icon, text, buttons) : -1;
}

bool UrAskYesNo(const QString &text, int icon)
{
    const auto &ask = GetUrDialogServices().AskYesNo;
    return ask && ask(text, icon);
}

void UrShowInfo(const QString &text)
{
    if (const auto &show = GetUrDialogServices().ShowInfo) show(text);
}

void UrHideInfo()
{
    if (const auto &hide = GetUrDialogServices().HideInfo) hide();
}

bool UrAddUvodText(const QString &text)
{
    const auto &add = GetUrDialogServices().AddUvodText;
    return add && add(text);
}
