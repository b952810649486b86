/*
 * Walks a path's lstat records in order and returns an error for the first that breaks an
 * ownership, type or write rule, without touching the file system itself.
 */
#include "connect/program_trust.h"

#include <sys/stat.h>

#include <cstdio>

namespace zelvani::connect {

namespace {

std::string octal(std::uint32_t mode)
{
    // The mask leaves at most four octal digits, so text and terminator fit: 0100775 gives "0775".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777U);
    return text;
}

bool writable_by_others(std::uint32_t mode)
{
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

std::expected<void, std::string> judge_program_path(std::span<const PathEntry> chain, std::uint32_t user)
{
    if (chain.empty())
        return std::unexpected(std::string("the program has no path"));
    for (std::size_t index = 0; index < chain.size(); ++index) {
        const PathEntry& entry = chain[index];
        const bool last = index + 1 == chain.size();
        if (entry.owner != 0 && entry.owner != user)
            return std::unexpected(entry.path + " belongs to user " + std::to_string(entry.owner)
                                   + ", neither root nor this user");
        // Comes after the owner test, so links are held to that too; Linux reports them as mode
        // 0777, which the write tests would refuse.
        if (S_ISLNK(entry.mode))
            continue;
        if (last) {
            if (!S_ISREG(entry.mode))
                return std::unexpected(entry.path + " is not a regular file");
            // A group that holds only the user still counts: nothing here
            // can tell who may join it later.
            if (writable_by_others(entry.mode))
                return std::unexpected(entry.path + " can be changed by other users (mode " + octal(entry.mode) + ")");
            continue;
        }
        if (!S_ISDIR(entry.mode))
            return std::unexpected(entry.path + " is not a folder");
        // The sticky bit excuses a shared folder: 01777 passes, 0775 does not.
        if (writable_by_others(entry.mode) && (entry.mode & S_ISVTX) == 0)
            return std::unexpected(entry.path + " is a folder other users can write (mode " + octal(entry.mode) + ")");
    }
    return {};
}

} // namespace zelvani::connect
