#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace zelvani::support {

// Why a small file could not be read.
enum class SmallFileProblem {
    // Nothing at the path: for a file the shell makes itself, the usual case
    // before it first writes it.
    Missing,
    // Something other than a regular file: a symbolic link (never followed,
    // since the shell only ever writes a regular file there), a folder, a
    // named pipe, a device.
    NotRegular,
    // A file of another user: in a folder of the user's own, only someone
    // else's doing.
    NotOurs,
    // Larger than the caller's limit.
    TooLarge,
    // Any other failure of the system.
    Unreadable,
};

struct SmallFileFailure {
    SmallFileProblem problem;
    // A short English phrase for a line on standard error.
    std::string reason;
};

// The whole of a small file in the data folder, read as something anyone
// may have put there: opened without following a symbolic link, without
// waiting for a writer (a named pipe) and without becoming the controlling
// terminal, then only read when it is a regular file of the user's own, and never more than
// `max_size` + 1 bytes, so a huge or growing file costs at most that much.
// A file of more than `max_size` bytes is TooLarge. Never blocks on
// anything but the disk.
std::expected<std::string, SmallFileFailure> read_small_file(const std::string& path, std::size_t max_size);

// The same for the entry `name` of the open folder `folder`, so that the
// folder judged is the folder read.
std::expected<std::string, SmallFileFailure> read_small_file_at(int folder, const std::string& name,
                                                                std::size_t max_size);

} // namespace zelvani::support
