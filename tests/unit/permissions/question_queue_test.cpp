/*
 * Drives a QuestionQueue through stories, each a list of events, and checks after every event what
 * the queue tells its caller to do. A Step holds both the event and its wanted outcome: which
 * requests are settled, which question to ask, whether to hide the question and how many requests
 * wait. The helpers request, answer and refuse build the steps, and the test turns each step back
 * into a call on the queue. The steps of a story share one queue, so their order matters, while
 * each story starts with a new queue.
 */
#include "permission_test_origin.h"
#include "permissions/question_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace zelvani::permissions;

namespace {

using fixtures::app_origin;

constexpr auto Location = PermissionKind::Location;
constexpr auto Camera = PermissionKind::Camera;
constexpr auto Microphone = PermissionKind::Microphone;
constexpr auto Allow = Answer::Allow;
constexpr auto Deny = Answer::Deny;

Asker from(const std::string& origin)
{
    return Asker { .origin = zelvani::origins::Origin::parse(origin),
                   .web_app_origin = zelvani::origins::Origin::parse(app_origin) };
}

// One event for the queue, and what it must say to the glue.
struct Step {
    enum class Event { Request, Answer, RefuseWaiting };
    Event event = Event::Request;
    RequestId id = 0;                // of a request
    std::string origin = app_origin; // of a request
    PermissionKinds kinds;           // of a request
    Answer answer = Allow;           // of an answer
    // What must come of it.
    std::vector<std::pair<RequestId, Answer>> settled;
    // Empty means that this step must not bring up a question, for example because an earlier one
    // is still open.
    std::optional<PermissionKinds> ask;
    // Set through refuse() alone. An answer wants false here, even when it settles the last
    // request.
    bool hide = false;
    // Includes the request whose question is open, so the first one to be asked about gives 1 and
    // not 0.
    std::size_t waiting = 0;
};

// settled is empty by default, since a request that has to wait settles nothing. It is given where
// the outcome is known at once, such as { 1, Allow } for a remembered yes.
Step request(RequestId id, PermissionKinds kinds, std::optional<PermissionKinds> ask, std::size_t waiting,
             std::vector<std::pair<RequestId, Answer>> settled = {}, std::string origin = app_origin)
{
    Step step;
    step.event = Step::Event::Request;
    step.id = id;
    step.origin = std::move(origin);
    step.kinds = std::move(kinds);
    step.settled = std::move(settled);
    step.ask = std::move(ask);
    step.waiting = waiting;
    return step;
}

Step answer(Answer given, std::vector<std::pair<RequestId, Answer>> settled, std::optional<PermissionKinds> ask,
            std::size_t waiting)
{
    Step step;
    step.event = Step::Event::Answer;
    step.answer = given;
    step.settled = std::move(settled);
    step.ask = std::move(ask);
    step.waiting = waiting;
    return step;
}

// ask stays empty and waiting stays 0, because refusing empties the queue. hide is true only if a
// question was open.
Step refuse(std::vector<std::pair<RequestId, Answer>> settled, bool hide)
{
    Step step;
    step.event = Step::Event::RefuseWaiting;
    step.settled = std::move(settled);
    step.hide = hide;
    return step;
}

struct Story {
    const char* name;
    // What the queue starts with. The wanted end state is built on a copy of it, so remembered
    // lists only what the story adds.
    PermissionStore answers;
    std::vector<Step> steps;
    // The answers kept at the end, for the web app.
    std::vector<std::pair<PermissionKind, Answer>> remembered;
};

PermissionStore answered(PermissionKind kind, Answer given)
{
    PermissionStore store;
    store.remember(app_origin, kind, given);
    return store;
}

TEST(QuestionQueue, Stories)
{
    // Where four requests wait, Allow for Camera settles 1 and 3. Request 4 also needs Microphone,
    // which has no answer, so it stays with 2, and the Location of 2 is asked next. In the story
    // after it, Deny for Microphone is enough to refuse a request for Camera and Microphone:
    // Camera is never asked about and gets no stored answer.
    const Story stories[] = {
        { "a remembered answer settles at once and asks nothing",
          answered(Location, Allow),
          { request(1, { Location }, std::nullopt, 0, { { 1, Allow } }) },
          {} },
        { "a page the window may not show is refused without a question",
          {},
          { request(1, { Location }, std::nullopt, 0, { { 1, Deny } }, "https://elders.example") },
          {} },
        { "one at a time, in the order they came",
          {},
          { request(1, { Location }, PermissionKinds { Location }, 1), request(2, { Camera }, std::nullopt, 2),
            request(3, { Microphone }, std::nullopt, 3), answer(Deny, { { 1, Deny } }, PermissionKinds { Camera }, 2),
            answer(Allow, { { 2, Allow } }, PermissionKinds { Microphone }, 1),
            answer(Allow, { { 3, Allow } }, std::nullopt, 0) },
          { { Location, Deny }, { Camera, Allow }, { Microphone, Allow } } },
        { "an answer settles the same question waiting behind it, and leaves the others waiting",
          {},
          { request(1, { Camera }, PermissionKinds { Camera }, 1), request(2, { Location }, std::nullopt, 2),
            request(3, { Camera }, std::nullopt, 3), request(4, { Camera, Microphone }, std::nullopt, 4),
            answer(Allow, { { 1, Allow }, { 3, Allow } }, PermissionKinds { Location }, 2) },
          { { Camera, Allow } } },
        { "a no for one kind refuses a waiting request for two",
          {},
          { request(1, { Microphone }, PermissionKinds { Microphone }, 1),
            request(2, { Camera, Microphone }, std::nullopt, 2),
            answer(Deny, { { 1, Deny }, { 2, Deny } }, std::nullopt, 0) },
          { { Microphone, Deny } } },
        { "the page going refuses every waiting request and hides the question",
          {},
          { request(1, { Location }, PermissionKinds { Location }, 1), request(2, { Camera }, std::nullopt, 2),
            refuse({ { 1, Deny }, { 2, Deny } }, true),
            // Nothing of the old page's questions is left to answer.
            answer(Allow, {}, std::nullopt, 0),
            // The new page's first question is put to the user at once.
            request(3, { Camera }, PermissionKinds { Camera }, 1) },
          {} },
        { "with nothing waiting, the page going hides nothing", {}, { refuse({}, false) }, {} },
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        QuestionQueue queue(story.answers);
        for (std::size_t i = 0; i < story.steps.size(); ++i) {
            // The trace counts from 1, so "step 2" is story.steps[1].
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Step& step = story.steps[i];
            QueueSteps got;
            switch (step.event) {
            case Step::Event::Request:
                got = queue.request(step.id, from(step.origin), step.kinds);
                break;
            case Step::Event::Answer:
                got = queue.answered(step.answer);
                break;
            case Step::Event::RefuseWaiting:
                // A refusal because the page goes is not the user's answer. Both requests of that
                // story get Deny, yet nothing is remembered, and the new page's request for Camera
                // is asked about again.
                got = queue.refuse_waiting();
                break;
            }
            // Rebuilt as pairs to compare with step.settled. The comparison includes the order:
            // the request that was asked about comes first, then those behind it.
            std::vector<std::pair<RequestId, Answer>> settled;
            for (const auto& [id, given] : got.settled)
                settled.emplace_back(id, given);
            EXPECT_EQ(settled, step.settled);
            EXPECT_EQ(got.ask, step.ask);
            EXPECT_EQ(got.hide_question, step.hide);
            // Saving is due only after an answer that settled something. A late answer to an empty
            // queue must not cause it, nor a request settled from memory, nor a refusal.
            EXPECT_EQ(got.save_answers, step.event == Step::Event::Answer && !step.settled.empty());
            EXPECT_EQ(queue.waiting(), step.waiting);
        }
        PermissionStore want = story.answers;
        for (const auto& [kind, given] : story.remembered)
            want.remember(app_origin, kind, given);
        // Whole texts are compared, so an extra answer, or one stored under another origin, fails
        // just as a missing one does.
        EXPECT_EQ(queue.answers().serialise(), want.serialise());
    }
}

} // namespace
