// The limits each wrapper over support's RateLimit and RecentStarts gives
// its helper, measured from outside through the wrapper's own calls, in one
// table. The helpers' tests prove take-once, expiry, capacity and burst once;
// this proves each wrapper hands its helper the numbers the docs state, and
// keeps a change of one a deliberate change here. A wrapper's rules of its
// own are tested beside it.
#include "download/script_download_budget.h"
#include "navigation/launch_budget.h"
#include "navigation/main_frame_clicks.h"
#include "navigation/redirect_memo.h"
#include "windows/print_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

using namespace std::chrono_literals;

namespace {

using Clock = zelvani::support::RateLimit::Clock;
static_assert(std::is_same_v<Clock, zelvani::support::RecentStarts<int>::Clock>);
const auto wrapper_start = Clock::time_point {} + 100h;

// One unasked take from a fresh wrapper's budget: no press, no gesture.
using Take = std::function<bool(Clock::time_point)>;

template <typename Wrapper>
std::function<Take()> fresh_budget(std::function<bool(Wrapper&, Clock::time_point)> take)
{
    return [take] {
        auto wrapper = std::make_shared<Wrapper>();
        return [wrapper, take](Clock::time_point now) { return take(*wrapper, now); };
    };
}

struct BudgetRow {
    const char* name;
    std::function<Take()> fresh;
    int burst;
    Clock::duration interval;
};

TEST(WrapperLimits, EachBudgetHasItsBurstAndInterval)
{
    zelvani::support::RealPresses no_presses;
    const BudgetRow rows[] = {
        { "launches", fresh_budget<zelvani::navigation::LaunchBudget>([&](auto& budget, Clock::time_point now) {
              return budget.try_launch(zelvani::navigation::Gesture::None, now, no_presses, now);
          }),
          3, 2min },
        { "scripts' downloads",
          fresh_budget<zelvani::download::ScriptDownloadBudget>([](auto& budget, Clock::time_point now) {
              return budget.admit(zelvani::download::Trigger::Script, now);
          }),
          3, 2min },
        { "page's prints", fresh_budget<zelvani::windows::PrintBudget>([&](auto& budget, Clock::time_point now) {
              return budget.try_print(no_presses, now);
          }),
          2, 2min },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Take take = row.fresh();
        int burst = 0;
        while (burst <= 100 && take(wrapper_start))
            ++burst;
        EXPECT_EQ(burst, row.burst);
        EXPECT_FALSE(take(wrapper_start + row.interval - 1ns));
        EXPECT_TRUE(take(wrapper_start + row.interval));
        EXPECT_FALSE(take(wrapper_start + row.interval));
    }
}

// A fresh memo seen through its wrapper: note the i-th of some distinct
// starts it keeps (the user's, where that matters), and ask whether the i-th
// is still there, which takes it.
struct Memo {
    std::function<void(int, Clock::time_point)> note;
    std::function<bool(int, Clock::time_point)> take;
};

std::string address(int i)
{
    return "https://elsewhere.example/" + std::to_string(i);
}

zelvani::url::Url url_of(int i)
{
    return *zelvani::url::Url::parse(address(i));
}

struct MemoRow {
    const char* name;
    std::function<Memo()> fresh;
    Clock::duration validity;
    std::size_t capacity;
};

TEST(WrapperLimits, EachMemoHasItsValidityAndCapacity)
{
    using namespace zelvani::navigation;
    using zelvani::download::UserNavigations;
    const MemoRow rows[] = {
        { "navigation starts",
          [] {
              auto starts = std::make_shared<NavigationStarts>();
              return Memo {
                  [starts](int i, Clock::time_point now) {
                      starts->note(address(i), { Gesture::User, RequestMethod::Get }, now);
                  },
                  [starts](int i, Clock::time_point now) {
                      return starts->take(address(i), now).gesture == Gesture::User;
                  },
              };
          },
          10s, 8 },
        { "user navigations",
          [] {
              auto navigations = std::make_shared<UserNavigations>();
              return Memo {
                  [navigations](int i, Clock::time_point now) { navigations->note(address(i), now); },
                  [navigations](int i, Clock::time_point now) {
                      return navigations->take(address(i), now).has_value();
                  },
              };
          },
          30s, 16 },
        { "main-frame clicks",
          [] {
              auto clicks = std::make_shared<MainFrameClicks>();
              return Memo {
                  [clicks](int i, Clock::time_point now) { clicks->note(url_of(i), now); },
                  [clicks](int i, Clock::time_point now) { return clicks->take(url_of(i), now); },
              };
          },
          2s, 1 },
        { "redirect memo",
          [] {
              auto memo = std::make_shared<RedirectMemo>();
              return Memo {
                  [memo](int i, Clock::time_point now) { memo->note(url_of(i), now); },
                  [memo](int i, Clock::time_point now) { return memo->take(now) == url_of(i); },
              };
          },
          10s, 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            const Memo memo = row.fresh();
            memo.note(0, wrapper_start);
            EXPECT_TRUE(memo.take(0, wrapper_start + row.validity));
        }
        {
            const Memo memo = row.fresh();
            memo.note(0, wrapper_start);
            EXPECT_FALSE(memo.take(0, wrapper_start + row.validity + 1ns));
        }
        {
            // One more than it keeps: the oldest is forgotten, the next kept.
            // The kept one is asked for first, as a memo that keeps only the
            // last gives it to whoever asks.
            const Memo memo = row.fresh();
            for (int i = 0; i <= static_cast<int>(row.capacity); ++i)
                memo.note(i, wrapper_start);
            EXPECT_TRUE(memo.take(1, wrapper_start));
            EXPECT_FALSE(memo.take(0, wrapper_start));
        }
    }
}

} // namespace
