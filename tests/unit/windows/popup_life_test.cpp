#include "windows/popup_life.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace zelvani::windows;
using namespace std::chrono_literals;

namespace {

using Clock = PopupLife::Clock;
const Clock::time_point start {};
const std::string app = "https://zelvani.example";

// One event, with what it carries, and what the life must say to it.
struct Event {
    const char* name;
    std::function<PopupAction(PopupLife&)> run;
};

Event ready()
{
    return { "ready to show", [](PopupLife& life) { return life.ready_to_show(); } };
}
Event commit()
{
    return { "committed", [](PopupLife& life) { return life.committed(); } };
}
// The answer to the latest question asked, or to question `number`.
Event allowed(unsigned number = 0)
{
    return { "an allowed origin",
             [number](PopupLife& life) { return life.origin_read(number ? number : life.question(), app, true); } };
}
Event refused(unsigned number = 0)
{
    return { "a refused origin",
             [number](PopupLife& life) { return life.origin_read(number ? number : life.question(), "null", false); } };
}
Event failed(bool cancelled, Clock::duration at = 0s)
{
    return { cancelled ? "cancelled" : "failed",
             [=](PopupLife& life) { return life.load_failed(cancelled, start + at); } };
}
Event grace_over(Clock::duration at, bool loading)
{
    return { "grace over", [=](PopupLife& life) { return life.grace_over(start + at, loading); } };
}
Event downloads()
{
    return { "downloads reported", [](PopupLife& life) { return life.downloads_reported(); } };
}
Event close()
{
    return { "close requested", [](PopupLife& life) { return life.close_requested(); } };
}
Event destroyed()
{
    return { "destroyed", [](PopupLife& life) {
                life.destroyed();
                return PopupAction::Nothing;
            } };
}

struct Step {
    Event event;
    PopupAction want;
    PopupStage stage;
};

struct Story {
    const char* name;
    DecidingDocument deciding;
    PopupLife::Opener opener;
    std::vector<Step> steps;
};

constexpr auto Engine = PopupLife::Opener::Engine;
constexpr auto Shell = PopupLife::Opener::Shell;
constexpr auto Blank = DecidingDocument::Initial;
constexpr auto Address = DecidingDocument::FirstLoaded;

using A = PopupAction;
using S = PopupStage;

TEST(PopupLife, Stories)
{
    const Story stories[] = {
        { "opened with an address: shows once ready and its first page is found allowed",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { allowed(), A::Show, S::Shown },
            // A later page is asked about again and retitles the window.
            { commit(), A::AskOrigin, S::Shown },
            { allowed(), A::Retitle, S::Shown } } },
        { "found allowed before the engine says it may show: waits for that",
          Address,
          Engine,
          { { commit(), A::AskOrigin, S::Made },
            { allowed(), A::Nothing, S::Made },
            { ready(), A::Show, S::Shown },
            { ready(), A::Nothing, S::Shown } } },
        { "opened blank: the document its opener writes into decides",
          Blank,
          Engine,
          { { ready(), A::AskOrigin, S::Ready }, { allowed(), A::Show, S::Shown } } },
        { "opened blank, but a page came first: that page decides",
          Blank,
          Engine,
          { { commit(), A::AskOrigin, S::Made },
            { ready(), A::Nothing, S::Ready },
            { allowed(), A::Show, S::Shown } } },
        { "loaded by the shell: shows with its first page",
          Address,
          Shell,
          { { commit(), A::AskOrigin, S::Ready }, { allowed(), A::Show, S::Shown } } },
        { "a document of an origin it may not show closes it, unseen",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { refused(), A::Close, S::Closing },
            // Nothing more is done for it, whatever comes.
            { allowed(), A::Nothing, S::Closing },
            { refused(), A::Nothing, S::Closing },
            { commit(), A::Nothing, S::Closing },
            { close(), A::Nothing, S::Closing },
            { destroyed(), A::Nothing, S::Closed },
            { allowed(), A::Nothing, S::Closed } } },
        { "and shown: a later page found wrong closes it too",
          Address,
          Shell,
          { { commit(), A::AskOrigin, S::Ready },
            { allowed(), A::Show, S::Shown },
            { commit(), A::AskOrigin, S::Shown },
            { refused(), A::Close, S::Closing } } },
        { "an answer about a replaced document shows nothing, but a wrong one still closes",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { allowed(1), A::Nothing, S::Ready },
            { refused(1), A::Close, S::Closing } } },
        { "a stale answer leaves the latest to decide",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { allowed(1), A::Nothing, S::Ready },
            { allowed(2), A::Show, S::Shown } } },
        { "the page or a crash closes it, once",
          Address,
          Shell,
          { { close(), A::Close, S::Closing }, { close(), A::Nothing, S::Closing } } },
        { "a first page that failed closes it once its downloads are reported",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { failed(false), A::WaitForDownloads, S::Ready },
            { downloads(), A::Close, S::Closing },
            { downloads(), A::Nothing, S::Closing } } },
        { "a cancelled first page: closes after the grace when nothing loads",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { failed(true), A::WaitForGrace, S::Ready },
            { grace_over(999ms, false), A::Nothing, S::Ready },
            { grace_over(1000ms, false), A::Close, S::Closing } } },
        { "a cancelled first page: keeps waiting while the next loads, and shows it",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { failed(true), A::WaitForGrace, S::Ready },
            { grace_over(1000ms, true), A::Nothing, S::Ready },
            // The grace is spent: a later check changes nothing.
            { grace_over(2000ms, false), A::Nothing, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { allowed(), A::Show, S::Shown } } },
        { "a page that came in the grace keeps it",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { failed(true), A::WaitForGrace, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { grace_over(1000ms, false), A::Nothing, S::Ready } } },
        { "a second cancellation gives the next navigation a grace of its own",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { failed(true, 0ms), A::WaitForGrace, S::Ready },
            { failed(true, 600ms), A::WaitForGrace, S::Ready },
            { grace_over(1000ms, false), A::Nothing, S::Ready },
            { grace_over(1600ms, false), A::Close, S::Closing } } },
        { "once a page came, a failure is the page's",
          Address,
          Engine,
          { { ready(), A::Nothing, S::Ready },
            { commit(), A::AskOrigin, S::Ready },
            { failed(false), A::Nothing, S::Ready },
            { failed(true), A::Nothing, S::Ready },
            { allowed(), A::Show, S::Shown } } },
        { "a window already gone does nothing more",
          Address,
          Engine,
          { { destroyed(), A::Nothing, S::Closed },
            { ready(), A::Nothing, S::Closed },
            { failed(true), A::Nothing, S::Closed },
            { downloads(), A::Nothing, S::Closed },
            { close(), A::Nothing, S::Closed } } },
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        PopupLife life(story.deciding, story.opener);
        for (const Step& step : story.steps) {
            SCOPED_TRACE(step.event.name);
            EXPECT_EQ(step.event.run(life), step.want);
            EXPECT_EQ(life.stage(), step.stage);
        }
    }
}

TEST(PopupLife, KeepsTheOriginOfTheLastDocumentFoundAllowed)
{
    PopupLife life(DecidingDocument::FirstLoaded, PopupLife::Opener::Shell);
    EXPECT_EQ(life.origin(), "");
    EXPECT_EQ(life.committed(), PopupAction::AskOrigin);
    EXPECT_EQ(life.check(), DocumentCheck::Asking);
    EXPECT_EQ(life.origin_read(life.question(), app, true), PopupAction::Show);
    EXPECT_EQ(life.check(), DocumentCheck::Verified);
    EXPECT_EQ(life.committed(), PopupAction::AskOrigin);
    EXPECT_EQ(life.check(), DocumentCheck::Asking);
    // A stale answer names no origin of what is shown.
    EXPECT_EQ(life.origin_read(life.question() - 1, "https://inloggen.example", true), PopupAction::Nothing);
    EXPECT_EQ(life.origin(), app);
    EXPECT_EQ(life.origin_read(life.question(), "https://inloggen.example", true), PopupAction::Retitle);
    EXPECT_EQ(life.origin(), "https://inloggen.example");
}

} // namespace
