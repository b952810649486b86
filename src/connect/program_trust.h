#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace zelvani::connect {

// What lstat says of one entry on a program's path.
struct PathEntry {
    std::string path;
    std::uint32_t owner = 0; // st_uid
    std::uint32_t mode = 0;  // st_mode, file type included
};

// Whether a program may be trusted with what it is handed (the server
// check gets the user's password): `chain` is every entry of its path, from
// "/" down to the program itself. Each entry must belong to root or `user`,
// no one else may write the program, and no one else may write a folder on
// the way, except a sticky one (as /tmp is), where the entry under it, being
// root's or the user's, cannot be renamed or replaced by others. A link's own
// mode means nothing; the folder holding it and its owner are judged here,
// what it names on its own real path. The error says why not.
std::expected<void, std::string> judge_program_path(std::span<const PathEntry> chain, std::uint32_t user);

} // namespace zelvani::connect
