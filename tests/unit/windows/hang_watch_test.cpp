#include "windows/hang_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace zelvani::windows;

namespace {

using namespace std::chrono_literals;
using Clock = HangWatch::Clock;

enum class HangEvent { Silent, Answers, Tick, Wait, Ended };

// One step of a story: at `at` seconds, `event` happens, and the bar then
// shows or not, with the next check due at `check` seconds (none: no timer).
struct HangStep {
    double at;
    HangEvent event;
    bool shown;
    std::optional<double> check;
};

struct HangStory {
    std::string name;
    std::vector<HangStep> steps;
};

Clock::time_point hang_moment(double seconds)
{
    return Clock::time_point {} + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

TEST(HangWatch, ShowsAfterTenSilentSecondsAndHidesWhenThePageAnswersWaitsOrEnds)
{
    constexpr auto none = std::nullopt;
    // The engine reports silence three seconds after it began: a report at
    // 103 s is of a process silent since 100 s.
    const std::vector<HangStory> stories = {
        { "an endless loop shows the bar after ten silent seconds, not before",
          { { 103, HangEvent::Silent, false, 110 },
            { 109.9, HangEvent::Tick, false, 110 },
            { 110, HangEvent::Tick, true, none } } },
        { "a process busy for a moment never shows it",
          { { 103, HangEvent::Silent, false, 110 },
            { 104, HangEvent::Answers, false, none },
            { 110, HangEvent::Tick, false, none } } },
        { "a page that recovers by itself hides it",
          { { 103, HangEvent::Silent, false, 110 },
            { 111, HangEvent::Tick, true, none },
            { 112, HangEvent::Answers, false, none } } },
        { "the engine saying so twice does not restart the count",
          { { 103, HangEvent::Silent, false, 110 },
            { 105, HangEvent::Silent, false, 110 },
            { 110, HangEvent::Tick, true, none } } },
        { "a late timer shows it at once",
          { { 103, HangEvent::Silent, false, 110 },
            { 130, HangEvent::Tick, true, none },
            { 131, HangEvent::Silent, true, none } } },
        { "Wachten hides it, and it comes back only ten seconds later",
          { { 103, HangEvent::Silent, false, 110 },
            { 110, HangEvent::Tick, true, none },
            { 115, HangEvent::Wait, false, 125 },
            { 124, HangEvent::Tick, false, 125 },
            { 125, HangEvent::Tick, true, none } } },
        { "after Wachten, a page that answers and hangs again counts from then",
          { { 103, HangEvent::Silent, false, 110 },
            { 110, HangEvent::Tick, true, none },
            { 111, HangEvent::Wait, false, 121 },
            { 113, HangEvent::Answers, false, none },
            { 121, HangEvent::Silent, false, 128 },
            { 127, HangEvent::Tick, false, 128 },
            { 128, HangEvent::Tick, true, none } } },
        { "a second Wachten on a bar already gone changes nothing",
          { { 103, HangEvent::Silent, false, 110 },
            { 110, HangEvent::Tick, true, none },
            { 111, HangEvent::Wait, false, 121 },
            { 115, HangEvent::Wait, false, 121 } } },
        { "Wachten while nothing shows does not count",
          { { 100, HangEvent::Wait, false, none },
            { 104, HangEvent::Silent, false, 111 },
            { 105, HangEvent::Wait, false, 111 } } },
        { "a stopped or crashed process hides it, and no timer is left",
          { { 103, HangEvent::Silent, false, 110 },
            { 110, HangEvent::Tick, true, none },
            { 111, HangEvent::Ended, false, none },
            { 130, HangEvent::Tick, false, none } } },
        { "a process that ends before the bar shows leaves no timer",
          { { 103, HangEvent::Silent, false, 110 },
            { 105, HangEvent::Ended, false, none },
            { 110, HangEvent::Tick, false, none } } },
    };
    for (const auto& story : stories) {
        HangWatch watch;
        for (const auto& step : story.steps) {
            const auto now = hang_moment(step.at);
            HangWatch::Verdict verdict;
            switch (step.event) {
            case HangEvent::Silent:
                verdict = watch.responsive(false, now);
                break;
            case HangEvent::Answers:
                verdict = watch.responsive(true, now);
                break;
            case HangEvent::Tick:
                verdict = watch.time_passed(now);
                break;
            case HangEvent::Wait:
                verdict = watch.wait_chosen(now);
                break;
            case HangEvent::Ended:
                verdict = watch.process_ended();
                break;
            }
            const HangWatch::Verdict want { step.shown,
                                            step.check ? std::optional(hang_moment(*step.check)) : std::nullopt };
            EXPECT_EQ(verdict, want) << story.name << ", at " << step.at << " s";
        }
    }
}
