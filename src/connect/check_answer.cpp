/*
 * Turns a server check's result into a single string and back. Both directions rely on name_of:
 * the encoder writes an outcome name, a newline and the text unchanged, and the decoder splits at
 * the first newline and looks the name up. Input the decoder does not recognise becomes a NoAnswer
 * failure.
 */
#include "connect/check_answer.h"

#include <array>
#include <optional>
#include <utility>

namespace zelvani::connect {

namespace {

constexpr std::string_view success_name = "ok";

constexpr std::string_view name_of(CheckFailureKind kind)
{
    switch (kind) {
    case CheckFailureKind::UnusableAddress:
        return "unusable-address";
    case CheckFailureKind::Transport:
        return "transport";
    case CheckFailureKind::DeadlinePassed:
        return "deadline-passed";
    case CheckFailureKind::ErrorStatus:
        return "error-status";
    case CheckFailureKind::TooManyRedirects:
        return "too-many-redirects";
    case CheckFailureKind::BadRedirect:
        return "bad-redirect";
    case CheckFailureKind::BodyTooLarge:
        return "body-too-large";
    case CheckFailureKind::NoAnswer:
        return "no-answer";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "no-answer";
}

// kind_named searches only this list, so a kind added to the enum must be added here too;
// otherwise its name decodes as an unknown outcome.
constexpr std::array all_kinds { CheckFailureKind::UnusableAddress,  CheckFailureKind::Transport,
                                 CheckFailureKind::DeadlinePassed,   CheckFailureKind::ErrorStatus,
                                 CheckFailureKind::TooManyRedirects, CheckFailureKind::BadRedirect,
                                 CheckFailureKind::BodyTooLarge,     CheckFailureKind::NoAnswer };

std::optional<CheckFailureKind> kind_named(std::string_view name)
{
    for (const CheckFailureKind kind : all_kinds) {
        if (name_of(kind) == name)
            return kind;
    }
    return std::nullopt;
}

} // namespace

std::string encode_check_answer(const CheckResult& result)
{
    const std::string_view outcome = result ? success_name : name_of(result.error().kind);
    // Both branches name an existing string, so a large body is not copied here.
    const std::string& rest = result ? *result : result.error().detail;
    std::string answer;
    answer.reserve(outcome.size() + 1 + rest.size());
    answer.append(outcome).append(1, '\n').append(rest);
    return answer;
}

CheckResult decode_check_answer(std::string_view answer)
{
    const std::size_t end_of_line = answer.find('\n');
    // Even a bare "ok" lands here: without the newline the outcome line is incomplete.
    if (end_of_line == std::string_view::npos)
        return std::unexpected(CheckFailure { CheckFailureKind::NoAnswer, "the server check ended without an answer" });
    const std::string_view outcome = answer.substr(0, end_of_line);
    // Later newlines belong to the text, so a body of two lines comes back whole. An "ok" line
    // with nothing after it is a success with an empty body.
    std::string rest(answer.substr(end_of_line + 1));
    if (outcome == success_name)
        return rest;
    if (const auto kind = kind_named(outcome))
        return std::unexpected(CheckFailure { *kind, std::move(rest) });
    return std::unexpected(
        CheckFailure { CheckFailureKind::NoAnswer, "the server check answered with an unknown outcome" });
}

} // namespace zelvani::connect
