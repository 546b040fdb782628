/*
 * Reaches the shell through a callable held in the framework's services, asked anew on each call,
 * and keeps one process-wide user name.
 */
#include "uUrShellServices.h"

#include "uUrServices.h"

namespace {
QString &jmenoUziv()
{
    static QString value = QStringLiteral("<není k dispozici>");
    return value;
}
} // namespace

TUrShellServices *UrShellServices()
{
    const auto &shell = UrServices().shell;
    return shell ? shell() : nullptr;
}

QString ExceptDlgJmenoUziv()
{
    return jmenoUziv();
}

void SetExceptDlgJmenoUziv(const QString &jmeno)
{
    jmenoUziv() = jmeno;
}
