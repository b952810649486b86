#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelvani::connect {

// Why a server check failed. The page only ever learns "offline"; the kind
// and detail exist so tests and debugging can tell the causes apart.
enum class CheckFailureKind {
    UnusableAddress, // not an http(s) address, or the client could not be set up for it
    Transport,       // name resolution, connection, TLS, certificate or read failure
    DeadlinePassed,
    ErrorStatus, // a final status of 400 or above
    TooManyRedirects,
    BadRedirect, // a Location that does not resolve to an http(s) address
    BodyTooLarge,
    NoAnswer, // the check broke off with an exception, or was dropped before it ran
};

struct CheckFailure {
    CheckFailureKind kind;
    std::string detail;
};

// The one text every failed check becomes for the page.
inline constexpr std::string_view offline_text = "offline";

// A hostile or broken server can hold a check no longer than this, and make
// it keep no more than this much of a (decoded) body in memory.
inline constexpr std::chrono::milliseconds check_deadline { 10'000 };
// Pinned here rather than by a test that waits it out: the tests prove the
// deadline logic with short deadlines passed in.
static_assert(check_deadline == std::chrono::seconds(10));
inline constexpr std::size_t max_body_bytes = 10 * 1024 * 1024;
// Redirects followed before the next 3xx fails the check.
inline constexpr int max_redirects = 4;

} // namespace zelvani::connect
