#include "startup/single_instance_folder.h"

#include "support/small_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace zelvani::startup {

namespace {

constexpr char lock_file_name[] = "instance.lock";
constexpr char address_file_name[] = "instance.address";
constexpr char address_draft_name[] = "instance.address.new";

// Regular, and of the user who runs us: another user's file in the folder
// could be one they keep locked, or fill.
bool is_own_regular_file(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

enum class Lock { taken, held_by_another, impossible };

Lock try_lock(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Lock::taken;
    return errno == EWOULDBLOCK ? Lock::held_by_another : Lock::impossible;
}

std::string failure(std::string_view step, int error)
{
    return std::string(step) + ": " + std::strerror(error);
}

} // namespace

FolderClaim claim_folder(const std::string& data_directory)
{
    FolderClaim claim;
    // Close-on-exec, so that no child (a web process, a launched handler
    // that outlives the shell) keeps the folder locked after we end. The
    // folder itself may be a link (a user who keeps the data elsewhere): the
    // engine follows it too, so the lock is on the folder the data is in.
    claim.folder = OwnedFd(::open(data_directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!claim.folder)
        return claim;
    const Lock on_folder = try_lock(claim.folder.get());
    if (on_folder == Lock::held_by_another) {
        claim.held_by_another = true;
        return claim;
    }
    OwnedFd lock_file(::openat(claim.folder.get(), lock_file_name,
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (!lock_file || !is_own_regular_file(lock_file.get()))
        return claim;
    switch (try_lock(lock_file.get())) {
    case Lock::taken:
        claim.lock_file = std::move(lock_file);
        break;
    case Lock::held_by_another:
        // A copy of an earlier release, which knows only this lock: the
        // folder's goes back, or the next launch would find it held by a
        // launch that is about to end.
        if (on_folder == Lock::taken)
            ::flock(claim.folder.get(), LOCK_UN);
        claim.held_by_another = true;
        break;
    case Lock::impossible:
        break;
    }
    return claim;
}

std::optional<InstanceAddress> read_instance_address(int folder)
{
    // In a folder that another user owns or may write, they could have
    // left the address of a program of theirs.
    struct stat info {};
    if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    const auto text = support::read_small_file_at(folder, address_file_name, instance_address_max_size);
    if (!text)
        return std::nullopt;
    return parse_instance_address(*text);
}

std::expected<void, std::string> note_instance_address(int folder, const InstanceAddress& address)
{
    const std::string text = format_instance_address(address);
    ::unlinkat(folder, address_draft_name, 0);
    OwnedFd draft(
        ::openat(folder, address_draft_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!draft)
        return std::unexpected(failure("cannot create instance.address.new", errno));
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(draft.get(), rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::unlinkat(folder, address_draft_name, 0);
            return std::unexpected(failure("cannot write instance.address.new", error));
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // Not flushed to the disk: the address means nothing after this
    // process, let alone after a restart of the machine.
    if (::renameat(folder, address_draft_name, folder, address_file_name) != 0) {
        const int error = errno;
        ::unlinkat(folder, address_draft_name, 0);
        return std::unexpected(failure("cannot rename instance.address.new to instance.address", error));
    }
    return {};
}

void forget_instance_address(int folder)
{
    ::unlinkat(folder, address_file_name, 0);
}

} // namespace zelvani::startup
