/*
 * Runs the page scripts in node instead of comparing their text. Each test finds node, lets
 * `run_harness` join the rendered scripts, the protocol names and one harness file into a single
 * program, and checks the JSON report that program prints. The tests share no state: every one
 * renders the scripts again and starts its own process. Since the report is the only thing that
 * comes back, a harness and the assertions that read it have to change together.
 */
#include "bridge/limits.h"
#include "bridge/names.h"
#include "bridge/page_scripts.h"
#include "node_runner.h"
#include "notification/notification_page_scripts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

// The tests compare what the harness saw with this exact text, so punctuation that is escaped,
// trimmed or cut short on the way shows up as a mismatch.
constexpr std::string_view key = "Ab0.-:+=^!/*?&<>()[]";

// A label with quotes, a backslash and the end of a script element: it must
// reach the page as data, intact.
const std::string hostile_label = "main\"'\\</script>";

// Runs the whole injection list, with the shell's plugin scripts and the
// notification plugin's, in node, which plays the engine (see
// page_scripts_harness.js), and returns what the page saw.
std::optional<json> run_harness(const std::filesystem::path& node,
                                std::string_view harness_name = "page_scripts_harness.js")
{
    const auto plugins = PluginPageScripts::render();
    const auto notification_scripts = notification::NotificationPageScripts::render();
    // Any failed step before the run gives an empty result, which the calling test turns into a
    // failure without saying which step it was.
    if (!plugins || !notification_scripts)
        return std::nullopt;
    const auto scripts = PageScripts::create(key,
                                             { .page_api_namespaces = { notification_scripts->page_api_namespace } });
    if (!scripts)
        return std::nullopt;
    const std::string plugin_scripts[] = { notification_scripts->shim, plugins->path_separators,
                                           plugins->event_internals, plugins->drag_region };
    // The window label and the web view label differ, so scripts that mixed the two up would fail
    // the `windowLabel` and `webviewLabel` checks.
    const auto list = scripts->injection_scripts("main", hostile_label, plugin_scripts);
    std::ifstream harness_file(std::string(ZELVANI_BRIDGE_TEST_DIR) + "/" + std::string(harness_name));
    if (!list || !harness_file.good())
        return std::nullopt;
    // The braces matter: with parentheses this line would declare a function instead of reading
    // the file.
    const std::string harness { std::istreambuf_iterator<char>(harness_file), std::istreambuf_iterator<char>() };
    // The harness takes these from the C++ constants, while the header checks in the first test
    // spell the names out, so renaming a header means editing those too.
    const json names_json = {
        { "bridgeObject", names::bridge_object },
        { "shellMarker", names::shell_marker },
        { "pageApiObject", names::page_api_object },
        { "responseStatusHeader", names::response_status_header },
        { "invokeKeyHeader", names::invoke_key_header },
        { "invokeKeyField", names::invoke_key_field },
        { "callbackHeader", names::callback_header },
        { "errorHeader", names::error_header },
        { "toIpcKey", names::to_ipc_key },
        { "maxPendingCalls", limits::max_pending_calls },
    };
    // JSON text is also a valid JavaScript expression, so `dump()` does all the quoting: a quote
    // inside a script becomes \" and cannot end the string early. The three constants stand ahead
    // of the harness text, which can then use them from its first line.
    const std::string program = "const SCRIPTS = " + json(*list).dump() + ";\nconst NAMES = " + names_json.dump()
        + ";\nconst INVOKE_KEY = " + json(key).dump() + ";\n" + harness;
    const auto result = testing::run_node(node, program);
    // ASSERT_EQ cannot be used in a function that returns a value, hence the check and then the
    // separate return. The status is what `pclose` gave: on Linux an exit code of 1 reads as 256,
    // and -1 is left when no temporary file or pipe could be opened.
    EXPECT_EQ(result.status, 0) << result.output;
    if (result.status != 0)
        return std::nullopt;
    // Standard output has to hold one JSON document and nothing else; a stray print in a harness
    // makes `parse` throw.
    return json::parse(result.output);
}

// The scripts as a page runs them, with the engine played by node.
TEST(PageScripts, BehaveInAJavaScriptEngine)
{
    const auto node = testing::find_node();
    ASSERT_TRUE(node.has_value()) << testing::node_missing;
    const auto seen = run_harness(*node);
    ASSERT_TRUE(seen.has_value());
    // The report is const, so looking up a key does not insert a null for it: a harness must write
    // every key that is read below.
    const json& report = *seen;

    EXPECT_EQ(report["marker"], true);
    EXPECT_EQ(report["windowLabel"], "main");
    EXPECT_EQ(report["webviewLabel"], hostile_label);
    EXPECT_EQ(report["coreInvoke"], "function");
    EXPECT_EQ(report["bridgeEnumerable"], false);
    EXPECT_EQ(report["keyVisible"], false);
    EXPECT_EQ(report["replaceable"], false);
    EXPECT_EQ(report["deletable"], false);
    // The command is percent-encoded as one path segment: ":" becomes %3A and "|" becomes %7C.
    EXPECT_EQ(report["convert"], "ipc://localhost/plugin%3Anotification%7Cnotify");

    // The Notification replacement asks for the permission at load, and its
    // refusal reaches no unhandled-rejection handler of the page.
    EXPECT_EQ(report["fetches"][0]["url"], "ipc://localhost/plugin%3Anotification%7Cis_permission_granted");
    // Reaching the end means this one message is absent; other entries in the list would not fail
    // the check.
    EXPECT_EQ(std::ranges::find(report["unhandled"],
                                json("Command plugin:notification|is_permission_granted not allowed by ACL")),
              report["unhandled"].end());

    // Scheme transport.
    const json& connect = report["fetches"][1];
    // Positions count from the load-time call at 0, so one more fetch at load would shift this
    // call and the one read at index 4.
    EXPECT_EQ(connect["url"], "ipc://localhost/connect");
    EXPECT_EQ(connect["method"], "POST");
    EXPECT_EQ(connect["body"], "{}");
    EXPECT_EQ(connect["headers"]["content-type"], "application/json");
    EXPECT_EQ(connect["headers"]["zelvani-invoke-key"], key);
    EXPECT_NE(connect["headers"]["zelvani-callback"], connect["headers"]["zelvani-error"]);
    EXPECT_EQ(report["connect"], json({ { "value", nullptr } }));
    EXPECT_EQ(report["offline"], json({ { "error", "offline" } }));
    EXPECT_EQ(report["fault"], json({ { "error", "missing Origin header" } }));
    const json& bytes = report["fetches"][4];
    EXPECT_EQ(bytes["headers"]["content-type"], "application/octet-stream");
    EXPECT_EQ(bytes["headers"]["x-extra"], "1");
    EXPECT_NE(bytes["headers"]["zelvani-callback"], "999"); // the caller cannot replace protocol headers
    EXPECT_EQ(report["raw"], json({ 1, 2 }));
    // A call has two callback ids but gets one answer, so zero left means the unused one is
    // dropped as well.
    EXPECT_EQ(report["callbacksLeft"], 0);
    EXPECT_EQ(report["warningsBeforeBlock"], 0);

    // Fallback: the failed call is sent again as a message, the next one goes
    // straight there, and there is exactly one warning.
    EXPECT_EQ(report["fetchesWhileBlocked"], 1);
    ASSERT_EQ(report["messages"].size(), 2u);
    const json& first = report["messages"][0];
    EXPECT_EQ(first["cmd"], "enable_notifications");
    // The inner braces make an array, so the expected payload is {"nested":{"a":[1]}}.
    EXPECT_EQ(first["payload"], json({ { "nested", { { "a", { 1 } } } } }));
    EXPECT_EQ(first["options"]["customProtocolIpcBlocked"], true);
    // A message carries the key as a field of its own, where the scheme request carried it in a
    // header.
    EXPECT_EQ(first[std::string(names::invoke_key_field)], key);
    EXPECT_EQ(report["messages"][1]["cmd"], "print_page");
    // One warning for the fallback, one for the stray second answer.
    ASSERT_EQ(report["warnings"].size(), 2u);
    EXPECT_NE(report["warnings"][0].get<std::string>().find("transport failed"), std::string::npos);
    // The first answer has used up the callback, so a second answer to the same id finds nothing
    // and only warns.
    EXPECT_NE(report["warnings"][1].get<std::string>().find(std::to_string(first["callback"].get<std::uint32_t>())
                                                            + " could not be found"),
              std::string::npos);
    EXPECT_EQ(report["first"], json({ { "value", true } }));
    EXPECT_EQ(report["second"], json({ { "error", "Command print_page not allowed by ACL" } }));

    EXPECT_EQ(report["pluginsPath"], json({ { "sep", "/" }, { "delimiter", ":" } }));
    // The whole object is compared, so a listener for any other event fails this too, not just a
    // second mousedown.
    EXPECT_EQ(report["listenerCounts"], json({ { "document mousedown", 1 } }));
}

// The plugin scripts' decisions, with made-up events run through the real
// listeners (see page_scripts_harness.js for the events).
TEST(PluginPageScripts, DecideInAJavaScriptEngine)
{
    const auto node = testing::find_node();
    ASSERT_TRUE(node.has_value()) << testing::node_missing;
    const auto report = run_harness(*node);
    ASSERT_TRUE(report.has_value());

    struct Drag {
        std::string_view name;
        std::optional<std::string_view> command;
    };
    // Many rows are near twins with opposite outcomes, so loosening or tightening one rule flips a
    // single row, and the trace names it.
    const Drag drags[] = {
        { "target", "plugin:window|start_dragging" },
        { "doubleClick", "plugin:window|internal_toggle_maximize" },
        { "tripleClick", std::nullopt },
        { "secondaryButton", std::nullopt },
        { "trueValue", "plugin:window|start_dragging" },
        { "childOfShallow", std::nullopt },
        { "childOfDeep", "plugin:window|start_dragging" },
        { "nonHtmlInDeep", "plugin:window|start_dragging" },
        { "buttonInDeep", std::nullopt },
        { "roleInDeep", std::nullopt },
        { "otherRoleInDeep", "plugin:window|start_dragging" },
        { "tabindexInDeep", std::nullopt },
        { "untabbableInDeep", "plugin:window|start_dragging" },
        { "editableInDeep", std::nullopt },
        { "notEditableInDeep", "plugin:window|start_dragging" },
        { "falseInDeep", std::nullopt },
        { "unmarked", std::nullopt },
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        // An event that sends no command must be reported as an explicit null. One that does must
        // also be prevented and stopped, as all three members are compared at once.
        const json& outcome = (*report)["drags"][std::string(drag.name)];
        if (drag.command)
            EXPECT_EQ(outcome, json({ { "call", *drag.command }, { "prevented", true }, { "stopped", true } }));
        else
            EXPECT_TRUE(outcome.is_null()) << outcome;
    }

    // The Notification replacement.
    EXPECT_EQ((*report)["permissionAtLoad"], "default");
    EXPECT_EQ((*report)["assignError"], "Readonly property");
    // The title is merged into the options that are sent: "t" with a body of "b" goes out as one
    // object holding both.
    EXPECT_EQ((*report)["notificationOptions"],
              json({ { "frozen", true },
                     { "title", "t" },
                     { "sent", { { "options", { { "body", "b" }, { "title", "t" } } } } } }));
    // `json::array` is spelled out because nlohmann reads a brace list of pairs that start with a
    // string as an object. Both prompt states pair with "default", the web's word for undecided.
    EXPECT_EQ(
        (*report)["permissions"],
        json::array({ json::array({ "prompt", "default" }), json::array({ "granted", "granted" }),
                      json::array({ "prompt-with-rationale", "default" }), json::array({ "denied", "denied" }) }));
}

// Calls as a page makes them, many at once or with payloads that have no
// JSON form, and a hostile page that has replaced every global the transport
// could touch (see page_calls_harness.js).
TEST(PageScripts, CallsHoldUpInAJavaScriptEngine)
{
    const auto node = testing::find_node();
    ASSERT_TRUE(node.has_value()) << testing::node_missing;
    const auto seen = run_harness(*node, "page_calls_harness.js");
    ASSERT_TRUE(seen.has_value());
    const json& report = *seen;
    // Comes before the other lookups, so a run that got stuck stops here with its whole report
    // printed.
    ASSERT_FALSE(report.contains("stuck")) << report.dump();

    // A random source that repeats itself still gives every callback its own id.
    EXPECT_EQ(report["ids"], json({ { 7, 8 }, { 9, 10 } }));
    // Two calls take four ids, 7 to 10, and each answer has to settle the call it belongs to.
    EXPECT_EQ(report["answers"], json({ { { "value", "first answer" } }, { { "value", "second answer" } } }));

    EXPECT_EQ(report["unserialisable"][0]["error"], "TypeError: Do not know how to serialize a BigInt");
    // Only the start is compared, since V8 goes on to describe the cycle.
    EXPECT_TRUE(report["unserialisable"][1]["error"].get<std::string>().starts_with("TypeError: Converting circular"));
    // A call that fails before it is sent must still give its callbacks back, or it would count
    // towards the ceiling for good.
    EXPECT_EQ(report["callbacksAfterUnserialisable"], 0);
    EXPECT_EQ(report["unserialisableMessage"]["error"], "TypeError: Do not know how to serialize a BigInt");
    EXPECT_EQ(report["callbacksAfterFallback"], 0);

    EXPECT_EQ(report["pendingAtCeiling"], limits::max_pending_calls);
    // The number is written out here while the lines around it use the constant, so a new limit
    // means changing this text as well.
    EXPECT_EQ(report["aboveCeiling"],
              json({ { "error", "Command one too many not sent: 65536 calls are already waiting for an answer" } }));
    // One answer frees one place, and the next call is sent again.
    EXPECT_EQ(report["sentAfterOneAnswered"], true);
    EXPECT_EQ(report["afterOneAnswered"], json({ { "error", "gone" } }));
    EXPECT_EQ(report["allSettled"], limits::max_pending_calls);
    EXPECT_EQ(report["callbacksAfterCeiling"], 0);

    EXPECT_EQ(report["schemeKeyArrived"], true);
    EXPECT_EQ(report["schemeExtraHeader"], "1");
    EXPECT_EQ(report["overScheme"], json({ { "value", "fine" } }));
    EXPECT_EQ(report["messageKeyArrived"], true);
    EXPECT_EQ(report["message"]["payload"], json({ { "a", 1 } }));
    EXPECT_EQ(report["message"]["options"], json({ { "customProtocolIpcBlocked", true } }));
    EXPECT_EQ(report["overMessage"], json({ { "value", "fine" } }));
    // Zero means the transport never went through the `fetch` the page put in place, which would
    // have been handed the key with the request.
    EXPECT_EQ(report["pageFetchCalls"], 0);
    // Comparing with an empty array, not a count, makes a failure print the entries themselves.
    EXPECT_EQ(report["leaks"], json::array()) << "page code saw the invoke key";
}

} // namespace
} // namespace zelvani::bridge
