#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvani::demo {

struct Options {
    // 0 lets the system pick a free port; the chosen address is printed.
    std::uint16_t port = 0;
    std::optional<std::string> issuer;
    bool help = false;
};

// Reads the command line (without the program name). The error text is meant
// for the user and names the offending argument.
std::expected<Options, std::string> parse_options(std::span<const std::string_view> args);

extern const std::string_view usage;

} // namespace zelvani::demo
