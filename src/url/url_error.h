#pragma once

namespace zelvani::url {

// Internal failure value: a pointer to a static English sentence, so failing
// parses (common in pattern matching) never allocate.
struct ParseError {
    const char* message;
};

namespace errors {
inline constexpr ParseError relative_without_base { "relative URL without a base" };
inline constexpr ParseError invalid_scheme { "invalid scheme" };
inline constexpr ParseError missing_host { "missing host" };
inline constexpr ParseError invalid_host { "invalid host" };
inline constexpr ParseError invalid_ipv4 { "invalid IPv4 address" };
inline constexpr ParseError invalid_ipv6 { "invalid IPv6 address" };
inline constexpr ParseError invalid_port { "invalid port" };
inline constexpr ParseError port_out_of_range { "port out of range" };
inline constexpr ParseError invalid_domain { "invalid domain name" };
} // namespace errors

} // namespace zelvani::url
