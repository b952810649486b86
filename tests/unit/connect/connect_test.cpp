/*
 * Drives run_connect against a fake environment and checks what it asks for and in which order. A
 * run works out the server base, checks its config address, registers the server's origin if the
 * allowed list is still empty, replaces that list and then navigates to the application. A failure
 * at one step keeps the later ones from happening, so each test looks at both the returned text
 * and the traces left in Fakes. The allowed list is the state that carries over from one run to
 * the next.
 */
#include "connect/connect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../origins/named_origins.h"

namespace zelvani::connect {
namespace {

using origins::Allowed;
using origins::testing::named_origins;

constexpr std::string_view default_base = "https://default.example";

// Stands in for the network, the command authority and the window, and
// records what run_connect asked of each.
class Fakes {
public:
    // The defaults describe a run that succeeds: a document naming no issuer, and two
    // expected<void> values, which hold success when default-built. A test overrides only the step
    // it wants to fail.
    std::expected<std::string, CheckFailure> check_result = std::string("{}");
    std::expected<void, std::string> register_result;
    std::expected<void, std::string> navigate_result;

    Allowed allowed;
    std::vector<std::string> checked;
    std::vector<std::string> registered;
    std::vector<std::string> navigated;
    // What the navigation policy would have seen at the moment of navigating.
    std::vector<std::string> allowed_at_navigation;

    // The callbacks capture this and read the result fields when called, so the Fakes must outlive
    // the environment, and a test can change a result between two runs. Environments built from
    // one Fakes work on the same allowed list, which is how a second run sees what the first left.
    ConnectEnvironment environment(std::optional<std::string> variable)
    {
        return ConnectEnvironment {
            .server_variable = std::move(variable),
            .default_base = std::string(default_base),
            .check_server =
                [this](const url::Url& address) {
                    // Allowed's lock must not be held across the check.
                    (void)allowed.empty();
                    checked.emplace_back(address.href());
                    return check_result;
                },
            .allowed = allowed,
            .register_server_capability =
                [this](const std::string& origin) {
                    (void)allowed.empty();
                    registered.push_back(origin);
                    return register_result;
                },
            .navigate_main =
                [this](const url::Url& app_address) {
                    navigated.emplace_back(app_address.href());
                    // Copied at this moment, because looking at the list after the run could not
                    // tell whether it was filled before or after navigating.
                    allowed_at_navigation = allowed.snapshot();
                    return navigate_result;
                },
        };
    }
};

using Strings = std::vector<std::string>;

TEST(Connect, ServerBaseDecidesAddressesAndOrigin)
{
    struct Case {
        std::optional<std::string> variable;
        std::string config_address;
        std::string app_address;
        std::string origin;
    };
    const Case cases[] = {
        { std::nullopt, "https://default.example/api/config", "https://default.example/app/",
          "https://default.example" },
        { std::string("\xff"), "https://default.example/api/config", "https://default.example/app/",
          "https://default.example" },
        { std::string("http://127.0.0.1:8080///"), "http://127.0.0.1:8080/api/config", "http://127.0.0.1:8080/app/",
          "http://127.0.0.1:8080" },
        { std::string("https://h.example:443"), "https://h.example/api/config", "https://h.example/app/",
          "https://h.example" },
        { std::string("https://h.example:8443/"), "https://h.example:8443/api/config", "https://h.example:8443/app/",
          "https://h.example:8443" },
        { std::string("https://h.example/zelvani/prod/"), "https://h.example/zelvani/prod/api/config",
          "https://h.example/zelvani/prod/app/", "https://h.example" },
        { std::string("https://us%20er:pw@h.example"), "https://us%20er:pw@h.example/api/config",
          "https://us%20er:pw@h.example/app/", "https://h.example" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable.value_or("<unset>"));
        Fakes fakes;
        EXPECT_TRUE(run_connect(fakes.environment(c.variable)));
        EXPECT_EQ(fakes.checked, Strings { c.config_address });
        EXPECT_EQ(fakes.registered, Strings { c.origin });
        EXPECT_EQ(fakes.allowed.snapshot(), Strings { c.origin });
        EXPECT_EQ(fakes.navigated, Strings { c.app_address });
        EXPECT_EQ(fakes.allowed_at_navigation, Strings { c.origin });
    }
}

TEST(Connect, UnusableBaseIsOfflineWithoutFallback)
{
    // A variable that is set but does not give a usable address ends the run, unlike an unset one.
    // The last two fail in parsing: one bracket is never closed, and 99999 is above the highest
    // port, 65535.
    for (const std::string variable : { "", "///", "not a url", "http://[::1", "http://h:99999" }) {
        SCOPED_TRACE(variable);
        Fakes fakes;
        EXPECT_EQ(run_connect(fakes.environment(variable)), std::unexpected(std::string("offline")));
        EXPECT_TRUE(fakes.checked.empty()) << "must not fall back to the default server";
        EXPECT_TRUE(fakes.registered.empty());
        EXPECT_TRUE(fakes.navigated.empty());
        EXPECT_TRUE(fakes.allowed.empty());
    }
}

TEST(Connect, EveryFailedCheckIsOfflineAndChangesNothing)
{
    const CheckFailureKind kinds[] = {
        CheckFailureKind::UnusableAddress, CheckFailureKind::Transport,        CheckFailureKind::DeadlinePassed,
        CheckFailureKind::ErrorStatus,     CheckFailureKind::TooManyRedirects, CheckFailureKind::BadRedirect,
        CheckFailureKind::BodyTooLarge,    CheckFailureKind::NoAnswer,
    };
    for (const auto kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        Fakes fakes;
        // Filled beforehand so that a run that cleared or replaced the list before knowing the
        // check's outcome would show.
        fakes.allowed.replace(named_origins({ "https://earlier.example" }));
        fakes.check_result = std::unexpected(CheckFailure { kind, "detail that must not reach the page" });
        // Each kind collapses into the same word, so the caller cannot tell from the error which
        // failure it was.
        EXPECT_EQ(run_connect(fakes.environment("https://h.example")), std::unexpected(std::string("offline")));
        EXPECT_EQ(fakes.allowed.snapshot(), Strings { "https://earlier.example" });
        EXPECT_TRUE(fakes.registered.empty());
        EXPECT_TRUE(fakes.navigated.empty());
    }
}

TEST(Connect, DocumentDecidesTheSecondOrigin)
{
    struct Case {
        std::string body;
        Strings want;
    };
    // The body never makes a run fail: a document that cannot be read, or has no usable https
    // issuer, just leaves the server as the only origin. Text after a complete JSON value spoils
    // the whole document, even though the issuer in front of it is well formed. An issuer on the
    // server's own origin is listed twice.
    const Case cases[] = {
        { "", { "https://h.example" } },
        { "null", { "https://h.example" } },
        { "[1,2]", { "https://h.example" } },
        { "{not json", { "https://h.example" } },
        { R"({"oidc":{"issuer":"https://id.example"}} and more)", { "https://h.example" } },
        { R"({"oidc":"https://id.example"})", { "https://h.example" } },
        { R"({"oidc":{"issuer":7}})", { "https://h.example" } },
        { R"({"oidc":{"issuer":"http://id.example"}})", { "https://h.example" } },
        { R"({"oidc":{"issuer":"::"}})", { "https://h.example" } },
        { R"({"oidc":{"issuer":"https://id.example/realms/z"}})", { "https://h.example", "https://id.example" } },
        { R"({"oidc":{"issuer":"https://h.example/auth"}})", { "https://h.example", "https://h.example" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Fakes fakes;
        fakes.check_result = c.body;
        EXPECT_TRUE(run_connect(fakes.environment("https://h.example/")));
        EXPECT_EQ(fakes.allowed.snapshot(), c.want);
        // The grant covers the server alone, never the issuer.
        EXPECT_EQ(fakes.registered, Strings { "https://h.example" });
        EXPECT_EQ(fakes.navigated, Strings { "https://h.example/app/" });
    }
}

TEST(Connect, RegistersOnlyOnTheFirstSuccess)
{
    Fakes fakes;
    fakes.check_result = R"({"oidc":{"issuer":"https://id.example"}})";
    ASSERT_TRUE(run_connect(fakes.environment("https://h.example")));
    EXPECT_EQ(fakes.allowed.snapshot(), (Strings { "https://h.example", "https://id.example" }));

    // A later call replaces the list (the issuer is gone) but grants nothing,
    // even though the server's origin has changed meanwhile.
    fakes.check_result = "{}";
    // The list left by the first run is not empty, and that is what holds back a second
    // registration here.
    ASSERT_TRUE(run_connect(fakes.environment("https://other.example")));
    EXPECT_EQ(fakes.registered, Strings { "https://h.example" });
    EXPECT_EQ(fakes.allowed.snapshot(), Strings { "https://other.example" });
    EXPECT_EQ(fakes.navigated, (Strings { "https://h.example/app/", "https://other.example/app/" }));
}

TEST(Connect, RefusedRegistrationChangesNothingAndIsRetried)
{
    Fakes fakes;
    // Registration has to come before the list is replaced. If the list were filled first, a
    // refusal would leave it non-empty, and the next run would skip registering and navigate
    // without the grant.
    fakes.register_result = std::unexpected(std::string("registration refused for a reason"));
    EXPECT_EQ(run_connect(fakes.environment("https://h.example")),
              std::unexpected(std::string("registration refused for a reason")));
    EXPECT_TRUE(fakes.allowed.empty());
    EXPECT_TRUE(fakes.navigated.empty());

    fakes.register_result = {};
    EXPECT_TRUE(run_connect(fakes.environment("https://h.example")));
    // Two entries, because the fake records each request before answering it, the refused one
    // included.
    EXPECT_EQ(fakes.registered, (Strings { "https://h.example", "https://h.example" }));
    EXPECT_EQ(fakes.allowed.snapshot(), Strings { "https://h.example" });
}

TEST(Connect, NavigationErrorsComeAfterTheListIsReplaced)
{
    for (const std::string& error : { std::string(no_window_text), std::string("could not post to the main loop") }) {
        SCOPED_TRACE(error);
        Fakes fakes;
        // Only the last step fails, so the grant and the new list stay in place and the error text
        // is returned unchanged rather than as "offline".
        fakes.navigate_result = std::unexpected(error);
        EXPECT_EQ(run_connect(fakes.environment("https://h.example")), std::unexpected(error));
        EXPECT_EQ(fakes.registered, Strings { "https://h.example" });
        EXPECT_EQ(fakes.allowed.snapshot(), Strings { "https://h.example" });

        // The next call finds the list filled and does not register again.
        fakes.navigate_result = {};
        EXPECT_TRUE(run_connect(fakes.environment("https://h.example")));
        EXPECT_EQ(fakes.registered, Strings { "https://h.example" });
    }
}

} // namespace
} // namespace zelvani::connect
