// The server check's own program: checks the one address it is given and
// writes the result to standard output (check_answer.h), then exits. The
// shell runs it for every check (server_check_process.h).
#include "connect/check_answer.h"
#include "connect/server_check.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ADDRESS\n", argv[0]);
        return 2;
    }
    CheckResult result;
    try {
        result = check(argv[1]);
    } catch (const std::exception& error) {
        result = std::unexpected(CheckFailure { CheckFailureKind::NoAnswer, error.what() });
    }
    return write_all(zelvani::connect::encode_check_answer(result)) ? 0 : 1;
}
