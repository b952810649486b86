/*
 * Checks a Content-Type value from left to right with a small cursor class and keeps only its type
 * and subtype. Parameters are read for their syntax and then dropped, so one malformed parameter
 * makes the whole value fail.
 */
#include "bridge/media_type.h"

#include "bridge/headers.h"
#include "support/ascii.h"

namespace zelvani::bridge {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t';
}

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool at_end() const { return m_at == m_text.size(); }
    // Does no bounds check, so callers test at_end() first.
    char peek() const { return m_text[m_at]; }
    void skip_spaces()
    {
        while (!at_end() && is_space(peek()))
            ++m_at;
    }
    bool take(char c)
    {
        if (at_end() || peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // Returns a view into the caller's text, empty when no token character stands here; the parser
    // takes empty as a missing part.
    std::string_view token()
    {
        const std::size_t begin = m_at;
        while (!at_end() && is_http_token_char(peek()))
            ++m_at;
        return m_text.substr(begin, m_at - begin);
    }
    // A quoted-string; false when it is not closed.
    bool quoted_string()
    {
        if (!take('"'))
            return false;
        while (!at_end()) {
            const char c = peek();
            ++m_at;
            if (c == '"')
                return true;
            // The character after a backslash is skipped unseen, so an escaped quote does not
            // close the string. A backslash as the last character leaves it unclosed.
            if (c == '\\') {
                if (at_end())
                    return false;
                ++m_at;
            }
        }
        return false;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = support::ascii_lower(c);
    return out;
}

} // namespace

std::optional<std::string> parse_media_type(std::string_view value)
{
    Reader reader(value);
    reader.skip_spaces();
    const std::string_view type = reader.token();
    if (type.empty() || !reader.take('/'))
        return std::nullopt;
    const std::string_view subtype = reader.token();
    if (subtype.empty())
        return std::nullopt;
    reader.skip_spaces();
    // Each pass starts at a semicolon or fails, so "text/html x" is refused at the x.
    while (!reader.at_end()) {
        if (!reader.take(';'))
            return std::nullopt;
        reader.skip_spaces();
        if (reader.at_end())
            break; // a trailing ";" is tolerated, as browsers do
        // No spaces are skipped around the equals sign: "charset =utf-8" is refused.
        if (reader.token().empty() || !reader.take('='))
            return std::nullopt;
        if (!reader.at_end() && reader.peek() == '"') {
            if (!reader.quoted_string())
                return std::nullopt;
        } else if (reader.token().empty()) {
            return std::nullopt;
        }
        reader.skip_spaces();
    }
    return lower(type) + "/" + lower(subtype);
}

} // namespace zelvani::bridge
