/*
 * Writes to a uniquely named file in the target's own folder, so the rename stays within one
 * folder and swaps the name in one step. A failure up to and including the rename deletes the
 * temporary file and returns a message; the folder flush after it is best effort, as the new file
 * is in place by then.
 */
#include "support/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace zelvani::support {

namespace {

std::string failure(std::string_view step, const std::string& path, int error)
{
    return std::string(step) + " " + path + ": " + std::strerror(error);
}

bool write_all(int fd, std::string_view contents)
{
    // write may take only part of the bytes, so each pass drops what was taken and offers the
    // rest.
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// "/a" gives "/", "x/a" gives "x", and a bare "a" gives ".", the current folder.
std::string folder_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::expected<void, std::string> replace_file_atomically(const std::string& path, std::string_view contents)
{
    std::string temporary = path + ".XXXXXX";
    // mkstemp makes the file with mode 0600, and a name no other writer has.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(failure("cannot create a temporary file beside", path, errno));
    const bool written = write_all(fd, contents);
    // errno is saved after each step because close and unlink may overwrite it before the message
    // is built.
    const int write_error = errno;
    const bool synced = written && ::fsync(fd) == 0;
    const int sync_error = errno;
    ::close(fd);
    if (!written || !synced) {
        ::unlink(temporary.c_str());
        return std::unexpected(
            failure(written ? "cannot flush" : "cannot write", temporary, written ? sync_error : write_error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return std::unexpected(failure("cannot rename the temporary file to", path, error));
    }
    // The new name is only lasting once the folder's entry is on the disk.
    const std::string folder = folder_of(path);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace zelvani::support
