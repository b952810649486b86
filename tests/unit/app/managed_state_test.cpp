#include "app/allowed.h"
#include "app/application.h"
#include "app/managed_state.h"

#include <gtest/gtest.h>

using namespace zelvani::app;

TEST(ManagedState, OneEntryPerTypeAndTheFirstStays)
{
    struct Counter {
        int value = 0;
    };
    ManagedState state;
    EXPECT_EQ(state.get<Counter>(), nullptr);
    EXPECT_TRUE(state.manage<Counter>(Counter { 1 }));
    EXPECT_FALSE(state.manage<Counter>(Counter { 2 }));
    ASSERT_NE(state.get<Counter>(), nullptr);
    EXPECT_EQ(state.get<Counter>()->value, 1);
}

TEST(ManagedState, ApplicationStartsWithAnEmptyAllowedList)
{
    const auto config = zelvani::config::build_app_config();
    auto application = Application::create(config);
    ASSERT_TRUE(application) << application.error();
    auto* allowed = (*application)->state().get<Allowed>();
    ASSERT_NE(allowed, nullptr);
    EXPECT_TRUE(allowed->empty());
}
