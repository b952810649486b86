/*
 * Builds two plugin records whose dispatch answers false to each call, meaning that no command was
 * handled; they differ only in whether a page script comes along.
 */
#include "app/plugins.h"

namespace zelvani::app {

bridge::Plugin page_script_plugin(std::string name, std::string page_script)
{
    return bridge::Plugin {
        .name = std::move(name),
        .dispatch = [](bridge::CommandCall&) { return false; },
        .page_script = std::move(page_script),
    };
}

bridge::Plugin command_free_plugin(std::string name)
{
    return bridge::Plugin {
        .name = std::move(name),
        .dispatch = [](bridge::CommandCall&) { return false; },
        .page_script = std::nullopt,
    };
}

} // namespace zelvani::app
