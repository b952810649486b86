#pragma once

#include "app/managed_state.h"
#include "config/app_config.h"

namespace zelvani::app {

// The application handle: everything commands and hooks reach, owned by
// `main()` for the life of the process and passed by reference.
class Application {
public:
    explicit Application(const config::AppConfig& config);

    const config::AppConfig& config() const { return m_config; }
    ManagedState& state() { return m_state; }
    const ManagedState& state() const { return m_state; }

private:
    const config::AppConfig& m_config;
    ManagedState m_state;
};

} // namespace zelvani::app
