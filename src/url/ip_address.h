#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "url_error.h"

namespace zelvani::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

// True when the last dot-separated label looks numeric, which makes the whole
// host an IPv4 address (and a failure if it is not a valid one).
bool ends_in_a_number(std::string_view input);

std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input);
std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input);

void serialize_ipv4(std::string& out, std::uint32_t address);
// Without the surrounding brackets.
void serialize_ipv6(std::string& out, const Ipv6Address& address);

} // namespace zelvani::url
