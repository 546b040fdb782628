#include "UpznIkonyOdkazy.h"

#include "AppUtilsMX.h"
#include "ShellServices.h"
#include "UserDlg.h"

#include <QFileInfo>
#include <QUrl>

QList<TUpznIkona> UpznIkony()
{
    QList<TUpznIkona> out;
    if (const auto &hook = ShellServices().upznIkony)
        for (TUpznIkona &i : hook()) out << std::move(i);
    return out;
}

QPixmap UpznIkona(const QString &kod)
{
    if (kod.isEmpty()) return QPixmap();
    for (const TUpznIkona &i : UpznIkony())
        if (i.Kod == kod) return i.Obrazek;
    return QPixmap();
}

bool OpenUpznOdkaz(const QString &odkaz)
{
    const QString target = odkaz.trimmed();
    if (target.isEmpty()) return false;
    // A file opens in its program; anything else only as a web or mail address.
    if (QFileInfo::exists(target)) return OpenUrlOnDesktop(QUrl::fromLocalFile(target));
    return OpenLink(target);
}
