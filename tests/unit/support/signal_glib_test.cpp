#include "support/gobject_ptr_glib.h"
#include "support/signal_glib.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

namespace zelvani::support {
namespace {

struct Counter {
    int calls = 0;
};

void on_cancelled(GCancellable*, gpointer data)
{
    ++static_cast<Counter*>(data)->calls;
}

GCallback counting()
{
    return G_CALLBACK(on_cancelled);
}

// "cancelled" is emitted once per cancel; a reset makes the next cancel
// emit again.
void emit(GCancellable* cancellable)
{
    g_cancellable_reset(cancellable);
    g_cancellable_cancel(cancellable);
}

TEST(ConnectSharing, HandlersKeepWhatTheyPointAtUntilTheLastOneEnds)
{
    auto instance = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    auto counter = std::make_shared<Counter>();
    const std::weak_ptr<Counter> watch = counter;
    const gulong first = connect_sharing(instance.get(), "cancelled", counting(), counter);
    connect_sharing(instance.get(), "cancelled", counting(), std::move(counter));

    // The owner that made it has let go; the handlers still reach it.
    emit(instance.get());
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->calls, 2);

    // One handler ending leaves the other with its share.
    g_signal_handler_disconnect(instance.get(), first);
    emit(instance.get());
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->calls, 3);

    // Freed with the last handler, here with its instance.
    instance = {};
    EXPECT_TRUE(watch.expired());
}

TEST(ConnectSharing, AHandlerEndsWithTheObjectItLivesFor)
{
    auto instance = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    auto alive_while = GObjectPtr<GObject>::adopt(G_OBJECT(g_cancellable_new()));
    auto counter = std::make_shared<Counter>();
    connect_sharing(instance.get(), "cancelled", counting(), counter, alive_while.get());

    emit(instance.get());
    EXPECT_EQ(counter->calls, 1);

    const std::weak_ptr<Counter> watch = counter;
    counter.reset();
    alive_while = {};
    // Disconnected and its share let go, though its instance lives on.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(
        g_signal_has_handler_pending(instance.get(), g_signal_lookup("cancelled", G_TYPE_CANCELLABLE), 0, FALSE));
}

} // namespace
} // namespace zelvani::support
