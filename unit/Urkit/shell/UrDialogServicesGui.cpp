#include "UrDialogServicesGui.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "uFormInfo.h"
#include "uUrAktualizaceProgramu.h"
#include "uUrServices.h"

#include <QApplication>
#include <QPointer>

namespace {

// The one information window the data modules show; a new text replaces the old.
QPointer<TfFormInfo> &infoWindow()
{
    static QPointer<TfFormInfo> window;
    return window;
}

} // namespace

void ProvideShellDialogs(TUrServices &records)
{
    records.userDialog = [](const QString &caption, int icon, const QString &text, const QStringList &buttons) {
        try {
            return UserDialog(text, caption, buttons, false, icon);
        } catch (const EAbort &) {
            return -1;
        }
    };
    records.askYesNo = [](const QString &text, int icon) { return MsgBox(text, MB_YESNO | icon) == IDYES; };
    records.showInfo = [](const QString &text) {
        // No window without a running GUI application (the end of a run, a tool).
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
        QPointer<TfFormInfo> &window = infoWindow();
        if (window)
            window->Info(text);
        else
            window = ShowFormInfo(text);
    };
    records.hideInfo = [] { delete infoWindow().data(); };
    records.runUpdateScript = [](const QString &fileName) { SpustitAktualizacniSkript(fileName); };
}
