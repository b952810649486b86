#include "download/script_download_budget.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::download;
using namespace std::chrono_literals;

TEST(ScriptDownloadBudget, TheUsersDownloadsAlwaysGoAheadAndLeaveTheBudgetAlone)
{
    const auto start = ScriptDownloadBudget::Clock::time_point {} + 100h;
    ScriptDownloadBudget budget;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(budget.admit(Trigger::UserGesture, start));
    for (int i = 0; i < ScriptDownloadBudget::burst; ++i)
        EXPECT_TRUE(budget.admit(Trigger::Script, start));
    EXPECT_FALSE(budget.admit(Trigger::Script, start));
    // Spent, it stops no download of the user's.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(budget.admit(Trigger::UserGesture, start + 1min));
    EXPECT_FALSE(budget.admit(Trigger::Script, start + 1min));
}

TEST(UserNavigations, EachVouchesForItsOwnAddressWithTheMomentItBegan)
{
    const auto start = UserNavigations::Clock::time_point {} + 100h;
    UserNavigations navigations;
    navigations.note("http://127.0.0.1/export.csv", start);
    navigations.note("blob:http://127.0.0.1/9f0c", start + 1s);
    EXPECT_FALSE(navigations.take("http://127.0.0.1/other.csv", start + 2s));
    EXPECT_FALSE(navigations.take("blob:http://127.0.0.1/9f0", start + 2s));
    EXPECT_EQ(navigations.take("blob:http://127.0.0.1/9f0c", start + 2s), start + 1s);
    EXPECT_EQ(navigations.take("http://127.0.0.1/export.csv", start + 2s), start);
}
