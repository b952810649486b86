#pragma once

#include "startup/instance_name.h"
#include "support/owned_fd.h"

#include <expected>
#include <optional>
#include <string>

namespace zelvani::startup {

using support::OwnedFd;

// The claim on one website-data folder. Two locks say that a copy runs on
// it: an flock on the folder itself, which nothing in the folder can spoil
// (a directory, a link or a pipe where the lock file should be), and one on
// `instance.lock`, the file earlier releases lock alone, taken when it is a
// plain file of ours. A copy holds whichever it can get; a folder that
// either lock says is held belongs to another copy.
struct FolderClaim {
    OwnedFd folder;    // the folder, open (not when it could not be opened)
    OwnedFd lock_file; // instance.lock, locked (not when it is no good)
    bool held_by_another = false;
};

// Opens and locks the existing folder `data_directory`, without waiting for
// a lock or on a file, and without following a link in the folder. A folder
// that holds neither lock (it cannot be opened, say) is claimed all the same:
// a copy runs on it unguarded rather than not at all.
FolderClaim claim_folder(const std::string& data_directory);

// The address the copy that holds `folder` noted, or nothing when there is
// none: the file is read as hostile, so a link, a pipe, a file of another
// user, a long or malformed one, or any file in a folder another user owns
// or may write each count as none, and nothing waits.
std::optional<InstanceAddress> read_instance_address(int folder);

// Notes this copy's address in `folder`, whole or not at all for a reader
// (it takes its name in one step). Only the holder of the folder's locks
// writes it, so no other writer races it. The error says why it failed.
std::expected<void, std::string> note_instance_address(int folder, const InstanceAddress& address);

// Removes the address a copy that ran before left, so no later launch
// asks it while this copy is still connecting.
void forget_instance_address(int folder);

} // namespace zelvani::startup
