/*
 * Checks how decide() answers a permission request from who asks, which kinds are asked for and
 * what the PermissionStore remembers, and how question_text() words the question to the user. The
 * asker is judged first: outside the main window or with an origin that isn't allowed, the result
 * is Deny whatever is stored. Otherwise the stored answers for that origin are combined into one
 * Decision.
 */
#include "permission_test_origin.h"
#include "permissions/permission_decision.h"

#include <gtest/gtest.h>

using namespace zelvani::permissions;

namespace {

using fixtures::app_origin;

TEST(PermissionDecision, Table)
{
    // Screen is left out on purpose for the rows that need a kind without an answer.
    PermissionStore answers;
    answers.remember(app_origin, PermissionKind::Location, Answer::Allow);
    answers.remember(app_origin, PermissionKind::Camera, Answer::Deny);
    answers.remember(app_origin, PermissionKind::Microphone, Answer::Allow);

    const Asker web_app { .in_main_window = true, .origin = app_origin, .origin_allowed = true };
    // Differs from web_app only in in_main_window, so the stored yes for Location applies to its
    // origin and the refusal can come from nothing else.
    const Asker pop_up { .in_main_window = false, .origin = app_origin, .origin_allowed = true };
    // Neither this origin nor the empty one below has stored answers. Going by the store alone,
    // both would get Ask, so the expected Deny shows that origin_allowed counts.
    const Asker other_site { .in_main_window = true, .origin = "https://elders.example", .origin_allowed = false };
    const Asker no_document { .in_main_window = true, .origin = "", .origin_allowed = false };
    // Allowed but without answers of its own: the yes stored for app_origin must not carry over,
    // so the result is Ask.
    const Asker new_app { .in_main_window = true, .origin = "https://nieuw.example", .origin_allowed = true };

    struct Case {
        const char* why;
        Asker asker;
        PermissionKinds kinds;
        Decision want;
    };
    // One decision covers all kinds asked for. A no outweighs a yes (Camera with Microphone gives
    // Deny), and a missing answer outweighs a yes (Microphone with Screen gives Ask). The empty
    // request needs its own row: a check that every kind has a yes would hold for no kinds at all
    // and give Allow.
    const Case cases[] = {
        { "a remembered yes", web_app, { PermissionKind::Location }, Decision::Allow },
        { "a remembered no", web_app, { PermissionKind::Camera }, Decision::Deny },
        { "never asked", web_app, { PermissionKind::Screen }, Decision::Ask },
        { "yes for both", web_app, { PermissionKind::Microphone, PermissionKind::Location }, Decision::Allow },
        { "a no for one refuses both",
          web_app,
          { PermissionKind::Camera, PermissionKind::Microphone },
          Decision::Deny },
        { "a yes for one still asks", web_app, { PermissionKind::Microphone, PermissionKind::Screen }, Decision::Ask },
        { "answers belong to their origin", new_app, { PermissionKind::Location }, Decision::Ask },
        { "a pop-up is refused, whatever was answered", pop_up, { PermissionKind::Location }, Decision::Deny },
        { "a page the window may not show", other_site, { PermissionKind::Location }, Decision::Deny },
        { "before any document", no_document, { PermissionKind::Location }, Decision::Deny },
        { "a request for nothing", web_app, {}, Decision::Deny },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(decide(c.asker, c.kinds, answers), c.want);
    }
}

TEST(PermissionDecision, QuestionText)
{
    struct Case {
        PermissionKinds kinds;
        const char* want;
    };
    // The question is in Dutch and compared to the letter. Two kinds are joined by "en"; with
    // three, a comma separates the first two and "en" comes before the last, without a comma.
    const Case cases[] = {
        { { PermissionKind::Location }, "Zelvani wil je locatie gebruiken." },
        { { PermissionKind::Camera }, "Zelvani wil je camera gebruiken." },
        { { PermissionKind::Microphone }, "Zelvani wil je microfoon gebruiken." },
        { { PermissionKind::Screen }, "Zelvani wil je scherm gebruiken." },
        { { PermissionKind::Camera, PermissionKind::Microphone }, "Zelvani wil je camera en microfoon gebruiken." },
        { { PermissionKind::Location, PermissionKind::Camera, PermissionKind::Microphone },
          "Zelvani wil je locatie, camera en microfoon gebruiken." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(question_text(c.kinds), c.want);
}

} // namespace
