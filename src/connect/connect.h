#pragma once

#include "connect/check_answer.h"
#include "origins/allowed.h"
#include "url/url.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvani::connect {

// The error text for a connect that finds no window `main` to navigate.
inline constexpr std::string_view no_window_text = "no window";

// Everything one connect reaches outside itself, handed in so the command's
// logic runs without a toolkit, a network or the command authority in tests.
// The references and functions must stay valid for the whole call.
struct ConnectEnvironment {
    // The raw bytes of ZELVANI_SERVER, or nullopt when unset (read_server_variable()).
    std::optional<std::string> server_variable;
    // The built-in server base: an https origin without a trailing slash.
    std::string default_base;
    // The blocking server check; the shell runs check_server() in its own
    // process (check_server_in_own_process()).
    std::function<std::expected<std::string, CheckFailure>(const url::Url& config_address)> check_server;
    // The application's allowed-origin list, shared with the navigation policy.
    origins::Allowed& allowed;
    // Grants pages of `server_origin` the server's commands (the runtime
    // capability); the error text reaches the page unchanged.
    std::function<std::expected<void, std::string>(const std::string& server_origin)> register_server_capability;
    // Asks window `main` to load `app_address`. Fails with no_window_text when
    // there is no such window, or with the delivery error's text.
    std::function<std::expected<void, std::string>(const url::Url& app_address)> navigate_main;
};

// The address of the server's configuration for one reading of the
// environment; nullopt when it does not parse.
std::optional<url::Url> config_address_from(const std::optional<std::string>& server_variable,
                                            std::string_view default_base);

// One call of the `connect` command: checks the server, notes the origins
// window `main` may show, grants the server's pages their commands on the
// first success, and sends the window to the web app. The error is the text
// for the page: "offline" for every failed check, otherwise the URL parser's,
// the registration's or the navigation's own text.
//
// Blocks for the whole server check: run it on a worker thread, never on the
// main loop. Overlapping calls are allowed; Allowed's lock is taken only for
// one read and one replacement, never across the check or the registration.
std::expected<void, std::string> run_connect(const ConnectEnvironment& environment);

} // namespace zelvani::connect
