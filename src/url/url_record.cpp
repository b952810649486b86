/*
 * Answers whether a scheme is special and what its default port is from one table, so both lookups
 * share the same names. Comparison is exact: "HTTP" is not found.
 */
#include "url_record.h"

#include <array>
#include <utility>

namespace zelvani::url {
namespace {

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 6> special_schemes { {
    { "ftp", 21 },
    { "file", 0 },
    { "http", 80 },
    { "https", 443 },
    { "ws", 80 },
    { "wss", 443 },
} };

} // namespace

bool is_special_scheme(std::string_view scheme)
{
    for (const auto& [name, port] : special_schemes) {
        if (name == scheme) {
            return true;
        }
    }
    return false;
}

// 0 covers both "file" and schemes outside the table.
std::uint16_t default_port(std::string_view scheme)
{
    for (const auto& [name, port] : special_schemes) {
        if (name == scheme) {
            return port;
        }
    }
    return 0;
}

bool UrlRecord::is_special() const
{
    return is_special_scheme(scheme);
}

} // namespace zelvani::url
