// The program's own application object and visual services, so events pass
// the same exception boundary and dialogs the same services as in the program.
#include "ApplicationMX.h"
#include "CoreServices.h"
#include "SignalGuard.h"
#include "WidgetsServices.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplicationMX app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pelvar"));
    TCoreServices core;
    TWidgetsServices widgets;
    TSignalGuardServices signalGuard;
    ProvideVisualServices(core, widgets);
    ProvideSignalBoundary(signalGuard);
    InstallServices(std::move(core));
    InstallServices(std::move(widgets));
    InstallServices(std::move(signalGuard));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
