#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvani::bridge {

// Request headers in the order they came. HTTP header names are
// case-insensitive, so lookups are too; the first of repeated names wins.
class Headers {
public:
    using Entry = std::pair<std::string, std::string>;

    Headers() = default;
    Headers(std::initializer_list<Entry> entries) : m_entries(entries) {}
    explicit Headers(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    void append(std::string name, std::string value) { m_entries.emplace_back(std::move(name), std::move(value)); }
    std::optional<std::string_view> find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// A character of an RFC 9110 token: a header name, a media type or one of
// its parameter names.
bool is_http_token_char(char c);

// A header name (a non-empty token) that the HTTP layer would accept; values
// are checked by support::is_valid_header_value.
bool is_valid_header_name(std::string_view name);

// A decimal unsigned 32-bit number with an optional leading "+", as the
// callback and error headers carry them; nothing else (no "-", no spaces).
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

// The ceilings of bridge/limits.h for request headers; the error is the
// text the page gets.
std::expected<void, std::string> check_header_count(std::size_t count);
std::expected<void, std::string> check_header_size(std::string_view name, std::string_view value);

// "Zelvani-Invoke-Key" becomes "Zelvani invoke key": how the fault texts
// name a header.
std::string header_words(std::string_view name);

} // namespace zelvani::bridge
