#include "support/recent_starts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using zelvani::support::RecentStarts;
using namespace std::chrono_literals;

namespace {

using Starts = RecentStarts<int>;
const auto start = Starts::Clock::time_point {} + 100h;

} // namespace

TEST(RecentStarts, GoodUntilTheValidityEndsIncludingItsLastMoment)
{
    struct Case {
        Starts::Clock::duration later;
        bool taken;
    };
    const Case cases[] = {
        { 0s, true }, { 10s - 1ns, true }, { 10s, true }, { 10s + 1ns, false }, { 1h, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.later.count());
        Starts starts(4, 10s);
        starts.note("https://bond.example/a", 7, start);
        const auto taken = starts.take("https://bond.example/a", start + c.later);
        ASSERT_EQ(taken.has_value(), c.taken);
        if (taken) {
            EXPECT_EQ(taken->value, 7);
            EXPECT_EQ(taken->at, start);
        }
    }
}

TEST(RecentStarts, EachIsTakenOnceAndOnlyForItsOwnAddress)
{
    Starts starts(4, 10s);
    EXPECT_FALSE(starts.take("https://bond.example/a", start)); // nothing noted
    starts.note("https://bond.example/a", 1, start);
    EXPECT_FALSE(starts.take("https://bond.example/a?", start));
    EXPECT_FALSE(starts.take("https://bond.example/A", start));
    EXPECT_FALSE(starts.take("", start));
    // Asking for another address used nothing up.
    EXPECT_EQ(starts.take("https://bond.example/a", start)->value, 1);
    EXPECT_FALSE(starts.take("https://bond.example/a", start));
}

TEST(RecentStarts, TheSameAddressTwiceIsTwoStartsTakenOldestFirst)
{
    Starts starts(4, 10s);
    starts.note("https://bond.example/a", 1, start);
    starts.note("https://bond.example/b", 2, start + 1s);
    starts.note("https://bond.example/a", 3, start + 2s);
    const auto first = starts.take("https://bond.example/a", start + 3s);
    const auto second = starts.take("https://bond.example/a", start + 3s);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(first->at, start);
    EXPECT_EQ(second->value, 3);
    EXPECT_EQ(second->at, start + 2s);
    EXPECT_FALSE(starts.take("https://bond.example/a", start + 3s));
    EXPECT_EQ(starts.take("https://bond.example/b", start + 3s)->value, 2);

    // Once the older has expired, the newer one is still there.
    starts.note("https://bond.example/a", 4, start);
    starts.note("https://bond.example/a", 5, start + 5s);
    EXPECT_EQ(starts.take("https://bond.example/a", start + 12s)->value, 5);
    EXPECT_FALSE(starts.take("https://bond.example/a", start + 12s));
}

TEST(RecentStarts, PastTheCapacityTheOldestIsForgotten)
{
    Starts starts(3, 10s);
    for (int i = 0; i < 4; ++i)
        starts.note("https://bond.example/" + std::to_string(i), i, start + std::chrono::seconds(i));
    EXPECT_FALSE(starts.take("https://bond.example/0", start + 4s));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(starts.take("https://bond.example/" + std::to_string(i), start + 4s)->value, i);

    // A taken one frees its place: three more fit beside none.
    starts.note("https://bond.example/x", 10, start);
    starts.note("https://bond.example/y", 11, start);
    starts.note("https://bond.example/z", 12, start);
    EXPECT_EQ(starts.take("https://bond.example/x", start)->value, 10);
    starts.note("https://bond.example/w", 13, start);
    EXPECT_EQ(starts.take("https://bond.example/y", start)->value, 11);
}

TEST(RecentStarts, ACapacityOfOneKeepsTheLastOnly)
{
    // A fixed key stands for "no address": the last one noted, whatever it was.
    Starts last(1, 10s);
    last.note("", 1, start);
    last.note("", 2, start + 1s);
    const auto taken = last.take("", start + 2s);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->value, 2);
    EXPECT_EQ(taken->at, start + 1s);
    EXPECT_FALSE(last.take("", start + 2s));

    // A newer address replaces an older one's start altogether.
    last.note("https://bond.example/a", 1, start);
    last.note("https://bond.example/b", 2, start);
    EXPECT_FALSE(last.take("https://bond.example/a", start));
    EXPECT_EQ(last.take("https://bond.example/b", start)->value, 2);
}

TEST(RecentStarts, ACapacityOfNoneKeepsNothing)
{
    Starts none(0, 10s);
    none.note("https://bond.example/a", 1, start);
    EXPECT_FALSE(none.take("https://bond.example/a", start));
}
