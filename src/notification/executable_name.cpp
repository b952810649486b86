/*
 * Finds the running program's file name by resolving a /proc link and cutting off the directories;
 * failure comes back as text, not as an exception.
 */
#include "notification/executable_name.h"

#include <filesystem>
#include <system_error>

namespace zelvani::notification {

std::string file_name_of(std::string_view path)
{
    const auto slash = path.rfind('/');
    // Without a slash the whole path is returned; a trailing slash gives an empty name.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::expected<std::string, std::string> running_executable_name()
{
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::unexpected("cannot read /proc/self/exe: " + error.message());
    return file_name_of(target.native());
}

} // namespace zelvani::notification
