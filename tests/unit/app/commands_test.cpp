#include "app/application.h"
#include "app/commands/commands.h"
#include "config/app_config.h"
#include "support/run_on_main_glib.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelvani::app {
namespace {

// A worker pool that takes no work, so a command that hops to a worker
// shows it by failing.
class RefusingTasks final : public support::TaskRunner {
public:
    bool spawn(std::function<void()>) override { return false; }
};

std::string text_of(const bridge::InvokeResponse& response)
{
    if (const auto* ok = std::get_if<bridge::InvokeSuccessJson>(&response))
        return "ok " + ok->json.text();
    if (const auto* error = std::get_if<bridge::InvokeError>(&response))
        return "error " + error->value.dump();
    return "raw";
}

TEST(Commands, ThoseThatNeverWaitAnswerOnceWhereTheCallArrives)
{
    support::mark_main_thread();
    const auto config = config::build_app_config();
    auto application = Application::create(config, Platform { std::make_unique<RefusingTasks>(), {} }, std::nullopt);
    ASSERT_TRUE(application) << application.error();
    Application& app = **application;
    install_commands(app);
    // Never shown: the window is gone again before the loop would open its
    // print dialog.
    app.windows().add("main", windows::WindowEntry { nullptr, nullptr, "main" });

    struct Case {
        const char* command;
        const char* window;
        const char* want;
    };
    const Case cases[] = {
        { "enable_notifications", "main", "ok true" },
        { "print_page", "main", "ok null" },
        { "print_page", "nowhere",
          R"(error "invalid args `webview` for command `print_page`: current webview is not a window's webview")" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + c.window);
        std::vector<std::string> answers;
        bridge::CommandCall call { c.command,
                                   nlohmann::json::object(),
                                   {},
                                   c.window,
                                   c.window,
                                   config::CallOrigin::local(),
                                   bridge::Resolver([&](bridge::InvokeResponse r) { answers.push_back(text_of(r)); }) };
        ASSERT_TRUE(app.bridge().commands().dispatch(call));
        EXPECT_EQ(answers, std::vector<std::string> { c.want });
    }

    // What print_page left for the loop finds no window and shows nothing.
    app.windows().remove("main");
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

} // namespace
} // namespace zelvani::app
