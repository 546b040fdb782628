/*
 * Reads and writes a form's position and size in an ini file, one section per class name. Both
 * functions go through one helper that skips an empty file name and logs an Exception as a
 * warning, so show and hide events can call them without handling it.
 */
#include "uFrxFormPlacement.h"

#include "IniFile.h"
#include "Exception.h"
#include "LogMX.h"

#include <QWidget>

namespace {
QString section(const QString &className)
{
    return QStringLiteral("Form4.") + className;
}

// A place that cannot be kept never stops the form.
template <class F>
void sNastavenim(const QString &iniFile, F &&f)
{
    if (iniFile.isEmpty()) return;
    try {
        IniFile ini(iniFile);
        f(ini);
    } catch (const Exception &e) {
        WriteLog(lsWarning, QStringLiteral("Umístění formuláře nelze uložit do %1: %2").arg(iniFile, e.message()));
    }
}
} // namespace

void RestoreFrxFormPlacement(QWidget &form, const QString &iniFile, const QString &className)
{
    sNastavenim(iniFile, [&](IniFile &ini) {
        const QString s = section(className);
        // A missing entry gives 0 and fails the test, so a first show keeps the form's built-in
        // size. Both sides must pass: 460 x 200 is restored, 460 x 60 is not.
        const int w = ini.ReadInteger(s, QStringLiteral("Width"), 0);
        const int h = ini.ReadInteger(s, QStringLiteral("Height"), 0);
        if (w > 100 && h > 60) form.resize(w, h);
        // A missing or negative Left leaves the position as it is, and Top is then ignored too.
        if (ini.ReadInteger(s, QStringLiteral("Left"), -1) >= 0)
            form.move(ini.ReadInteger(s, QStringLiteral("Left"), 0), ini.ReadInteger(s, QStringLiteral("Top"), 0));
        ini.WriteBool(s, QStringLiteral("Visible"), true);
    });
}

void SaveFrxFormPlacement(const QWidget &form, const QString &iniFile, const QString &className)
{
    sNastavenim(iniFile, [&](IniFile &ini) {
        const QString s = section(className);
        // For a window x and y include the frame, as move expects, while width and height exclude
        // it, as resize expects, so saving and restoring does not make the form drift.
        ini.WriteInteger(s, QStringLiteral("Left"), form.x());
        ini.WriteInteger(s, QStringLiteral("Top"), form.y());
        ini.WriteInteger(s, QStringLiteral("Width"), form.width());
        ini.WriteInteger(s, QStringLiteral("Height"), form.height());
    });
}
