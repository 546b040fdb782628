// The two ways every message reaches the user: MsgBox and UserDialog.

#include "AppUtilsMX.h"

#include "SysUtilsMX.h"
#include "UserDlg.h"

// --- Messages ----------------------------------------------------------------

namespace {
// The pair CR LF is replaced before the single CR, or it would count as two line ends. One closing
// line end adds no empty line: "a\r\nb\n" gives "a" and "b", while "a\n\n" gives "a" and an empty
// line.
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty() && t.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return lines;
}

// A code that is none of the known icons, 0 included, becomes information, for the picture as well
// as for the code handed to the dialog.
void setIconByCode(TUserDlg &dlg, int icon)
{
    StdIconKind kind = StdIconKind::Information;
    switch (icon) {
    case MB_ICONERROR: kind = StdIconKind::Error; break;
    case MB_ICONQUESTION: kind = StdIconKind::Question; break;
    case MB_ICONWARNING: kind = StdIconKind::Warning; break;
    default: icon = MB_ICONINFORMATION; break;
    }
    dlg.SetCustomIcon(LoadStdIconSize(32, kind), icon);
}
} // namespace

int MsgBox(const QString &text, int flags, const QString &title)
{
    HideBalloonHint(QString());
    // Bits 4 to 7 hold the icon, the low three the buttons: 36 splits into icon 32 and buttons 4,
    // a question with Yes and No.
    const int iconBits = flags & 240;
    QStringList captions;
    // Runs parallel to captions: the dialog returns a button index, and the same index here gives
    // the value for the caller. cancel is an index too.
    QList<int> results;
    int cancel = 0;
    switch (flags & 7) {
    case 1:
        captions = {QStringLiteral("OK"), QStringLiteral("&Storno")};
        results = {IDOK, IDCANCEL};
        cancel = 1;
        break;
    case 3:
    case 7:
        captions = {QStringLiteral("&Ano"), QStringLiteral("&Ne"), QStringLiteral("&Storno")};
        results = {IDYES, IDNO, IDCANCEL};
        cancel = 2;
        break;
    case 4:
    case 5:
    case 6:
        captions = {QStringLiteral("&Ano"), QStringLiteral("&Ne")};
        results = {IDYES, IDNO};
        cancel = 1;
        break;
    // Covers 0 and also 2, which has no button set of its own.
    default:
        captions = {QStringLiteral("OK")};
        results = {0};
        cancel = 0;
        break;
    }
    // The first button of each set is OK or Yes, so an unattended run gets the agreeing answer
    // before any dialog is created.
    if (AutoOdpoved && iconBits != MB_ICONERROR) return results.first();

    TUserDlgMX dlg;
    dlg.AllowEscape = true;
    dlg.SetButtons(captions);
    dlg.Default = -1;
    dlg.SetCancel(cancel);
    dlg.Message = splitLines(text);
    dlg.Title = title.isEmpty() ? ApplicationTitle() : title;
    setIconByCode(dlg, iconBits);
    const int pressed = dlg.Show(0, 0);
    // An index outside the list counts as the cancel button: -1 from a Yes/No box gives IDNO, from
    // a box with Storno IDCANCEL.
    return results.value(pressed >= 0 && pressed < results.size() ? pressed : cancel);
}

int UserDialog(const QString &message, const QString &title, const QStringList &buttons, bool addStorno, int icon,
               const QStringList &hints, bool vedleSebe, int buttonEscape, bool allowEscape,
               const LinkClickHandler &onLinkClick, quint16 buttonsEnabled, int defaultButton, int aTop, int aLeft)
{
    HideBalloonHint(QString());
    TUserDlgMX dlg;
    dlg.ButtonsEnabled = buttonsEnabled;
    dlg.ButtonEscape = buttonEscape;
    dlg.VedleSebe = vedleSebe;
    QStringList captions = buttons;
    // Storno is added last so that the indices of the caller's own buttons do not move: with two
    // buttons it gets index 2.
    if (addStorno) captions << QStringLiteral("&Storno");
    dlg.SetButtons(captions);
    if (addStorno) {
        dlg.SetCancel(captions.size() - 1);
        // With a Storno button Escape is always allowed, whatever allowEscape says.
        dlg.AllowEscape = true;
    } else {
        dlg.AllowEscape = allowEscape;
    }
    dlg.Message = splitLines(message);
    dlg.Title = title;
    dlg.Hints = hints;
    setIconByCode(dlg, icon);
    dlg.Default = defaultButton;
    dlg.OnLinkClick = onLinkClick;
    const int result = dlg.Show(aTop, aLeft);
    // Cancelling leaves through Abort, so code after the call runs only when the user chose
    // another button.
    if (result == dlg.Cancel() || (result == -1 && dlg.Cancel() == -1 && dlg.ButtonEscape == -1)) Abort();
    return result;
}
