#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace zelvani::app {

// A trial run of the sandbox launcher, started as early as the process can
// so that it runs while the toolkit and the engine start up; the decision
// waits for it only when the first web view is about to be made. The
// launcher is started once, on construction; the result is read once.
class SandboxTrial {
public:
    SandboxTrial();
    ~SandboxTrial();
    SandboxTrial(SandboxTrial&& other) noexcept;
    SandboxTrial& operator=(SandboxTrial&&) = delete;
    SandboxTrial(const SandboxTrial&) = delete;
    SandboxTrial& operator=(const SandboxTrial&) = delete;

    // Puts the engine's web processes into their sandbox once the trial run
    // showed that this system can build one; otherwise says once on standard
    // error that web content runs unsandboxed. Waits for the trial run (at
    // most its deadline). Must run before the first web view exists. Main
    // thread only.
    void decide(WebKitWebContext* context);

private:
    struct Started;
    std::unique_ptr<Started> m_started;
};

} // namespace zelvani::app
