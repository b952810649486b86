#include "opener/spawn_detached_glib.h"

#include <glib.h>

namespace zelvani::opener {

bool spawn_detached(const std::vector<std::string>& argv)
{
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks twice, so the launcher is
    // nobody's child of ours and needs no reaping or waiting.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL
                                                | G_SPAWN_STDERR_TO_DEV_NULL);
    g_autoptr(GError) error = nullptr;
    return g_spawn_async(nullptr, arguments.data(), nullptr, flags, nullptr, nullptr, nullptr, &error);
}

} // namespace zelvani::opener
