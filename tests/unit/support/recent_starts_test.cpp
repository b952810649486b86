/*
 * Tests a store that notes values under an address with a time and hands each one back once, while
 * it is still valid. The tests pass their own time points, so expiry is checked to the nanosecond
 * without waiting. They cover the end of the validity, exact matching of addresses, the order
 * among equal addresses, and what is dropped when the store is full, down to capacities of one and
 * none.
 */
#include "support/recent_starts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using zelvani::support::RecentStarts;
using namespace std::chrono_literals;

namespace {

using Starts = RecentStarts<int>;
const auto base_time = Starts::Clock::time_point {} + 100h;

} // namespace

TEST(RecentStarts, GoodUntilTheValidityEndsIncludingItsLastMoment)
{
    struct Case {
        Starts::Clock::duration later;
        bool taken;
    };
    // Valid for 10 s, limit included: at exactly 10 s the start is still given out, one nanosecond
    // later it is not.
    const Case cases[] = {
        { 0s, true }, { 10s - 1ns, true }, { 10s, true }, { 10s + 1ns, false }, { 1h, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.later.count());
        Starts starts(4, 10s);
        starts.note("https://bond.example/a", 7, base_time);
        const auto taken = starts.take("https://bond.example/a", base_time + c.later);
        ASSERT_EQ(taken.has_value(), c.taken);
        if (taken) {
            EXPECT_EQ(taken->value, 7);
            EXPECT_EQ(taken->at, base_time);
        }
    }
}

TEST(RecentStarts, EachIsTakenOnceAndOnlyForItsOwnAddress)
{
    Starts starts(4, 10s);
    EXPECT_FALSE(starts.take("https://bond.example/a", base_time)); // nothing noted
    starts.note("https://bond.example/a", 1, base_time);
    // Addresses must match exactly: an added question mark or a capital letter makes it a
    // different one.
    EXPECT_FALSE(starts.take("https://bond.example/a?", base_time));
    EXPECT_FALSE(starts.take("https://bond.example/A", base_time));
    EXPECT_FALSE(starts.take("", base_time));
    // Asking for another address used nothing up.
    EXPECT_EQ(starts.take("https://bond.example/a", base_time)->value, 1);
    EXPECT_FALSE(starts.take("https://bond.example/a", base_time));
}

TEST(RecentStarts, TheSameAddressTwiceIsTwoStartsTakenOldestFirst)
{
    Starts starts(4, 10s);
    starts.note("https://bond.example/a", 1, base_time);
    starts.note("https://bond.example/b", 2, base_time + 1s);
    starts.note("https://bond.example/a", 3, base_time + 2s);
    const auto first = starts.take("https://bond.example/a", base_time + 3s);
    const auto second = starts.take("https://bond.example/a", base_time + 3s);
    // Both are dereferenced below, so the test has to stop here if either is empty.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(first->at, base_time);
    EXPECT_EQ(second->value, 3);
    EXPECT_EQ(second->at, base_time + 2s);
    EXPECT_FALSE(starts.take("https://bond.example/a", base_time + 3s));
    EXPECT_EQ(starts.take("https://bond.example/b", base_time + 3s)->value, 2);

    // Once the older has expired, the newer one is still there.
    starts.note("https://bond.example/a", 4, base_time);
    starts.note("https://bond.example/a", 5, base_time + 5s);
    // At 12 s value 4, noted at 0 s, is past its 10 s, while value 5, noted at 5 s, is only 7 s
    // old.
    EXPECT_EQ(starts.take("https://bond.example/a", base_time + 12s)->value, 5);
    EXPECT_FALSE(starts.take("https://bond.example/a", base_time + 12s));
}

TEST(RecentStarts, PastTheCapacityTheOldestIsForgotten)
{
    Starts starts(3, 10s);
    // Four notes into room for three: noting 3 pushes out 0, and 1 to 3 stay.
    for (int i = 0; i < 4; ++i)
        starts.note("https://bond.example/" + std::to_string(i), i, base_time + std::chrono::seconds(i));
    EXPECT_FALSE(starts.take("https://bond.example/0", base_time + 4s));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(starts.take("https://bond.example/" + std::to_string(i), base_time + 4s)->value, i);

    // A taken one frees its place: three more fit beside none.
    starts.note("https://bond.example/x", 10, base_time);
    starts.note("https://bond.example/y", 11, base_time);
    starts.note("https://bond.example/z", 12, base_time);
    EXPECT_EQ(starts.take("https://bond.example/x", base_time)->value, 10);
    // With x taken, y and z are left, so w gets the third place and y must not be pushed out.
    starts.note("https://bond.example/w", 13, base_time);
    EXPECT_EQ(starts.take("https://bond.example/y", base_time)->value, 11);
}

TEST(RecentStarts, ACapacityOfOneKeepsTheLastOnly)
{
    // A fixed key stands for "no address": the last one noted, whatever it was.
    Starts last(1, 10s);
    last.note("", 1, base_time);
    last.note("", 2, base_time + 1s);
    const auto taken = last.take("", base_time + 2s);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->value, 2);
    EXPECT_EQ(taken->at, base_time + 1s);
    EXPECT_FALSE(last.take("", base_time + 2s));

    // A newer address replaces an older one's base_time altogether.
    last.note("https://bond.example/a", 1, base_time);
    // Both notes carry the same time, so it is the order of noting that decides which one goes.
    last.note("https://bond.example/b", 2, base_time);
    EXPECT_FALSE(last.take("https://bond.example/a", base_time));
    EXPECT_EQ(last.take("https://bond.example/b", base_time)->value, 2);
}

TEST(RecentStarts, ACapacityOfNoneKeepsNothing)
{
    Starts none(0, 10s);
    // With no room at all, noting must also cope with having no older entry to drop.
    none.note("https://bond.example/a", 1, base_time);
    EXPECT_FALSE(none.take("https://bond.example/a", base_time));
}
