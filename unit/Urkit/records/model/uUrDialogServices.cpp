/*
 * Each function fetches one callable from UrServices() and forwards its arguments, so code down
 * here can ask for windows without linking to them. The callable is tested before the call; with
 * none set, the function does nothing or gives back false or -1.
 */
#include "uUrDialogServices.h"

#include "uUrServices.h"

void UrMsgBox(const QString &text, int icon)
{
    if (const auto &box = UrServices().msgBox) box(text, icon);
}

int UrUserDialog(const QString &caption, int icon, const QString &text, const QStringList &buttons)
{
    const auto &dialog = UrServices().userDialog;
    return dialog ? dialog(caption, icon, text, buttons) : -1;
}

bool UrAskYesNo(const QString &text, int icon)
{
    const auto &ask = UrServices().askYesNo;
    return ask && ask(text, icon);
}

void UrShowInfo(const QString &text)
{
    if (const auto &show = UrServices().showInfo) show(text);
}

void UrHideInfo()
{
    if (const auto &hide = UrServices().hideInfo) hide();
}

bool UrAddUvodText(const QString &text)
{
    const auto &add = UrServices().addUvodText;
    return add && add(text);
}

bool UrUvodProgress(const QString &text)
{
    const auto &show = UrServices().uvodProgress;
    return show && show(text);
}

bool UrInputValues(const QString &caption, std::vector<TUrInputValue> &values)
{
    const auto &input = UrServices().inputValues;
    // The dialog fills values in place; without one, the && stops first and values stays as the
    // caller passed it.
    return input && input(caption, values);
}
