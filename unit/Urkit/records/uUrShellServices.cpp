/*
 * Holds a process-wide services pointer, null until set and never deleted here, and a user name
 * that reads as a placeholder until one is set.
 */
#include "uUrShellServices.h"

namespace {
TUrShellServices *g_services = nullptr;

QString &jmenoUziv()
{
    static QString value = QStringLiteral("<není k dispozici>");
    return value;
}
} // namespace

TUrShellServices *UrShellServices()
{
    return g_services;
}

void SetUrShellServices(TUrShellServices *services)
{
    g_services = services;
}

QString ExceptDlgJmenoUziv()
{
    return jmenoUziv();
}

void SetExceptDlgJmenoUziv(const QString &jmeno)
{
    jmenoUziv() = jmeno;
}
