#include "support/main_loop_later_glib.h"

#include "support/run_on_main_glib.h"

#include <glib-object.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace zelvani::support;

namespace {

void run_pending_work()
{
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

} // namespace

// Work for an object runs with it while it lives, and is dropped unrun
// once it has been finalized; the source can still be taken back unrun.
TEST(RunLater, RunsWhileTheObjectLivesAndNotAfter)
{
    mark_main_thread();
    std::vector<GObject*> ran_with;
    auto* kept = static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr));
    auto* gone = static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr));
    const auto note = [&ran_with](GObject* object) { ran_with.push_back(object); };
    run_later_while_alive<GObject>(kept, std::chrono::milliseconds::zero(), note);
    run_later_while_alive<GObject>(gone, std::chrono::milliseconds::zero(), note);
    g_object_unref(gone);
    int removed_ran = 0;
    g_source_remove(run_later(std::chrono::milliseconds::zero(), [&removed_ran] { ++removed_ran; }));
    run_pending_work();
    EXPECT_EQ(ran_with, std::vector<GObject*> { kept });
    EXPECT_EQ(removed_ran, 0);
    g_object_unref(kept);
}
