#include "connect/server_check_process.h"

#include "support/owned_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

extern char** environ;

namespace zelvani::connect {

namespace {

using Clock = std::chrono::steady_clock;

// A body may grow threefold in decoding (each invalid byte becomes U+FFFD),
// and the outcome line comes before it. A longer answer is no answer.
constexpr std::size_t max_answer_bytes = 3 * max_body_bytes + 4096;

CheckFailure no_answer(std::string detail)
{
    return CheckFailure { CheckFailureKind::NoAnswer, std::move(detail) };
}

std::string error_text(int error)
{
    return std::system_category().message(error);
}

// The child reads the address from `address_fd`, writes its answer to
// `answer_fd`, keeps our standard error and gets none of the shell's other
// descriptors (the engine's sockets among them); its signals start from
// their defaults whatever the shell blocks or ignores.
class SpawnSettings {
public:
    SpawnSettings(int address_fd, int answer_fd)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        m_ok = posix_spawn_file_actions_adddup2(&m_actions, address_fd, STDIN_FILENO) == 0
            && posix_spawn_file_actions_adddup2(&m_actions, answer_fd, STDOUT_FILENO) == 0
            && posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1) == 0;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        m_ok = m_ok && posix_spawnattr_setsigmask(&m_attributes, &none) == 0
            && posix_spawnattr_setsigdefault(&m_attributes, &all) == 0
            && posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    bool ok() const { return m_ok; }
    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    bool m_ok = false;
};

enum class ReadEnd { Complete, TimedOut, TooLong, Failed };

ReadEnd read_answer(int fd, Clock::time_point deadline, std::string& answer, int& error)
{
    char buffer[64 * 1024];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return ReadEnd::TimedOut;
        pollfd ready { fd, POLLIN, 0 };
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR) {
            error = errno;
            return ReadEnd::Failed;
        }
        if (polled <= 0)
            continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            error = errno;
            return ReadEnd::Failed;
        }
        if (got == 0)
            return ReadEnd::Complete;
        const auto length = static_cast<std::size_t>(got);
        if (length > max_answer_bytes - answer.size())
            return ReadEnd::TooLong;
        answer.append(buffer, length);
    }
}

void send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

int wait_for_exit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

std::string how_it_ended(int status)
{
    if (status == -1)
        return "could not be waited for";
    if (WIFSIGNALED(status))
        return std::string("was ended by signal ") + std::to_string(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

CheckResult check_server_in_own_process(const url::Url& address, const std::string& program,
                                        std::chrono::milliseconds limit)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::unexpected(no_answer("no pipe for the server check: " + error_text(errno)));
    support::OwnedFd read_end(ends[0]);
    support::OwnedFd write_end(ends[1]);
    // The address goes in on standard input, never in the arguments, where
    // every user of the machine could read the password it may carry. A
    // socket, so that a program gone before reading it fails the write
    // instead of raising SIGPIPE in the shell.
    int address_ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, address_ends) != 0)
        return std::unexpected(no_answer("no socket for the server check: " + error_text(errno)));
    support::OwnedFd address_out(address_ends[0]);
    support::OwnedFd address_in(address_ends[1]);

    const SpawnSettings settings(address_in.get(), write_end.get());
    if (!settings.ok())
        return std::unexpected(no_answer("the server check could not be set up"));
    std::string path = program;
    char* argv[] = { path.data(), nullptr };
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), settings.actions(), settings.attributes(), argv, environ);
    // Only the child may hold the other ends now, so its exit ends the read.
    write_end.reset();
    address_in.reset();
    if (spawned != 0) {
        // A broken installation, not a server that is down: the start page
        // can only say the latter, so this says the former.
        const std::string why = program + " could not be started: " + error_text(spawned);
        std::fprintf(stderr, "The server check failed: %s\n", why.c_str());
        return std::unexpected(no_answer(why));
    }
    // A program that stops reading ends the write, and its own exit shows
    // as no answer below; one that neither reads nor ends holds it no
    // longer than the limit.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
    const timeval send_limit { static_cast<time_t>(seconds.count()),
                               static_cast<suseconds_t>((limit - seconds).count() * 1000) };
    ::setsockopt(address_out.get(), SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
    send_all(address_out.get(), address.href());
    address_out.reset();

    std::string answer;
    int read_error = 0;
    const ReadEnd end = read_answer(read_end.get(), Clock::now() + limit, answer, read_error);
    if (end != ReadEnd::Complete)
        ::kill(pid, SIGKILL);
    const int status = wait_for_exit(pid);
    switch (end) {
    case ReadEnd::Complete:
        break;
    case ReadEnd::TimedOut:
        return std::unexpected(
            CheckFailure { CheckFailureKind::DeadlinePassed, program + " kept no deadline and was ended" });
    case ReadEnd::TooLong:
        return std::unexpected(no_answer(program + " answered at more length than a check can"));
    case ReadEnd::Failed:
        return std::unexpected(no_answer("the server check's answer could not be read: " + error_text(read_error)));
    }
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::unexpected(no_answer(program + " " + how_it_ended(status)));
    return decode_check_answer(answer);
}

} // namespace zelvani::connect
