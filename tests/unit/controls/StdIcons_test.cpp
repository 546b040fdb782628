/*
 * Loads each standard icon in its default form and again at 16 pixels, where the first size on
 * offer must be 16 by 16.
 */
#include "StdIcons.h"

#include <gtest/gtest.h>

TEST(StdIcons, EveryKindLoadsInTheAskedSize)
{
    for (auto kind : {StdIconKind::Application, StdIconKind::Error, StdIconKind::Information, StdIconKind::Question,
                      StdIconKind::Warning}) {
        EXPECT_FALSE(LoadStdIcon(kind).isNull()) << static_cast<int>(kind);
        const QIcon sized = LoadStdIconSize(16, kind);
        ASSERT_FALSE(sized.availableSizes().isEmpty());
        EXPECT_EQ(sized.availableSizes().first(), QSize(16, 16));
    }
}
