// The program's own application object and visual services, so events pass
// the same exception boundary and dialogs the same services as in the program.
#include "ApplicationMX.h"
#include "CoreServices.h"
#include "WidgetsServices.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplicationMX app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pelvar"));
    TCoreServices core;
    TWidgetsServices widgets;
    ProvideVisualServices(core, widgets);
    InstallServices(std::move(core));
    InstallServices(std::move(widgets));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
