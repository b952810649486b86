#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zelvani::support {

// Replaces the file at `path` with `contents` so that a reader, or the next
// start after a crash or power cut, finds either the old file or the whole
// new one, never a part: the bytes go to a temporary file in the same folder
// (mode 0600), are flushed to the disk, and only then take the name, after
// which the folder's entry is flushed too. The folder must exist. The error
// names the step that failed and the system's reason. Blocks on the disk.
std::expected<void, std::string> replace_file_atomically(const std::string& path, std::string_view contents);

} // namespace zelvani::support
