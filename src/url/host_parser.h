#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "url_error.h"

namespace zelvani::url {

// Parses a host and returns its serialisation: a lower-case ASCII domain,
// dotted IPv4, bracketed IPv6, or a percent-encoded opaque host (for URLs of
// non-special schemes, `is_opaque`).
std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque);

// The URL Standard's forbidden host code points, of which the forbidden domain
// code points are a superset.
bool is_forbidden_host_code_point(unsigned char c);

// UTS #46 processing with the URL flags; see idna.cpp.
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

} // namespace zelvani::url
