#pragma once
// Routines every form shares: screen scaling, the modifier keys, control
// looks, the balloon hint, e-mail and links, menus, pager tabs, open forms,
// keeping a form on the screen; and the two ways every message reaches the
// user, MsgBox and UserDialog.

#include "GraphicFormats.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QAction;
class QComboBox;
class QListWidget;
class QMenu;
class QObject;
class QTabWidget;
class QWidget;

// Message-box buttons and the Windows button identifiers it returns.
constexpr int MB_OK = 0;
constexpr int MB_OKCANCEL = 1;
constexpr int MB_YESNOCANCEL = 3;
constexpr int MB_YESNO = 4;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Process-wide: message boxes answer by themselves (OK, or Yes where there
// are Yes and No); error boxes still show.
extern bool AutoOdpoved;

// --- Screen and keyboard ---------------------------------------------------
// Qt lays out in logical pixels and scales them to the screen itself, so the
// factor is 1.0 unless set: sizes are never scaled twice.
double DPIFactor();
void SetDPIFactor(double factor);
// Round(pixels × DPIFactor), halves to even.
int ScaleByDPI(int pixels);

// The one place the modifier keys are read; tests inject their own state.
using ModifierKeyQuery = std::function<Qt::KeyboardModifiers()>;
void SetModifierKeyQuery(ModifierKeyQuery query); // empty: the keyboard's real state
Qt::KeyboardModifiers CurrentModifierKeys();
bool IsShiftDown();
bool IsAltDown();
bool IsCtrlDown();

// Drops the key events queued in the application so far.
void FlushKeyboardMessages();

// The application's title: the display name, else the application name.
QString ApplicationTitle();

// --- Controls ----------------------------------------------------------------
void SetControlEnabled(QWidget *control, bool enabled, bool recursive);
// Disables the labels of the control's parent whose buddy is the control.
void DisableFocusLabels(QWidget *control);
// Read-only look through the control's "readOnly" property when it has one:
// out of the tab order, background of a button face.
void SetReadOnlyLook(QWidget *edit, bool readOnly, bool alsoDisable);
// Adds caption[n] with the key text of n as item data, for n from..to not excluded.
void FillComboBoxRange(int from, int to, const QStringList &captions, QComboBox *combo, const QList<int> &excluded);
void SetFocusSafe(QWidget *control);
int CheckedItemCount(const QListWidget *list);

// --- Balloon hint ------------------------------------------------------------
enum class TBalloonIcon { None, Info, Warning, Error };
// The form named owns the hint until it is hidden.
void ShowBalloonHint(QWidget *form, QWidget *control, const QString &hint, TBalloonIcon icon,
                     const QString &header, int visibleTimeMs, int maxWidth);
void ShowBalloonHintRect(QWidget *mainForm, const QRect &rect, const QString &hint, TBalloonIcon icon,
                         const QString &header, int visibleTimeMs, int maxWidth);
// An empty name or the owner's name hides the hint; another form's name leaves it.
void HideBalloonHint(const QString &formName);
QString BalloonOwnerForm();

// --- Links and e-mail --------------------------------------------------------
// URLs and messages reach the desktop through the controls' services
// (openUrl, runMailClient), which the start-up fills with the two System...
// functions below; without them nothing is opened and False is returned.
bool OpenUrlOnDesktop(const QUrl &url);
bool RunDesktopMailClient(const QStringList &xdgEmailArgs);
// The desktop's own: QDesktopServices, and xdg-email for a message with an
// attachment or a long body. A "mailto:" link or a message goes out only
// when the desktop names a mail program (DesktopHasMailClient).
bool SystemOpenUrl(const QUrl &url);
bool SystemRunMailClient(const QStringList &xdgEmailArgs);
// Whether xdg-mime names a program for "mailto:" links; True when it cannot
// tell (no xdg-mime), leaving the answer to the launcher.
bool DesktopHasMailClient();
// Opens only web addresses (http, https, "www.") and "mailto:" links; anything
// else (files, programs, other schemes) is refused and False returned.
bool OpenSafeUrl(const QString &target);
// "mailto:" + recipient with subject and body percent-encoded.
QUrl MailtoUrl(const QString &recipient, const QString &subject, const QString &body);
// Short bodies without attachment through a mailto link, others through the mail client.
bool SendEmail(const QString &recipient, const QString &subject, const QString &body, const QString &attachment);

// --- Menus -------------------------------------------------------------------
// A menu item is a QAction; its sub-items live in the action's menu. The tag
// and the click handler are kept on the action so clones carry them.
using MenuClick = std::function<void(QAction *)>;
void SetMenuItemTag(QAction *item, int tag);
int MenuItemTag(const QAction *item);
void SetMenuItemOnClick(QAction *item, MenuClick onClick); // empty: none
MenuClick MenuItemOnClick(const QAction *item);
QList<QAction *> MenuSubItems(const QAction *item);

QAction *CloneMenuItem(QObject *owner, const QAction *item);
QMenu *CloneMenu(const QMenu *menu, QWidget *owner);
void CopyMenuItems(const QMenu *source, QMenu *dest);
void AssignMenuItemLeafOnClick(QAction *item, const MenuClick &onClick);
void AssignPopupLeafOnClick(QMenu *popup, const MenuClick &onClick);
void CopyPopupToMenuItem(const QMenu *popup, QAction *item, bool clearFirst);
void CopySubmenuItems(const QAction *source, QAction *dest);
QAction *FindMenuItemByTag(const QAction *item, int tag, bool includeParents);
QAction *FindPopupItemByTag(const QMenu *popup, int tag, bool includeParents);

// --- Pager tabs --------------------------------------------------------------
void SetPagerTabsVisible(QTabWidget *pager, bool visible, bool zeroTabHeight);
int VisiblePagerTabCount(const QTabWidget *pager);

// --- Forms -------------------------------------------------------------------
// Top-level windows of the application, pop-ups and tool tips left out.
QList<QWidget *> OpenForms();
QWidget *FindOpenFormIf(const std::function<bool(QWidget *)> &match);
// The first open form that is of class T or, when caption is given, whose
// caption equals it (case-insensitive).
bool SameCaption(const QWidget *form, const QString &caption);
template <class T>
QWidget *FindOpenForm(const QString &caption = QString())
{
    return FindOpenFormIf([&](QWidget *w) {
        return dynamic_cast<T *>(w) != nullptr || (!caption.isEmpty() && SameCaption(w, caption));
    });
}
// For every class of the open forms of class T (and descendants), closes and
// deletes the first open form of that class.
void CloseFormsOfClasses(const std::function<bool(QWidget *)> &isOfClass);
template <class T>
void CloseFormsOfClass()
{
    CloseFormsOfClasses([](QWidget *w) { return dynamic_cast<T *>(w) != nullptr; });
}
void FitFormToWorkArea(QWidget *form);
// On a single screen, moves the form inside it (20 pixels kept free at the
// bottom) and shortens it when taller; with several screens nothing happens.
void KeepFormOnScreen(QWidget *form);
void KeepFormOnScreen(QWidget *form, const QList<QRect> &screens);

// --- Other -------------------------------------------------------------------
// Starts the desktop's calculator; EErrorMX "Kalkulačka nenalezena" when there is none.
void RunCalculator();
// GraphicFileFormats and FindGraphicClassByExt come with GraphicFormats.h.

// --- Messages ----------------------------------------------------------------
using LinkClickHandler = std::function<void(const QString &link)>;
// Flags: buttons (low 3 bits) + icon (16 error, 32 question, 48 warning, 64 information).
// Returns IDOK, IDCANCEL, IDYES, IDNO, or 0 for the single OK button.
int MsgBox(const QString &text, int flags, const QString &title = QString());
// The index of the pressed button; a cancelled dialog raises EAbort.
int UserDialog(const QString &message, const QString &title, const QStringList &buttons, bool addStorno, int icon,
               const QStringList &hints = {}, bool vedleSebe = true, int buttonEscape = -1, bool allowEscape = true,
               const LinkClickHandler &onLinkClick = {}, quint16 buttonsEnabled = 0xFFFF, int defaultButton = -1,
               int aTop = 0, int aLeft = 0);
