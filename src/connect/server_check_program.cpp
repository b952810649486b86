#include "connect/server_check_program.h"

#include "connect/program_trust.h"
#include "connect/server_check_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zelvani::connect {

namespace {

namespace fs = std::filesystem;

// lstat of every entry of the absolute `path`, from "/" down to its end.
std::expected<std::vector<PathEntry>, std::string> entries_of(const fs::path& path)
{
    std::vector<PathEntry> chain;
    fs::path prefix;
    for (const auto& part : path) {
        prefix /= part;
        struct stat status {};
        if (::lstat(prefix.c_str(), &status) != 0)
            return std::unexpected(prefix.string() + " cannot be examined: " + std::system_category().message(errno));
        chain.push_back(PathEntry { prefix.string(), status.st_uid, status.st_mode });
    }
    return chain;
}

std::expected<void, std::string> judge(const fs::path& path)
{
    const auto chain = entries_of(path);
    if (!chain)
        return std::unexpected(chain.error());
    return judge_program_path(*chain, static_cast<std::uint32_t>(::geteuid()));
}

void write_to_standard_error(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

std::expected<std::string, std::string> find_server_check_program()
{
    // The kernel's name for the running program is already its real path.
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error || !folder.is_absolute())
        return std::unexpected("the running program's folder is unknown: " + error.message());
    fs::path named = folder / server_check_program_name;
    struct stat status {};
    if (::lstat(named.c_str(), &status) != 0)
        named = (folder / ZELVANI_SERVER_CHECK_FROM_BINDIR / server_check_program_name).lexically_normal();

    // The name as found: a link planted on the way is judged by its owner
    // and the folder that holds it.
    if (auto trusted = judge(named); !trusted)
        return std::unexpected(trusted.error());
    const fs::path real = fs::canonical(named, error);
    if (error)
        return std::unexpected(named.string() + " cannot be resolved: " + error.message());
    // What it names, as the program that runs.
    if (real != named) {
        if (auto trusted = judge(real); !trusted)
            return std::unexpected(trusted.error());
    }
    return real.string();
}

ServerChecks::ServerChecks() : ServerChecks(find_server_check_program, write_to_standard_error) {}

CheckResult ServerChecks::run(const url::Url& config_address)
{
    const auto program = m_find();
    if (!program) {
        const std::string why = "the server check does not run: " + program.error();
        if (!m_reported.exchange(true))
            m_report(why);
        return std::unexpected(CheckFailure { CheckFailureKind::NoAnswer, why });
    }
    return check_server_in_own_process(config_address, *program);
}

} // namespace zelvani::connect
