/*
 * Checks, by tables of cases, how a permission request is judged from who asks, what is asked for
 * and which answers are remembered. Each test on judging fills one store of answers, and its cases
 * pair an Asker with kinds and a wanted result. decide gives Allow, Deny or Ask for a request,
 * while remembered_state tells a frame what was answered, or nothing. The other two tests need no
 * store: one checks the wording of the question, the other how a platform's name becomes a kind.
 */
#include "permission_test_origin.h"
#include "permissions/permission_decision.h"

#include <gtest/gtest.h>

using namespace zelvani::permissions;
using zelvani::origins::Origin;

namespace {

using fixtures::app_origin;

TEST(PermissionDecision, Table)
{
    const std::string issuer = "https://inloggen.example";
    PermissionStore answers;
    // Screen gets no answer here. The cases "never asked" and "a yes for one still asks" rest on
    // that gap.
    answers.remember(app_origin, PermissionKind::Location, Answer::Allow);
    answers.remember(app_origin, PermissionKind::Camera, Answer::Deny);
    answers.remember(app_origin, PermissionKind::Microphone, Answer::Allow);
    // Given, before the issuer's pages were kept from asking, in the name of the web app.
    answers.remember(issuer, PermissionKind::Location, Answer::Allow);

    const auto app = Origin::parse(app_origin);
    // Serves new_app as both page and web app, so that asker passes as the web app itself. Its
    // Location still has to be asked, because the Allow above is kept under another origin.
    const auto nieuw = Origin::parse("https://nieuw.example");
    // In the table below, only an asker whose two origins are both present and equal gets anything
    // but Deny.
    const Asker web_app { .origin = app, .web_app_origin = app };
    // The store holds Allow for this very origin and Location. A decision taken from the store
    // alone would be Allow, so the wanted Deny needs the comparison with web_app_origin to
    // outweigh the stored answer.
    const Asker sign_in { .origin = Origin::parse(issuer), .web_app_origin = app };
    const Asker other_site { .origin = Origin::parse("https://elders.example"), .web_app_origin = app };
    const Asker no_document { .origin = std::nullopt, .web_app_origin = app };
    const Asker start_page { .origin = Origin::parse("zelvani://localhost"), .web_app_origin = app };
    const Asker before_connect { .origin = app, .web_app_origin = std::nullopt };
    // Two empty optionals compare equal in C++, so a plain comparison of the two fields would take
    // this asker for the web app. The wanted Deny needs a check that an origin is present at all.
    const Asker opaque_before_connect { .origin = std::nullopt, .web_app_origin = std::nullopt };
    const Asker new_app { .origin = nieuw, .web_app_origin = nieuw };

    struct Case {
        const char* why;
        Asker asker;
        PermissionKinds kinds;
        Decision want;
    };
    // With several kinds, a Deny beats an Allow, and Allow needs a yes for each. Camera (Deny)
    // with Microphone (Allow) gives Deny, Microphone (Allow) with Screen (no answer) gives Ask,
    // and Microphone with Location (both Allow) gives Allow. An empty request needs its own rule:
    // no kind in it lacks a yes, yet it must give Deny.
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
        { "a page the window may not show", other_site, { PermissionKind::Location }, Decision::Deny },
        { "the sign-in issuer's page, whatever was answered for it",
          sign_in,
          { PermissionKind::Location },
          Decision::Deny },
        { "the issuer, for a kind never answered", sign_in, { PermissionKind::Screen }, Decision::Deny },
        { "before any document, or an opaque one", no_document, { PermissionKind::Location }, Decision::Deny },
        { "the start page", start_page, { PermissionKind::Location }, Decision::Deny },
        { "before connect", before_connect, { PermissionKind::Location }, Decision::Deny },
        { "no document and no web app are not one origin",
          opaque_before_connect,
          { PermissionKind::Location },
          Decision::Deny },
        { "a request for nothing", web_app, {}, Decision::Deny },
    };
    for (const auto& c : cases) {
        // One EXPECT_EQ serves every case and does not stop the loop, so the trace is what tells
        // in a failure which case it was.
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
    // Two kinds are joined by "en". With three, a comma parts the first two and "en" stands before
    // the last, without a comma: "locatie, camera en microfoon".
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

TEST(PermissionDecision, RememberedStateTable)
{
    const std::string issuer = "https://inloggen.example";
    PermissionStore answers;
    answers.remember(app_origin, PermissionKind::Location, Answer::Allow);
    answers.remember(app_origin, PermissionKind::Camera, Answer::Deny);
    // Given, before the issuer's pages were kept from asking, in the name of the web app.
    answers.remember(issuer, PermissionKind::Location, Answer::Allow);

    const auto app = Origin::parse(app_origin);
    const auto sign_in = Origin::parse(issuer);
    const auto other = Origin::parse("https://elders.example");
    const Asker web_app { .origin = app, .web_app_origin = app };
    const Asker issuer_page { .origin = sign_in, .web_app_origin = app };
    const Asker before_connect { .origin = app, .web_app_origin = std::nullopt };
    // Only the page's own origin is absent here. The querying frame and the web app agree in its
    // case below, so comparing just those two would wrongly give Granted.
    const Asker no_document { .origin = std::nullopt, .web_app_origin = app };

    struct Case {
        const char* why;
        Asker asker;
        // The origin of the frame that reads the state, which can differ from the page held in
        // asker. Empty stands for an opaque frame.
        std::optional<Origin> querying;
        PermissionKind kind;
        // Empty means that no state is told. That is not the same as Prompt, which tells the web
        // app that no answer is stored yet.
        std::optional<PermissionState> want;
    };
    // A state is told only where page, web app and querying frame share one origin. Another site's
    // frame in the web app gets nothing, and neither does a frame of the web app inside the
    // issuer's page, so both comparisons are needed.
    const Case cases[] = {
        { "a remembered yes", web_app, app, PermissionKind::Location, PermissionState::Granted },
        { "a remembered no", web_app, app, PermissionKind::Camera, PermissionState::Denied },
        { "never answered", web_app, app, PermissionKind::Screen, PermissionState::Prompt },
        { "a frame of another site in the web app", web_app, other, PermissionKind::Location, std::nullopt },
        { "an opaque frame in the web app", web_app, std::nullopt, PermissionKind::Camera, std::nullopt },
        { "the issuer's page, whatever was answered for it", issuer_page, sign_in, PermissionKind::Location,
          std::nullopt },
        { "a frame of the web app in the issuer's page", issuer_page, app, PermissionKind::Location, std::nullopt },
        { "before connect", before_connect, app, PermissionKind::Location, std::nullopt },
        { "before any document, or an opaque one", no_document, app, PermissionKind::Location, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(remembered_state(c.asker, c.querying, c.kind, answers), c.want);
    }
}

TEST(PermissionKindNames, PlatformNames)
{
    struct Case {
        const char* name;
        std::optional<PermissionKind> want;
    };
    // Names have to match whole and in their exact case: "geolocation" gives Location,
    // "Geolocation" gives nothing. An unknown name is an empty result and not some default kind.
    const Case cases[] = {
        { "geolocation", PermissionKind::Location },
        { "camera", PermissionKind::Camera },
        { "microphone", PermissionKind::Microphone },
        { "display-capture", PermissionKind::Screen },
        { "location", std::nullopt }, // the answers file's word, not the platform's
        { "notifications", std::nullopt },
        { "Geolocation", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kind_from_platform_name(c.name), c.want);
    }
}

} // namespace
