/*
 * Puts page calls to a CommandAuthority and checks who may run which command. A call is a key, a
 * window label, a web view label and a page; origin_of turns the page into a call origin, and
 * expect_decision puts the call to both `check` and `allows`. started() gives the authority as the
 * application first has it, and connect() adds the server's capability, so calling one without the
 * other is what separates "before" from "after". Capabilities add up within an authority, so tests
 * that need another state build a new one.
 */
#include "config/builtin_capabilities.h"
#include "config/builtin_manifests.h"
#include "config/command_authority.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zelvani::config {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tables spell this origin out in their page URLs, so changing it here alone would turn their
// Allow rows into refusals.
constexpr std::string_view server_origin = "https://server.example";

enum class Want { Allow, Refuse };

// One page call. An empty `page` is local content; otherwise the page's URL.
struct Call {
    // The members are views, so text handed to a Call must outlive it. Literals do; a URL put
    // together at run time has to stay in a named string, as `own_page` does further down.
    std::string_view key;
    std::string_view page = {};
    // Both labels default to the window that the built-in grants name, so a row giving only a key
    // and a page tests those two and not the labels.
    std::string_view window = "main";
    std::string_view webview = "main";
};

std::string describe(const Call& call)
{
    return std::string(call.key) + " from "
        + (call.page.empty() ? std::string("local content") : std::string(call.page)) + " in window \""
        + std::string(call.window) + "\" web view \"" + std::string(call.webview) + "\"";
}

CallOrigin origin_of(std::string_view page)
{
    if (page.empty())
        return CallOrigin::local();
    auto url = url::Url::parse(page);
    if (!url) {
        // ADD_FAILURE marks the test as failed without returning, which a function with a return
        // value needs, as the ASSERT macros work only in void functions. The local origin that
        // follows is just a value to go on with; the test fails whatever is decided for it.
        ADD_FAILURE() << "test URL " << page << " does not parse: " << url.error();
        return CallOrigin::local();
    }
    return CallOrigin::remote(std::move(*url));
}

std::expected<std::vector<ResolvedEntry>, std::string> check(const CommandAuthority& authority, const Call& call)
{
    return authority.check(call.key, call.window, call.webview, origin_of(call.page));
}

// Checks the decision and, for a refusal, the exact text the page receives.
void expect_decision(const CommandAuthority& authority, const Call& call, Want want)
{
    SCOPED_TRACE(describe(call));
    // The ASSERTs in here return from this helper only, so after a failed row the calling table
    // goes on with its next one.
    const auto result = check(authority, call);
    // The bridge asks for the decision alone: it must be the same, with the
    // same refusal text.
    const auto allowed = authority.allows(call.key, call.window, call.webview, origin_of(call.page));
    ASSERT_EQ(allowed.has_value(), result.has_value());
    // `result.error()` may be read here because the line above has made sure that both answers are
    // refusals.
    if (!allowed) {
        EXPECT_EQ(allowed.error(), result.error());
    }
    switch (want) {
    case Want::Allow:
        ASSERT_TRUE(result.has_value()) << result.error();
        // An allowed call must name at least one entry that allowed it; success with an empty list
        // counts as a failure.
        EXPECT_THAT(*result, ::testing::Not(IsEmpty()));
        break;
    case Want::Refuse:
        ASSERT_FALSE(result.has_value()) << "allowed with " << result->size() << " entries";
        // The key is repeated exactly as it was sent: "notify" gives "Command notify not allowed
        // by ACL", and the empty key leaves two spaces in a row.
        EXPECT_EQ(result.error(), "Command " + std::string(call.key) + " not allowed by ACL");
        break;
    }
}

std::unique_ptr<CommandAuthority> started()
{
    auto authority = build_command_authority();
    EXPECT_TRUE(authority.has_value()) << authority.error();
    return authority ? std::move(*authority) : std::make_unique<CommandAuthority>(Manifests {});
}

void connect(CommandAuthority& authority, std::string_view origin = server_origin)
{
    const auto added = authority.add_capability(server_capability(origin));
    // A failure here is recorded but does not stop the calling test, since ASSERT returns from
    // this helper alone.
    ASSERT_TRUE(added.has_value()) << added.error();
}

TEST(CommandAuthority, DecisionsBeforeAndAfterTheServerCapability)
{
    struct Case {
        Call call;
        Want before;
        Want after;
    };
    const Case cases[] = {
        // The start page may connect from the start, and use the rest once connected.
        { { "connect" }, Want::Allow, Want::Allow },
        { { "enable_notifications" }, Want::Refuse, Want::Allow },
        { { "notify" }, Want::Refuse, Want::Allow },
        { { "print_page" }, Want::Refuse, Want::Allow },
        // The server's pages get the three commands, never connect.
        { { "connect", "https://server.example/app/" }, Want::Refuse, Want::Refuse },
        { { "enable_notifications", "https://server.example/app/" }, Want::Refuse, Want::Allow },
        { { "notify", "https://server.example/app/" }, Want::Refuse, Want::Allow },
        { { "print_page", "https://server.example/app/" }, Want::Refuse, Want::Allow },
        { { "notify", "https://server.example/" }, Want::Refuse, Want::Allow },
        { { "notify", "https://server.example/app/deep/page?tab=2#top" }, Want::Refuse, Want::Allow },
        { { "notify", "https://SERVER.example:443/app/" }, Want::Refuse, Want::Allow },
        // Hostile and foreign pages get nothing.
        { { "notify", "https://evil.example/app/" }, Want::Refuse, Want::Refuse },
        { { "connect", "https://evil.example/" }, Want::Refuse, Want::Refuse },
        { { "print_page", "https://login.example/realms/app" }, Want::Refuse, Want::Refuse },
        { { "notify", "http://server.example/app/" }, Want::Refuse, Want::Refuse },
        { { "notify", "https://server.example:8443/app/" }, Want::Refuse, Want::Refuse },
        { { "notify", "https://app.server.example/" }, Want::Refuse, Want::Refuse },
        { { "notify", "https://server.example.evil.example/app/" }, Want::Refuse, Want::Refuse },
        { { "notify", "https://server.example@evil.example/app/" }, Want::Refuse, Want::Refuse },
        { { "notify", "https://evil.example/https://server.example/app/" }, Want::Refuse, Want::Refuse },
        { { "notify", "https://evil.example/?u=https://server.example/" }, Want::Refuse, Want::Refuse },
        { { "notify", "file:///app/index.html" }, Want::Refuse, Want::Refuse },
        { { "notify", "data:text/html,https://server.example/" }, Want::Refuse, Want::Refuse },
        { { "notify", "about:blank" }, Want::Refuse, Want::Refuse },
        // Only window "main" is granted anything. Without web view patterns
        // the window label alone decides, whatever the web view is called.
        { { "connect", {}, "other", "other" }, Want::Refuse, Want::Refuse },
        { { "notify", {}, "other", "other" }, Want::Refuse, Want::Refuse },
        { { "notify", "https://server.example/app/", "other", "other" }, Want::Refuse, Want::Refuse },
        { { "notify", {}, "other", "main" }, Want::Refuse, Want::Refuse },
        { { "notify", {}, "main", "other" }, Want::Refuse, Want::Allow },
        { { "notify", {}, "Main", "Main" }, Want::Refuse, Want::Refuse },
        { { "notify", {}, "main2", "main2" }, Want::Refuse, Want::Refuse },
        { { "notify", {}, "", "" }, Want::Refuse, Want::Refuse },
        { { "connect", {}, "*", "*" }, Want::Refuse, Want::Refuse },
        // Keys are looked up exactly.
        { { "Notify" }, Want::Refuse, Want::Refuse },
        { { "notify " }, Want::Refuse, Want::Refuse },
        { { "print-page" }, Want::Refuse, Want::Refuse },
        { { "allow-notify" }, Want::Refuse, Want::Refuse },
        { { "" }, Want::Refuse, Want::Refuse },
        { { "plugin:app|notify" }, Want::Refuse, Want::Refuse },
    };

    // The calls reach the authorities through const references, so one per state serves the whole
    // table and the order of the rows does not matter.
    const auto before = started();
    const auto after = started();
    connect(*after);
    // A second connect appends duplicates, which must not change any decision.
    const auto twice = started();
    connect(*twice);
    connect(*twice);

    for (const Case& c : cases) {
        {
            // The braces end each trace with its block, so a failure names only the state it arose
            // in.
            SCOPED_TRACE("before connect");
            expect_decision(*before, c.call, c.before);
        }
        {
            SCOPED_TRACE("after connect");
            expect_decision(*after, c.call, c.after);
        }
        {
            SCOPED_TRACE("after connecting twice");
            expect_decision(*twice, c.call, c.after);
        }
    }
}

TEST(CommandAuthority, PluginCommandsAreRefusedEverywhere)
{
    // Besides well-formed keys there is one without the `|`, one with nothing after it and one for
    // a plugin that does not exist. All must be refused with the same text as any other, so a page
    // cannot tell from it which plugins there are.
    const std::string_view keys[] = {
        "plugin:opener|open_url",
        "plugin:opener|open_path",
        "plugin:opener|reveal_item_in_dir",
        "plugin:notification|notify",
        "plugin:notification|is_permission_granted",
        "plugin:notification|request_permission",
        "plugin:notification",
        "plugin:notification|",
        "plugin:event|listen",
        "plugin:window|set_title",
        "plugin:window|start_dragging",
        "plugin:window|internal_toggle_maximize",
        "plugin:webview|set_webview_zoom",
        "plugin:resources|close",
        "plugin:path|resolve_directory",
        "plugin:nosuch|x",
    };
    const auto before = started();
    const auto after = started();
    connect(*after);
    for (const std::string_view key : keys) {
        // The empty view stands for local content, so each key is tried from the start page and
        // from a server page, in both states.
        for (const std::string_view page : { std::string_view(), std::string_view("https://server.example/app/") }) {
            expect_decision(*before, { key, page }, Want::Refuse);
            expect_decision(*after, { key, page }, Want::Refuse);
        }
    }
}

TEST(CommandAuthority, AllowedCallsCarryTheirMatchingEntriesInStoredOrder)
{
    const auto authority = started();
    connect(*authority);

    const auto local = check(*authority, { "notify" });
    ASSERT_TRUE(local) << local.error();
    // After connecting, `notify` is granted to local content and to the server's pages, but only
    // the entry whose context fits the caller comes back, so there is one and not two.
    ASSERT_EQ(local->size(), 1u);
    EXPECT_TRUE((*local)[0].context.is_local());
    EXPECT_FALSE((*local)[0].scope_id.has_value());

    const auto remote = check(*authority, { "notify", "https://server.example/app/" });
    ASSERT_TRUE(remote) << remote.error();
    ASSERT_EQ(remote->size(), 1u);
    // The origin given to connect() had no path; the pattern in the entry shows that the grant
    // covers all paths below it.
    EXPECT_EQ((*remote)[0].context.pattern_text(), "https://server.example/*");

    // Merging does not drop repeats: the same grant added again gives the same call two matching
    // entries instead of one.
    connect(*authority);
    const auto duplicated = check(*authority, { "notify", "https://server.example/app/" });
    ASSERT_TRUE(duplicated) << duplicated.error();
    EXPECT_EQ(duplicated->size(), 2u);
}

TEST(CommandAuthority, ServerPageThatLeavesThePatternLosesTheCommands)
{
    const auto authority = started();
    connect(*authority);
    struct Step {
        std::string_view page;
        Want want;
    };
    // One authority serves the whole walk. The last step is allowed again after two refusals
    // because each decision rests on the page of that call, and leaving the server does not use up
    // or withdraw the grant.
    const Step walk[] = {
        { "https://server.example/app/", Want::Allow },
        { "https://login.example/auth?client=app", Want::Refuse }, // the sign-in issuer
        { "https://elsewhere.example/app/", Want::Refuse },
        { "https://server.example/app/#/home", Want::Allow },
    };
    for (const Step& step : walk) {
        for (const std::string_view key : { "enable_notifications", "notify", "print_page" })
            expect_decision(*authority, { key, step.page }, step.want);
    }
}

TEST(CommandAuthority, OriginPatternCoversThatOriginOnly)
{
    struct Case {
        std::string_view origin;
        std::string_view page;
        Want want;
    };
    const Case cases[] = {
        { "https://server.example", "https://server.example", Want::Allow },
        { "https://server.example", "https://server.example/", Want::Allow },
        { "https://server.example", "https://server.example/app/?q=1", Want::Allow },
        { "https://server.example", "https://server.example/?", Want::Allow },
        { "https://server.example", "https://server.example/#fragment", Want::Allow },
        { "https://server.example", "https://server.example/a/b/c.html?x=%20y#z/w", Want::Allow },
        { "https://server.example", "https://server.example:8443/", Want::Refuse },
        { "https://server.example", "http://server.example/", Want::Refuse },
        { "https://server.example", "wss://server.example/", Want::Refuse },
        { "https://server.example", "https://server.example./", Want::Refuse },
        { "https://server.example", "https://www.server.example/", Want::Refuse },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080/app/", Want::Allow },
        { "http://127.0.0.1:8080", "http://127.0.0.1/app/", Want::Refuse },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8081/app/", Want::Refuse },
        { "http://127.0.0.1:8080", "https://127.0.0.1:8080/app/", Want::Refuse },
        { "http://127.0.0.1:8080", "http://localhost:8080/app/", Want::Refuse },
        { "https://server.example:8443", "https://server.example:8443/app/", Want::Allow },
        { "https://server.example:8443", "https://server.example/app/", Want::Refuse },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("server ") + std::string(c.origin));
        const auto authority = started();
        connect(*authority, c.origin);
        expect_decision(*authority, { "print_page", c.page }, c.want);
    }
}

// A domain may hold characters that pattern syntax gives a meaning: a
// wildcard, a regular-expression group, a group or a modifier. The grant
// must hold for that server and reach no host the origin does not name.
TEST(CommandAuthority, ServerGrantForAHostWithPatternSyntaxCoversThatOriginOnly)
{
    struct Case {
        std::string_view origin;
        std::string_view other_page;
    };
    // Each other page is a host the origin might reach if its characters were taken as syntax:
    // `a*b` would match `aevil.b`, `x(.*)` would match `xevil`, `a{b}c` would match `abc` and
    // `a+b` would match `aab`. The last two origins hold a lone closing bracket, and the other
    // host is the same name without it.
    const Case cases[] = {
        { "https://a*b.example", "https://aevil.b.example/" }, { "https://x(.*).example", "https://xevil.example/" },
        { "https://a{b}c.example", "https://abc.example/" },   { "https://a+b.example", "https://aab.example/" },
        { "https://a)b.example", "https://ab.example/" },      { "https://a}b.example", "https://ab.example/" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("server ") + std::string(c.origin));
        const auto authority = started();
        connect(*authority, c.origin);
        // The page repeats the origin as it is written and adds a path, a query and a fragment,
        // none of which may cost the server its grant.
        const std::string own_page = std::string(c.origin) + "/app/?x#y";
        expect_decision(*authority, { "notify", own_page }, Want::Allow);
        expect_decision(*authority, { "notify", c.other_page }, Want::Refuse);
    }
}

// An IPv6 host has colons that pattern syntax would read as named groups;
// the server grant must still cover exactly that origin.
TEST(CommandAuthority, ServerGrantForAnIpv6OriginCoversThatOrigin)
{
    const auto authority = started();
    // Asserted here and not through connect(), so that the test itself stops if the origin cannot
    // be made into a pattern.
    ASSERT_TRUE(authority->add_capability(server_capability("http://[::1]:3000")));
    expect_decision(*authority, { "notify", "http://[::1]:3000/app/?x#y" }, Want::Allow);
    // Each refused page departs from the granted origin in one respect: the port, the address, the
    // scheme, or the IPv4 loopback address in place of the IPv6 one.
    expect_decision(*authority, { "notify", "http://[::1]:3001/app/" }, Want::Refuse);
    expect_decision(*authority, { "notify", "http://[::2]:3000/app/" }, Want::Refuse);
    expect_decision(*authority, { "notify", "https://[::1]:3000/app/" }, Want::Refuse);
    expect_decision(*authority, { "notify", "http://127.0.0.1:3000/app/" }, Want::Refuse);
}

TEST(CommandAuthority, LabelGlobsWebViewPatternsOrWindowPatterns)
{
    struct Case {
        std::string_view window;
        std::string_view webview;
        Want want;
    };
    // A match on either label is enough: `win-1` passes by its window and `view-1` by its web
    // view. `*` also stands for nothing, so `win-` passes, while `?` needs exactly one character,
    // so `view-` and `view-12` fail. `[ab]x` takes `ax` and `bx` but not `cx`, and case counts.
    const Case cases[] = {
        { "win-1", "none", Want::Allow },   { "win-", "none", Want::Allow },   { "WIN-1", "none", Want::Refuse },
        { "xwin-1", "none", Want::Refuse }, { "none", "view-1", Want::Allow }, { "none", "view-12", Want::Refuse },
        { "none", "view-", Want::Refuse },  { "none", "ax", Want::Allow },     { "none", "bx", Want::Allow },
        { "none", "cx", Want::Refuse },     { "none", "none", Want::Refuse },
    };
    // Built straight from the manifests and not by started(), so that the test adds the
    // capabilities it depends on itself.
    CommandAuthority authority(builtin_manifests());
    const Capability capability {
        .local = true,
        .windows = { "win-*" },
        .webviews = { "view-?", "[ab]x" },
        .permissions = { "allow-notify" },
    };
    ASSERT_TRUE(authority.add_capability(capability));
    for (const Case& c : cases)
        expect_decision(authority, { "notify", {}, c.window, c.webview }, c.want);

    const Capability everywhere { .local = true, .windows = { "*" }, .permissions = { "allow-print-page" } };
    ASSERT_TRUE(authority.add_capability(everywhere));
    // `*` covers the empty label too, and a slash in a label does not stop it as it would in a
    // file path.
    for (const std::string_view label : { "main", "other", "", "a/b" })
        expect_decision(authority, { "print_page", {}, label, label }, Want::Allow);
}

// Denials win over grants whatever the order they were added in, look at the
// origin only, and do not reach past their own execution context.
TEST(CommandAuthority, DenialsRefuseMatchingContextsWhateverTheLabels)
{
    const Capability grant {
        .local = true,
        .remote_urls = { "https://server.example/*" },
        .windows = { "main" },
        .permissions = { "allow-notify", "allow-print-page" },
    };
    // None of the calls from "main" fits these labels, yet the first row of the table must be
    // refused: a denial counts for its context whichever window the call comes from.
    const Capability local_denial {
        .local = true,
        .windows = { "nowhere" },
        .webviews = { "nowhere" },
        .permissions = { "deny-notify" },
    };
    // With `local` false, this reaches only server pages under `/private/`. Local content and the
    // server's other pages keep `print_page`.
    const Capability remote_denial {
        .local = false,
        .remote_urls = { "https://server.example/private/*" },
        .windows = { "nowhere" },
        .permissions = { "deny-print-page" },
    };
    struct Case {
        Call call;
        Want want;
    };
    const Case cases[] = {
        { { "notify" }, Want::Refuse },
        { { "notify", {}, "nowhere", "nowhere" }, Want::Refuse },
        { { "notify", "https://server.example/app/" }, Want::Allow },
        { { "print_page" }, Want::Allow },
        { { "print_page", "https://server.example/app/" }, Want::Allow },
        { { "print_page", "https://server.example/private/report" }, Want::Refuse },
        { { "print_page", "https://server.example/private/report", "nowhere", "nowhere" }, Want::Refuse },
    };
    // Pointers, so that both orders share the capabilities above and the trace can tell the orders
    // apart by address. The extra pair of braces is for the array inside std::array.
    const std::array<std::array<const Capability*, 3>, 2> orders = { {
        { &grant, &local_denial, &remote_denial },
        { &remote_denial, &local_denial, &grant },
    } };
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0] == &grant ? "grant first" : "denials first");
        // A new authority for each order; one kept from the first round would already hold the
        // denials when the second begins.
        CommandAuthority authority(builtin_manifests());
        for (const Capability* capability : order)
            ASSERT_TRUE(authority.add_capability(*capability));
        for (const Case& c : cases)
            expect_decision(authority, c.call, c.want);
    }
}

TEST(CommandAuthority, FailedMergeChangesNothing)
{
    // The group is opened and never closed, so this cannot be compiled as a URL pattern.
    const std::string bad_pattern = "https://server.example/(";
    struct Case {
        std::string_view name;
        Capability capability;
    };
    // The valid parts stand before the faulty one in every list, so a merge that applied each item
    // as it came to it would already have stored something by the time it failed.
    const Case cases[] = {
        { "unknown permission",
          { .local = true,
            .remote_urls = { "https://evil.example/*" },
            .windows = { "*" },
            .permissions = { "deny-notify", "allow-connect", "allow-nosuch" } } },
        { "unknown plugin permission",
          { .local = true, .windows = { "*" }, .permissions = { "deny-notify", "notification:allow-nosuch" } } },
        { "bad URL pattern",
          { .local = true,
            .remote_urls = { "https://evil.example/*", bad_pattern },
            .windows = { "*" },
            .permissions = { "deny-notify", "allow-connect" } } },
    };
    // Each failing capability would change one of these decisions had any
    // part of it been merged.
    struct Probe {
        Call call;
        Want want;
    };
    // A stray `deny-notify` would refuse the local `notify`. A stray `allow-connect` for window
    // `*` would let `connect` through from evil.example or from the window "other".
    const Probe probes[] = {
        { { "notify" }, Want::Allow },
        { { "notify", "https://server.example/app/" }, Want::Allow },
        { { "connect" }, Want::Allow },
        { { "connect", "https://evil.example/" }, Want::Refuse },
        { { "connect", {}, "other", "other" }, Want::Refuse },
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting afresh for each capability keeps one that did leave something behind from
        // upsetting the probes of the next.
        const auto authority = started();
        connect(*authority);
        const auto added = authority->add_capability(c.capability);
        ASSERT_FALSE(added.has_value());
        EXPECT_FALSE(added.error().empty());
        for (const Probe& probe : probes)
            expect_decision(*authority, probe.call, probe.want);
    }
}

TEST(CommandAuthority, FailedMergeReportsTheResolverError)
{
    CommandAuthority authority(builtin_manifests());
    const auto unknown = authority.add_capability(
        { .local = true, .windows = { "main" }, .permissions = { "allow-nosuch" } });
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "unknown permission allow-nosuch");

    const std::string bad_pattern = "https://server.example/(";
    // The expected text comes from the pattern compiler itself, so this test requires the error to
    // be passed on unchanged but does not fix its wording. The assertion below also proves that
    // the pattern is really faulty.
    const auto pattern = url::UrlPattern::create(bad_pattern);
    ASSERT_FALSE(pattern);
    const auto bad = authority.add_capability(
        { .local = true, .remote_urls = { bad_pattern }, .windows = { "main" }, .permissions = { "allow-notify" } });
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), pattern.error());

    // The authority is still usable afterwards.
    ASSERT_TRUE(authority.add_capability({ .local = true, .windows = { "main" }, .permissions = { "allow-notify" } }));
    expect_decision(authority, { "notify" }, Want::Allow);
}

TEST(CommandAuthority, ScopesAreKeptPerGrantAcrossMerges)
{
    Manifests manifests;
    Manifest demo;
    // The two paths differ so that a mix-up between the scopes of `read` and `write` would show.
    demo.permissions["allow-read"] = { .allow = { "read" }, .deny = {}, .scope = { { "path", "/one/*" } } };
    demo.permissions["allow-write"] = { .allow = { "write" }, .deny = {}, .scope = { { "path", "/two/*" } } };
    // This permission names no command, so its scope has none to belong to and is kept for the
    // plugin as a whole, where `global_scope("demo")` finds it.
    demo.permissions["allow-roots"] = { .allow = {}, .deny = {}, .scope = { { "path", "/" } } };
    manifests.plugins.emplace("demo", std::move(demo));
    CommandAuthority authority(std::move(manifests));

    const auto grant = [&](std::string permission) {
        return authority.add_capability(
            { .local = true, .windows = { "main" }, .permissions = { std::move(permission) } });
    };
    ASSERT_TRUE(grant("demo:allow-read"));
    ASSERT_TRUE(grant("demo:allow-write"));
    ASSERT_TRUE(grant("demo:allow-roots"));

    const auto scope_of = [&](std::string_view key) -> std::vector<ScopeValue> {
        const auto entries = check(authority, { key });
        // A refusal, more than one entry or an entry without a scope all come back as an empty
        // list, which then fails the ElementsAre checks below instead of reading a missing value.
        if (!entries || entries->size() != 1 || !(*entries)[0].scope_id)
            return {};
        return authority.command_scope(*(*entries)[0].scope_id);
    };
    // A plugin command is looked up as the plugin's name and the command's name joined by `|`; the
    // permission that granted it does not appear in the key.
    EXPECT_THAT(scope_of("plugin:demo|read"), ElementsAre(ScopeValue { "path", "/one/*" }));
    EXPECT_THAT(scope_of("plugin:demo|write"), ElementsAre(ScopeValue { "path", "/two/*" }));
    EXPECT_THAT(authority.global_scope("demo"), ElementsAre(ScopeValue { "path", "/" }));
    EXPECT_THAT(authority.global_scope("opener"), IsEmpty());
    // `allow-roots` was granted, but it allows no commands, so its name does not make a command
    // `roots` callable.
    expect_decision(authority, { "plugin:demo|roots" }, Want::Refuse);
}

} // namespace
} // namespace zelvani::config
