/*
 * Opens a file once and makes every check on that descriptor, so what is judged is what is read.
 * Type, owner and reported size are tested before the first read, and the limit is tested again on
 * the bytes that arrive. Failures of the system calls go through one mapping from errno to a
 * problem.
 */
#include "support/small_file.h"

#include "support/owned_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvani::support {

namespace {

std::unexpected<SmallFileFailure> failed(SmallFileProblem problem, std::string reason)
{
    return std::unexpected(SmallFileFailure { problem, std::move(reason) });
}

std::unexpected<SmallFileFailure> failed_with(int error)
{
    switch (error) {
    case ENOENT:
        return failed(SmallFileProblem::Missing, std::strerror(error));
    // With O_NOFOLLOW, openat reports a link as the last path component this way.
    case ELOOP:
        return failed(SmallFileProblem::NotRegular, "it is a symbolic link");
    default:
        return failed(SmallFileProblem::Unreadable, std::strerror(error));
    }
}

} // namespace

std::expected<std::string, SmallFileFailure> read_small_file(const std::string& path, std::size_t max_size)
{
    return read_small_file_at(AT_FDCWD, path, max_size);
}

std::expected<std::string, SmallFileFailure> read_small_file_at(int folder, const std::string& name,
                                                                std::size_t max_size)
{
    const OwnedFd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return failed_with(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failed_with(errno);
    if (!S_ISREG(info.st_mode))
        return failed(SmallFileProblem::NotRegular, "it is not a regular file");
    if (info.st_uid != ::geteuid())
        return failed(SmallFileProblem::NotOurs, "it belongs to another user");
    const std::string too_large = "it is larger than " + std::to_string(max_size) + " bytes";
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > max_size)
        return failed(SmallFileProblem::TooLarge, too_large);

    // The size may have changed since: read one byte more than allowed to
    // tell a file that grew from one that fits.
    std::string contents(max_size + 1, '\0');
    std::size_t length = 0;
    // One read may return less than asked, so this goes on until end of file or a full buffer.
    // With max_size 10 the buffer holds 11: a 10-byte file ends on a read of 0 with length 10,
    // while an 11th byte fills the buffer and is TooLarge below.
    while (length < contents.size()) {
        const ssize_t got = ::read(fd.get(), contents.data() + length, contents.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed_with(errno);
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    if (length > max_size)
        return failed(SmallFileProblem::TooLarge, too_large);
    // Cuts off the zero bytes the buffer was filled with beyond what was read.
    contents.resize(length);
    return contents;
}

} // namespace zelvani::support
