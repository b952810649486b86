#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zelvani::connect::testing {

// The test certificates of tests/data/tls, as files and as PEM text.
std::string tls_file(std::string_view name);
std::string read_file(const std::string& path);

// A loopback stand-in for the server (fake_server.py under Debian's Python),
// listening on 127.0.0.1 on a free port. Each instance runs its own process
// with its own temporary plan and log; the destructor ends the process.
class FakeServer {
public:
    enum class Tls { None, Server, WrongHost };
    enum class MaxTls { Any, V1_2 };

    static std::expected<std::unique_ptr<FakeServer>, std::string> start(Tls tls = Tls::None, MaxTls max = MaxTls::Any);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https), or with another host name.
    std::string base(std::string_view host = "127.0.0.1") const;

    // Replaces the answers; see fake_server.py for the shape.
    void set_plan(const nlohmann::json& plan);
    // One answer for the configuration address, 404 for everything else.
    void answer_config(const nlohmann::json& answer);

    // Every request seen so far, oldest first.
    std::vector<nlohmann::json> requests() const;

private:
    FakeServer() = default;

    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
    bool m_tls = false;
    std::string m_dir;
};

} // namespace zelvani::connect::testing
