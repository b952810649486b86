#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace zelvani::bridge::testing {

// Node is a test dependency of the project (scripts/setup.sh installs it), so
// the tests that run page scripts in it fail, never skip, when it is missing:
// a skipped script test would look green while proving nothing.
inline constexpr std::string_view node_missing = "node is not in PATH; scripts/setup.sh installs it";

inline std::optional<std::filesystem::path> find_node()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "node";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return std::nullopt;
}

struct NodeResult {
    int status = -1;
    std::string output; // standard output only
};

// Runs `program` as a script file and collects what it prints.
inline NodeResult run_node(const std::filesystem::path& node, const std::string& program)
{
    char name[] = "/tmp/zelvani-bridge-test-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return {};
    ::close(fd);
    {
        std::ofstream file(name, std::ios::binary | std::ios::trunc);
        file << program;
    }
    NodeResult result;
    const std::string command = "'" + node.string() + "' '" + name + "'";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.output.append(buffer, got);
        result.status = ::pclose(pipe);
    }
    std::filesystem::remove(name);
    return result;
}

} // namespace zelvani::bridge::testing
