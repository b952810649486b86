#include "download/download_files.h"

#include "download/file_name.h"
#include "support/os_random.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvani::download {

namespace {

// More numbered names than anyone keeps of one file; past them the folder
// is taken to be unusable rather than searched for ever.
constexpr unsigned max_number = 9999;

std::string system_error(std::string_view what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

std::expected<std::string, std::string> random_token()
{
    auto bits = support::random_u64();
    if (!bits)
        return std::unexpected(bits.error());
    constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 8; ++i)
        token += digits[(*bits >> (4 * i)) & 0xf];
    return token;
}

int result_of(int status)
{
    return status == 0 ? 0 : errno;
}

// How the kernel answers a call the file system does not support: FUSE and
// shared-folder mounts without the no-replace flag or without hard links.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

// Removes the empty file this move made to claim a name, unless something
// has been written there since.
void remove_claim(const std::filesystem::path& claim)
{
    struct stat status {};
    if (::lstat(claim.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0)
        ::unlink(claim.c_str());
}

// Moves `from` to `to` unless something is there already. EEXIST when it is.
// On any failure `from` is left as it was.
int move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to, const NamingCalls& calls)
{
    const int error = calls.rename_without_replacing(from.c_str(), to.c_str());
    if (!unsupported(error))
        return error;
    // File systems without the flag: a hard link fails just as surely on an
    // existing name.
    const int link_error = calls.hard_link(from.c_str(), to.c_str());
    if (link_error == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (!unsupported(link_error))
        return link_error;
    // Neither: claim the name with a new, empty file, which fails on an
    // existing name as the two above do, and move the download over that
    // file of our own.
    if (const int create_error = calls.create_new(to.c_str()); create_error != 0)
        return create_error;
    const int move_error = calls.rename_replacing(from.c_str(), to.c_str());
    if (move_error != 0)
        remove_claim(to);
    return move_error;
}

} // namespace

NamingCalls system_naming_calls()
{
    return NamingCalls {
        .rename_without_replacing =
            [](const char* from, const char* to) {
                return result_of(::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
            },
        .hard_link = [](const char* from, const char* to) { return result_of(::link(from, to)); },
        .create_new =
            [](const char* path) {
                const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd < 0)
                    return errno;
                ::close(fd);
                return 0;
            },
        .rename_replacing = [](const char* from, const char* to) { return result_of(::rename(from, to)); },
    };
}

std::filesystem::path download_folder(const std::optional<std::string>& configured, const std::string& home)
{
    if (configured && !configured->empty())
        return std::filesystem::path(*configured);
    return std::filesystem::path(home) / "Downloads";
}

std::expected<void, std::string> ensure_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected("cannot create " + folder.string() + ": " + error.message());
    return {};
}

std::expected<std::filesystem::path, std::string> create_temporary(const std::filesystem::path& folder,
                                                                   std::string_view name)
{
    // A token collision is astronomically rare; a few tries make it moot.
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto token = random_token();
        if (!token)
            return std::unexpected(token.error());
        const auto path = folder / temporary_name(name, *token);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return std::unexpected(system_error("cannot create " + path.string(), errno));
    }
    return std::unexpected("cannot find a free temporary name in " + folder.string());
}

std::expected<std::filesystem::path, std::string> place_finished(const std::filesystem::path& temporary,
                                                                 std::string_view name, const NamingCalls& calls)
{
    const auto folder = temporary.parent_path();
    for (unsigned number = 0; number <= max_number; ++number) {
        const auto target = folder / numbered_name(name, number);
        const int error = move_without_replacing(temporary, target, calls);
        if (error == 0)
            return target;
        if (error != EEXIST)
            return std::unexpected(system_error("cannot move the download to " + target.string(), error));
    }
    return std::unexpected("every numbered name of " + std::string(name) + " is taken");
}

void discard(const std::filesystem::path& temporary)
{
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
}

} // namespace zelvani::download
