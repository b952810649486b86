#pragma once

#include <expected>
#include <filesystem>
#include <functional>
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

// The system calls that give a finished download its name, each returning
// 0 or the error number. Some file systems (FUSE and shared-folder mounts)
// lack the first two; tests play one of those.
struct NamingCalls {
    // Moves `from` to `to` unless `to` exists (EEXIST then): renameat2 with
    // RENAME_NOREPLACE.
    std::function<int(const char* from, const char* to)> rename_without_replacing;
    // Gives `from` the second name `to`, failing alike on an existing one:
    // link.
    std::function<int(const char* from, const char* to)> hard_link;
    // Makes `path` a new, empty file, failing alike on an existing one: open
    // with O_CREAT | O_EXCL.
    std::function<int(const char* path)> create_new;
    // Moves `from` to `to`, replacing what is there: rename.
    std::function<int(const char* from, const char* to)> rename_replacing;
};

// The system's own.
NamingCalls system_naming_calls();

// Gives the finished temporary file its final name: `name`, or the first of
// "name (1)", "name (2)", ... that is free at that moment. An existing file
// is never replaced, even one made while the download ran. Where the file
// system lacks both the no-replace rename and hard links, the name is
// claimed with a new empty file that the download then moves over. Returns
// the final path; on failure the temporary file is left as it was, whole,
// and nothing else in the folder has changed.
std::expected<std::filesystem::path, std::string> place_finished(const std::filesystem::path& temporary,
                                                                 std::string_view name,
                                                                 const NamingCalls& calls = system_naming_calls());

// Removes a temporary file (a failed or cancelled download); a file that is
// already gone is no failure.
void discard(const std::filesystem::path& temporary);

} // namespace zelvani::download
