/*
 * Joins the application object to the rest of the program: it catches exceptions at the edge of
 * Qt's event loop, fills the service tables with their visual functions and installs the Czech
 * texts of Qt. The Provide functions only store callbacks, which run later and read the screen,
 * the palette and the scaling factor at the time of each call. HandleBoundaryException is the
 * common end for exceptions from event delivery, from the signal guard and from the widgets' error
 * service. The translations need an existing application object, which becomes their parent.
 */
#include "ApplicationMX.h"

#include "AppUtilsMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "ProgressHookMX.h"
#include "ProxyNasDlg.h"
#include "SignalGuard.h"
#include "SynaUtilsMX.h"
#include "SysUtilsMX.h"
#include "TransferInfoWindow.h"
#include "WidgetsServices.h"
#include "uFormMX.h"
#include "uNaseptavac.h"
#include "uProgressBarMX.h"

#include "Colors.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QPalette>
#include <QTranslator>
#include <QScreen>

#include <memory>
#include <typeinfo>

namespace {
// The system colours (Windows' indices) that the application palette has a role for.
bool paletteRole(int index, QPalette::ColorGroup &group, QPalette::ColorRole &role)
{
    // Only the grey text (17) changes the group. For an index without a role the function returns
    // False and leaves role unset, so the result must be tested before role is used.
    group = QPalette::Active;
    switch (index) {
    case 4: role = QPalette::Window; return true;           // menu
    case 5: role = QPalette::Base; return true;             // window
    case 7: role = QPalette::WindowText; return true;       // menu text
    case 8: role = QPalette::Text; return true;             // window text
    case 13: role = QPalette::Highlight; return true;
    case 14: role = QPalette::HighlightedText; return true;
    case 15: role = QPalette::Button; return true;          // button face
    case 16: role = QPalette::Dark; return true;            // button shadow
    case 17: group = QPalette::Disabled; role = QPalette::Text; return true; // grey text
    case 18: role = QPalette::ButtonText; return true;
    case 20: role = QPalette::Light; return true;           // button highlight
    case 21: role = QPalette::Shadow; return true;          // 3D dark shadow
    case 22: role = QPalette::Midlight; return true;        // 3D light
    case 23: role = QPalette::ToolTipText; return true;     // info text
    case 24: role = QPalette::ToolTipBase; return true;     // info background
    case 26: role = QPalette::Link; return true;            // hot light
    default: return false;
    }
}
} // namespace

// QApplication keeps the reference to argc, so argc and argv must outlive this object.
TApplicationMX::TApplicationMX(int &argc, char **argv) : QApplication(argc, argv) {}

// Qt delivers events through this method, and exceptions must not travel through its event loop.
// One that escapes a handler is caught here and reported, and the program goes on with the next
// event.
bool TApplicationMX::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleBoundaryException(std::current_exception());
        // Tells Qt that the receiver did not handle the event.
        return false;
    }
}

// Lets code that knows only the two service tables reach windows, dialogs and screen data. The
// stored lambdas capture nothing, so they stay valid after this function returns.
void ProvideVisualServices(TCoreServices &core, TWidgetsServices &widgets)
{
    core.hideAutocompletePopups = [] { HideAllNaseptavac(nullptr); };
    core.flushKeyboardMessages = FlushKeyboardMessages;
    core.display = [](int &width, int &height, int &ppi, double &dpiFactor) {
        // Without a primary screen the width, height and resolution keep the values the caller
        // passed in; the factor is set in either case.
        if (const QScreen *s = QGuiApplication::primaryScreen()) {
            width = s->geometry().width();
            height = s->geometry().height();
            ppi = qRound(s->logicalDotsPerInch());
        }
        dpiFactor = DPIFactor();
    };
    core.screenColorDepth = [] {
        const QScreen *s = QGuiApplication::primaryScreen();
        return s ? s->depth() : 0;
    };
    // The isWidgetType test comes first because it is what makes the static_cast valid. The object
    // must not be null.
    core.isForm = [](const QObject *o) { return o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow(); };
    core.progressWindow = CreateProgressWindowMX;
    core.transferInfoWindow = CreateTransferInfoWindow;
    core.proxyDialog = ShowProxyNasDialog;
    // The log shows a text from whatever thread writes it: on the GUI thread.
    core.logMessage = [](const QString &text, int icon) {
        // With the application as context the call runs at once on the GUI thread and is queued
        // from any other, which does not wait for the box. The text is captured by value, as it
        // may be gone by then. The icon goes in as MsgBox flags, so 16 alone gives an error box
        // with a single OK. Without an application object the message is not shown.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [text, icon] { MsgBox(text, icon, QString()); });
    };
    // The palette's colour where it has one, else the standard scheme's.
    core.sysColor = [](int index) {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        // A palette exists only in a GUI application, so a console program gets the standard
        // scheme. The order counts too: group and role are filled by the last test, and the line
        // after the return relies on them.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !paletteRole(index, group, role))
            return DefaultSysColor(index);
        return QColorToTColor(QGuiApplication::palette().color(group, role));
    };
    widgets.handleError = HandleBoundaryException;
    // A wrong value is reported with the warning icon, not as an error.
    widgets.raiseValueError = [](const QString &message) { RaiseError(message, MB_ICONWARNING); };
}

// Exceptions from guarded slots thus end in the same handler as those caught in notify.
void ProvideSignalBoundary(TSignalGuardServices &guard)
{
    guard.handleException = HandleBoundaryException;
}

namespace {
// Qt 6 asks for these under a context of its own that "qtbase_cs" does not carry.
class QtCzechSupplementTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // The base class calls itself empty because no file was loaded. Answering False lets
    // installTranslator take it as a translator with content and announce the language change.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "no translation", and Qt then asks the next translator. The test for
        // a null source protects the comparison below.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !sourceText) return QString();
        static const struct {
            const char *english;
            const char *czech;
        } texts[] = {
            {"Drive", "Jednotka"},      {"File", "Soubor"},    {"Folder", "Složka"},
            {"File Folder", "Složka"}, {"Shortcut", "Zástupce"}, {"Alias", "Zástupce"},
            {"Unknown", "Neznámý"},
        };
        for (const auto &t : texts)
            if (qstrcmp(sourceText, t.english) == 0) return QString::fromUtf8(t.czech);
        return QString();
    }
};
} // namespace

// The caller either keeps the pointer or releases it to the parent, as InstallQtTranslations does;
// the object must not be left with both as owners.
std::unique_ptr<QTranslator> QtCzechSupplement(QObject *parent)
{
    return std::make_unique<QtCzechSupplementTranslator>(parent);
}

bool InstallQtTranslations()
{
    static QTranslator *translator = nullptr;
    // A repeated call installs nothing more and reports success. After a failed load the pointer
    // is still null, so the next call tries again.
    if (translator) return true;
    auto t = std::make_unique<QTranslator>(QCoreApplication::instance());
    // Loading comes before any installing: on failure the unique_ptr deletes the translator and
    // the application stays as it was.
    if (!t->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    // Translators installed later are asked first.
    QCoreApplication::installTranslator(QtCzechSupplement(QCoreApplication::instance()).release());
    // Being installed second, "qtbase_cs" is asked first, and the supplement answers only for
    // texts it does not have.
    QCoreApplication::installTranslator(t.get());
    // The application, its parent, deletes the translator from here on; the static pointer only
    // marks that the work is done.
    translator = t.release();
    return true;
}
