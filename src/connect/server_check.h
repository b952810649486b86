#pragma once

#include "url/url.h"

#include <chrono>
#include <cstddef>
#include <expected>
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

// GETs `address` and returns its body, decoded from UTF-8 with U+FFFD for
// invalid sequences. Each call builds its own client: no connection, cookie
// or cache survives it. Blocks for at most the deadline. curl counts name
// resolution inside its timeout, so a slow resolver shortens the time left
// for the exchange rather than extending the call beyond the deadline.
//
// Thread-safe; call it from a worker thread, never from the main loop.
// Trusts only the compiled-in public web roots.
std::expected<std::string, CheckFailure> check_server(const url::Url& address);

// The same, trusting only the PEM certificates in `trust_roots_pem` and
// giving up after `deadline` (the shell's overload above passes
// `check_deadline`). Tests use this to trust a throw-away authority and to
// prove the deadline in a fraction of its real length.
std::expected<std::string, CheckFailure> check_server(const url::Url& address, std::string_view trust_roots_pem,
                                                      std::chrono::milliseconds deadline = check_deadline);

} // namespace zelvani::connect
