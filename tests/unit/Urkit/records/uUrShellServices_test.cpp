/*
 * Checks that the shell services are reached through a hook in TUrServices. With no hook the
 * pointer is null and the name lookup gives a fixed text; once the hook returns the fake, calls
 * reach it with their arguments.
 */
#include "FakeUrShellServices.h"

#include "uUrServices.h"

#include <gtest/gtest.h>

TEST(UrShellServices, NoneUntilTheShellInstallsThem)
{
    EXPECT_EQ(UrShellServices(), nullptr);
    EXPECT_EQ(ExceptDlgJmenoUziv(), QStringLiteral("<není k dispozici>"));

    FakeUrShellServices fake;
    fake.backupFileName = QStringLiteral("/z/Pvr.zip");
    ScopedServices<TUrServices> services;
    services->shell = [&fake] { return &fake; };
    EXPECT_EQ(UrShellServices()->Backup(1, aplPelvar, QStringLiteral("Pvr_01_0001"), QStringLiteral("/z/"), true, 14, true),
              QStringLiteral("/z/Pvr.zip"));
    UrShellServices()->PendingRefresh();
    EXPECT_EQ(fake.calls, QStringList({QStringLiteral("Backup 1 6 Pvr_01_0001 /z/ 1 14 1"), QStringLiteral("PendingRefresh")}));
}
