#pragma once

#include "connect/check_answer.h"
#include "url/url.h"

#include <atomic>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace zelvani::connect {

// The file name of the server check's program.
inline constexpr std::string_view server_check_program_name = "zelvani-server-check";

// Where the server check's program is: beside the running program (as in a
// build tree), else in the installed tree's folder for it, found from the
// running program's own folder. It is named only when it may be trusted
// with the user's password (judge_program_path): both the path it is found
// at and its real path, every entry from "/" down. Otherwise the error says
// why. Once that holds, no one but root and the user can change anything on
// the way, so the program that starts is the one judged.
std::expected<std::string, std::string> find_server_check_program();

// Runs every server check of the process in the trusted program, and says
// once on standard error why none may run when it is not to be trusted
// (one line for the process, not one each attempt). Safe from several
// threads at once.
class ServerChecks {
public:
    using Find = std::function<std::expected<std::string, std::string>()>;
    using Report = std::function<void(const std::string& line)>;

    // Finds the program with find_server_check_program() before each check,
    // so a repaired installation works at the next retry.
    ServerChecks();
    ServerChecks(Find find, Report report) : m_find(std::move(find)), m_report(std::move(report)) {}

    // Blocks for the whole check: call it from a worker thread. A program
    // that may not run is a check that gave no answer.
    CheckResult run(const url::Url& config_address);

private:
    Find m_find;
    Report m_report;
    std::atomic<bool> m_reported { false };
};

} // namespace zelvani::connect
