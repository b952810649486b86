#include "support/run_on_main_glib.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace zelvani::support;

// Work posted from a worker thread runs on the default context, until the
// event loop has ended; after that it is refused and released, never run.
// Work that may run now runs before its caller goes on on the main thread,
// and waits for the loop on any other. One test, because ending the loop
// cannot be undone within a process.
TEST(RunOnMain, RunsPostedWorkUntilTheLoopHasEnded)
{
    mark_main_thread();
    int ran = 0;
    bool posted = false;
    std::thread([&] { posted = run_on_main([&ran] { ++ran; }); }).join();
    EXPECT_TRUE(posted);
    while (g_main_context_iteration(nullptr, FALSE)) {}
    EXPECT_EQ(ran, 1);

    EXPECT_TRUE(run_on_main_now_or_later([&ran] { ++ran; }));
    EXPECT_EQ(ran, 2);
    std::thread([&] { posted = run_on_main_now_or_later([&ran] { ++ran; }); }).join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(ran, 2);
    while (g_main_context_iteration(nullptr, FALSE)) {}
    EXPECT_EQ(ran, 3);

    stop_main_work();
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    std::thread([&, held = std::move(held)]() mutable {
        posted = run_on_main([&ran, held = std::move(held)] { ++ran; });
    }).join();
    EXPECT_FALSE(posted);
    while (g_main_context_iteration(nullptr, FALSE)) {}
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(watch.expired());
}
