/*
 * Gives dialogs shared keyboard handling, closing, placement and first-show setup. With key
 * preview on, the form filters the application's key presses and takes those aimed at its focused
 * control: KeyDown handles navigation, confirming and closing, and what it leaves goes to
 * KeyPress. ControlKeepsKey decides whether a control needs a key itself, and rules registered by
 * other code, shared by all forms, can change that answer. FRes carries whether the form was
 * confirmed, so the closing paths set it before they close.
 */
#include "uFormMX.h"

#include "AppUtilsMX.h"
#include "ControlsServices.h"
#include "DialogService.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "IniFile.h"
#include "KeyAwareControl.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uColumnsEditMX.h"
#include "NaseptavacPopup.h"
#include "WidgetErrors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QTreeView>
#include <QWhatsThis>

#include <vector>

namespace {
// A function-local static is built at first use, so rules can be registered during static
// initialisation of other units.
std::vector<TFormMX::KeepsKeyRule> &keepsKeyRules()
{
    static std::vector<TFormMX::KeepsKeyRule> rules;
    return rules;
}

std::vector<TFormMX::CharRule> &charRules()
{
    static std::vector<TFormMX::CharRule> rules;
    return rules;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool canFocus(const QWidget *w)
{
    return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}
} // namespace

TFormMX::TFormMX(QWidget *parent) : QDialog(parent)
{
    EscClose = true;
    CtrlEnterClose = true;
    FRes = false;
    HideBalloonHint(QString());
}

TFormMX::~TFormMX()
{
    HideBalloonHint(objectName());
}

void TFormMX::SetKeyPreview(bool on)
{
    // Keeps the flag and the installed filter in step: a repeated value installs or removes
    // nothing.
    if (on == m_keyPreview) return;
    m_keyPreview = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

void TFormMX::AddControlKeepsKeyRule(KeepsKeyRule rule)
{
    keepsKeyRules().push_back(std::move(rule));
}

void TFormMX::AddCharRule(CharRule rule)
{
    charRules().push_back(std::move(rule));
}

// The help button needs a window border, a positive context and an existing help file; an unset
// helpFileExists hook counts as no file.
void TFormMX::SetHelpContext(int helpContext)
{
    m_helpContext = helpContext;
    const bool hasBorder = !windowFlags().testFlag(Qt::FramelessWindowHint);
    const auto &helpFileExists = ControlsServices().helpFileExists;
    const bool helpFile = helpFileExists && helpFileExists();
    m_helpButton = hasBorder && helpContext > 0 && helpFile;
    // Qt hides a window already on screen when its flags change, so this belongs before the form
    // is shown.
    setWindowFlag(Qt::WindowContextHelpButtonHint, m_helpButton);
}

bool TFormMX::event(QEvent *e)
{
    if (e->type() == QEvent::Close) {
        // QDialog's close handling rejects the dialog: that rejection only hides it.
        const bool was = m_closing;
        m_closing = true;
        // Closing may delete the form, for example from a descendant's close handler; the guard
        // writes m_closing back only if the form still exists. Restoring the former value instead
        // of false keeps a nested close correct.
        const QPointer<TFormMX> alive(this);
        const auto restore = qScopeGuard([&] {
            if (alive) m_closing = was;
        });
        return QDialog::event(e);
    }
    if (e->type() == QEvent::EnterWhatsThisMode && m_helpButton) {
        // Help opens at once instead of waiting for a click on a control, so the mode is left
        // first. The event is used up even when no showHelp hook is set.
        QWhatsThis::leaveWhatsThisMode();
        if (const auto &showHelp = ControlsServices().showHelp) showHelp(m_helpContext);
        return true;
    }
    return QDialog::event(e);
}

void TFormMX::closeUpznOfActive()
{
    // This has to run before the form is shown, while the previous form is still the active
    // window.
    auto *active = dynamic_cast<TFormMX *>(QApplication::activeWindow());
    if (active && active != this && ClosingUpzn()) active->CloseUpzn();
}

void TFormMX::Show()
{
    closeUpznOfActive();
    show();
}

// Fills only the request fields the caller left empty, then runs the form modally. An exception
// that escapes the run is reported here and the result is 0, the same value as QDialog::Rejected.
int TFormMX::ShowModal(DialogRequest request)
{
    closeUpznOfActive();
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    if (request.kind.isEmpty()) request.kind = objectName();
    if (request.title.isEmpty()) request.title = windowTitle();
    // The form is not on screen yet, so isVisible() would be false for its buttons; isVisibleTo
    // tells which of them will appear with it.
    if (request.buttons.isEmpty())
        for (const QPushButton *b : findChildren<QPushButton *>())
            if (b->isVisibleTo(this)) request.buttons << b->text();
    try {
        return Dialogs().exec(*this, request);
    } catch (...) {
        // The application's exception boundary, which the visual services install.
        HandleWidgetError(std::current_exception());
        return 0;
    }
}

// Returns the icon's index in m_imageList16, or -1 when the resource does not exist. Loading a
// name again appends another entry: two loads into an empty list give 0 and 1.
int TFormMX::LoadBitmapFromRes(const QString &name)
{
    const QString path = QStringLiteral(":/glyphs/%1.png").arg(name);
    if (!QFile::exists(path)) return -1;
    m_imageList16 << QIcon(path);
    return int(m_imageList16.size()) - 1;
}

void TFormMX::AdjustComponents()
{
    // showEvent tests this flag, so the setup runs at the first show. A direct call before that
    // counts as the setup, and showEvent then skips applyPosition as well.
    m_adjusted = true;
    static const struct {
        const char *name;
        QStyle::StandardPixmap pixmap;
    } glyphs[] = {{"BtnOK", QStyle::SP_DialogOkButton},       {"BtnZrusit", QStyle::SP_DialogCancelButton},
                  {"BtnSave", QStyle::SP_DialogSaveButton},   {"BtnClose", QStyle::SP_DialogCloseButton},
                  {"BtnZavrit", QStyle::SP_DialogCloseButton}};
    for (QPushButton *b : findChildren<QPushButton *>())
        for (const auto &g : glyphs)
            if (SameText(b->objectName(), QLatin1String(g.name))) {
                b->setIcon(style()->standardIcon(g.pixmap, nullptr, b));
                break;
            }
    // Date edits without a handler of their own report an invalid date by the form's message.
    // (The data-aware widgets have no meta-object of their own: found by dynamic_cast.)
    for (QWidget *w : findChildren<QWidget *>())
        if (auto *d = dynamic_cast<DBDateEdit *>(w); d && !d->OnInvalidDate)
            d->OnInvalidDate = [](DBDateEdit &, const QString &text, bool &accept) {
                InvalidDate(text);
                accept = true;
            };
}

void TFormMX::InvalidDate(const QString &text)
{
    MsgBox(QStringLiteral("\"%1\" není platný datum.").arg(text), MB_ICONERROR, ApplicationTitle());
}

// Restores what SavePlacement wrote under the form's object name, so that name must be set
// beforehand. Returns false when the default position is used instead: nothing is saved, or Shift
// is held down.
bool TFormMX::LoadPlacement(const QString &iniFileName, TPosition defaultPosition)
{
    IniFile ini(iniFileName);
    const QString section = objectName();
    // -100 stands for a missing entry, so a saved top of exactly -100 also counts as missing.
    const int top = ini.ReadInteger(section, QStringLiteral("top"), -100);
    if (top == -100 || IsShiftDown()) {
        Position = defaultPosition;
        if (isVisible()) applyPosition(defaultPosition);
        return false;
    }
    // Stops the first showEvent from centring the form over the restored position.
    Position = poDesigned;
    move(x(), top);
    // Each value missing from the file falls back to the form's current one, so a partial section
    // changes just what it holds.
    move(ini.ReadInteger(section, QStringLiteral("left"), x()), y());
    resize(width(), ini.ReadInteger(section, QStringLiteral("height"), height()));
    resize(ini.ReadInteger(section, QStringLiteral("width"), width()), height());
    if (ini.ReadInteger(section, QStringLiteral("WindowState"), 0) == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void TFormMX::SavePlacement(const QString &iniFileName)
{
    IniFile ini(iniFileName);
    const QString section = objectName();
    const Qt::WindowStates state = windowState();
    const int ws = state.testFlag(Qt::WindowMinimized) ? 1 : state.testFlag(Qt::WindowMaximized) ? 2 : 0;
    // A maximized or minimized form writes just its state, so the size and position of the normal
    // window saved earlier stay in the file.
    if (ws == 0) {
        ini.WriteInteger(section, QStringLiteral("top"), y());
        ini.WriteInteger(section, QStringLiteral("left"), x());
        ini.WriteInteger(section, QStringLiteral("height"), height());
        ini.WriteInteger(section, QStringLiteral("width"), width());
    }
    ini.WriteInteger(section, QStringLiteral("WindowState"), ws);
}

void TFormMX::applyPosition(TPosition p)
{
    QWidget *relative = nullptr;
    switch (p) {
    case poDesigned:
    case poDefault: return;
    case poScreenCenter: break;
    case poMainFormCenter: relative = QApplication::activeWindow(); break;
    case poOwnerFormCenter: relative = parentWidget() ? parentWidget()->window() : nullptr; break;
    }
    // Centring the form on itself would leave it where it is, so the screen is used instead.
    if (relative == this) relative = nullptr;
    const QRect area = relative ? relative->frameGeometry()
                                : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    // In an area of 800 x 600 at the origin, Qt's integer centre is (399, 299); a form of 200 x
    // 100 goes to (299, 249).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TFormMX::showEvent(QShowEvent *e)
{
    if (!m_adjusted) {
        AdjustComponents();
        // Comes before QDialog's handler, which positions a dialog by itself unless it has already
        // been moved.
        applyPosition(Position);
    }
    QDialog::showEvent(e);
    KeepFormOnScreen(this);
}

void TFormMX::closeEvent(QCloseEvent *e)
{
    // The close box or Alt+F4 (the window system's close) is no confirmation.
    if (e->spontaneous()) FRes = false;
    QDialog::closeEvent(e);
}

void TFormMX::reject()
{
    // A visible form is not rejected directly: close() below sends a close event, so closeEvent
    // gets its say. QDialog answers that event by calling reject() again, now with m_closing set,
    // and this branch ends the round. Without the flag the two would call each other endlessly.
    if (m_closing || !isVisible()) {
        QDialog::reject();
        return;
    }
    FRes = false;
    close();
}

void TFormMX::keyPressEvent(QKeyEvent *e)
{
    // With key preview the form decides about Esc; the platform dialog would reject.
    if (m_keyPreview && e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFormMX::moveEvent(QMoveEvent *e)
{
    if (e->spontaneous()) HideAllNaseptavac(this);
    QDialog::moveEvent(e);
}

void TFormMX::resizeEvent(QResizeEvent *e)
{
    if (e->spontaneous()) HideAllNaseptavac(this);
    QDialog::resizeEvent(e);
}

// Tells whether the control needs the key itself, so that the form must not act on it. The order
// counts: a later test overwrites the earlier answer, so a key-aware control's own reply replaces
// the guesses made from the widget class, and the registered rules can still turn it either way.
bool TFormMX::ControlKeepsKey(QWidget *control, int key)
{
    bool keep = false;
    if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control)) keep = key != Qt::Key_Escape;
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->view() && combo->view()->isVisible())
        keep = true;
    if (auto *date = qobject_cast<QDateTimeEdit *>(control);
        date && date->calendarPopup() && date->calendarWidget() && date->calendarWidget()->isVisible())
        keep = true;
    // Enter presses the focused button instead of moving on to the next control.
    if (qobject_cast<QPushButton *>(control) && isEnter(key)) keep = true;
    if (qobject_cast<QTreeView *>(control)) keep = true;
    // A control with pop-ups, a memo or a grid answers for itself (a grid
    // keeps every key but Esc, which it keeps while its record is edited).
    if (const KeyAwareControl *c = FindKeyAwareControl(control)) keep = c->KeepsKey(key);
    // Down from the chooser's last node and Up from its first leave the tree.
    if (const auto *chooser = dynamic_cast<const TColumnsEditMX *>(control)) {
        const bool first = chooser->currentItem() && chooser->AllNodes().indexOf(chooser->currentItem()) == 0;
        keep = !((key == Qt::Key_Down && chooser->SelectedPosledniNode()) || (key == Qt::Key_Up && first));
    }
    // Rules run in the order they were added; each receives the answer so far by reference and may
    // change it.
    for (const KeepsKeyRule &rule : keepsKeyRules()) rule(control, key, keep);
    // This last test can turn a refusal into keeping the key, never the reverse.
    if (!keep) keep = FindNaseptavac(control, true) != nullptr;
    return keep;
}

QWidget *TFormMX::activeControl() const
{
    return focusWidget();
}

// Walks Qt's circular focus chain until it meets a usable tab stop of this window. With A, a
// disabled B and C, forward from A gives C, and forward from C wraps round to A. The start must
// not be null.
QWidget *TFormMX::nextTabStop(QWidget *from, bool forward) const
{
    auto isTabStop = [this](const QWidget *w) {
        return w != this && w->window() == this && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
               w->isEnabled() && w->isVisible();
    };
    // Around the whole chain; the control itself when it is the only tab stop.
    QWidget *w = from;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w) return nullptr;
        if (w == from) return isTabStop(from) ? from : nullptr;
        if (isTabStop(w)) return w;
    }
}

bool TFormMX::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_keyPreview || !watched->isWidgetType()) return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w->window() != this) return false;
    // Key events travel up to the parents when ignored; act once, at the control that has the focus.
    QWidget *active = activeControl();
    // Without a focused control the form itself is the receiver, but KeyDown and KeyPress both
    // return false then.
    if (w != (active ? active : this)) return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    // The boundary is here, not in the application's notify: Qt's key delivery
    // is not made to be unwound (an error passing through it left Qt's guard of
    // the receiver behind). The key is used up.
    try {
        // True stops the key here; false lets it go on to the control. KeyPress is asked only when
        // KeyDown left the key alone.
        return KeyDown(ke) || KeyPress(ke);
    } catch (...) {
        HandleWidgetError(std::current_exception());
        return true;
    }
}

void TFormMX::SetEnterConfirmsIn(QWidget *field, QAbstractButton *button)
{
    m_enterField = field;
    m_enterButton = button;
}

// The field may be a container: focus in any of its descendants counts. Enter is used up even
// while the button is disabled, so it does not fall through to moving the focus.
bool TFormMX::EnterConfirms(QKeyEvent *e, QWidget *field, QAbstractButton *button)
{
    QWidget *active = activeControl();
    if (!active || !field || !button || !isEnter(e->key()) || e->modifiers().testFlag(Qt::ControlModifier)) return false;
    if (active != field && !field->isAncestorOf(active)) return false;
    // An open pop-up, for instance, takes Enter to choose its item, and the button must not be
    // clicked then.
    if (ControlKeepsKey(active, e->key())) return false;
    if (button->isEnabled()) button->click();
    return true;
}

// Returns true when the key is used up. The order of the steps decides who wins: the confirming
// button before navigation, and a running incremental search before Esc closes the form.
bool TFormMX::KeyDown(QKeyEvent *e)
{
    QWidget *active = activeControl();
    if (!active) return false;
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (EnterConfirms(e, m_enterField, m_enterButton)) return true;

    // Alt+Down and Ctrl+Enter are left out: the first stays with the control, the second is
    // handled further down as confirmation.
    const bool navigation = (key == Qt::Key_Down && !mods.testFlag(Qt::AltModifier)) || key == Qt::Key_Up ||
                            key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Tab ||
                            key == Qt::Key_Backtab || (isEnter(key) && !mods.testFlag(Qt::ControlModifier));
    if (navigation) {
        if (ControlKeepsKey(active, key)) return false;
        const bool forward = key == Qt::Key_Down || key == Qt::Key_Left ||
                             (key == Qt::Key_Tab && !mods.testFlag(Qt::ShiftModifier)) || isEnter(key);
        // Left and Right move only from a plain push button.
        const bool arrowsSideways = key == Qt::Key_Left || key == Qt::Key_Right;
        // The class name must match exactly, so a subclass with its own meta-object does not
        // count. For other controls Left and Right drop through the steps below and reach the
        // control.
        if (!(arrowsSideways && qstrcmp(active->metaObject()->className(), "QPushButton") != 0)) {
            QWidget *next = nextTabStop(active, forward);
            if (next && canFocus(next))
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // The key is used up even when there is no other tab stop to go to.
            return true;
        }
    }

    KeyAwareControl *control = FindKeyAwareControl(active);
    // Esc ends a grid's incremental search first.
    if (key == Qt::Key_Escape && control && control->IncrementalSearching()) {
        control->StopIncrementalSearch();
        return true;
    }

    if (key == Qt::Key_Escape && EscClose && !ControlKeepsKey(active, key)) {
        // A grid's open editor gets the Esc itself.
        if (control && control->PopupOpen()) return false;
        // Set before close(), so code that runs during closing already sees the form as cancelled.
        FRes = false;
        close();
        return true;
    }

    if (isEnter(key) && CtrlEnterClose && IsCtrlDown()) {
        FlushKeyboardMessages();
        FRes = true;
        // With a single tab stop this is the active control itself; the check below then sees the
        // expected focus and the form is still confirmed.
        QWidget *next = nextTabStop(active, true);
        // Moving the focus makes the control give up and store its value.
        if (next && canFocus(next)) next->setFocus(Qt::TabFocusReason);
        QWidget *now = activeControl();
        if (now && now != next) return true; // the control refused to let the focus go
        // Puts the focus back where the user was, which matters when the form stays open.
        if (canFocus(active)) active->setFocus(Qt::OtherFocusReason);
        // A modal form ends its run here; a non-modal one just records the result and stays on
        // screen.
        if (isModal() || testAttribute(Qt::WA_ShowModal)) done(QDialog::Accepted);
        else setResult(QDialog::Accepted);
        return true;
    }

    // A check box does not pass Esc on.
    if (key == Qt::Key_Escape && dynamic_cast<DBCheckBox *>(active)) {
        FlushKeyboardMessages();
        return true;
    }
    return false;
}

bool TFormMX::KeyPress(QKeyEvent *e)
{
    QWidget *active = activeControl();
    // Keys without text, such as F5, stop here, and so does a character that needs two UTF-16
    // units.
    if (!active || e->text().size() != 1) return false;
    const QChar ch = e->text().at(0);
    // Space opens a drop-down, "K" a calculator (an edit's ellipsis button
    // only when no autocomplete pop-up belongs to the edit).
    if (ch == u' ' || ch.toUpper() == u'K') {
        // An autocomplete pop-up holds back the space but not "K", which still goes to the
        // control.
        const bool autocomplete = FindNaseptavac(active, false) != nullptr;
        if (KeyAwareControl *c = FindKeyAwareControl(active); c && !(autocomplete && ch == u' ') && c->FormChar(ch))
            return true;
    }
    // The first rule that returns true uses up the character, and later rules are not asked.
    for (const CharRule &rule : charRules())
        if (rule(active, ch)) return true;
    return false;
}
