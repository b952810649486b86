#pragma once

#include "startup/web_sandbox.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zelvani::startup {

// What a trial run starts and how long it may hold start-up. The shell runs
// the engine's own launcher with the usual deadline; tests hand in stand-ins.
struct SandboxTrialSettings {
    std::string launcher = std::string(sandbox_launcher);
    std::string bus_proxy = std::string(sandbox_bus_proxy);
    std::vector<std::string> command = sandbox_probe_command();
    std::chrono::milliseconds deadline { sandbox_probe_timeout_ms };
};

// A trial run of the sandbox launcher, started as early as the process can
// so that it runs while the toolkit and the engine start up; the decision
// waits for it only when the first web view is about to be made. The
// launcher is started once, on construction; the result is read once.
class SandboxTrial {
public:
    explicit SandboxTrial(SandboxTrialSettings settings = {});
    ~SandboxTrial();
    SandboxTrial(SandboxTrial&& other) noexcept;
    SandboxTrial& operator=(SandboxTrial&&) = delete;
    SandboxTrial(const SandboxTrial&) = delete;
    SandboxTrial& operator=(const SandboxTrial&) = delete;

    // Waits for the trial run, for at most its deadline from the start of the
    // wait, and says what it showed. A launcher still running then is killed
    // with everything it started. Call it once. Main thread only.
    SandboxProbe result();

    // Puts the engine's web processes into their sandbox once the trial run
    // showed that this system can build one; otherwise says once on standard
    // error that web content runs unsandboxed. Waits as `result()` does.
    // Must run before the first web view exists. Main thread only.
    void decide(WebKitWebContext* context);

private:
    struct Started;
    std::unique_ptr<Started> m_started;
};

} // namespace zelvani::startup
