/*
 * Turns an icon kind into the matching standard icon of the current widget style, preferring the
 * program's window icon for the Application kind.
 */
#include "StdIcons.h"

#include <QApplication>
#include <QStyle>

namespace {
QStyle::StandardPixmap pixmapOf(StdIconKind kind)
{
    switch (kind) {
    case StdIconKind::Error: return QStyle::SP_MessageBoxCritical;
    case StdIconKind::Information: return QStyle::SP_MessageBoxInformation;
    case StdIconKind::Question: return QStyle::SP_MessageBoxQuestion;
    case StdIconKind::Warning: return QStyle::SP_MessageBoxWarning;
    case StdIconKind::Application: break;
    }
    return QStyle::SP_ComputerIcon;
}
} // namespace

QIcon LoadStdIcon(StdIconKind kind)
{
    // Without a window icon, Application falls through to the style's computer icon.
    if (kind == StdIconKind::Application && !QApplication::windowIcon().isNull()) return QApplication::windowIcon();
    return QApplication::style()->standardIcon(pixmapOf(kind));
}

QIcon LoadStdIconSize(int size, StdIconKind kind)
{
    const QIcon icon = LoadStdIcon(kind);
    // Keeps a single pixmap, which may be smaller than asked when the icon has none that large.
    return QIcon(icon.pixmap(QSize(size, size)));
}
