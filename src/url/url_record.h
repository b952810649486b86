#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url_error.h"

namespace zelvani::url {

class Url;

// The mutable URL the parser works on. Url itself is an immutable
// serialisation with offsets; this is only used while parsing, and by the
// pattern code, which needs the parser's state overrides.
struct UrlRecord {
    std::string scheme;
    std::string username;
    std::string password;
    std::optional<std::string> host; // serialised; "" is the empty host
    std::optional<std::uint16_t> port;
    // A list path is kept serialised as "/seg/seg" (so the empty list is ""),
    // which turns append and shorten into string operations.
    std::string path;
    bool opaque_path = false;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const;
    bool includes_credentials() const { return !username.empty() || !password.empty(); }
};

enum class ParserState : std::uint8_t {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    hostname,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

bool is_special_scheme(std::string_view scheme);
// 0 when the scheme has no default port.
std::uint16_t default_port(std::string_view scheme);

// Runs the URL state machine over `input`. With a state override, `url` is
// an existing record that is modified in place (as the URL setters and the
// pattern canonicalisers do). Surrounding C0 controls and spaces are only
// stripped when parsing a whole URL string from scratch (`whole_input`).
std::expected<void, ParseError> basic_parse(std::string_view input, const Url* base, UrlRecord& url,
                                            std::optional<ParserState> state_override = std::nullopt,
                                            bool whole_input = true);

} // namespace zelvani::url
