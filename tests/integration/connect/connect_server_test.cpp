// connect from the environment variable to the navigation, with the real
// server check (in its own program, as the shell runs it) against a loopback
// server and the real command authority.
#include "connect/connect.h"
#include "connect/server_check_process.h"

#include "config/builtin_capabilities.h"
#include "config/command_authority.h"
#include "fake_server.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvani::connect {
namespace {

using origins::Allowed;
using testing::FakeServer;
using Strings = std::vector<std::string>;

struct Outcome {
    std::expected<void, std::string> result;
    Strings registered;
    Strings navigated;
};

// Runs one connect with the real check; registration is recorded, or handed
// to `authority` when one is given.
Outcome connect_to(std::optional<std::string> variable, Allowed& allowed, config::CommandAuthority* authority = nullptr)
{
    Outcome outcome;
    const ConnectEnvironment environment {
        .server_variable = std::move(variable),
        .default_base = "https://default.invalid",
        .check_server =
            [](const url::Url& address) { return check_server_in_own_process(address, ZELVANI_SERVER_CHECK_BUILT); },
        .allowed = allowed,
        .register_server_capability = [&](const std::string& origin) -> std::expected<void, std::string> {
            outcome.registered.push_back(origin);
            if (authority)
                return authority->add_capability(config::server_capability(origin));
            return {};
        },
        .navigate_main = [&](const url::Url& app_address) -> std::expected<void, std::string> {
            outcome.navigated.emplace_back(app_address.href());
            return {};
        },
    };
    outcome.result = run_connect(environment);
    return outcome;
}

class ConnectServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = FakeServer::start();
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        server->set_plan(
            { { "fallback", { { "status", 200 }, { "body", R"({"oidc":{"issuer":"https://id.example/realm"}})" } } } });
    }

    std::string port() const { return std::to_string(server->port()); }

    std::unique_ptr<FakeServer> server;
};

TEST_F(ConnectServer, ServerBaseShapes)
{
    struct Case {
        std::string variable;
        std::string request_line;
        std::string host;
        std::optional<std::string> authorization;
        std::string origin;
        std::string app_address;
    };
    const std::string p = port();
    const Case cases[] = {
        { "http://127.0.0.1:" + p + "///", "GET /api/config HTTP/1.1", "127.0.0.1:" + p, std::nullopt,
          "http://127.0.0.1:" + p, "http://127.0.0.1:" + p + "/app/" },
        { "http://127.0.0.1:" + p + "/zelvani/prod/", "GET /zelvani/prod/api/config HTTP/1.1", "127.0.0.1:" + p,
          std::nullopt, "http://127.0.0.1:" + p, "http://127.0.0.1:" + p + "/zelvani/prod/app/" },
        { "http://LOCALHOST:" + p, "GET /api/config HTTP/1.1", "localhost:" + p, std::nullopt, "http://localhost:" + p,
          "http://localhost:" + p + "/app/" },
        { "http://admin:s%3Acret@127.0.0.1:" + p, "GET /api/config HTTP/1.1", "127.0.0.1:" + p,
          "Basic YWRtaW46czpjcmV0", // admin:s:cret
          "http://127.0.0.1:" + p, "http://admin:s%3Acret@127.0.0.1:" + p + "/app/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        Allowed allowed;
        const auto before = server->requests().size();
        const Outcome outcome = connect_to(c.variable, allowed);
        ASSERT_TRUE(outcome.result) << outcome.result.error();
        const auto requests = server->requests();
        ASSERT_EQ(requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.at("request_line"), c.request_line);
        std::optional<std::string> host, authorization;
        for (const auto& pair : request.at("headers")) {
            if (pair.at(0) == "Host")
                host = pair.at(1);
            if (pair.at(0) == "Authorization")
                authorization = pair.at(1);
        }
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(authorization, c.authorization);
        EXPECT_EQ(outcome.registered, Strings { c.origin });
        EXPECT_EQ(allowed.snapshot(), (Strings { c.origin, "https://id.example" }));
        EXPECT_EQ(outcome.navigated, Strings { c.app_address });
    }
}

TEST_F(ConnectServer, FailuresAreOffline)
{
    struct Case {
        std::string variable;
        nlohmann::json answer;
    };
    const Case cases[] = {
        { "", { { "status", 200 } } }, // empty base: no fallback to the default
        { "http://127.0.0.1:" + port(), { { "status", 404 } } },
        { "http://127.0.0.1:" + port(), { { "status", 500 } } },
        { "http://127.0.0.1:" + port() + "/", { { "repeat", { { "byte", "x" }, { "count", max_body_bytes + 1 } } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable + " " + c.answer.dump());
        server->set_plan({ { "fallback", c.answer } });
        Allowed allowed;
        const Outcome outcome = connect_to(c.variable, allowed);
        EXPECT_EQ(outcome.result, std::unexpected(std::string("offline")));
        EXPECT_TRUE(outcome.registered.empty());
        EXPECT_TRUE(outcome.navigated.empty());
        EXPECT_TRUE(allowed.empty());
    }
}

TEST_F(ConnectServer, GrantsTheServersPagesThroughTheAuthority)
{
    auto authority = config::build_command_authority();
    ASSERT_TRUE(authority) << authority.error();
    auto page = [](const std::string& address) { return config::CallOrigin::remote(*url::Url::parse(address)); };
    const std::string server_page = "http://127.0.0.1:" + port() + "/app/inbox";
    EXPECT_FALSE((*authority)->check("notify", "main", "main", page(server_page)));

    Allowed allowed;
    const Outcome first = connect_to("http://127.0.0.1:" + port() + "/", allowed, authority->get());
    ASSERT_TRUE(first.result) << first.result.error();

    EXPECT_TRUE((*authority)->check("notify", "main", "main", page(server_page)));
    const Strings foreign_pages = { "http://localhost:" + port() + "/app/", "https://127.0.0.1:" + port() + "/app/",
                                    "http://127.0.0.1:1/app/", "https://id.example/realm" };
    for (const auto& foreign : foreign_pages) {
        SCOPED_TRACE(foreign);
        EXPECT_FALSE((*authority)->check("notify", "main", "main", page(foreign)));
    }

    // A second connect grants nothing more.
    const Outcome second = connect_to("http://127.0.0.1:" + port(), allowed, authority->get());
    ASSERT_TRUE(second.result) << second.result.error();
    EXPECT_TRUE(second.registered.empty());
    EXPECT_TRUE((*authority)->check("notify", "main", "main", page(server_page)));
}

} // namespace
} // namespace zelvani::connect
