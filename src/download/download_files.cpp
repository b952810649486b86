#include "download/download_files.h"

#include "download/file_name.h"
#include "support/os_random.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// Moves `from` to `to` unless something is there already. EEXIST when it is.
int move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // File systems without the flag: a hard link fails just as surely on an
    // existing name.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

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
                                                                 std::string_view name)
{
    const auto folder = temporary.parent_path();
    for (unsigned number = 0; number <= max_number; ++number) {
        const auto target = folder / numbered_name(name, number);
        const int error = move_without_replacing(temporary, target);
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
