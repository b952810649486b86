// The URL state machine. It walks UTF-8 bytes rather than code points: every
// character with syntactic meaning is ASCII, and non-ASCII bytes are only
// ever copied or percent-encoded, so the result is the same.
//
// The states stay together in this one file, although it is long: they
// hand the input position back and forth, and are easiest to check against
// each other side by side. Text helpers live in parser_text.cpp.
#include <limits>

#include "host_parser.h"
#include "parser_text.h"
#include "percent_encoding.h"
#include "support/ascii.h"
#include "url.h"
#include "url_record.h"

namespace zelvani::url {
namespace {

// Outside 0 to 255, so no input byte, NUL included, can be taken for the end.
constexpr int eof = -1;
constexpr std::size_t before_start = std::numeric_limits<std::size_t>::max();

void copy_authority(UrlRecord& url, const Url& base)
{
    url.username = base.username();
    url.password = base.password();
    url.host = base.has_host() ? std::optional<std::string>(base.hostname()) : std::nullopt;
    url.port = base.port_number();
}

std::optional<std::string> to_optional_string(std::optional<std::string_view> value)
{
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// One parse over one input, writing straight into the caller's record, so a failure can leave it
// partly filled. With a state override, parsing starts in the given state and reworks one
// component of an existing record. The input, base and record must outlive the object.
class Parser {
public:
    Parser(std::string_view input, const Url* base, UrlRecord& url, std::optional<ParserState> state_override)
        : m_input(input),
          m_base(base),
          m_url(url),
          m_override(state_override),
          m_state(state_override.value_or(ParserState::scheme_start)),
          m_special(url.is_special())
    {
    }

    std::expected<void, ParseError> run();

private:
    int at(std::size_t i) const { return i < m_input.size() ? static_cast<unsigned char>(m_input[i]) : eof; }
    std::string_view remaining() const
    {
        return m_p + 1 < m_input.size() ? m_input.substr(m_p + 1) : std::string_view();
    }
    // The URL Standard steps its pointer back and forth; with an unsigned index, stepping back from 0
    // wraps to before_start, and the loop's increment brings it back to 0.
    void back() { --m_p; }
    bool special() const { return m_special; }
    // The one place in the parser that changes the record's scheme, which keeps m_special in step
    // with it.
    void set_scheme(std::string_view scheme)
    {
        m_url.scheme = scheme;
        m_special = is_special_scheme(scheme);
    }
    bool special_backslash(int c) const { return c == '\\' && m_special; }
    bool ends_authority(int c) const { return c == eof || c == '/' || c == '?' || c == '#' || special_backslash(c); }

    // Each returns nullopt to carry on, or the parse result to stop with.
    using Step = std::optional<std::expected<void, ParseError>>;
    Step scheme_start(int c);
    Step scheme(int c);
    Step no_scheme(int c);
    Step relative(int c);
    Step relative_slash(int c);
    Step authority(int c);
    Step host(int c);
    Step port(int c);
    Step file(int c);
    Step file_slash(int c);
    Step file_host(int c);
    Step path_start(int c);
    Step path(int c);
    Step opaque_path(int c);
    Step query(int c);

    std::string_view m_input;
    const Url* m_base;
    UrlRecord& m_url;
    std::optional<ParserState> m_override;
    ParserState m_state;
    std::size_t m_p = 0;
    // Text of the piece being read: lowercased in the scheme state, raw in the authority, host and
    // port states, already percent-encoded in the path state.
    std::string m_buffer;
    bool m_at_sign_seen = false;
    bool m_inside_brackets = false;
    bool m_password_token_seen = false;
    bool m_special; // cached: asked for on nearly every character
};

constexpr std::expected<void, ParseError> done {};

// Handles one byte per turn, plus a turn at the end of the input where c is eof, so that the
// current state can flush its buffer. A handler that wants the next state to see the same byte
// calls back(), which cancels the loop's increment.
std::expected<void, ParseError> Parser::run()
{
    for (;; ++m_p) {
        const int c = at(m_p);
        Step step;
        switch (m_state) {
        case ParserState::scheme_start:
            step = scheme_start(c);
            break;
        case ParserState::scheme:
            step = scheme(c);
            break;
        case ParserState::no_scheme:
            step = no_scheme(c);
            break;
        case ParserState::special_relative_or_authority:
            if (c == '/' && remaining().starts_with('/')) {
                m_state = ParserState::special_authority_ignore_slashes;
                ++m_p;
            } else {
                m_state = ParserState::relative;
                back();
            }
            break;
        case ParserState::path_or_authority:
            if (c == '/') {
                m_state = ParserState::authority;
            } else {
                m_state = ParserState::path;
                back();
            }
            break;
        case ParserState::relative:
            step = relative(c);
            break;
        case ParserState::relative_slash:
            step = relative_slash(c);
            break;
        case ParserState::special_authority_slashes:
            m_state = ParserState::special_authority_ignore_slashes;
            if (c == '/' && remaining().starts_with('/')) {
                ++m_p;
            } else {
                back();
            }
            break;
        case ParserState::special_authority_ignore_slashes:
            if (c != '/' && c != '\\') {
                m_state = ParserState::authority;
                back();
            }
            break;
        case ParserState::authority:
            step = authority(c);
            break;
        case ParserState::host:
        case ParserState::hostname:
            step = host(c);
            break;
        case ParserState::port:
            step = port(c);
            break;
        case ParserState::file:
            step = file(c);
            break;
        case ParserState::file_slash:
            step = file_slash(c);
            break;
        case ParserState::file_host:
            step = file_host(c);
            break;
        case ParserState::path_start:
            step = path_start(c);
            break;
        case ParserState::path:
            step = path(c);
            break;
        case ParserState::opaque_path:
            step = opaque_path(c);
            break;
        case ParserState::query:
            step = query(c);
            break;
        case ParserState::fragment:
            // The optional is dereferenced unchecked. Handlers that switch to this state emplace
            // the fragment first, and a caller overriding into it must have done the same.
            if (c != eof) {
                append_percent_encoded(*m_url.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
            }
            break;
        }
        if (step) {
            return *step;
        }
        // A state that stepped back at the end wants to see the last
        // character again; otherwise reaching the end finishes the parse.
        if (m_p != before_start && m_p >= m_input.size()) {
            return done;
        }
    }
}

Parser::Step Parser::scheme_start(int c)
{
    if (support::is_ascii_alpha(c)) {
        m_buffer += support::ascii_lower(static_cast<char>(c));
        m_state = ParserState::scheme;
    } else if (!m_override) {
        m_state = ParserState::no_scheme;
        // On empty input this wraps m_p to before_start. The end test in run() exempts that value,
        // so no_scheme still gets its turn and can resolve "" against the base.
        back();
    } else {
        return std::unexpected(errors::invalid_scheme);
    }
    return std::nullopt;
}

// Collects a candidate scheme until ":" confirms it. Another byte, or the end, means there was
// none: "a/b" is read again from "a" in no_scheme, while under an override the parse fails.
Parser::Step Parser::scheme(int c)
{
    if (support::is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
        m_buffer += support::ascii_lower(static_cast<char>(c));
        return std::nullopt;
    }
    if (c == ':') {
        // When the scheme of an existing URL is changed, a refused change returns success and
        // leaves the record as it was. Special and non-special schemes cannot be swapped, a URL
        // with credentials or a port cannot become "file", and a "file" URL with an empty host
        // keeps its scheme.
        if (m_override) {
            if (special() != is_special_scheme(m_buffer)) {
                return done;
            }
            if ((m_url.includes_credentials() || m_url.port) && m_buffer == "file") {
                return done;
            }
            if (m_url.scheme == "file" && m_url.host && m_url.host->empty()) {
                return done;
            }
        }
        set_scheme(m_buffer);
        if (m_override) {
            // A port kept from the old scheme may be the default of the new one: http on 443
            // turned into https loses the port.
            if (m_url.port && *m_url.port == default_port(m_url.scheme)) {
                m_url.port.reset();
            }
            return done;
        }
        m_buffer.clear();
        if (m_url.scheme == "file") {
            m_state = ParserState::file;
        } else if (special() && m_base != nullptr && m_base->scheme() == m_url.scheme) {
            m_state = ParserState::special_relative_or_authority;
        } else if (special()) {
            m_state = ParserState::special_authority_slashes;
        } else if (remaining().starts_with('/')) {
            m_state = ParserState::path_or_authority;
            ++m_p;
        } else {
            m_url.path.clear();
            m_url.opaque_path = true;
            m_state = ParserState::opaque_path;
        }
        return std::nullopt;
    }
    if (!m_override) {
        m_buffer.clear();
        m_state = ParserState::no_scheme;
        m_p = before_start;
        return std::nullopt;
    }
    return std::unexpected(errors::invalid_scheme);
}

Parser::Step Parser::no_scheme(int c)
{
    // A base with an opaque path has no segments to resolve against, so it accepts a fragment
    // only: "#x" on "mailto:a" gives "mailto:a#x".
    if (m_base == nullptr || (m_base->has_opaque_path() && c != '#')) {
        return std::unexpected(errors::relative_without_base);
    }
    if (m_base->has_opaque_path() && c == '#') {
        set_scheme(m_base->scheme());
        m_url.path = m_base->pathname();
        m_url.opaque_path = true;
        m_url.query = to_optional_string(m_base->query());
        m_url.fragment.emplace();
        m_state = ParserState::fragment;
    } else if (m_base->scheme() != "file") {
        m_state = ParserState::relative;
        back();
    } else {
        m_state = ParserState::file;
        back();
    }
    return std::nullopt;
}

Parser::Step Parser::relative(int c)
{
    // Has to come first, because special_backslash() depends on the scheme taken over.
    set_scheme(m_base->scheme());
    if (c == '/' || special_backslash(c)) {
        m_state = ParserState::relative_slash;
        return std::nullopt;
    }
    copy_authority(m_url, *m_base);
    m_url.path = m_base->pathname();
    m_url.query = to_optional_string(m_base->query());
    if (c == '?') {
        m_url.query.emplace();
        m_state = ParserState::query;
    } else if (c == '#') {
        m_url.fragment.emplace();
        m_state = ParserState::fragment;
    } else if (c != eof) {
        m_url.query.reset();
        shorten_path(m_url);
        m_state = ParserState::path;
        back();
    }
    return std::nullopt;
}

// One slash has been read. A second one brings a new authority; otherwise the base's authority is
// kept and the path starts from the root, as the base's path is not copied.
Parser::Step Parser::relative_slash(int c)
{
    if (special() && (c == '/' || c == '\\')) {
        m_state = ParserState::special_authority_ignore_slashes;
    } else if (c == '/') {
        m_state = ParserState::authority;
    } else {
        copy_authority(m_url, *m_base);
        m_state = ParserState::path;
        back();
    }
    return std::nullopt;
}

// Reads ahead for "@", since only that tells credentials from a host. Up to each "@" the buffer
// goes to username and password; at the end of the authority, what remains is read again by
// host().
Parser::Step Parser::authority(int c)
{
    if (c == '@') {
        // The earlier "@" turns out to be part of the credentials: for "a@b@h" the second pass
        // handles "%40b", and the username becomes "a%40b".
        if (m_at_sign_seen) {
            m_buffer.insert(0, "%40");
        }
        m_at_sign_seen = true;
        for (char b : m_buffer) {
            // Only the first ":" separates; later ones are escaped, so "u:p:q@h" has the password
            // "p%3Aq".
            if (b == ':' && !m_password_token_seen) {
                m_password_token_seen = true;
                continue;
            }
            append_percent_encoded(m_password_token_seen ? m_url.password : m_url.username,
                                   static_cast<unsigned char>(b), EncodeSet::userinfo);
        }
        m_buffer.clear();
    } else if (ends_authority(c)) {
        if (m_at_sign_seen && m_buffer.empty()) {
            return std::unexpected(errors::missing_host);
        }
        m_p -= m_buffer.size() + 1;
        m_buffer.clear();
        m_state = ParserState::host;
    } else {
        m_buffer += static_cast<char>(c);
    }
    return std::nullopt;
}

// Collects the raw host and passes it to parse_host() at ":" or at the end of the authority; the
// record's host changes only once that succeeds. Inside brackets ":" is part of the address, as in
// "[::1]:80".
Parser::Step Parser::host(int c)
{
    if (m_override && m_url.scheme == "file") {
        back();
        m_state = ParserState::file_host;
    } else if (c == ':' && !m_inside_brackets) {
        if (m_buffer.empty()) {
            return std::unexpected(errors::missing_host);
        }
        if (m_override == ParserState::hostname) {
            return std::unexpected(errors::invalid_host);
        }
        auto parsed = parse_host(m_buffer, !special());
        if (!parsed) {
            return std::unexpected(parsed.error());
        }
        m_url.host = std::move(*parsed);
        m_buffer.clear();
        m_state = ParserState::port;
    } else if (ends_authority(c)) {
        back();
        if (special() && m_buffer.empty()) {
            return std::unexpected(errors::missing_host);
        }
        // Credentials or a port need a host, so an override cannot empty it while either is set.
        if (m_override && m_buffer.empty() && (m_url.includes_credentials() || m_url.port)) {
            return std::unexpected(errors::missing_host);
        }
        auto parsed = parse_host(m_buffer, !special());
        if (!parsed) {
            return std::unexpected(parsed.error());
        }
        m_url.host = std::move(*parsed);
        m_buffer.clear();
        m_state = ParserState::path_start;
        if (m_override) {
            return done;
        }
    } else {
        if (c == '[') {
            m_inside_brackets = true;
        } else if (c == ']') {
            m_inside_brackets = false;
        }
        m_buffer += static_cast<char>(c);
    }
    return std::nullopt;
}

Parser::Step Parser::port(int c)
{
    if (support::is_ascii_digit(c)) {
        m_buffer += static_cast<char>(c);
    } else if (ends_authority(c) || m_override) {
        if (!m_buffer.empty()) {
            std::uint32_t value = 0;
            for (char digit : m_buffer) {
                value = value * 10 + static_cast<std::uint32_t>(digit - '0');
                // Tested per digit, so value stays below 655360 and a long digit string cannot
                // overflow it.
                if (value > 65535) {
                    return std::unexpected(errors::port_out_of_range);
                }
            }
            const auto port = static_cast<std::uint16_t>(value);
            if (is_special_scheme(m_url.scheme) && port == default_port(m_url.scheme)) {
                m_url.port.reset();
            } else {
                m_url.port = port;
            }
            m_buffer.clear();
            // Under an override any non-digit ends the port, so "8080abc" sets 8080.
            if (m_override) {
                return done;
            }
        }
        if (m_override) {
            return std::unexpected(errors::invalid_port);
        }
        m_state = ParserState::path_start;
        back();
    } else {
        return std::unexpected(errors::invalid_port);
    }
    return std::nullopt;
}

Parser::Step Parser::file(int c)
{
    set_scheme("file");
    m_url.host.emplace();
    if (c == '/' || c == '\\') {
        m_state = ParserState::file_slash;
    } else if (m_base != nullptr && m_base->scheme() == "file") {
        m_url.host = std::string(m_base->hostname());
        m_url.path = m_base->pathname();
        m_url.query = to_optional_string(m_base->query());
        if (c == '?') {
            m_url.query.emplace();
            m_state = ParserState::query;
        } else if (c == '#') {
            m_url.fragment.emplace();
            m_state = ParserState::fragment;
        } else if (c != eof) {
            m_url.query.reset();
            if (!starts_with_windows_drive_letter(m_input.substr(m_p))) {
                shorten_path(m_url);
            } else {
                m_url.path.clear();
            }
            m_state = ParserState::path;
            back();
        }
    } else {
        m_state = ParserState::path;
        back();
    }
    return std::nullopt;
}

Parser::Step Parser::file_slash(int c)
{
    if (c == '/' || c == '\\') {
        m_state = ParserState::file_host;
        return std::nullopt;
    }
    if (m_base != nullptr && m_base->scheme() == "file") {
        m_url.host = std::string(m_base->hostname());
        const std::string_view base_first = first_segment(m_base->pathname());
        if (!starts_with_windows_drive_letter(m_p < m_input.size() ? m_input.substr(m_p) : std::string_view())
            && is_normalized_windows_drive_letter(base_first)) {
            m_url.path += '/';
            m_url.path += base_first;
        }
    }
    m_state = ParserState::path;
    back();
    return std::nullopt;
}

Parser::Step Parser::file_host(int c)
{
    if (!(c == eof || c == '/' || c == '\\' || c == '?' || c == '#')) {
        m_buffer += static_cast<char>(c);
        return std::nullopt;
    }
    back();
    if (!m_override && is_windows_drive_letter(m_buffer)) {
        // Not a host after all: the buffer is the start of the path.
        m_state = ParserState::path;
    } else if (m_buffer.empty()) {
        m_url.host.emplace();
        if (m_override) {
            return done;
        }
        m_state = ParserState::path_start;
    } else {
        auto parsed = parse_host(m_buffer, !special());
        if (!parsed) {
            return std::unexpected(parsed.error());
        }
        if (*parsed == "localhost") {
            parsed->clear();
        }
        m_url.host = std::move(*parsed);
        if (m_override) {
            return done;
        }
        m_buffer.clear();
        m_state = ParserState::path_start;
    }
    return std::nullopt;
}

Parser::Step Parser::path_start(int c)
{
    if (special()) {
        m_state = ParserState::path;
        if (c != '/' && c != '\\') {
            back();
        }
    } else if (!m_override && c == '?') {
        m_url.query.emplace();
        m_state = ParserState::query;
    } else if (!m_override && c == '#') {
        m_url.fragment.emplace();
        m_state = ParserState::fragment;
    } else if (c != eof) {
        m_state = ParserState::path;
        if (c != '/') {
            back();
        }
    } else if (m_override && !m_url.host) {
        m_url.path += '/';
    }
    return std::nullopt;
}

// Collects one percent-encoded segment in the buffer and adds it, with a leading "/", at a slash
// or at the end of the path. A special URL's "\" counts as a slash and so comes out as "/".
Parser::Step Parser::path(int c)
{
    const bool slash = c == '/' || special_backslash(c);
    if (c == eof || slash || (!m_override && (c == '?' || c == '#'))) {
        if (is_double_dot_segment(m_buffer)) {
            shorten_path(m_url);
            // After a slash the next segment writes its own "/"; at the end it is added here, so
            // "/a/b/.." becomes "/a/" and not "/a".
            if (!slash) {
                m_url.path += '/';
            }
        } else if (is_single_dot_segment(m_buffer) && !slash) {
            m_url.path += '/';
        } else if (!is_single_dot_segment(m_buffer)) {
            // Only the first segment can be a drive. The path set does not escape "|", so "C|"
            // arrives intact and is stored as "C:".
            if (m_url.scheme == "file" && m_url.path.empty() && is_windows_drive_letter(m_buffer)) {
                m_buffer[1] = ':';
            }
            m_url.path += '/';
            m_url.path += m_buffer;
        }
        m_buffer.clear();
        if (c == '?') {
            m_url.query.emplace();
            m_state = ParserState::query;
        } else if (c == '#') {
            m_url.fragment.emplace();
            m_state = ParserState::fragment;
        }
    } else {
        // Under an override "?" and "#" come here as well and are escaped to %3F and %23, staying
        // inside the path.
        append_percent_encoded(m_buffer, static_cast<unsigned char>(c), EncodeSet::path);
    }
    return std::nullopt;
}

// Appends to the path directly, without segments, dot handling or slash conversion; apart from the
// space case, only controls, DEL and non-ASCII bytes are escaped.
Parser::Step Parser::opaque_path(int c)
{
    if (c == '?') {
        m_url.query.emplace();
        m_state = ParserState::query;
    } else if (c == '#') {
        m_url.fragment.emplace();
        m_state = ParserState::fragment;
    } else if (c == ' ') {
        // A trailing space before the query or fragment would be lost when
        // those are removed, changing the URL; keep it visible.
        const std::string_view rest = remaining();
        // Only the space next to the delimiter is escaped: "a  ?q" gives "a %20?q".
        m_url.path += (rest.starts_with('?') || rest.starts_with('#')) ? "%20" : " ";
    } else if (c != eof) {
        append_percent_encoded(m_url.path, static_cast<unsigned char>(c), EncodeSet::c0_control);
    }
    return std::nullopt;
}

Parser::Step Parser::query(int c)
{
    // At eof nothing is left to flush, as each byte was appended at once. Under an override "#" is
    // data and is escaped as %23.
    if ((!m_override && c == '#') || c == eof) {
        if (c == '#') {
            m_url.fragment.emplace();
            m_state = ParserState::fragment;
        }
    } else {
        append_percent_encoded(*m_url.query, static_cast<unsigned char>(c),
                               special() ? EncodeSet::special_query : EncodeSet::query);
    }
    return std::nullopt;
}

} // namespace

// The path, query and fragment states append to what the record holds, so a caller must pass an
// empty record, or one whose overridden component has been set to an empty string. `storage` is
// declared here so that a cleaned input held in it outlives the parser.
std::expected<void, ParseError> basic_parse(std::string_view input, const Url* base, UrlRecord& url,
                                            std::optional<ParserState> state_override, bool whole_input)
{
    std::string storage;
    input = clean_input(input, whole_input && !state_override, storage);
    return Parser(input, base, url, state_override).run();
}

} // namespace zelvani::url
