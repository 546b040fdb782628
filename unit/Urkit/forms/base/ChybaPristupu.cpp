/*
 * Stops a command by raising an error when UrMaPristup refuses the right.
 */
#include "ChybaPristupu.h"

#include "SysUtilsMX.h"
#include "uZaznamDelete.h"

#include <QString>

void ChybaPristupu(int pravo)
{
    if (!UrMaPristup(pravo)) RaiseError(QStringLiteral("Nemáte oprávnění k této operaci."));
}
