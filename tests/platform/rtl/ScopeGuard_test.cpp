/*
 * Checks guards that run a callable when their scope ends, using counters captured by reference
 * and read after the scope has closed. An exit guard runs its callable on normal exit and on a
 * throw unless it was dismissed; a failure guard stays idle on normal exit. The last test decides
 * which exception the caller sees when work and clean-up both throw.
 */
#include "ScopeGuard.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(ScopeGuard, ExitCleanupRunsOnEveryWayOut)
{
    int runs = 0;
    {
        const auto g = OnScopeExit([&runs] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(
        {
            const auto g = OnScopeExit([&runs] { ++runs; });
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(runs, 2);
    {
        auto g = OnScopeExit([&runs] { ++runs; });
        // A dismissed guard drops its callable, so the count stays at the 2 reached above.
        g.dismiss();
    }
    EXPECT_EQ(runs, 2);
}

TEST(ScopeGuard, FailureCleanupRunsOnlyWhenAnExceptionLeaves)
{
    int undone = 0;
    {
        const auto g = OnScopeFailure([&undone] { ++undone; });
    }
    EXPECT_EQ(undone, 0);
    EXPECT_THROW(
        {
            const auto g = OnScopeFailure([&undone] { ++undone; });
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(undone, 1);
}

TEST(ScopeGuard, TheFirstFailureIsTheOneReported)
{
    // A clean-up failing while the work's exception leaves: the work's exception wins.
    try {
        // An exception that escaped a destructor during unwinding would end the program through
        // std::terminate, so the guard has to hold back the logic_error here.
        const auto g = OnScopeExit([] { throw std::logic_error("clean-up failed"); });
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "work failed");
    } catch (...) {
        ADD_FAILURE() << "the clean-up's failure replaced the work's";
    }
    // After work that succeeded, the clean-up's own failure is reported.
    EXPECT_THROW(
        {
            const auto g = OnScopeExit([] { throw std::logic_error("clean-up failed"); });
        },
        std::logic_error);
}
