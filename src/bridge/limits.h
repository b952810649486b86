#pragma once

#include <cstddef>

// The largest call the bridge takes from a page. Pages are not trusted, so
// every size the bridge reads or walks has a ceiling; a call just above one
// is refused with a text that names it and nothing else is affected. The
// page-side ceiling on calls waiting for an answer lives in the callback
// core, which gets it as a template value from here. See docs/bridge-limits.md.
namespace zelvani::bridge::limits {

// The request body on the scheme transport; the whole message text on the
// message transport.
inline constexpr std::size_t max_body_bytes = 8 * 1024 * 1024;

// Arrays and objects inside one another in a payload (a flat object is 1).
// Copying, comparing and serialising JSON recurse once per level, so this
// bounds the stack any page value can reach.
inline constexpr std::size_t max_payload_nesting = 128;

// One request header: its name and value together.
inline constexpr std::size_t max_header_bytes = 8 * 1024;

// Request headers of one call: on the scheme transport every header the
// engine sends (its own included), on the message transport the caller's.
inline constexpr std::size_t max_headers = 100;

// Calls of one page that may wait for an answer at once.
inline constexpr std::size_t max_pending_calls = 65536;

} // namespace zelvani::bridge::limits
