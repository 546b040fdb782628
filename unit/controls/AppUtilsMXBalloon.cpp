// The balloon hint of the application utilities.

#include "AppUtilsMX.h"

#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <QToolTip>
#include <QWidget>

namespace {
// Holds the object name of the form that last showed a hint. There is one owner for the whole
// process, as QToolTip too shows a single tip at a time. ShowBalloonHint and ShowBalloonHintRect
// overwrite it, HideBalloonHint clears it.
QString &balloonOwner()
{
    static QString owner;
    return owner;
}
} // namespace

// --- Balloon hint ------------------------------------------------------------

namespace {
// Header and hint are escaped, so markup inside them shows as plain text. Line ends become <br>
// only after the escaping, which would otherwise turn the tags into visible text. The icon mark is
// part of the header line, so a hint without a header shows no icon.
QString balloonText(const QString &hint, TBalloonIcon icon, const QString &header, int maxWidth)
{
    // Indexed by the value of TBalloonIcon, so the order here must follow None, Info, Warning,
    // Error.
    static const char *const marks[] = {"", "&#x2139; ", "&#x26a0; ", "&#x26d4; "};
    QString html = QStringLiteral("<div style=\"max-width:%1px\">").arg(maxWidth > 0 ? maxWidth : 400);
    if (!header.isEmpty())
        html += QStringLiteral("<b>%1%2</b><br>").arg(QLatin1String(marks[static_cast<int>(icon)]), header.toHtmlEscaped());
    html += hint.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) + QStringLiteral("</div>");
    return html;
}
} // namespace

void ShowBalloonHint(QWidget *form, QWidget *control, const QString &hint, TBalloonIcon icon, const QString &header,
                     int visibleTimeMs, int maxWidth)
{
    // The form is needed even when a control is given, because its name becomes the owner.
    if (!form) RaiseUnexpected(QStringLiteral("ShowBalloonHint: Form = nil"));
    balloonOwner() = form->objectName();
    QWidget *at = control ? control : form;
    // The tip hangs below the middle of the control: one 80 wide and 20 high gives the point (40,
    // 20), mapped to the screen.
    QToolTip::showText(at->mapToGlobal(QPoint(at->width() / 2, at->height())),
                       balloonText(hint, icon, header, maxWidth), at, QRect(), visibleTimeMs);
}

void ShowBalloonHintRect(QWidget *mainForm, const QRect &rect, const QString &hint, TBalloonIcon icon,
                         const QString &header, int visibleTimeMs, int maxWidth)
{
    if (!mainForm) RaiseUnexpected(QStringLiteral("ShowBalloonHintRect: Form = nil"));
    balloonOwner() = mainForm->objectName();
    // The rectangle is in the form's own coordinates. Qt also hides the tip once the mouse leaves
    // it.
    QToolTip::showText(mainForm->mapToGlobal(rect.bottomLeft()), balloonText(hint, icon, header, maxWidth), mainForm,
                       rect, visibleTimeMs);
}

void HideBalloonHint(const QString &formName)
{
    if (!formName.isEmpty() && !SameText(formName, balloonOwner())) return;
    if (QToolTip::isVisible()) QToolTip::hideText();
    // The owner is forgotten even when the tip has already timed out by itself.
    balloonOwner().clear();
}

QString BalloonOwnerForm()
{
    return balloonOwner();
}
