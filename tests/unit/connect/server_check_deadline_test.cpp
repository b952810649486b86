#include "check_helpers.h"

#include <chrono>

namespace zelvani::connect {
namespace {

using namespace testing;

// The deadline covers the whole exchange. These take about ten seconds
// each; the bounds are loose so a busy machine does not fail them.
class ServerCheckDeadline : public ServerCheck {
protected:
    void expect_deadline_passes()
    {
        const auto start = std::chrono::steady_clock::now();
        const auto result = check(config_address());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::DeadlinePassed) << result.error().detail;
        EXPECT_GE(elapsed, std::chrono::seconds(9));
        EXPECT_LE(elapsed, std::chrono::seconds(20));
    }
};

TEST_F(ServerCheckDeadline, SlowAnswer)
{
    server->answer_config({{"status", 200}, {"delay", 11}});
    expect_deadline_passes();
}

TEST_F(ServerCheckDeadline, SlowBody)
{
    server->answer_config({{"body", R"({"oidc":{"issuer":"https://id.example"}})"}, {"body_delay", 11}});
    expect_deadline_passes();
}

TEST_F(ServerCheckDeadline, SpansRedirects)
{
    // Each answer alone is well inside the deadline; together they are not.
    server->set_plan({{"routes",
                       {{"/api/config", {{"status", 302}, {"headers", {{"Location", "/a"}}}, {"delay", 4}}},
                        {"/a", {{"status", 302}, {"headers", {{"Location", "/b"}}}, {"delay", 4}}},
                        {"/b", {{"status", 200}, {"delay", 4}}}}}});
    expect_deadline_passes();
}

} // namespace
} // namespace zelvani::connect
