/*
 * Lists the desktop launchers for a URL and tries them in order until one starts. A launcher that
 * starts but cannot open the URL still ends the search. Schemes are compared exactly, in lower
 * case.
 */
#include "opener/system_opener.h"

namespace zelvani::opener {

bool is_default_handler_scheme(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

std::vector<std::vector<std::string>> launcher_commands(std::string_view url)
{
    const std::string target(url);
    return {
        { "xdg-open", target },
        { "gio", "open", target },
        { "gnome-open", target },
        { "kde-open", target },
    };
}

bool open_with_default_handler(std::string_view url, const SpawnDetached& spawn)
{
    for (const auto& argv : launcher_commands(url)) {
        if (spawn(argv))
            return true;
    }
    return false;
}

} // namespace zelvani::opener
