/*
 * Normalises literal pattern text, one URL component at a time. Most functions fill in a scratch
 * UrlRecord, start basic_parse in the state for their component and hand back the field it wrote;
 * user names, passwords and IPv6 text are handled without the parser. What the scratch record
 * holds before the call matters, since the parser starts midway and relies on it. Where empty
 * input is tested for, it returns an empty string and skips the parser.
 */
#include "pattern_canonicalize.h"

#include <charconv>

#include "percent_encoding.h"
#include "support/ascii.h"
#include "url_record.h"

namespace zelvani::url {
namespace {

constexpr ParseError invalid_ipv6_pattern { "invalid IPv6 hostname in pattern" };

// The result is left in dummy; the returned string is empty and serves just to give callers an
// expected of their own return type, so that they can pass a failure straight on.
std::expected<std::string, ParseError> parse_into(std::string_view value, UrlRecord& dummy, ParserState state)
{
    if (auto parsed = basic_parse(value, nullptr, dummy, state, false); !parsed) {
        return std::unexpected(parsed.error());
    }
    return std::string();
}

} // namespace

std::expected<std::string, ParseError> canonicalize_protocol(std::string_view value)
{
    if (value.empty()) {
        return std::string();
    }
    // No state override here: the protocol setter's restrictions do not
    // apply to patterns, so parse a complete dummy URL instead.
    std::string input(value);
    input += "://dummy.test";
    UrlRecord dummy;
    if (auto parsed = basic_parse(input, nullptr, dummy, std::nullopt, false); !parsed) {
        // A failure of any kind is reported as a bad scheme, since the rest of the parsed URL is
        // fixed text.
        return std::unexpected(errors::invalid_scheme);
    }
    return std::move(dummy.scheme);
}

std::expected<std::string, ParseError> canonicalize_username(std::string_view value)
{
    std::string out;
    append_percent_encoded(out, value, EncodeSet::userinfo);
    return out;
}

std::expected<std::string, ParseError> canonicalize_password(std::string_view value)
{
    // Both halves of the credentials use the same userinfo encode set.
    return canonicalize_username(value);
}

std::expected<std::string, ParseError> canonicalize_hostname(std::string_view value,
                                                             std::optional<std::string_view> protocol)
{
    if (value.empty()) {
        return std::string();
    }
    UrlRecord dummy;
    // Set before parsing, because the scheme decides whether the host is read as a domain or as
    // opaque text. An empty protocol is treated like a missing one.
    dummy.scheme = protocol && !protocol->empty() ? *protocol : std::string_view("https");
    if (auto parsed = parse_into(value, dummy, ParserState::hostname); !parsed) {
        return parsed;
    }
    return dummy.host.value_or(std::string());
}

std::expected<std::string, ParseError> canonicalize_hostname_without_protocol(std::string_view value)
{
    // A default argument is not part of a function's type, so this wrapper supplies a signature
    // that takes the text alone.
    return canonicalize_hostname(value);
}

std::expected<std::string, ParseError> canonicalize_ipv6_hostname(std::string_view value)
{
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        // Checks characters and not structure, so a piece of an address is accepted: "[2001:DB8"
        // becomes "[2001:db8". A dot is refused, and with it the dotted IPv4 ending.
        if (!support::is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
            return std::unexpected(invalid_ipv6_pattern);
        }
        result += support::ascii_lower(c);
    }
    return result;
}

std::expected<std::string, ParseError> canonicalize_port(std::string_view value,
                                                         std::optional<std::string_view> protocol)
{
    if (value.empty()) {
        return std::string();
    }
    UrlRecord dummy;
    if (protocol) {
        dummy.scheme = *protocol;
    }
    if (auto parsed = parse_into(value, dummy, ParserState::port); !parsed) {
        return parsed;
    }
    // The URL parser leaves the port unset when it is the scheme's default, so "443" with "https"
    // gives an empty string.
    if (!dummy.port) {
        return std::string();
    }
    // A URL port has at most five digits (65535), so the buffer is large enough. to_chars writes
    // no terminator, which is why the string is built up to end.
    char digits[8];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *dummy.port);
    return std::string(digits, end);
}

std::expected<std::string, ParseError> canonicalize_port_without_protocol(std::string_view value)
{
    return canonicalize_port(value);
}

std::expected<std::string, ParseError> canonicalize_pathname(std::string_view value)
{
    if (value.empty()) {
        return std::string();
    }
    // The path start state would add a leading "/" and collapse a leading
    // dot segment; "/-" stands in front of pieces that lack their own slash
    // and is cut off again afterwards.
    const bool leading_slash = value.front() == '/';
    std::string modified = leading_slash ? std::string() : std::string("/-");
    modified += value;
    UrlRecord dummy;
    if (auto parsed = parse_into(modified, dummy, ParserState::path_start); !parsed) {
        return parsed;
    }
    if (!leading_slash) {
        // Cuts the two characters of "/-": "foo" was parsed as "/-foo" and comes back as "foo".
        dummy.path.erase(0, 2);
    }
    return std::move(dummy.path);
}

std::expected<std::string, ParseError> canonicalize_opaque_pathname(std::string_view value)
{
    if (value.empty()) {
        return std::string();
    }
    UrlRecord dummy;
    // The flag has to agree with the state the parse starts in, where the path is one plain string
    // and not a list of segments.
    dummy.opaque_path = true;
    if (auto parsed = parse_into(value, dummy, ParserState::opaque_path); !parsed) {
        return parsed;
    }
    return std::move(dummy.path);
}

std::expected<std::string, ParseError> canonicalize_search(std::string_view value)
{
    if (value.empty()) {
        return std::string();
    }
    UrlRecord dummy;
    // Parsing starts after the point where a '?' would have created the query, so it is created
    // here; the dereference at the end depends on it. canonicalize_hash does the same for the
    // fragment.
    dummy.query.emplace();
    if (auto parsed = parse_into(value, dummy, ParserState::query); !parsed) {
        return parsed;
    }
    return std::move(*dummy.query);
}

std::expected<std::string, ParseError> canonicalize_hash(std::string_view value)
{
    if (value.empty()) {
        return std::string();
    }
    UrlRecord dummy;
    dummy.fragment.emplace();
    if (auto parsed = parse_into(value, dummy, ParserState::fragment); !parsed) {
        return parsed;
    }
    return std::move(*dummy.fragment);
}

} // namespace zelvani::url
