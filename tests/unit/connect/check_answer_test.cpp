/*
 * Checks the text form in which a check's result travels, by encoding results and decoding them
 * again, and by decoding texts that no encoder produced. A success must keep its body byte for
 * byte, and a failure its kind and detail.
 */
#include "connect/check_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvani::connect {
namespace {

using namespace std::string_literals;

TEST(CheckAnswer, EveryResultComesBackAsItWent)
{
    // The s suffix keeps the zero byte, where a plain literal would end the string. An empty body
    // is still a success, so it must encode to something other than an empty answer, which decodes
    // as NoAnswer.
    const CheckResult results[] = {
        "{\"oidc\":{\"issuer\":\"https://login.example\"}}"s,
        ""s,
        "ok\nerror-status\nstatus 404\n"s, // a body that looks like an answer is still a body
        "\0\xff\n\r\n"s,
        std::unexpected(CheckFailure { CheckFailureKind::UnusableAddress, "not an http or https address" }),
        std::unexpected(CheckFailure { CheckFailureKind::Transport, "line one\nline two" }),
        std::unexpected(CheckFailure { CheckFailureKind::DeadlinePassed, "" }),
        std::unexpected(CheckFailure { CheckFailureKind::ErrorStatus, "status 500" }),
        std::unexpected(CheckFailure { CheckFailureKind::TooManyRedirects, "after 4" }),
        std::unexpected(CheckFailure { CheckFailureKind::BadRedirect, "x:" }),
        std::unexpected(CheckFailure { CheckFailureKind::BodyTooLarge, "body over 10485760 bytes" }),
        std::unexpected(CheckFailure { CheckFailureKind::NoAnswer, "dropped" }),
    };
    for (const auto& result : results) {
        const CheckResult back = decode_check_answer(encode_check_answer(result));
        // Stops here on a mismatch, because the lines below dereference back or read its error
        // according to what result holds.
        ASSERT_EQ(back.has_value(), result.has_value());
        if (result) {
            EXPECT_EQ(*back, *result);
        } else {
            EXPECT_EQ(back.error().kind, result.error().kind);
            EXPECT_EQ(back.error().detail, result.error().detail);
        }
    }
}

// Whatever else arrives, from a program that broke off or is not the check,
// is never taken for a success.
TEST(CheckAnswer, AnythingElseIsNoAnswer)
{
    // Near misses in letter case, spacing and line end: even "ok" without its newline is refused.
    const std::string answers[] = { "", "ok", "{}", "OK\n{}", " ok\n{}", "ok \n{}", "offline\n", "\nok\n{}" };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer);
        const CheckResult result = decode_check_answer(answer);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::NoAnswer);
    }
}

} // namespace
} // namespace zelvani::connect
