#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url_error.h"

namespace zelvani::url {

// Each turns literal pattern text for one component into the form the URL
// parser would give it, by running the parser on a throw-away record.
std::expected<std::string, ParseError> canonicalize_protocol(std::string_view value);
std::expected<std::string, ParseError> canonicalize_username(std::string_view value);
std::expected<std::string, ParseError> canonicalize_password(std::string_view value);
// Without a protocol, or with an empty one, hosts follow the rules of the
// special schemes (domains), since that is what nearly every pattern means.
std::expected<std::string, ParseError> canonicalize_hostname(std::string_view value,
                                                             std::optional<std::string_view> protocol = std::nullopt);
std::expected<std::string, ParseError> canonicalize_hostname_without_protocol(std::string_view value);
std::expected<std::string, ParseError> canonicalize_ipv6_hostname(std::string_view value);
std::expected<std::string, ParseError> canonicalize_port(std::string_view value,
                                                         std::optional<std::string_view> protocol = std::nullopt);
std::expected<std::string, ParseError> canonicalize_port_without_protocol(std::string_view value);
std::expected<std::string, ParseError> canonicalize_pathname(std::string_view value);
std::expected<std::string, ParseError> canonicalize_opaque_pathname(std::string_view value);
std::expected<std::string, ParseError> canonicalize_search(std::string_view value);
std::expected<std::string, ParseError> canonicalize_hash(std::string_view value);

} // namespace zelvani::url
