#include "constructor_string_parser.h"

#include <vector>

#include "pattern_canonicalize.h"
#include "pattern_component.h"
#include "pattern_tokenizer.h"
#include "url_record.h"

namespace zelvani::url {
namespace {

enum class State : unsigned char {
    init,
    protocol,
    authority,
    username,
    password,
    hostname,
    port,
    pathname,
    search,
    hash,
    done
};

class ConstructorStringParser {
public:
    ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
        : m_input(input),
          m_tokens(std::move(tokens))
    {
    }

    std::expected<UrlPatternInit, ParseError> run();

private:
    // Looking past the end gives the last token instead of reading out of range, which needs a
    // token list that is not empty.
    const Token& safe_token(std::size_t index) const
    {
        return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
    }
    bool is_non_special_pattern_char(std::size_t index, char value) const
    {
        const Token& token = safe_token(index);
        if (token.value.size() != 1 || token.value[0] != value) {
            return false;
        }
        return token.type == TokenType::character || token.type == TokenType::escaped_char
            || token.type == TokenType::invalid_char;
    }
    bool is(char value) const { return is_non_special_pattern_char(m_token_index, value); }
    bool next_is_authority_slashes() const
    {
        return is_non_special_pattern_char(m_token_index + 1, '/')
            && is_non_special_pattern_char(m_token_index + 2, '/');
    }
    bool is_search_prefix() const;
    std::string make_component_string() const
    {
        const std::size_t start = safe_token(m_component_start).index;
        const std::size_t end = m_tokens[m_token_index].index;
        return std::string(m_input.substr(start, end - start));
    }
    std::optional<std::string>* field(State state);
    void change_state(State new_state, std::size_t skip);
    void rewind()
    {
        // The increment of 0 cancels the step at the end of the loop, so the next pass begins on
        // the component's first token and not its second.
        m_token_index = m_component_start;
        m_token_increment = 0;
    }
    void rewind_and_set_state(State state)
    {
        rewind();
        m_state = state;
    }
    std::expected<void, ParseError> compute_protocol_matches_special_scheme();

    std::string_view m_input;
    std::vector<Token> m_tokens;
    UrlPatternInit m_result;
    std::size_t m_component_start = 0;
    std::size_t m_token_index = 0;
    std::size_t m_token_increment = 1;
    std::size_t m_group_depth = 0;
    std::size_t m_hostname_ipv6_bracket_depth = 0;
    bool m_protocol_matches_special_scheme = false;
    State m_state = State::init;
};

bool ConstructorStringParser::is_search_prefix() const
{
    if (is('?')) {
        return true;
    }
    // A "?" token of another type may be a modifier, so the token before it decides: in "/a?b" it
    // starts the search, in "/:id?" it makes the name optional.
    if (m_tokens[m_token_index].value != "?") {
        return false;
    }
    if (m_token_index == 0) {
        return true;
    }
    // A "?" right after a group is its modifier, not the start of a search.
    const TokenType previous = safe_token(m_token_index - 1).type;
    return previous != TokenType::name && previous != TokenType::regexp && previous != TokenType::close
        && previous != TokenType::asterisk;
}

std::optional<std::string>* ConstructorStringParser::field(State state)
{
    switch (state) {
    case State::protocol:
        return &m_result.protocol;
    case State::username:
        return &m_result.username;
    case State::password:
        return &m_result.password;
    case State::hostname:
        return &m_result.hostname;
    case State::port:
        return &m_result.port;
    case State::pathname:
        return &m_result.pathname;
    case State::search:
        return &m_result.search;
    case State::hash:
        return &m_result.hash;
    case State::init:
    case State::authority:
    case State::done:
        break;
    }
    return nullptr;
}

void ConstructorStringParser::change_state(State new_state, std::size_t skip)
{
    // Storing comes first, because the text is cut using m_component_start and m_token_index,
    // which both move below.
    if (auto* current = field(m_state)) {
        *current = make_component_string();
    }
    // Leaving init fills in nothing, so a relative pattern such as "?q" keeps the components
    // before its search unset.
    if (m_state != State::init && new_state != State::done) {
        // Components between the ones written take their "nothing here"
        // values, while the ones after stay unset (and so become wildcards).
        const bool before_hostname = m_state == State::protocol || m_state == State::authority
            || m_state == State::username || m_state == State::password;
        const bool before_pathname = before_hostname || m_state == State::hostname || m_state == State::port;
        if (before_hostname
            && (new_state == State::port || new_state == State::pathname || new_state == State::search
                || new_state == State::hash)
            && !m_result.hostname) {
            m_result.hostname = "";
        }
        if (before_pathname && (new_state == State::search || new_state == State::hash) && !m_result.pathname) {
            m_result.pathname = m_protocol_matches_special_scheme ? "/" : "";
        }
        if ((before_pathname || m_state == State::pathname) && new_state == State::hash && !m_result.search) {
            m_result.search = "";
        }
    }
    m_state = new_state;
    // The skip drops the delimiter from both components; 0 keeps it, as for the '/' that begins a
    // pathname. The index is then final, hence the increment of 0.
    m_token_index += skip;
    m_component_start = m_token_index;
    m_token_increment = 0;
}

std::expected<void, ParseError> ConstructorStringParser::compute_protocol_matches_special_scheme()
{
    // The protocol is itself a pattern, so it is compiled and tried against the special schemes
    // until one matches: "http{s}?" counts as special because it matches "http". This must run
    // before change_state moves m_component_start off the protocol.
    const std::string protocol = make_component_string();
    auto component = PatternComponent::compile(protocol, canonicalize_protocol, default_options);
    if (!component) {
        return std::unexpected(component.error());
    }
    for (std::string_view scheme : { "ftp", "file", "http", "https", "ws", "wss" }) {
        if (component->match(scheme, nullptr)) {
            m_protocol_matches_special_scheme = true;
            break;
        }
    }
    return {};
}

std::expected<UrlPatternInit, ParseError> ConstructorStringParser::run()
{
    while (m_token_index < m_tokens.size()) {
        m_token_increment = 1;
        // The end is tested before the group depth, so a brace left open cannot hide it and the
        // last component is still stored.
        if (m_tokens[m_token_index].type == TokenType::end) {
            if (m_state == State::init) {
                // No protocol: a relative pattern, starting with whichever
                // component comes first.
                rewind();
                if (is('#')) {
                    change_state(State::hash, 1);
                } else if (is_search_prefix()) {
                    change_state(State::search, 1);
                } else {
                    change_state(State::pathname, 0);
                }
                m_token_index += m_token_increment;
                continue;
            }
            if (m_state == State::authority) {
                rewind_and_set_state(State::hostname);
                m_token_index += m_token_increment;
                continue;
            }
            change_state(State::done, 0);
            break;
        }
        if (m_tokens[m_token_index].type == TokenType::open) {
            ++m_group_depth;
            m_token_index += m_token_increment;
            continue;
        }
        // A closing brace goes on to the switch, where it matches no delimiter and is stepped
        // over. The depth is a count because braces may nest, and delimiters matter again only
        // after the outermost one closes.
        if (m_group_depth > 0) {
            if (m_tokens[m_token_index].type == TokenType::close) {
                --m_group_depth;
            } else {
                m_token_index += m_token_increment;
                continue;
            }
        }
        switch (m_state) {
        case State::init:
            if (is(':')) {
                rewind_and_set_state(State::protocol);
            }
            break;
        case State::protocol:
            if (is(':')) {
                if (auto computed = compute_protocol_matches_special_scheme(); !computed) {
                    return std::unexpected(computed.error());
                }
                State next_state = State::pathname;
                std::size_t skip = 1;
                // With "//" the three tokens of "://" are skipped. A special scheme leads to the
                // authority even without slashes, passing only the ':'; what follows any other
                // scheme is a pathname.
                if (next_is_authority_slashes()) {
                    next_state = State::authority;
                    skip = 3;
                } else if (m_protocol_matches_special_scheme) {
                    next_state = State::authority;
                }
                change_state(next_state, skip);
            }
            break;
        case State::authority:
            // An '@' means a username came first, so reading restarts there; a '/', search or '#'
            // seen earlier means there is only a hostname.
            if (is('@')) {
                rewind_and_set_state(State::username);
            } else if (is('/') || is_search_prefix() || is('#')) {
                rewind_and_set_state(State::hostname);
            }
            break;
        case State::username:
            if (is(':')) {
                change_state(State::password, 1);
            } else if (is('@')) {
                change_state(State::hostname, 1);
            }
            break;
        case State::password:
            if (is('@')) {
                change_state(State::hostname, 1);
            }
            break;
        case State::hostname:
            // Colons inside brackets belong to an IPv6 address: in "[::1]:8080" the first two are
            // read at depth 1, and only the last, at depth 0, starts the port.
            if (is('[')) {
                ++m_hostname_ipv6_bracket_depth;
            } else if (is(']')) {
                --m_hostname_ipv6_bracket_depth;
            } else if (is(':') && m_hostname_ipv6_bracket_depth == 0) {
                change_state(State::port, 1);
            } else if (is('/')) {
                change_state(State::pathname, 0);
            } else if (is_search_prefix()) {
                change_state(State::search, 1);
            } else if (is('#')) {
                change_state(State::hash, 1);
            }
            break;
        case State::port:
            if (is('/')) {
                change_state(State::pathname, 0);
            } else if (is_search_prefix()) {
                change_state(State::search, 1);
            } else if (is('#')) {
                change_state(State::hash, 1);
            }
            break;
        case State::pathname:
            if (is_search_prefix()) {
                change_state(State::search, 1);
            } else if (is('#')) {
                change_state(State::hash, 1);
            }
            break;
        case State::search:
            // A further '?' is ordinary text here; only '#' ends a search, and a hash runs to the
            // end of the input.
            if (is('#')) {
                change_state(State::hash, 1);
            }
            break;
        case State::hash:
        case State::done:
            break;
        }
        m_token_index += m_token_increment;
    }
    // A hostname without a port means the default port, not any port.
    if (m_result.hostname && !m_result.port) {
        m_result.port = "";
    }
    return std::move(m_result);
}

} // namespace

std::expected<UrlPatternInit, ParseError> parse_constructor_string(std::string_view input)
{
    auto tokens = tokenize(input, TokenizePolicy::lenient);
    if (!tokens) {
        return std::unexpected(tokens.error());
    }
    // The result owns its strings, so it does not depend on the input once this returns.
    return ConstructorStringParser(input, std::move(*tokens)).run();
}

} // namespace zelvani::url
