#pragma once
// The product's settings file as the tests write it: the program folder's
// "ini/PelvarApp.ini", section "Pelvar", where the product reads its settings.

#include "FileUtilsMX.h"
#include "IniFile.h"

#include <QDir>
#include <QString>
#include <utility>
#include <vector>

inline QString PvrSettingsFileName()
{
    return GetAppDir() + QStringLiteral("ini/PelvarApp.ini");
}

using PvrSettings = std::vector<std::pair<const char *, QString>>;

// Writes the keys into the file, the other keys kept; the folder is made when missing.
inline void WritePvrSettings(const PvrSettings &keys)
{
    QDir().mkpath(GetAppDir() + QStringLiteral("ini"));
    IniFile ini(PvrSettingsFileName());
    for (const auto &[key, value] : keys) ini.WriteString(QStringLiteral("Pelvar"), QString::fromLatin1(key), value);
}
