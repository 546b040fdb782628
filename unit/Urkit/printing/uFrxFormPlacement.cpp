#include "uFrxFormPlacement.h"

#include "IniFile.h"

#include <QWidget>

namespace {
QString section(const QString &className)
{
    return QStringLiteral("Form4.") + className;
}
} // namespace

void RestoreFrxFormPlacement(QWidget &form, const QString &iniFile, const QString &className)
{
    if (iniFile.isEmpty()) return;
    IniFile ini(iniFile);
    const QString s = section(className);
    ini.WriteBool(s, QStringLiteral("Visible"), true);
    const int w = ini.ReadInteger(s, QStringLiteral("Width"), 0);
    const int h = ini.ReadInteger(s, QStringLiteral("Height"), 0);
    if (w > 100 && h > 60) form.resize(w, h);
    if (ini.ReadInteger(s, QStringLiteral("Left"), -1) >= 0)
        form.move(ini.ReadInteger(s, QStringLiteral("Left"), 0), ini.ReadInteger(s, QStringLiteral("Top"), 0));
}

void SaveFrxFormPlacement(const QWidget &form, const QString &iniFile, const QString &className)
{
    if (iniFile.isEmpty()) return;
    IniFile ini(iniFile);
    const QString s = section(className);
    ini.WriteInteger(s, QStringLiteral("Left"), form.x());
    ini.WriteInteger(s, QStringLiteral("Top"), form.y());
    ini.WriteInteger(s, QStringLiteral("Width"), form.width());
    ini.WriteInteger(s, QStringLiteral("Height"), form.height());
}
