// The program: the folder it works in, the libraries joined, the start-up,
// the main window and the message loop, then the clean-up.

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Exception.h"
#include "LogMX.h"
#include "ProgramFolder.h"
#include "ShippedFilesDir.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "Wiring.h"
#include "uZavritSeznamy.h"
#include "uHlavniPvr.h"
#include "uStartPvr.h"
#include "uTabPvr.h"
#include "uUvod.h"

#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onTerminateSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &c, 1);
}

// PELVAR_QUIT_AFTER_START makes a run that only measures the start: with
// "app" the program ends as soon as its application object exists (the cost
// of loading it); with any other value it ends, as closed by the system,
// right after the main window was shown with its lists open and filled,
// and says "started" on standard output at that moment. The start-up
// benchmark times both.
QString quitAfterStart() { return qEnvironmentVariable("PELVAR_QUIT_AFTER_START"); }

void announceStarted()
{
    std::fputs("started\n", stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    TApplicationMX app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PELVAR"));
    SetAppVersion(QStringLiteral(PELVAR_VERSION));
    SetProgramArguments(QCoreApplication::arguments().mid(1));
    if (quitAfterStart() == QLatin1String("app")) {
        announceStarted();
        return 0;
    }
    // The standard dialogs (files, printing, colours) speak Czech with the program.
    InstallQtTranslations();

    WireServices();
    try {
        ProgramFolder &folder = ProgramFolder::create(ProgramFolder::defaultRoot(), ShippedFilesDir());
        folder.ensureRoot();
        folder.installShippedFiles();
    } catch (Exception &e) {
        MsgBox(e.message(), MB_ICONERROR);
        return 1;
    }

    std::unique_ptr<TfHlavniPvr> hlavni;
    {
        TfUvod uvod;
        uvod.show();
        uvod.repaint();
        InitAplikace(&uvod);
        if (TabPvr()) {
            uvod.SetText(QStringLiteral("Vytvářím hlavní okno..."));
            hlavni = std::make_unique<TfHlavniPvr>();
            hlavni->FormCreate();
            hlavni->Init();
            SetHlavniOknoUvolneni([&hlavni] {
                if (hlavni) hlavni->hide();
                ZavritSeznamy();
                hlavni.reset();
            });
        }
    }
    if (!TabPvr()) return 1;

    // The system's request to end (logout, kill) closes the program as its
    // window would, without the exit question.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, Guarded([&hlavni] {
            char c;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &c, 1);
            if (hlavni) hlavni->ZavritBezDotazu();
        }));
        std::signal(SIGTERM, onTerminateSignal);
        std::signal(SIGINT, onTerminateSignal);
    }

    hlavni->show();
    WriteLog(lsInfo, QStringLiteral("Hlavní okno je otevřené."));
    // Showing the window opened the lists; the queued call comes once the
    // window has had its first paint.
    if (!quitAfterStart().isEmpty())
        QTimer::singleShot(0, hlavni.get(), [&hlavni] {
            announceStarted();
            hlavni->ZavritBezDotazu();
        });
    const int rc = app.exec();
    UkonciAplikaci();
    return rc;
}
