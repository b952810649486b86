#include "app/application.h"
#include "config/builtin_capabilities.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelvani;

namespace {

class NoTasks : public support::TaskRunner {
public:
    bool spawn(std::function<void()>) override { return false; }
};

std::unique_ptr<app::Application> application(const config::AppConfig& config)
{
    app::Platform platform {
        .tasks = std::make_unique<NoTasks>(),
        .desktop_bus = { .notify = [](const notification::NotifyCall&) {},
                         .close = [](const std::vector<std::uint32_t>&) {} },
    };
    auto created = app::Application::create(config, std::move(platform), std::nullopt);
    EXPECT_TRUE(created) << (created ? "" : created.error());
    return created ? std::move(*created) : nullptr;
}

} // namespace

// The desktop handler is launched only by the navigation hook, which draws on
// the window's launch rate limit. A page command that launched it would pass
// no limit, so none may: no capability grants one, and no plugin handles one
// even if it were granted.
TEST(Application, NoPageCommandLaunchesTheDesktopHandler)
{
    const config::AppConfig config = config::build_app_config();
    const auto app = application(config);
    ASSERT_TRUE(app);
    const std::string server = "https://server.example";
    ASSERT_TRUE(app->authority().add_capability(config::server_capability(server)));

    struct Case {
        std::string_view plugin;
        std::string_view command;
        nlohmann::json args;
    };
    const Case cases[] = {
        { "opener", "open_url", { { "url", "https://example.org/" } } },
        { "opener", "open_url", { { "url", "mailto:a@example.org" } } },
        { "opener", "open_path", { { "path", "/etc/passwd" } } },
        { "opener", "reveal_item_in_dir", { { "paths", { "/tmp" } } } },
        { "path", "open_url", { { "url", "https://example.org/" } } },
        { "event", "open_url", { { "url", "https://example.org/" } } },
        { "window", "open_url", { { "url", "https://example.org/" } } },
    };
    const auto origins = { config::CallOrigin::local(),
                           config::CallOrigin::remote(*url::Url::parse(server + "/app/")) };
    for (const Case& c : cases) {
        const std::string key = "plugin:" + std::string(c.plugin) + "|" + std::string(c.command);
        SCOPED_TRACE(key);
        for (const config::CallOrigin& origin : origins) {
            const auto granted = app->authority().check(key, "main", "main", origin);
            ASSERT_FALSE(granted);
            EXPECT_EQ(granted.error(), "Command " + key + " not allowed by ACL");
        }

        bool answered = false;
        bridge::CommandCall call {
            .command = std::string(c.command),
            .body = c.args,
            .headers = {},
            .window_label = "main",
            .webview_label = "main",
            .origin = config::CallOrigin::local(),
            .resolver = bridge::Resolver([&answered](bridge::InvokeResponse) { answered = true; }),
        };
        EXPECT_EQ(app->bridge().plugins().dispatch(c.plugin, call), bridge::PluginDispatch::NotHandled);
        EXPECT_FALSE(answered);
    }
}

// The opener plugin stays registered, with no script: its `open_url` is
// refused by the ACL like any command no capability grants.
TEST(Application, OpenerPluginStaysRegistered)
{
    const config::AppConfig config = config::build_app_config();
    const auto app = application(config);
    ASSERT_TRUE(app);
    const auto names = app->bridge().plugins().names();
    EXPECT_NE(std::ranges::find(names, "opener"), names.end());
}
