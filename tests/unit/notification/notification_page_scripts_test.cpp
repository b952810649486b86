#include "bridge/names.h"
#include "notification/notification_page_scripts.h"

#include <gtest/gtest.h>

namespace zelvani::notification {
namespace {

TEST(NotificationPageScripts, RenderWithTheirValues)
{
    const auto scripts = NotificationPageScripts::render();
    ASSERT_TRUE(scripts.has_value()) << scripts.error();
    for (const std::string* script : { &scripts->shim, &scripts->page_api_namespace })
        EXPECT_EQ(script->find("__ZELVANI_TEMPLATE_"), std::string::npos) << *script;
    // The shim runs wrapped into a one-line function, where a trailing line
    // comment would swallow the closing brace.
    EXPECT_TRUE(scripts->shim.ends_with("\n")) << scripts->shim;
    // The platform flag goes in as a bare word, not as JSON.parse('false').
    EXPECT_NE(scripts->shim.find("const mobilePlatform = false;"), std::string::npos);
    // The namespace runs unwrapped and leaves its own global.
    EXPECT_TRUE(scripts->page_api_namespace.starts_with("// "));
    EXPECT_NE(scripts->page_api_namespace.find("\nvar " + std::string(bridge::names::notification_api_variable)
                                               + " = (function () {"),
              std::string::npos);
}

} // namespace
} // namespace zelvani::notification
