/*
 * Splits a pattern string into a flat token list closed by an end token. Each loop turn in run()
 * decodes the code point at m_index, picks a token type from it and leaves through add_token,
 * which stores the token and moves m_index to the next start. "(" goes to regexp_token(), which
 * scans to the matching ")". Malformed syntax goes through tokenizing_error(), where the policy
 * decides between failing the call and recording an invalid_char token.
 */
#include "pattern_tokenizer.h"

#include <unicode/uchar.h>

#include "support/text.h"

namespace zelvani::url {
namespace {

constexpr ParseError invalid_pattern { "invalid pattern syntax" };

// Good for one run(), since the token list is moved out at the end. m_index marks the start of the
// token being read and m_next_index the byte after the last decoded code point, so scanning ahead
// keeps the token's start.
class Tokenizer {
public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : m_input(input), m_policy(policy) {}

    std::expected<std::vector<Token>, ParseError> run();

private:
    void get_next_code_point() { m_code_point = support::decode_utf8(m_input, m_next_index); }
    void seek_and_get_next_code_point(std::size_t index)
    {
        m_next_index = index;
        get_next_code_point();
    }
    // Stores m_index as the token's position before advancing it, so the push must come first.
    // Position and value can differ: for ":id" the index is 0 while the value starts at 1.
    void add_token(TokenType type, std::size_t next_position, std::size_t value_position, std::size_t value_length)
    {
        m_tokens.push_back({ type, m_index, m_input.substr(value_position, value_length) });
        m_index = next_position;
    }
    void add_token(TokenType type, std::size_t next_position, std::size_t value_position)
    {
        add_token(type, next_position, value_position, next_position - value_position);
    }
    void add_token(TokenType type) { add_token(type, m_next_index, m_index); }
    // Returns true when scanning can go on. The lenient token ends at next_position and reading
    // resumes there, so the text after the offending character is tokenised afresh.
    bool tokenizing_error(std::size_t next_position, std::size_t value_position)
    {
        if (m_policy == TokenizePolicy::strict) {
            return false;
        }
        add_token(TokenType::invalid_char, next_position, value_position);
        return true;
    }
    bool regexp_token();

    std::string_view m_input;
    TokenizePolicy m_policy;
    std::vector<Token> m_tokens;
    std::size_t m_index = 0;
    std::size_t m_next_index = 0;
    char32_t m_code_point = 0;
};

std::expected<std::vector<Token>, ParseError> Tokenizer::run()
{
    m_tokens.reserve(m_input.size() + 1);
    while (m_index < m_input.size()) {
        seek_and_get_next_code_point(m_index);
        switch (m_code_point) {
        case '*':
            add_token(TokenType::asterisk);
            continue;
        case '+':
        case '?':
            add_token(TokenType::other_modifier);
            continue;
        case '{':
            add_token(TokenType::open);
            continue;
        case '}':
            add_token(TokenType::close);
            continue;
        case '\\': {
            if (m_next_index >= m_input.size()) {
                if (!tokenizing_error(m_next_index, m_index)) {
                    return std::unexpected(invalid_pattern);
                }
                continue;
            }
            const std::size_t escaped_index = m_next_index;
            get_next_code_point();
            add_token(TokenType::escaped_char, m_next_index, escaped_index);
            continue;
        }
        case ':': {
            // For ":id/" name_start is 1, the loop stops at "/" and name_position is 3, giving the
            // value "id". The "/" was already decoded, but the next turn seeks back to m_index, so
            // it is not lost.
            std::size_t name_position = m_next_index;
            const std::size_t name_start = name_position;
            while (name_position < m_input.size()) {
                seek_and_get_next_code_point(name_position);
                if (!is_valid_name_code_point(m_code_point, name_position == name_start)) {
                    break;
                }
                name_position = m_next_index;
            }
            if (name_position <= name_start) {
                if (!tokenizing_error(name_start, m_index)) {
                    return std::unexpected(invalid_pattern);
                }
                continue;
            }
            add_token(TokenType::name, name_position, name_start);
            continue;
        }
        case '(':
            if (!regexp_token()) {
                return std::unexpected(invalid_pattern);
            }
            continue;
        default:
            add_token(TokenType::character);
            continue;
        }
    }
    add_token(TokenType::end, m_index, m_index);
    // m_tokens is a member, so without the move it would be copied into the result.
    return std::move(m_tokens);
}

// Returns false on a strict-mode error.
bool Tokenizer::regexp_token()
{
    std::size_t depth = 1;
    std::size_t regexp_position = m_next_index;
    const std::size_t regexp_start = regexp_position;
    while (regexp_position < m_input.size()) {
        seek_and_get_next_code_point(regexp_position);
        if (m_code_point >= 0x80) {
            return tokenizing_error(regexp_start, m_index);
        }
        if (regexp_position == regexp_start && m_code_point == '?') {
            return tokenizing_error(regexp_start, m_index);
        }
        // An escape is skipped as a pair, so "\)" does not close the group.
        if (m_code_point == '\\') {
            if (regexp_position == m_input.size() - 1) {
                return tokenizing_error(regexp_start, m_index);
            }
            get_next_code_point();
            if (m_code_point >= 0x80) {
                return tokenizing_error(regexp_start, m_index);
            }
            regexp_position = m_next_index;
            continue;
        }
        if (m_code_point == ')') {
            --depth;
            if (depth == 0) {
                regexp_position = m_next_index;
                break;
            }
        } else if (m_code_point == '(') {
            ++depth;
            if (regexp_position == m_input.size() - 1) {
                return tokenizing_error(regexp_start, m_index);
            }
            // Looks one code point ahead, then restores m_next_index so that the "?" is scanned
            // again as ordinary content.
            const std::size_t temporary_position = m_next_index;
            get_next_code_point();
            // Only non-capturing and lookaround groups are allowed inside,
            // so group numbering stays ours.
            if (m_code_point != '?') {
                return tokenizing_error(regexp_start, m_index);
            }
            m_next_index = temporary_position;
        }
        regexp_position = m_next_index;
    }
    if (depth != 0) {
        return tokenizing_error(regexp_start, m_index);
    }
    // regexp_position is one past the closing ")", which the value leaves out: for "(\d+)" it is
    // 5, regexp_start is 1 and the length is 3.
    const std::size_t regexp_length = regexp_position - regexp_start - 1;
    if (regexp_length == 0) {
        return tokenizing_error(regexp_start, m_index);
    }
    add_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
    return true;
}

} // namespace

// "_" is listed only for the first position because ID_Continue already contains it but ID_Start
// does not. The two joiners are allowed after the first character, as in JavaScript.
bool is_valid_name_code_point(char32_t code_point, bool first)
{
    const auto cp = static_cast<UChar32>(code_point);
    if (first) {
        return code_point == '$' || code_point == '_' || u_hasBinaryProperty(cp, UCHAR_ID_START) != 0;
    }
    return code_point == '$' || code_point == 0x200C || code_point == 0x200D
        || u_hasBinaryProperty(cp, UCHAR_ID_CONTINUE) != 0;
}

std::expected<std::vector<Token>, ParseError> tokenize(std::string_view input, TokenizePolicy policy)
{
    return Tokenizer(input, policy).run();
}

} // namespace zelvani::url
