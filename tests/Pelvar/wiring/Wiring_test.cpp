#include "Wiring.h"

#include "ControlsServices.h"
#include "CoreServices.h"
#include "ReportPreviewServices.h"
#include "ShellServices.h"
#include "UrFormsServices.h"
#include "WidgetsServices.h"
#include "uHlaseniServices.h"
#include "uPrintUrServices.h"
#include "uUrServices.h"

#include <gtest/gtest.h>

namespace {
// "Struct.member" of every member, split by whether the installed services hold it.
template <class S>
void collect(const char *structName, QStringList &set, QStringList &empty)
{
    Services<S>().forEachMember([&](const char *member, bool isSet) {
        (isSet ? set : empty) << QString::fromLatin1(structName) + QLatin1Char('.') + QString::fromLatin1(member);
    });
}
} // namespace

TEST(Wiring, EveryServiceIsWiredOrKnownToWaitForItsLayer)
{
    ScopedServices<TCoreServices> core;
    ScopedServices<TWidgetsServices> widgets;
    ScopedServices<TControlsServices> controls;
    ScopedServices<TUrServices> records;
    ScopedServices<TShellServices> shell;
    ScopedServices<ReportPreviewServices> reportPreview;
    ScopedServices<TUrFormsServices> forms;
    ScopedServices<TPrintUrServices> printing;
    ScopedServices<THlaseniServices> hlaseni;
    WireServices();

    QStringList set, empty;
    collect<TCoreServices>("TCoreServices", set, empty);
    collect<TWidgetsServices>("TWidgetsServices", set, empty);
    collect<TControlsServices>("TControlsServices", set, empty);
    collect<TUrServices>("TUrServices", set, empty);
    collect<TShellServices>("TShellServices", set, empty);
    collect<ReportPreviewServices>("ReportPreviewServices", set, empty);
    collect<TUrFormsServices>("TUrFormsServices", set, empty);
    collect<TPrintUrServices>("TPrintUrServices", set, empty);
    collect<THlaseniServices>("THlaseniServices", set, empty);
    QStringList pending = PendingServices();
    empty.sort();
    pending.sort();
    // Nothing forgotten: an empty member waits for a layer not built yet, and
    // a wired one is no longer listed as waiting.
    EXPECT_EQ(empty, pending);
    EXPECT_FALSE(set.isEmpty());
}
