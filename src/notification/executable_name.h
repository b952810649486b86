#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zelvani::notification {

// The last component of a path ("zelvani" for "/usr/bin/zelvani").
std::string file_name_of(std::string_view path);

// The file name of the running executable, read from /proc/self/exe, which
// names the binary actually running even when it was started through a
// symbolic link or copied under another name. Read once at start-up and
// passed on, so nothing below depends on the process it runs in.
std::expected<std::string, std::string> running_executable_name();

} // namespace zelvani::notification
