// The server check's own program: checks the one address it reads from
// standard input (all of it, no newline needed) and writes the result to
// standard output (check_answer.h), then exits. The shell runs it for every
// check (server_check_process.h). The address is not an argument, so that a
// password in it is not shown to every user of the machine.
#include "connect/check_answer.h"
#include "connect/server_check.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace {

using zelvani::connect::CheckFailure;
using zelvani::connect::CheckFailureKind;
using zelvani::connect::CheckResult;

CheckResult check(std::string_view address)
{
    const auto parsed = zelvani::url::Url::parse(address);
    if (!parsed)
        return std::unexpected(CheckFailure { CheckFailureKind::UnusableAddress, parsed.error() });
    return zelvani::connect::check_server(*parsed);
}

// No address is anywhere near this long; more is not an address.
constexpr std::size_t max_address_bytes = 1 << 20;

std::optional<std::string> read_address()
{
    std::string address;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return address;
        if (static_cast<std::size_t>(got) > max_address_bytes - address.size())
            return std::nullopt;
        address.append(buffer, static_cast<std::size_t>(got));
    }
}

bool write_all(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Whoever asked waits for this answer in the thread that started us; if
    // that thread is gone (the shell ended), nobody will read it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s < ADDRESS\n", argv[0]);
        return 2;
    }
    CheckResult result;
    try {
        const auto address = read_address();
        result = address ? check(*address)
                         : CheckResult(std::unexpected(
                             CheckFailure { CheckFailureKind::UnusableAddress, "the address could not be read" }));
    } catch (const std::exception& error) {
        result = std::unexpected(CheckFailure { CheckFailureKind::NoAnswer, error.what() });
    }
    return write_all(zelvani::connect::encode_check_answer(result)) ? 0 : 1;
}
