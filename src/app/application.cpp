#include "app/application.h"

#include "app/allowed.h"

namespace zelvani::app {

Application::Application(const config::AppConfig& config) : m_config(config)
{
    // Nothing is allowed in the window until the server has answered once.
    m_state.manage<Allowed>();
}

} // namespace zelvani::app
