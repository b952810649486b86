#include "opener/system_opener.h"

namespace zelvani::opener {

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
