#include "download/script_download_budget.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::download;
using namespace std::chrono_literals;

TEST(ScriptDownloadBudget, ScriptsGetTheBudgetPerPageAndClicksAlwaysGoAhead)
{
    ScriptDownloadBudget budget;
    int admitted = 0;
    for (int i = 0; i < 50; ++i)
        admitted += budget.admit(Trigger::Script) ? 1 : 0;
    EXPECT_EQ(admitted, 3);

    // The user's own downloads go ahead with the budget spent, and use up nothing.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(budget.admit(Trigger::UserGesture));
    EXPECT_FALSE(budget.admit(Trigger::Script));

    budget.new_page();
    EXPECT_TRUE(budget.admit(Trigger::UserGesture));
    EXPECT_TRUE(budget.admit(Trigger::Script));
    EXPECT_TRUE(budget.admit(Trigger::Script));
    EXPECT_TRUE(budget.admit(Trigger::Script));
    EXPECT_FALSE(budget.admit(Trigger::Script));
}

TEST(UserNavigations, EachVouchesForOneDownloadOfItsAddressSoonAfter)
{
    const auto start = UserNavigations::Clock::time_point {} + 100h;
    UserNavigations navigations;
    navigations.note("http://127.0.0.1/export.csv", start);
    navigations.note("http://127.0.0.1/export.csv", start);
    navigations.note("blob:http://127.0.0.1/9f0c", start);

    EXPECT_FALSE(navigations.take("http://127.0.0.1/other.csv", start + 1s));
    EXPECT_TRUE(navigations.take("http://127.0.0.1/export.csv", start + 1s));
    EXPECT_TRUE(navigations.take("http://127.0.0.1/export.csv", start + 1s));
    EXPECT_FALSE(navigations.take("http://127.0.0.1/export.csv", start + 1s)); // two clicks, two downloads

    // Too late: the click is not taken for one made now.
    EXPECT_FALSE(navigations.take("blob:http://127.0.0.1/9f0c", start + UserNavigations::validity + 1s));

    // Only the latest are kept.
    for (std::size_t i = 0; i <= UserNavigations::remembered; ++i)
        navigations.note("http://127.0.0.1/" + std::to_string(i), start);
    EXPECT_FALSE(navigations.take("http://127.0.0.1/0", start));
    EXPECT_TRUE(navigations.take("http://127.0.0.1/1", start));
}
