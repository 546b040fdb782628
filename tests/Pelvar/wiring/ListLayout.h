#pragma once
// The list report's layout in the report folder beside the test program, as
// the installed program has it.

#include "TestPaths.h"
#include "uTabZaklad.h"

#include <QDir>
#include <QFile>

inline void InstallListLayout()
{
    const QString target = TTabZaklad::DirSestavy() + QStringLiteral("UrSezn.fr3");
    if (QFile::exists(target)) return;
    QDir().mkpath(TTabZaklad::DirSestavy());
    QFile::copy(TestResourcesDir() + QStringLiteral("/sestavy/UrSezn.fr3"), target);
}
