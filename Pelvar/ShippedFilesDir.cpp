// The only file of the program that names the source tree, so the rest
// compiles the same in every checkout and the compiler cache serves them.

#include "ShippedFilesDir.h"

#include <QCoreApplication>
#include <QDir>

QString ShippedFilesDir()
{
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/pelvar"));
    if (QDir(installed).exists(QStringLiteral("Sablony"))) return QDir::cleanPath(installed);
    return QStringLiteral(PELVAR_SOURCE_RESOURCES);
}
