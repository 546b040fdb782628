#include "AppUtilsMX.h"

#include "uClassMX.h"

#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "UserDlg.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

#include <cmath>
#include <typeindex>
#include <vector>

namespace {
double g_dpiFactor = 1.0;

ModifierKeyQuery &modifierQuery()
{
    static ModifierKeyQuery q;
    return q;
}

QString &balloonOwner()
{
    static QString owner;
    return owner;
}

const char *const kTagProperty = "mxTag";
const char *const kClickProperty = "mxOnClick";
} // namespace

Q_DECLARE_METATYPE(MenuClick)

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
    return static_cast<int>(std::nearbyint(pixels * g_dpiFactor));
}

void SetModifierKeyQuery(ModifierKeyQuery query)
{
    modifierQuery() = std::move(query);
}

Qt::KeyboardModifiers CurrentModifierKeys()
{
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
    if (recursive)
        for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            SetControlEnabled(child, enabled, true);
}

void DisableFocusLabels(QWidget *control)
{
    MX_ASSERT_MSG(control && control->parentWidget(), QStringLiteral("Assertion failure (unit\\AppUtilsMX, line 946)"));
    for (QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == control) SetControlEnabled(label, false, false);
}

void SetReadOnlyLook(QWidget *edit, bool readOnly, bool alsoDisable)
{
    if (!edit) return;
    if (edit->metaObject()->indexOfProperty("readOnly") >= 0) edit->setProperty("readOnly", readOnly);
    edit->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette pal = edit->palette();
    const QPalette standard = QApplication::palette(edit);
    pal.setColor(QPalette::Base, readOnly ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    edit->setPalette(pal);
    if (alsoDisable) edit->setEnabled(!readOnly);
}

void FillComboBoxRange(int from, int to, const QStringList &captions, QComboBox *combo, const QList<int> &excluded)
{
    for (int n = from; n <= to; ++n) {
        if (excluded.contains(n)) continue;
        combo->addItem(captions.value(n), QString::number(n));
    }
}

void SetFocusSafe(QWidget *control)
{
    if (!control) return;
    try {
        if (control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus &&
            control->window()->isVisible())
            control->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

int CheckedItemCount(const QListWidget *list)
{
    int n = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) ++n;
    return n;
}

// --- Balloon hint ------------------------------------------------------------

namespace {
QString balloonText(const QString &hint, TBalloonIcon icon, const QString &header, int maxWidth)
{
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
    if (!form) RaiseUnexpected(QStringLiteral("ShowBalloonHint: Form = nil"));
    balloonOwner() = form->objectName();
    QWidget *at = control ? control : form;
    QToolTip::showText(at->mapToGlobal(QPoint(at->width() / 2, at->height())),
                       balloonText(hint, icon, header, maxWidth), at, QRect(), visibleTimeMs);
}

void ShowBalloonHintRect(QWidget *mainForm, const QRect &rect, const QString &hint, TBalloonIcon icon,
                         const QString &header, int visibleTimeMs, int maxWidth)
{
    if (!mainForm) RaiseUnexpected(QStringLiteral("ShowBalloonHintRect: Form = nil"));
    balloonOwner() = mainForm->objectName();
    QToolTip::showText(mainForm->mapToGlobal(rect.bottomLeft()), balloonText(hint, icon, header, maxWidth), mainForm,
                       rect, visibleTimeMs);
}

void HideBalloonHint(const QString &formName)
{
    if (!formName.isEmpty() && !SameText(formName, balloonOwner())) return;
    if (QToolTip::isVisible()) QToolTip::hideText();
    balloonOwner().clear();
}

QString BalloonOwnerForm()
{
    return balloonOwner();
}

// --- Links and e-mail --------------------------------------------------------

DesktopHooks &GetDesktopHooks()
{
    static DesktopHooks hooks{
        [](const QUrl &url) { return QDesktopServices::openUrl(url); },
        [](const QStringList &args) { return QProcess::startDetached(QStringLiteral("xdg-email"), args); },
    };
    return hooks;
}

bool OpenSafeUrl(const QString &target)
{
    const QString t = target.trimmed();
    QUrl url;
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) url = QUrl(QStringLiteral("http://") + t);
    else url = QUrl(t);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    if (!url.isValid() || !(web || mail)) return false;
    const auto &open = GetDesktopHooks().openUrl;
    return open && open(url);
}

QUrl MailtoUrl(const QString &recipient, const QString &subject, const QString &body)
{
    const QByteArray text = "mailto:" + QUrl::toPercentEncoding(recipient, "@") + "?subject=" +
                            QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

bool SendEmail(const QString &recipient, const QString &subject, const QString &body, const QString &attachment)
{
    if (attachment.isEmpty() && body.size() < 1000) {
        const auto &open = GetDesktopHooks().openUrl;
        return open && open(MailtoUrl(recipient, subject, body));
    }
    // Arguments go to the program as they are: no shell in between.
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    if (!attachment.isEmpty() && QFileInfo::exists(attachment)) args << QStringLiteral("--attach") << attachment;
    args << recipient;
    const auto &run = GetDesktopHooks().runMailClient;
    return run && run(args);
}

// --- Menus -------------------------------------------------------------------

void SetMenuItemTag(QAction *item, int tag)
{
    item->setProperty(kTagProperty, tag);
}

int MenuItemTag(const QAction *item)
{
    return item->property(kTagProperty).toInt();
}

void SetMenuItemOnClick(QAction *item, MenuClick onClick)
{
    const bool connected = item->property(kClickProperty).isValid();
    item->setProperty(kClickProperty, QVariant::fromValue(std::move(onClick)));
    if (!connected)
        QObject::connect(item, &QAction::triggered, item, [item] {
            const MenuClick click = MenuItemOnClick(item);
            if (click) click(item);
        });
}

MenuClick MenuItemOnClick(const QAction *item)
{
    return item->property(kClickProperty).value<MenuClick>();
}

QList<QAction *> MenuSubItems(const QAction *item)
{
    const QMenu *menu = item->menu();
    return menu ? menu->actions() : QList<QAction *>();
}

namespace {
void copyItemsInto(const QList<QAction *> &items, QMenu *dest, QObject *owner)
{
    for (const QAction *a : items) {
        QAction *clone = CloneMenuItem(owner, a);
        dest->addAction(clone);
    }
}

QMenu *subMenuOf(QAction *item)
{
    QMenu *menu = item->menu();
    if (!menu) {
        menu = new QMenu(qobject_cast<QWidget *>(item->parent()));
        item->setMenu(menu);
        QObject::connect(item, &QObject::destroyed, menu, &QObject::deleteLater);
    }
    return menu;
}

void clearMenu(QMenu *menu)
{
    const QList<QAction *> old = menu->actions();
    menu->clear();
    for (QAction *a : old)
        if (a->parent() == menu) delete a;
}
} // namespace

QAction *CloneMenuItem(QObject *owner, const QAction *item)
{
    auto *clone = new QAction(owner);
    clone->setText(item->text());
    clone->setSeparator(item->isSeparator());
    SetMenuItemTag(clone, MenuItemTag(item));
    if (item->property(kClickProperty).isValid()) SetMenuItemOnClick(clone, MenuItemOnClick(item));
    clone->setEnabled(item->isEnabled());
    clone->setVisible(item->isVisible());
    clone->setCheckable(item->isCheckable());
    clone->setChecked(item->isChecked());
    clone->setShortcut(item->shortcut());
    clone->setIcon(item->icon());
    const QList<QAction *> subs = MenuSubItems(item);
    if (!subs.isEmpty()) copyItemsInto(subs, subMenuOf(clone), clone);
    return clone;
}

QMenu *CloneMenu(const QMenu *menu, QWidget *owner)
{
    auto *clone = new QMenu(owner);
    clone->setTitle(menu->title());
    CopyMenuItems(menu, clone);
    return clone;
}

void CopyMenuItems(const QMenu *source, QMenu *dest)
{
    MX_ASSERT_MSG(source, QStringLiteral("Assertion failure (unit\\AppUtilsMX, line 393)"));
    MX_ASSERT_MSG(dest, QStringLiteral("Assertion failure (unit\\AppUtilsMX, line 394)"));
    clearMenu(dest);
    copyItemsInto(source->actions(), dest, dest);
}

void AssignMenuItemLeafOnClick(QAction *item, const MenuClick &onClick)
{
    const QList<QAction *> subs = MenuSubItems(item);
    if (subs.isEmpty()) {
        if (!item->isCheckable() && !item->isSeparator()) SetMenuItemOnClick(item, onClick);
        return;
    }
    if (item->property(kClickProperty).isValid()) SetMenuItemOnClick(item, MenuClick());
    for (QAction *sub : subs) AssignMenuItemLeafOnClick(sub, onClick);
}

void AssignPopupLeafOnClick(QMenu *popup, const MenuClick &onClick)
{
    for (QAction *a : popup->actions()) AssignMenuItemLeafOnClick(a, onClick);
}

void CopyPopupToMenuItem(const QMenu *popup, QAction *item, bool clearFirst)
{
    QMenu *dest = subMenuOf(item);
    if (clearFirst) clearMenu(dest);
    copyItemsInto(popup->actions(), dest, item);
}

void CopySubmenuItems(const QAction *source, QAction *dest)
{
    QMenu *menu = subMenuOf(dest);
    clearMenu(menu);
    copyItemsInto(MenuSubItems(source), menu, dest);
}

namespace {
QAction *findByTag(const QList<QAction *> &items, int tag, bool includeParents)
{
    for (QAction *a : items) {
        if (a->isSeparator()) continue;
        const QList<QAction *> subs = MenuSubItems(a);
        if (subs.isEmpty()) {
            if (MenuItemTag(a) == tag) return a;
            continue;
        }
        if (includeParents && MenuItemTag(a) == tag) return a;
        if (QAction *found = findByTag(subs, tag, includeParents)) return found;
    }
    return nullptr;
}
} // namespace

QAction *FindMenuItemByTag(const QAction *item, int tag, bool includeParents)
{
    return findByTag(MenuSubItems(item), tag, includeParents);
}

QAction *FindPopupItemByTag(const QMenu *popup, int tag, bool includeParents)
{
    return findByTag(popup->actions(), tag, includeParents);
}

// --- Pager tabs --------------------------------------------------------------

void SetPagerTabsVisible(QTabWidget *pager, bool visible, bool zeroTabHeight)
{
    for (int i = 0; i < pager->count(); ++i) pager->setTabVisible(i, visible);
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
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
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
    std::vector<std::type_index> classes;
    for (QWidget *w : OpenForms())
        if (isOfClass(w)) {
            const std::type_index t(typeid(*w));
            if (std::find(classes.begin(), classes.end(), t) == classes.end()) classes.push_back(t);
        }
    for (const std::type_index &t : classes) {
        QWidget *first = FindOpenFormIf([&](QWidget *w) { return std::type_index(typeid(*w)) == t; });
        if (!first) continue;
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
    if (screens.size() != 1) return;
    const int screenWidth = screens.first().width();
    const int screenHeight = screens.first().height();
    QRect g = form->frameGeometry();
    int left = g.left();
    int top = g.top();
    int height = form->height();
    if (left + g.width() > screenWidth) left = screenWidth - g.width();
    if (left < 0) left = 0;
    if (top + g.height() > screenHeight - 20) top = screenHeight - 20 - g.height();
    if (top < 0) top = 0;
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
        if (!path.isEmpty() && QProcess::startDetached(path, {})) return;
    }
    RaiseError(QStringLiteral("Kalkulačka nenalezena"), MB_ICONWARNING);
}

QStringList GraphicFileFormats()
{
    QStringList out;
    for (const QByteArray &f : QImageReader::supportedImageFormats()) out << QString::fromLatin1(f).toLower();
    return out;
}

QByteArray FindGraphicClassByExt(const QString &ext)
{
    QString e = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        if (SameText(QString::fromLatin1(f), e)) return f;
    return QByteArray();
}

// --- Messages ----------------------------------------------------------------

namespace {
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty() && t.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return lines;
}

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
    const int iconBits = flags & 240;
    QStringList captions;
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
    default:
        captions = {QStringLiteral("OK")};
        results = {0};
        cancel = 0;
        break;
    }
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
    if (addStorno) captions << QStringLiteral("&Storno");
    dlg.SetButtons(captions);
    if (addStorno) {
        dlg.SetCancel(captions.size() - 1);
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
    if (result == dlg.Cancel() || (result == -1 && dlg.Cancel() == -1 && dlg.ButtonEscape == -1)) Abort();
    return result;
}
