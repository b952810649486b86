/*
 * Finds request headers by name and holds the checks that a header name, a header's size, a header
 * count and a decimal number must pass. The functions keep no state: the checks answer with a
 * bool, an empty optional or an error text, so the caller decides what a refusal means.
 */
#include "bridge/headers.h"

#include "bridge/limits.h"
#include "support/ascii.h"

#include <cstdint>

namespace zelvani::bridge {

// Scans from the front, so the first of several matching entries is returned. The view points into
// m_entries and does not outlive the entry.
std::optional<std::string_view> Headers::find(std::string_view name) const
{
    for (const auto& [key, value] : m_entries) {
        if (support::equals_ignoring_ascii_case(key, name))
            return value;
    }
    return std::nullopt;
}

bool is_http_token_char(char c)
{
    return support::is_ascii_alphanumeric(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_valid_header_name(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        if (!is_http_token_char(c))
            return false;
    }
    return true;
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text)
{
    // Drops one sign only: "++5" fails on its second plus, and "+" alone is caught as empty below.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!support::is_ascii_digit(c))
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so value stays within 32 bits before the next multiplication
        // and cannot overflow its 64 bits; 4294967296 is refused at its last digit.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::string header_words(std::string_view name)
{
    std::string out;
    bool first_word = true;
    for (char c : name) {
        if (c == '-') {
            out += ' ';
            first_word = false;
        } else {
            out += first_word ? c : support::ascii_lower(c);
        }
    }
    return out;
}

std::expected<void, std::string> check_header_count(std::size_t count)
{
    if (count > limits::max_headers)
        return std::unexpected("more than " + std::to_string(limits::max_headers) + " request headers");
    return {};
}

std::expected<void, std::string> check_header_size(std::string_view name, std::string_view value)
{
    if (name.size() + value.size() > limits::max_header_bytes)
        return std::unexpected("request header `" + std::string(name) + "` is larger than "
                               + std::to_string(limits::max_header_bytes) + " bytes");
    return {};
}

} // namespace zelvani::bridge
