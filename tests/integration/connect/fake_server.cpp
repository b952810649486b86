#include "fake_server.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zelvani::connect::testing {

std::string tls_file(std::string_view name)
{
    // The environment wins so the data can move; the build's own tree
    // otherwise, since the discovered tests do not all receive it.
    const char* data = std::getenv("ZELVANI_TEST_DATA");
    return std::string(data ? data : ZELVANI_TEST_DATA_DIR) + "/tls/" + std::string(name);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

// Reads the first line the server prints (its port), waiting at most
// `limit` for it: the interpreter's start-up time varies.
std::expected<std::string, std::string> read_first_line(int fd, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string line;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::unexpected(std::string("the fake server did not report its port in time"));
        pollfd waiting { fd, POLLIN, 0 };
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got <= 0)
            return std::unexpected(std::string("the fake server ended before reporting its port"));
        if (c == '\n')
            return line;
        line += c;
    }
}

} // namespace

std::expected<std::unique_ptr<FakeServer>, std::string> FakeServer::start(Tls tls, MaxTls max)
{
    std::unique_ptr<FakeServer> server(new FakeServer);
    char dir_template[] = "/tmp/zelvani-connect-XXXXXX";
    if (!::mkdtemp(dir_template))
        return std::unexpected(std::string("mkdtemp failed"));
    server->m_dir = dir_template;
    server->m_tls = tls != Tls::None;
    server->set_plan(nlohmann::json::object());
    std::ofstream(server->m_dir + "/log.jsonl").close();

    std::vector<std::string> args = {
        "/usr/bin/python3",          ZELVANI_FAKE_SERVER, "--plan", server->m_dir + "/plan.json", "--log",
        server->m_dir + "/log.jsonl"
    };
    if (tls != Tls::None) {
        const std::string name = tls == Tls::Server ? "server" : "wrong_host";
        args.insert(args.end(), { "--cert", tls_file(name + ".pem"), "--key", tls_file(name + ".key") });
        if (max == MaxTls::V1_2)
            args.insert(args.end(), { "--tls-max", "1.2" });
    }
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0)
        return std::unexpected(std::string("pipe failed"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const int spawned = ::posix_spawn(&server->m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        server->m_pid = -1;
        return std::unexpected(std::string("could not start /usr/bin/python3"));
    }
    auto line = read_first_line(out[0], std::chrono::seconds(30));
    ::close(out[0]);
    if (!line)
        return std::unexpected(line.error());
    server->m_port = static_cast<std::uint16_t>(std::stoul(*line));
    return server;
}

FakeServer::~FakeServer()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    }
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

std::string FakeServer::base(std::string_view host) const
{
    return std::string(m_tls ? "https://" : "http://") + std::string(host) + ":" + std::to_string(m_port);
}

void FakeServer::set_plan(const nlohmann::json& plan)
{
    // Written aside and renamed, so the server never reads half a plan.
    const std::string path = m_dir + "/plan.json";
    std::ofstream(path + ".new") << plan.dump();
    std::filesystem::rename(path + ".new", path);
}

void FakeServer::answer_config(const nlohmann::json& answer)
{
    set_plan({ { "routes", { { "/api/config", answer } } } });
}

std::vector<nlohmann::json> FakeServer::requests() const
{
    std::vector<nlohmann::json> entries;
    std::ifstream in(m_dir + "/log.jsonl");
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            entries.push_back(nlohmann::json::parse(line));
    return entries;
}

} // namespace zelvani::connect::testing
