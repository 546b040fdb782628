/*
 * Reads two hooks of the installed services, answering null or false when they are empty.
 */
#include "UrFormsServices.h"

QWidget *UrMainWindow()
{
    const auto &hook = UrFormsServices().MainWindow;
    return hook ? hook() : nullptr;
}

bool UrIsOnMainPage(const QWidget *list)
{
    const auto &hook = UrFormsServices().IsOnMainPage;
    return hook && hook(list);
}
