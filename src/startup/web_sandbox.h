#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvani::startup {

// The engine starts its sandboxed web processes through these two programs,
// by these fixed paths (they are compiled into the engine, not looked up in
// PATH). The probe runs the very same launcher.
inline constexpr std::string_view sandbox_launcher = "/usr/bin/bwrap";
inline constexpr std::string_view sandbox_bus_proxy = "/usr/bin/xdg-dbus-proxy";

// How long the probe may take before the launcher counts as broken. It
// normally answers within a few milliseconds.
inline constexpr int sandbox_probe_timeout_ms = 5000;

// What one trial run of the launcher showed.
struct SandboxProbe {
    enum class Outcome {
        succeeded, // it built the namespaces and ran a program in them
        launcher_missing,
        bus_proxy_missing,
        not_started, // the system refused to run it at all
        failed,      // it ran and gave up (exit status in `status`)
        killed,      // ended by a signal (number in `status`)
        timed_out,
    };
    Outcome outcome = Outcome::succeeded;
    int status = 0;
    // The launcher's own complaint (its standard error), or why it could
    // not be started.
    std::string message;
};

// The argument list of the trial run: the namespaces the engine asks the
// launcher for (process ids, IPC, host name; a user namespace as well where
// the caller is not privileged), around a program that does nothing.
std::vector<std::string> sandbox_probe_command();

struct SandboxDecision {
    bool enable = false;
    // Said once on standard error when the sandbox stays off; empty otherwise.
    std::string notice;
};

// Turns the sandbox on only after a trial run succeeded: turned on where the
// launcher cannot build it, every web process would die at start and the
// window would stay blank.
SandboxDecision decide_sandbox(const SandboxProbe& probe);

} // namespace zelvani::startup
