/*
 * Parses a pattern string into a list of parts by recursive-descent over a token list, with one
 * token of lookahead and no backtracking. Literal text gathers in a pending buffer that becomes a
 * fixed_text part when a group, a modified text group or the end is reached, so adjacent literals
 * are encoded together. Each group becomes one part with its name, regexp, prefix, suffix and
 * modifier. Any encoding error, duplicate name or unexpected token stops the parse, and no partial
 * list is returned.
 */
#include "pattern_parser.h"

#include <optional>

#include "pattern_tokenizer.h"

namespace zelvani::url {
namespace {

constexpr ParseError invalid_pattern { "invalid pattern syntax" };
constexpr ParseError duplicate_name { "duplicate group name in pattern" };
constexpr std::string_view full_wildcard_regexp = ".*";

// Good for a single run(), which moves the parts out. It holds a reference to the options, so they
// must outlive it.
class PatternParser {
public:
    PatternParser(std::vector<Token> tokens, const PatternOptions& options, EncodingCallback encode)
        : m_tokens(std::move(tokens)),
          m_options(options),
          m_encode(encode),
          m_segment_wildcard(segment_wildcard_regexp(options))
    {
    }

    std::expected<std::vector<Part>, ParseError> run();

private:
    // Advances only on a match; otherwise it returns null and leaves the position alone, so
    // callers can try one type after another. There is no bounds check: the token list has to
    // close with an end token, which run() consumes last. Returned pointers stay valid because
    // m_tokens is not changed after construction.
    const Token* try_consume(TokenType type)
    {
        const Token& next = m_tokens[m_index];
        if (next.type != type) {
            return nullptr;
        }
        ++m_index;
        return &next;
    }
    // The asterisk has its own token type because it can also be a wildcard. Here, after a group,
    // it is a modifier.
    const Token* try_consume_modifier()
    {
        const Token* token = try_consume(TokenType::other_modifier);
        return token != nullptr ? token : try_consume(TokenType::asterisk);
    }
    // After a name, an asterisk is left for try_consume_modifier(): ":a*" repeats the group "a",
    // while a lone "*" is a wildcard. In "**" the first is the wildcard and the second its
    // modifier.
    const Token* try_consume_regexp_or_wildcard(const Token* name_token)
    {
        const Token* token = try_consume(TokenType::regexp);
        if (name_token == nullptr && token == nullptr) {
            token = try_consume(TokenType::asterisk);
        }
        return token;
    }
    // Joins plain and escaped characters up to the first other token. The result may be empty.
    std::string consume_text()
    {
        std::string result;
        while (true) {
            const Token* token = try_consume(TokenType::character);
            if (token == nullptr) {
                token = try_consume(TokenType::escaped_char);
            }
            if (token == nullptr) {
                return result;
            }
            result += token->value;
        }
    }
    std::expected<void, ParseError> maybe_add_part_from_pending_fixed_value();
    std::expected<void, ParseError> add_part(std::string prefix, const Token* name_token,
                                             const Token* regexp_or_wildcard_token, std::string suffix,
                                             const Token* modifier_token);
    // A linear scan is enough here. Fixed text has an empty name, so it does not clash with a
    // named or numbered group.
    bool is_duplicate_name(std::string_view name) const
    {
        for (const Part& part : m_parts) {
            if (part.name == name) {
                return true;
            }
        }
        return false;
    }

    std::vector<Token> m_tokens;
    const PatternOptions& m_options;
    EncodingCallback m_encode;
    std::string m_segment_wildcard;
    std::vector<Part> m_parts;
    // Literal text not yet encoded or added. It must be flushed before a group is added, or the
    // parts would end up out of order.
    std::string m_pending_fixed_value;
    std::size_t m_index = 0;
    // Advances for unnamed groups only: ":a(x)(y)" names its groups "a", "0" and "1"? No group is
    // numbered by position.
    std::size_t m_next_numeric_name = 0;
};

std::expected<std::vector<Part>, ParseError> PatternParser::run()
{
    while (m_index < m_tokens.size()) {
        // The character is taken before it is known whether a group follows, since it may be that
        // group's prefix. If none follows, it is treated as fixed text below.
        const Token* char_token = try_consume(TokenType::character);
        const Token* name_token = try_consume(TokenType::name);
        const Token* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
        if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
            std::string prefix;
            if (char_token != nullptr) {
                prefix = char_token->value;
            }
            // Only the prefix character of the options stays with the group. In a pathname,
            // "/foo/:id" gives fixed text "/foo" and a group with prefix "/". In a hostname,
            // "a.:b" keeps the dot in the fixed text "a.".
            if (!prefix.empty() && !(prefix.size() == 1 && prefix[0] == m_options.prefix)) {
                m_pending_fixed_value += prefix;
                prefix.clear();
            }
            if (auto added = maybe_add_part_from_pending_fixed_value(); !added) {
                return std::unexpected(added.error());
            }
            const Token* modifier_token = try_consume_modifier();
            if (auto added = add_part(std::move(prefix), name_token, regexp_or_wildcard_token, {}, modifier_token);
                !added) {
                return std::unexpected(added.error());
            }
            continue;
        }
        const Token* fixed_token = char_token;
        if (fixed_token == nullptr) {
            fixed_token = try_consume(TokenType::escaped_char);
        }
        if (fixed_token != nullptr) {
            m_pending_fixed_value += fixed_token->value;
            continue;
        }
        if (try_consume(TokenType::open) != nullptr) {
            // Inside braces, text before the group is its prefix whatever its length. With no
            // group inside, this call takes all the text and the suffix stays empty.
            std::string prefix = consume_text();
            name_token = try_consume(TokenType::name);
            regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
            std::string suffix = consume_text();
            if (try_consume(TokenType::close) == nullptr) {
                return std::unexpected(invalid_pattern);
            }
            const Token* modifier_token = try_consume_modifier();
            if (auto added = add_part(std::move(prefix), name_token, regexp_or_wildcard_token, std::move(suffix),
                                      modifier_token);
                !added) {
                return std::unexpected(added.error());
            }
            continue;
        }
        // Reached at the end of the input, or at a token that cannot start anything here, such as
        // a stray "}" or "+", which the next check rejects.
        if (auto added = maybe_add_part_from_pending_fixed_value(); !added) {
            return std::unexpected(added.error());
        }
        if (try_consume(TokenType::end) == nullptr) {
            return std::unexpected(invalid_pattern);
        }
    }
    return std::move(m_parts);
}

std::expected<void, ParseError> PatternParser::maybe_add_part_from_pending_fixed_value()
{
    if (m_pending_fixed_value.empty()) {
        return {};
    }
    // The whole run is encoded in one call, so "foo{bar}" passes "foobar" to the callback, not two
    // pieces.
    auto encoded = m_encode(m_pending_fixed_value);
    if (!encoded) {
        return std::unexpected(encoded.error());
    }
    m_pending_fixed_value.clear();
    m_parts.push_back({ PartType::fixed_text, std::move(*encoded), PartModifier::none, {}, {}, {} });
    return {};
}

std::expected<void, ParseError> PatternParser::add_part(std::string prefix, const Token* name_token,
                                                        const Token* regexp_or_wildcard_token, std::string suffix,
                                                        const Token* modifier_token)
{
    PartModifier modifier = PartModifier::none;
    // Without a token the modifier stays none.
    if (modifier_token != nullptr) {
        if (modifier_token->value == "?") {
            modifier = PartModifier::optional;
        } else if (modifier_token->value == "*") {
            modifier = PartModifier::zero_or_more;
        } else if (modifier_token->value == "+") {
            modifier = PartModifier::one_or_more;
        }
    }
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr && modifier == PartModifier::none) {
        // A plain "{text}" group merges with the text around it.
        m_pending_fixed_value += prefix;
        return {};
    }
    // Text before this group has to come first in the list. This runs after the plain group case,
    // which must be able to extend the buffer instead.
    if (auto added = maybe_add_part_from_pending_fixed_value(); !added) {
        return added;
    }
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
        // An empty group with a modifier, such as "{}?", matches nothing and adds no part.
        if (prefix.empty()) {
            return {};
        }
        auto encoded = m_encode(prefix);
        if (!encoded) {
            return std::unexpected(encoded.error());
        }
        m_parts.push_back({ PartType::fixed_text, std::move(*encoded), modifier, {}, {}, {} });
        return {};
    }
    std::string regexp_value;
    // A name without a regexp, as in ":id", matches one segment.
    if (regexp_or_wildcard_token == nullptr) {
        regexp_value = m_segment_wildcard;
    } else if (regexp_or_wildcard_token->type == TokenType::asterisk) {
        regexp_value = full_wildcard_regexp;
    } else {
        regexp_value = regexp_or_wildcard_token->value;
    }
    PartType type = PartType::regexp;
    // Compares the text, not the token type, so a wildcard written out in full is recognised too:
    // "(.*)" yields the same part type as "*", and "([^\/]+?)" in a pathname the same as a plain
    // name. The value is cleared because the type now says it all.
    if (regexp_value == m_segment_wildcard) {
        type = PartType::segment_wildcard;
        regexp_value.clear();
    } else if (regexp_value == full_wildcard_regexp) {
        type = PartType::full_wildcard;
        regexp_value.clear();
    }
    std::string name;
    if (name_token != nullptr) {
        name = name_token->value;
    } else if (regexp_or_wildcard_token != nullptr) {
        name = std::to_string(m_next_numeric_name++);
    }
    // Numbers go through the same check as names.
    if (is_duplicate_name(name)) {
        return std::unexpected(duplicate_name);
    }
    // Prefix and suffix are literal text and get encoded separately from each other. The regexp is
    // stored unencoded.
    auto encoded_prefix = m_encode(prefix);
    if (!encoded_prefix) {
        return std::unexpected(encoded_prefix.error());
    }
    auto encoded_suffix = m_encode(suffix);
    if (!encoded_suffix) {
        return std::unexpected(encoded_suffix.error());
    }
    m_parts.push_back({ type, std::move(regexp_value), modifier, std::move(name), std::move(*encoded_prefix),
                        std::move(*encoded_suffix) });
    return {};
}

} // namespace

// Gives "[^\/]+?" for pathnames and "[^\.]+?" for hostnames. With no delimiter it is "[^]+?",
// where ECMAScript reads "[^]" as any character. The match is lazy but needs at least one
// character.
std::string segment_wildcard_regexp(const PatternOptions& options)
{
    std::string result = "[^";
    if (options.delimiter != '\0') {
        // Every delimiter in use ('.' and '/') is a regexp special character.
        result += '\\';
        result += options.delimiter;
    }
    result += "]+?";
    return result;
}

std::expected<std::vector<Part>, ParseError> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                                                  EncodingCallback encode)
{
    // The strict policy makes a tokenizer error end the parse here, before any part is built.
    auto tokens = tokenize(input, TokenizePolicy::strict);
    if (!tokens) {
        return std::unexpected(tokens.error());
    }
    return PatternParser(std::move(*tokens), options, encode).run();
}

} // namespace zelvani::url
