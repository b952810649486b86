#include "config/builtin_capabilities.h"

#include "config/window_settings.h"

#include <string>

namespace zelvani::config {

Capability static_capability()
{
    return Capability {
        .identifier = "zelvani-start-page",
        .description = "Lets the local start page ask the shell to connect to the server.",
        .local = true,
        .remote_urls = {},
        .windows = { std::string(MainWindowSettings::label) },
        .webviews = {},
        .permissions = { "allow-connect" },
    };
}

namespace {

// An origin as a pattern that matches it literally. A domain may hold
// characters that pattern syntax reads as wildcards, groups or modifiers
// ("a*b.example" would also match "aevil.b.example"), so every one of them is
// escaped. Colons are separators ("https:", ":8443") except inside an IPv6
// host's brackets, where they would start a named group.
std::string origin_pattern(std::string_view origin)
{
    std::string pattern;
    pattern.reserve(origin.size() + 8);
    bool in_brackets = false;
    for (char c : origin) {
        if (c == '[')
            in_brackets = true;
        else if (c == ']')
            in_brackets = false;
        const bool syntax = c == '*' || c == '+' || c == '?' || c == '(' || c == ')' || c == '{' || c == '}'
            || c == '\\' || (c == ':' && in_brackets);
        if (syntax)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace

Capability server_capability(std::string_view server_origin)
{
    return Capability {
        .identifier = "zelvani-server",
        .description = {},
        .local = true,
        // "/*" after an origin covers every path, query and fragment of that
        // origin and nothing of another scheme, host or port.
        .remote_urls = { origin_pattern(server_origin) + "/*" },
        .windows = { std::string(MainWindowSettings::label) },
        .webviews = {},
        .permissions = { "allow-enable-notifications", "allow-notify", "allow-print-page" },
    };
}

} // namespace zelvani::config
