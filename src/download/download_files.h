#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelvani::download {

// The file work of one download, over plain paths: where it goes, the
// temporary file it is written to, and the move to its final name. No
// toolkit here, so every step is tested on a real folder without a display.

// The Downloads folder: the desktop's own (the XDG user directory, as the
// caller read it), or "Downloads" in the home folder when the desktop names
// none.
std::filesystem::path download_folder(const std::optional<std::string>& configured, const std::string& home);

// Makes the folder (and its parents) when it is missing.
std::expected<void, std::string> ensure_folder(const std::filesystem::path& folder);

// Creates a new, empty temporary file for `name` in `folder`, never one that
// exists already, and returns its path. The download is written there.
std::expected<std::filesystem::path, std::string> create_temporary(const std::filesystem::path& folder,
                                                                   std::string_view name);

// Gives the finished temporary file its final name: `name`, or the first of
// "name (1)", "name (2)", ... that is free at that moment. An existing file
// is never replaced, even one made while the download ran. Returns the final
// path; on failure the temporary file is left for `discard`.
std::expected<std::filesystem::path, std::string> place_finished(const std::filesystem::path& temporary,
                                                                 std::string_view name);

// Removes a temporary file (a failed or cancelled download); a file that is
// already gone is no failure.
void discard(const std::filesystem::path& temporary);

} // namespace zelvani::download
