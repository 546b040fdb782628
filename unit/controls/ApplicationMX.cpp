#include "ApplicationMX.h"

#include "AppUtilsMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "LogMX.h"
#include "ProgressHookMX.h"
#include "ProxyNasDlg.h"
#include "SynaUtilsMX.h"
#include "SysUtilsMX.h"
#include "TransferInfoWindow.h"
#include "WidgetsServices.h"
#include "uExceptDlgMX.h"
#include "uFormMX.h"
#include "uNaseptavac.h"
#include "uProgressBarMX.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QTranslator>
#include <QScreen>

#include <memory>
#include <typeinfo>

namespace {
bool &inHandler()
{
    static bool busy = false;
    return busy;
}
} // namespace

TApplicationMX::TApplicationMX(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplicationMX::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleBoundaryException(std::current_exception());
        return false;
    }
}

void DefaultAppExceptionHandler(Exception &e)
{
    if (dynamic_cast<EAbort *>(&e)) return;
    if (auto *err = dynamic_cast<EErrorMX *>(&e)) {
        if (err->ZapsatWarning()) WriteLog(lsWarning, err->message());
        MsgBox(err->message(), err->Ikona(), QString());
        return;
    }
    WriteLog(lsError, QStringLiteral("Výjimka %1: %2").arg(e.className(), e.message()));
    QString report;
    TfExceptDlgMX::ShowException(e, 0, &report);
    if (!report.isEmpty()) WriteLog(lsError, report, true);
}

void HandleBoundaryException(std::exception_ptr p) noexcept
{
    try {
        try {
            std::rethrow_exception(p);
        } catch (Exception &e) {
            if (dynamic_cast<EAbort *>(&e)) return;
            if (inHandler()) {
                // An error while an error is being shown: log it, show nothing more.
                WriteLog(lsError, QStringLiteral("Výjimka %1: %2").arg(e.className(), e.message()));
                return;
            }
            inHandler() = true;
            struct Clear {
                ~Clear() { inHandler() = false; }
            } clear;
            if (const auto &handler = ControlsServices().appExceptionHandler) handler(e);
            else DefaultAppExceptionHandler(e);
        } catch (const std::exception &e) {
            HandleBoundaryException(std::make_exception_ptr(Exception(QString::fromLocal8Bit(e.what()))));
        } catch (...) {
            HandleBoundaryException(std::make_exception_ptr(Exception(QStringLiteral("Neznámá výjimka"))));
        }
    } catch (...) {
        // The handler itself failed, or the exception is of no known type.
    }
}

void ProvideVisualServices(TCoreServices &core, TWidgetsServices &widgets)
{
    core.hideAutocompletePopups = [] { HideAllNaseptavac(nullptr); };
    core.flushKeyboardMessages = FlushKeyboardMessages;
    core.display = [](int &width, int &height, int &ppi, double &dpiFactor) {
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
    core.isForm = [](const QObject *o) { return o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow(); };
    core.progressWindow = CreateProgressWindowMX;
    core.transferInfoWindow = CreateTransferInfoWindow;
    core.proxyDialog = ShowProxyNasDialog;
    // The log shows a text from whatever thread writes it: on the GUI thread.
    core.logMessage = [](const QString &text, int icon) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [text, icon] { MsgBox(text, icon, QString()); });
    };
    widgets.handleError = HandleBoundaryException;
}

bool InstallQtTranslations()
{
    static QTranslator *translator = nullptr;
    if (translator) return true;
    auto t = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(t.get());
    translator = t.release();
    return true;
}
