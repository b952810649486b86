/*
 * Checks a store that keeps at most one value per C++ type, found by type alone, with a null
 * pointer for a type not stored.
 */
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

TEST(ManagedState, TypesDoNotShareAnEntry)
{
    struct First {
        int value = 0;
    };
    struct Second {
        int value = 0;
    };
    ManagedState state;
    EXPECT_TRUE(state.manage<First>(First { 1 }));
    // First and Second have the same layout, so the null here shows that lookup goes by type, not
    // by shape.
    EXPECT_EQ(state.get<Second>(), nullptr);
    EXPECT_TRUE(state.manage<Second>(Second { 2 }));
    EXPECT_EQ(state.get<First>()->value, 1);
    EXPECT_EQ(state.get<Second>()->value, 2);
}
