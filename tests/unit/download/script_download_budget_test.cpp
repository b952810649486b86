#include "download/script_download_budget.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::download;
using namespace std::chrono_literals;

TEST(ScriptDownloadBudget, ABurstThenOneEveryTwoMinutesAndClicksAlwaysGoAhead)
{
    const auto start = ScriptDownloadBudget::Clock::time_point {} + 100h;
    ScriptDownloadBudget budget;
    int admitted = 0;
    // A download every half second for a minute, across any number of
    // reloads: nothing but time refills the budget.
    for (int i = 0; i < 120; ++i)
        admitted += budget.admit(Trigger::Script, start + i * 500ms) ? 1 : 0;
    EXPECT_EQ(admitted, 3);

    // The user's own downloads go ahead with the budget spent, and neither
    // use it up nor refill it.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(budget.admit(Trigger::UserGesture, start + 1min));
    EXPECT_FALSE(budget.admit(Trigger::Script, start + 1min));

    // Spent, it comes back one download every two minutes.
    EXPECT_FALSE(budget.admit(Trigger::Script, start + 119s));
    EXPECT_TRUE(budget.admit(Trigger::Script, start + 120s));
    EXPECT_FALSE(budget.admit(Trigger::Script, start + 121s));
    EXPECT_TRUE(budget.admit(Trigger::Script, start + 240s));

    // A long quiet spell gives the burst back, and no more.
    admitted = 0;
    for (int i = 0; i < 10; ++i)
        admitted += budget.admit(Trigger::Script, start + 1h) ? 1 : 0;
    EXPECT_EQ(admitted, 3);
}

TEST(UserNavigations, EachVouchesForOneDownloadOfItsAddressSoonAfter)
{
    const auto start = UserNavigations::Clock::time_point {} + 100h;
    UserNavigations navigations;
    navigations.note("http://127.0.0.1/export.csv", start);
    navigations.note("http://127.0.0.1/export.csv", start);
    navigations.note("blob:http://127.0.0.1/9f0c", start);

    EXPECT_FALSE(navigations.take("http://127.0.0.1/other.csv", start + 1s));
    EXPECT_EQ(navigations.take("http://127.0.0.1/export.csv", start + 1s), start);
    EXPECT_TRUE(navigations.take("http://127.0.0.1/export.csv", start + 1s).has_value());
    EXPECT_FALSE(navigations.take("http://127.0.0.1/export.csv", start + 1s)); // two clicks, two downloads

    // Too late: the click is not taken for one made now.
    EXPECT_FALSE(navigations.take("blob:http://127.0.0.1/9f0c", start + UserNavigations::validity + 1s));

    // Only the latest are kept.
    for (std::size_t i = 0; i <= UserNavigations::remembered; ++i)
        navigations.note("http://127.0.0.1/" + std::to_string(i), start);
    EXPECT_FALSE(navigations.take("http://127.0.0.1/0", start));
    EXPECT_TRUE(navigations.take("http://127.0.0.1/1", start).has_value());
}
