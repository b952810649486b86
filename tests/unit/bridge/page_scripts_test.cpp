#include "bridge/limits.h"
#include "bridge/names.h"
#include "bridge/page_scripts.h"
#include "bridge/script_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

// Full of punctuation that a pattern or markup step might alter, but without quotes or
// backslashes. JSON encoding therefore leaves it as it is, and the tests can search the scripts
// for it verbatim.
constexpr std::string_view key = "Ab0.-:+=^!/*?&<>()[]";

TEST(ScriptTemplate, ValuesGoInAsDataInOnePass)
{
    const TemplateValue values[] = {
        TemplateValue::json("A", "');alert(1);('"),
        TemplateValue::raw("B", "__ZELVANI_TEMPLATE_A__"),
    };
    // The value is quoted twice: JSON puts double quotes around it, then each single quote gets a
    // backslash so it cannot end the JavaScript literal. Without the second step `alert(1)` would
    // run as code.
    EXPECT_EQ(render_script("x = __ZELVANI_TEMPLATE_A__;", values), "x = JSON.parse('\"\\');alert(1);(\\'\"');");
    // Raw text is not scanned again.
    EXPECT_EQ(render_script("__ZELVANI_TEMPLATE_B__", values), "__ZELVANI_TEMPLATE_A__");
    // A name with no value is an error, and so is a placeholder that is never closed; neither is
    // copied through to the page.
    EXPECT_FALSE(render_script("__ZELVANI_TEMPLATE_C__", values).has_value());
    EXPECT_FALSE(render_script("__ZELVANI_TEMPLATE_A", values).has_value());
    EXPECT_EQ(render_script("no placeholders", values), "no placeholders");
}

// A namespace another folder adds to the page API object, as it would come.
const std::string other_namespace = "// another namespace\nvar __ZELVANI_OTHER_API__ = (function () {})();";

TEST(PageScripts, InjectionListOrderAndValues)
{
    PageScriptSettings settings;
    settings.page_api_namespaces = { other_namespace };
    const auto scripts = PageScripts::create(key, settings);
    ASSERT_TRUE(scripts.has_value()) << scripts.error();
    const std::string plugin_scripts[] = { "plugin one", "plugin two" };
    const auto list = scripts->injection_scripts("main", "main", plugin_scripts);
    ASSERT_TRUE(list.has_value()) << list.error();
    ASSERT_EQ(list->size(), 10u);
    EXPECT_NE((*list)[0].find("window.webkit.messageHandlers.ipc;"), std::string::npos);
    EXPECT_NE((*list)[2].find(key), std::string::npos); // only the transport holds the key
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (i != 2) {
            EXPECT_EQ((*list)[i].find(key), std::string::npos) << i;
        }
        EXPECT_EQ((*list)[i].find("__ZELVANI_TEMPLATE_"), std::string::npos) << i;
    }
    EXPECT_EQ((*list)[5], "(function () { plugin one })();");
    EXPECT_EQ((*list)[6], "(function () { plugin two })();");
    // The global API scripts run unwrapped, each leaving its own global: the
    // page API object, the namespaces given, then the opener namespace.
    const std::string_view globals[] = { names::page_api_variable, "__ZELVANI_OTHER_API__",
                                         names::opener_api_variable };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE((*list)[7 + i].starts_with("// ")) << i;
        EXPECT_NE((*list)[7 + i].find("\nvar " + std::string(globals[i]) + " = (function () {"), std::string::npos)
            << i;
    }

    // Without the page API object only its dependants remain, and they do
    // nothing.
    PageScriptSettings without_api = settings;
    without_api.page_api = PageApiGlobal::Off;
    const auto without = PageScripts::create(key, without_api)->injection_scripts("main", "main");
    ASSERT_EQ(without->size(), 7u);
    EXPECT_EQ((*without)[5], other_namespace);
    EXPECT_NE((*without)[6].find(names::opener_api_variable), std::string::npos);
}

TEST(PluginPageScripts, RenderWithTheirValues)
{
    const auto scripts = PluginPageScripts::render();
    ASSERT_TRUE(scripts.has_value()) << scripts.error();
    for (const std::string* script : { &scripts->path_separators, &scripts->event_internals, &scripts->drag_region }) {
        EXPECT_EQ(script->find("__ZELVANI_TEMPLATE_"), std::string::npos) << *script;
        // Wrapped into a one-line function, a trailing line comment would
        // swallow the closing brace.
        EXPECT_TRUE(script->ends_with("\n")) << *script;
    }
}

// Index 4 is the script that changes with this setting. Default settings must leave the freeze
// call out of it, and switching the setting on must put it in.
TEST(PageScripts, FreezingThePrototypeIsOffByDefault)
{
    const auto off = PageScripts::create(key, {})->injection_scripts("main", "main");
    EXPECT_EQ((*off)[4].find("Object.freeze(Object.prototype)"), std::string::npos);
    PageScriptSettings on;
    on.freeze_prototype = FreezePrototype::On;
    const auto frozen = PageScripts::create(key, on)->injection_scripts("main", "main");
    EXPECT_NE((*frozen)[4].find("Object.freeze(Object.prototype)"), std::string::npos);
}

} // namespace
} // namespace zelvani::bridge
