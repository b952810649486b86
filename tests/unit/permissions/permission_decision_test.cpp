#include "permission_test_origin.h"
#include "permissions/permission_decision.h"
#include "permissions/tuple_origin.h"

#include <gtest/gtest.h>

using namespace zelvani::permissions;

namespace {

using fixtures::app_origin;

TEST(PermissionDecision, Table)
{
    const std::string issuer = "https://inloggen.example";
    PermissionStore answers;
    answers.remember(app_origin, PermissionKind::Location, Answer::Allow);
    answers.remember(app_origin, PermissionKind::Camera, Answer::Deny);
    answers.remember(app_origin, PermissionKind::Microphone, Answer::Allow);
    // Given, before the issuer's pages were kept from asking, in the name of the web app.
    answers.remember(issuer, PermissionKind::Location, Answer::Allow);

    const Asker web_app { .in_main_window = true, .origin = app_origin, .web_app_origin = app_origin };
    const Asker pop_up { .in_main_window = false, .origin = app_origin, .web_app_origin = app_origin };
    const Asker sign_in { .in_main_window = true, .origin = issuer, .web_app_origin = app_origin };
    const Asker other_site { .in_main_window = true, .origin = "https://elders.example", .web_app_origin = app_origin };
    const Asker no_document { .in_main_window = true, .origin = "", .web_app_origin = app_origin };
    const Asker before_connect { .in_main_window = true, .origin = app_origin, .web_app_origin = "" };
    const Asker opaque_before_connect { .in_main_window = true, .origin = "", .web_app_origin = "" };
    const Asker new_app { .in_main_window = true,
                          .origin = "https://nieuw.example",
                          .web_app_origin = "https://nieuw.example" };

    struct Case {
        const char* why;
        Asker asker;
        PermissionKinds kinds;
        Decision want;
    };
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
        { "the sign-in issuer's page, whatever was answered for it",
          sign_in,
          { PermissionKind::Location },
          Decision::Deny },
        { "the issuer, for a kind never answered", sign_in, { PermissionKind::Screen }, Decision::Deny },
        { "before any document", no_document, { PermissionKind::Location }, Decision::Deny },
        { "before connect", before_connect, { PermissionKind::Location }, Decision::Deny },
        { "no document and no web app are not one origin",
          opaque_before_connect,
          { PermissionKind::Location },
          Decision::Deny },
        { "a request for nothing", web_app, {}, Decision::Deny },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(decide(c.asker, c.kinds, answers), c.want);
    }
}

TEST(PermissionDecision, OnlyATupleOriginAsks)
{
    struct Case {
        const char* address;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        { "https://zelvani.example/app/?x#y", "https://zelvani.example" },
        { "http://127.0.0.1:8080/app/", "http://127.0.0.1:8080" },
        { "https://zelvani.example:443/", "https://zelvani.example" },
        { "blob:https://zelvani.example/1234", "https://zelvani.example" },
        // Opaque: each is an origin of its own, though all serialise as "null".
        { "about:blank", std::nullopt },
        { "data:text/html,<p>hoi", std::nullopt },
        { "file:///home/user/page.html", std::nullopt },
        { "blob:null/1234", std::nullopt },
        { "zelvani://localhost/", std::nullopt },
        { "", std::nullopt },
        { "not an address", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(tuple_origin(c.address), c.want);
    }
}

TEST(PermissionDecision, QuestionText)
{
    struct Case {
        PermissionKinds kinds;
        const char* want;
    };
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
