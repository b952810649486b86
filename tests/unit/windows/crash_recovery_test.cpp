#include "windows/crash_recovery.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::windows;

TEST(CrashRecovery, OneRetryPagePerCrashAndBackoffForACrashingRetryPage)
{
    using namespace std::chrono_literals;
    using Delay = CrashRecovery::Delay;
    CrashRecovery recovery;
    EXPECT_EQ(recovery.on_crash(), Delay::zero());
    // The retry page keeps dying before it loads: each reload waits longer.
    const Delay backoff[] = { 1s, 2s, 4s, 8s, 16s, 32s, 32s, 32s };
    for (const Delay want : backoff)
        EXPECT_EQ(recovery.on_crash(), want);
    // Once a page has loaded, the next crash is answered at once again.
    recovery.on_page_loaded();
    EXPECT_EQ(recovery.on_crash(), Delay::zero());
    EXPECT_EQ(recovery.on_crash(), 1s);
    recovery.on_page_loaded();
    EXPECT_EQ(recovery.on_crash(), Delay::zero());
}
