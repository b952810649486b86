#pragma once

#include "connect/check_failure.h"
#include "url/url.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace zelvani::connect {

// GETs `address` and returns its body, decoded from UTF-8 with U+FFFD for
// invalid sequences. Each call builds its own client: no connection, cookie
// or cache survives it. Blocks for at most the deadline. curl counts name
// resolution inside its timeout, so a slow resolver shortens the time left
// for the exchange rather than extending the call beyond the deadline.
//
// Thread-safe. The shell calls it only in the check's own program
// (server_check_process.h), so libcurl never loads into the shell. Trusts
// only the compiled-in public web roots.
std::expected<std::string, CheckFailure> check_server(const url::Url& address);

// The same, trusting only the PEM certificates in `trust_roots_pem` and
// giving up after `deadline` (the shell's overload above passes
// `check_deadline`). Tests use this to trust a throw-away authority and to
// prove the deadline in a fraction of its real length.
std::expected<std::string, CheckFailure> check_server(const url::Url& address, std::string_view trust_roots_pem,
                                                      std::chrono::milliseconds deadline = check_deadline);

} // namespace zelvani::connect
