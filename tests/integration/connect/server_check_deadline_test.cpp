#include "check_helpers.h"

#include <chrono>

namespace zelvani::connect {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The deadline covers the whole exchange. The checks run with a short
// deadline, so each case proves the logic in a fraction of a second; the
// server's delays are far longer than it, and than the latest end a loaded
// machine may take, so an answer that arrives means the deadline did not end
// the check.
constexpr auto short_deadline = 400ms;
constexpr auto latest_end = 30s;

class ServerCheckDeadline : public ServerCheck {
protected:
    void expect_deadline_passes(std::chrono::milliseconds deadline, std::chrono::milliseconds latest)
    {
        const auto parsed = url::Url::parse(config_address());
        ASSERT_TRUE(parsed);
        const auto start = std::chrono::steady_clock::now();
        // Plain HTTP: the trusted roots play no part.
        const auto result = check_server(*parsed, test_roots(), deadline);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::DeadlinePassed) << result.error().detail;
        // Loose on the late side, so a busy machine does not fail them.
        EXPECT_GE(elapsed, deadline * 9 / 10);
        EXPECT_LE(elapsed, latest);
    }
};

TEST_F(ServerCheckDeadline, SlowAnswer)
{
    server->answer_config({ { "status", 200 }, { "delay", 60 } });
    expect_deadline_passes(short_deadline, latest_end);
}

TEST_F(ServerCheckDeadline, SlowBody)
{
    server->answer_config({ { "body", R"({"oidc":{"issuer":"https://id.example"}})" }, { "body_delay", 60 } });
    expect_deadline_passes(short_deadline, latest_end);
}

TEST_F(ServerCheckDeadline, SpansRedirects)
{
    // Each answer alone is well inside the deadline; together they are not.
    server->set_plan(
        { { "routes",
            { { "/api/config", { { "status", 302 }, { "headers", { { "Location", "/a" } } }, { "delay", 0.2 } } },
              { "/a", { { "status", 302 }, { "headers", { { "Location", "/b" } } }, { "delay", 0.2 } } },
              { "/b", { { "status", 200 }, { "delay", 0.2 } } } } } });
    expect_deadline_passes(short_deadline, latest_end);
}

} // namespace
} // namespace zelvani::connect
