// The application utilities: screen scaling and the keyboard, control looks,
// pager tabs, open forms and the calculator. Balloon hint, links and e-mail,
// menus and messages are in AppUtilsMX<Concern>.cpp beside it.

#include "AppUtilsMX.h"

#include "DBEdit.h"
#include "DBMemo.h"

#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>

#include <cmath>
#include <typeindex>
#include <vector>

namespace {
// Stays above zero: SetDPIFactor turns zero, a negative number and NaN into 1.0, since none of
// them passes its comparison.
double g_dpiFactor = 1.0;

ModifierKeyQuery &modifierQuery()
{
    static ModifierKeyQuery q;
    return q;
}
} // namespace

// --- Screen and keyboard ---------------------------------------------------

double DPIFactor()
{
    return g_dpiFactor;
}

void SetDPIFactor(double factor)
{
    g_dpiFactor = factor > 0 ? factor : 1.0;
}

int ScaleByDPI(int pixels)
{
    // In the default rounding mode halves go to the even neighbour: at factor 1.25, 10 gives 12.5
    // and so 12, while 14 gives 17.5 and so 18.
    return static_cast<int>(std::nearbyint(pixels * g_dpiFactor));
}

void SetModifierKeyQuery(ModifierKeyQuery query)
{
    modifierQuery() = std::move(query);
}

Qt::KeyboardModifiers CurrentModifierKeys()
{
    // An installed query replaces Qt's answer completely; setting an empty one brings back the
    // keyboard's state as Qt reads it from the system.
    if (modifierQuery()) return modifierQuery()();
    return QGuiApplication::queryKeyboardModifiers();
}

bool IsShiftDown()
{
    return CurrentModifierKeys().testFlag(Qt::ShiftModifier);
}

bool IsAltDown()
{
    return CurrentModifierKeys().testFlag(Qt::AltModifier);
}

bool IsCtrlDown()
{
    return CurrentModifierKeys().testFlag(Qt::ControlModifier);
}

void FlushKeyboardMessages()
{
    // The null receiver means every object, so key events already posted are dropped whichever
    // control they were meant for.
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride})
        QCoreApplication::removePostedEvents(nullptr, t);
}

QString ApplicationTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// --- Controls ----------------------------------------------------------------

void SetControlEnabled(QWidget *control, bool enabled, bool recursive)
{
    if (!control) return;
    // Qt greys the text of a disabled control by its palette.
    control->setEnabled(enabled);
    // Each call takes direct children only and recurses, so a nested control is set once. The
    // state is set explicitly on each one: a child disabled here stays disabled when its parent
    // alone is enabled later.
    if (recursive)
        for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            SetControlEnabled(child, enabled, true);
}

void DisableFocusLabels(QWidget *control)
{
    MX_ASSERT_MSG(control && control->parentWidget(), QStringLiteral("Assertion failure (unit\\AppUtilsMX, line 946)"));
    // Only labels with the same parent are searched; a buddy label in another container keeps its
    // look. The labels are only ever disabled here, whatever the state of the control.
    for (QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == control) SetControlEnabled(label, false, false);
}

void SetReadOnlyLook(QWidget *edit, bool readOnly, bool alsoDisable)
{
    if (!edit) return;
    // A data-aware edit keeps it as its own setting, apart from the state of its record.
    if (auto *e = dynamic_cast<DBEdit *>(edit)) e->SetReadOnly(readOnly);
    else if (auto *m = dynamic_cast<DBMemo *>(edit)) m->SetReadOnly(readOnly);
    else if (edit->metaObject()->indexOfProperty("readOnly") >= 0) edit->setProperty("readOnly", readOnly);
    // Click focus takes the edit out of the Tab order but still lets the mouse reach it. Going
    // back sets strong focus, not the policy the edit had before.
    edit->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette pal = edit->palette();
    // The colours come from the application's palette for this kind of widget, so switching back
    // restores the standard base even after the edit's own palette was changed.
    const QPalette standard = QApplication::palette(edit);
    // Only the enabled looks: a disabled edit (or one inside a disabled frame) keeps the disabled one.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Base,
                     readOnly ? standard.color(group, QPalette::Button) : standard.color(group, QPalette::Base));
    pal.setColor(QPalette::Disabled, QPalette::Base, standard.color(QPalette::Disabled, QPalette::Base));
    edit->setPalette(pal);
    if (alsoDisable) edit->setEnabled(!readOnly);
}

void FillComboBoxRange(int from, int to, const QStringList &captions, QComboBox *combo, const QList<int> &excluded)
{
    for (int n = from; n <= to; ++n) {
        if (excluded.contains(n)) continue;
        // The caption is looked up by the number itself, not by its distance from the start: 1 to
        // 3 without 2 adds captions[1] with data "1" and captions[3] with data "3". A number past
        // the list still gets an item, with an empty caption. Items already in the box stay.
        combo->addItem(captions.value(n), QString::number(n));
    }
}

void SetFocusSafe(QWidget *control)
{
    if (!control) return;
    try {
        // A control that cannot take focus now is skipped, and an exception raised while focusing
        // ends here, so callers cannot tell whether the focus moved.
        if (control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus &&
            control->window()->isVisible())
            control->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

int CheckedItemCount(const QListWidget *list)
{
    int n = 0;
    // A partially checked item does not count.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) ++n;
    return n;
}

// --- Pager tabs --------------------------------------------------------------

void SetPagerTabsVisible(QTabWidget *pager, bool visible, bool zeroTabHeight)
{
    for (int i = 0; i < pager->count(); ++i) pager->setTabVisible(i, visible);
    // The fixed height remains after later calls, even those that make the tabs visible again.
    if (zeroTabHeight) pager->tabBar()->setFixedHeight(0);
}

int VisiblePagerTabCount(const QTabWidget *pager)
{
    int n = 0;
    for (int i = 0; i < pager->count(); ++i)
        if (pager->isTabVisible(i)) ++n;
    return n;
}

// --- Forms -------------------------------------------------------------------

QList<QWidget *> OpenForms()
{
    QList<QWidget *> out;
    // Hidden top-level widgets are in this list too, so a form counts as open as long as it
    // exists.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
        // All three conditions must hold: a hidden off-screen widget that has an object name is
        // still listed.
        if (w->testAttribute(Qt::WA_DontShowOnScreen) && !w->isVisible() && w->objectName().isEmpty()) continue;
        out << w;
    }
    return out;
}

QWidget *FindOpenFormIf(const std::function<bool(QWidget *)> &match)
{
    for (QWidget *w : OpenForms())
        if (match(w)) return w;
    return nullptr;
}

bool SameCaption(const QWidget *form, const QString &caption)
{
    return AnsiSameText(form->windowTitle(), caption);
}

void CloseFormsOfClasses(const std::function<bool(QWidget *)> &isOfClass)
{
    // Classes are collected before anything is closed, because closing may destroy other forms and
    // leave pointers in a list dangling. Types stay valid, and each one is searched for afresh
    // below. One form goes per class: with two forms of class A and one of B, one A and the B are
    // closed.
    std::vector<std::type_index> classes;
    for (QWidget *w : OpenForms())
        if (isOfClass(w)) {
            const std::type_index t(typeid(*w));
            if (std::find(classes.begin(), classes.end(), t) == classes.end()) classes.push_back(t);
        }
    for (const std::type_index &t : classes) {
        QWidget *first = FindOpenFormIf([&](QWidget *w) { return std::type_index(typeid(*w)) == t; });
        if (!first) continue;
        // The form's close handling runs first; the deletion follows whatever close() returns.
        first->close();
        delete first;
    }
}

void FitFormToWorkArea(QWidget *form)
{
    QWidget *main = QApplication::activeWindow();
    if (!main || main == form) return;
    QScreen *screen = main->screen();
    if (!screen) return;
    form->move(main->geometry().center() - form->rect().center());
    // This sets position and size together, so the centring above is only a step on the way to
    // filling the main window's screen without its reserved areas.
    form->setGeometry(screen->availableGeometry());
}

void KeepFormOnScreen(QWidget *form)
{
    QList<QRect> rects;
    for (QScreen *s : QGuiApplication::screens()) rects << s->geometry();
    KeepFormOnScreen(form, rects);
}

void KeepFormOnScreen(QWidget *form, const QList<QRect> &screens)
{
    // With several screens, or none, the form is left where it is. For the single one only width
    // and height are used, with its origin taken as 0,0.
    if (screens.size() != 1) return;
    const int screenWidth = screens.first().width();
    const int screenHeight = screens.first().height();
    QRect g = form->frameGeometry();
    int left = g.left();
    int top = g.top();
    int height = form->height();
    // The right edge is corrected before the left, so a form wider than the screen ends at 0 with
    // its left side visible.
    if (left + g.width() > screenWidth) left = screenWidth - g.width();
    if (left < 0) left = 0;
    // The lowest 20 pixels are kept free: on a screen 1080 high, a frame 400 high at 800 would end
    // at 1200, so it moves up to 660.
    if (top + g.height() > screenHeight - 20) top = screenHeight - 20 - g.height();
    if (top < 0) top = 0;
    // resize() takes the height without the frame, so the frame's share is subtracted. With 1080
    // pixels of screen, a frame of 1100 around a form of 1070 gives 30 extra and a new height of
    // 1030, which makes the frame 1060.
    const int frameExtra = g.height() - form->height();
    if (g.height() > screenHeight - 20) height = screenHeight - 20 - frameExtra;
    if (height != form->height()) form->resize(form->width(), height);
    if (left != g.left() || top != g.top()) form->move(left, top);
}

// --- Other -------------------------------------------------------------------

void RunCalculator()
{
    for (const char *name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        // A program that is found but fails to start does not end the search; the next name is
        // tried.
        if (!path.isEmpty() && QProcess::startDetached(path, {})) return;
    }
    RaiseError(QStringLiteral("Kalkulačka nenalezena"), MB_ICONWARNING);
}
