#include "connect/server_check_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvani::connect {
namespace {

// A program that may not run fails every check as one that gave no answer,
// and the reason is said once for the process, not once an attempt.
TEST(ServerChecks, AnUntrustedProgramNeverRunsAndIsReportedOnce)
{
    std::vector<std::string> reported;
    int found = 0;
    ServerChecks checks(
        [&found]() -> std::expected<std::string, std::string> {
            ++found;
            return std::unexpected(std::string("/tmp/x is a folder other users can write (mode 0777)"));
        },
        [&reported](const std::string& line) { reported.push_back(line); });
    const auto address = url::Url::parse("http://127.0.0.1:1/api/config");
    ASSERT_TRUE(address);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto result = checks.run(*address);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::NoAnswer);
        EXPECT_EQ(result.error().detail,
                  "the server check does not run: /tmp/x is a folder other users can write (mode 0777)");
    }
    // Judged afresh each time, so a repaired installation works at the next retry.
    EXPECT_EQ(found, 3);
    EXPECT_EQ(reported,
              std::vector<std::string> { "the server check does not run: /tmp/x is a folder other users can write "
                                         "(mode 0777)" });
}

} // namespace
} // namespace zelvani::connect
