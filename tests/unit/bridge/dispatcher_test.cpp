/*
 * Follows a page call through the Dispatcher: the invoke key is compared first, a fetch of parked
 * data is then served without a permission check, other commands go to the authority, and only a
 * granted one reaches a plugin or an application command. The fixture owns the tables, the queue,
 * the schemes and the mismatch log, and hands them to a new dispatcher for each call, so parked
 * data and refusal counts carry over between the calls of a test. Separate tests cover the
 * classification of origins and the order of plugins.
 */
#include "bridge/dispatcher.h"
#include "bridge/invoke_key.h"
#include "bridge/names.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

// It has 20 characters, the length of a drawn key, so the tests can try wrong keys that are
// shorter, longer or of the same length.
constexpr std::string_view key = "0123456789abcdefghij";

// What one call came to: its single answer, if any, and how many answers
// were attempted.
struct Outcome {
    std::optional<InvokeResponse> answer;
    // Set to 0 or 1 from the resolver's answered state once the dispatch has returned.
    int answers = 0;
};

// Gives a marker text when there was no answer or a success, so that a comparison fails with a
// readable message where std::get would throw. An error value has to be a JSON string.
std::string error_text(const Outcome& outcome)
{
    if (!outcome.answer || !std::holds_alternative<InvokeError>(*outcome.answer))
        return "<not an error>";
    return std::get<InvokeError>(*outcome.answer).value.get<std::string>();
}

std::string success_text(const Outcome& outcome)
{
    if (!outcome.answer || !std::holds_alternative<InvokeSuccessJson>(*outcome.answer))
        return "<not a success>";
    // This is JSON text, so a string result keeps its quotes and a null result reads "null".
    return std::get<InvokeSuccessJson>(*outcome.answer).json.text();
}

// A small world: an authority granting a fixed set of keys to local calls in
// window "main", one application command, one plugin.
class DispatcherTest : public ::testing::Test {
protected:
    DispatcherTest()
    {
        m_commands.add("connect", [](CommandCall call) { call.resolver.resolve(nullptr); });
        m_commands.add("echo_origin", [](CommandCall call) {
            call.resolver.resolve(call.origin.is_local() ? json("local") : json(call.origin.url()->href()));
        });
        // It throws without touching its resolver, so the answer has to come from the dispatcher.
        m_commands.add("throws", [](CommandCall) { throw std::runtime_error("boom"); });
        m_plugins.add({ "notification",
                        [](CommandCall& call) {
                            // Returning false says that the plugin does not know the command, and
                            // the dispatcher then answers "Command other not found".
                            if (call.command != "notify")
                                return false;
                            // The reply echoes what the plugin was given: the bare "notify", with
                            // the "plugin:notification|" part already removed, and the JSON body.
                            call.resolver.resolve(
                                json { { "plugin_command", call.command }, { "body", std::get<json>(call.body) } });
                            return true;
                        },
                        std::nullopt });
    }

    Dispatcher dispatcher()
    {
        return Dispatcher({
            .invoke_key = std::string(key),
            .authority = [this](std::string_view command, std::string_view window, std::string_view,
                                const config::CallOrigin& origin) -> std::expected<void, std::string> {
                // Recorded before the decision, so an empty set proves that the authority was not
                // consulted, and not merely that it refused.
                m_checked.insert(std::string(command));
                if (window == "main" && origin.is_local() && m_granted.contains(command))
                    return {};
                // These words differ from the ACL message the tests expect, which shows that the
                // authority's own text does not reach the page.
                return std::unexpected("refused by the authority");
            },
            .commands = m_commands,
            .plugins = m_plugins,
            .channel_data = m_queue,
            .content_schemes = m_schemes,
            .diagnostics = [this](std::string_view line) { m_lines.emplace_back(line); },
            .key_mismatches = m_key_mismatches,
        });
    }

    Outcome call(std::string command, std::string_view origin = "zelvani://localhost",
                 std::string_view presented_key = key, Headers headers = {}, std::string window = "main")
    {
        // Shared with the resolver's callback, so the outcome lives as long as either of them
        // needs it.
        auto outcome = std::make_shared<Outcome>();
        // The origin is dereferenced without a check, so callers have to pass text that parses as
        // a URL.
        InvokeRequest request {
            .command = std::move(command),
            .callback = 1,
            .error = 2,
            .origin = *url::Url::parse(origin),
            .body = json { { "x", 1 } },
            .headers = std::move(headers),
            .invoke_key = std::string(presented_key),
        };
        Resolver resolver([outcome](InvokeResponse response) { outcome->answer = std::move(response); });
        // The outcome is read straight after this call, so the helper suits commands that answer
        // before dispatch returns, as the ones registered here do.
        dispatcher().dispatch(std::move(request), { std::move(window), "main" }, resolver);
        outcome->answers = resolver.answered() ? 1 : 0;
        // A second answer from anywhere is dropped.
        if (resolver.answered()) {
            // A false result tells the caller that its answer was not delivered.
            EXPECT_FALSE(resolver.reject("late"));
        }
        return *outcome;
    }

    // Some of these names have nothing behind them, such as "missing_command" and the opener
    // plugin, so that calls can pass the gate and then fail to find a target. The transparent
    // comparator lets a string_view be looked up without building a string.
    std::set<std::string, std::less<>> m_granted { "connect",
                                                   "echo_origin",
                                                   "throws",
                                                   "missing_command",
                                                   "plugin:notification|notify",
                                                   "plugin:notification|other",
                                                   "plugin:opener|open_url" };
    std::set<std::string, std::less<>> m_checked;
    std::vector<std::string> m_lines;
    // Held outside the dispatcher because each call builds a new one; with a log of its own, each
    // wrong key would count as the first.
    std::shared_ptr<KeyMismatchLog> m_key_mismatches = std::make_shared<KeyMismatchLog>();
    CommandTable m_commands;
    PluginRegistry m_plugins;
    ChannelDataQueue m_queue;
    ContentSchemes m_schemes;
};

TEST_F(DispatcherTest, RoutingTable)
{
    struct Case {
        std::string command;
        std::string origin;
        std::string want_error; // empty: success
        std::string want_success;
    };
    // "plugin:notification" without a command part is refused because that exact text is not among
    // the grants. "plugin:opener|open_url" is granted, so it gets as far as the search for the
    // plugin.
    const Case cases[] = {
        { "connect", "zelvani://localhost", "", "null" },
        { "plugin:notification|notify", "zelvani://localhost", "", R"({"body":{"x":1},"plugin_command":"notify"})" },
        // Refused by the gate: nothing runs, whatever the authority's own words.
        { "connect", "https://evil.example", "Command connect not allowed by ACL", "" },
        { "enable_notifications", "zelvani://localhost", "Command enable_notifications not allowed by ACL", "" },
        { "plugin:notification", "zelvani://localhost", "Command plugin:notification not allowed by ACL", "" },
        { "plugin:nosuch|x", "zelvani://localhost", "Command plugin:nosuch|x not allowed by ACL", "" },
        // Granted, but nothing to run.
        { "plugin:opener|open_url", "zelvani://localhost", "plugin opener not found", "" },
        { "plugin:notification|other", "zelvani://localhost", "Command other not found", "" },
        { "missing_command", "zelvani://localhost", "Command missing_command not found", "" },
        // A throwing command still answers its call.
        { "throws", "zelvani://localhost", "Command throws failed: boom", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " from " + c.origin);
        const Outcome outcome = call(c.command, c.origin);
        EXPECT_EQ(outcome.answers, 1);
        if (c.want_error.empty())
            EXPECT_EQ(success_text(outcome), c.want_success);
        else
            EXPECT_EQ(error_text(outcome), c.want_error);
    }
    // Refusals by the authority, missing commands and a thrown exception are told to the page
    // alone and leave no diagnostics line.
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(DispatcherTest, OtherWindowIsRefused)
{
    // The command, origin and key are those of a granted call, so the window alone causes the
    // refusal.
    EXPECT_EQ(error_text(call("connect", "zelvani://localhost", key, {}, "other")),
              "Command connect not allowed by ACL");
}

TEST_F(DispatcherTest, WrongKeyGetsNoAnswerAndALineWithoutTheKey)
{
    // In order: an empty key, the right length with the last letter in the wrong case, the right
    // key with one character added, and a short prefix.
    const std::string wrong_keys[] = { "", "0123456789abcdefghiJ", std::string(key) + "x", "0123" };
    for (const auto& wrong : wrong_keys) {
        SCOPED_TRACE(wrong);
        // Cleared in each round, so the emptiness checked below belongs to this round's call.
        m_checked.clear();
        const Outcome outcome = call("connect", "zelvani://localhost", wrong);
        EXPECT_FALSE(outcome.answer.has_value());
        EXPECT_EQ(outcome.answers, 0);
        EXPECT_TRUE(m_checked.empty()); // the authority is not even asked

        // The line is built directly, because only the first wrong key of the loop gets a line of
        // its own in m_lines.
        const std::string line = describe_key_mismatch(names::invoke_key_field, wrong);
        EXPECT_NE(line.find(names::invoke_key_field), std::string::npos) << line;
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        // Half of the real key is also ruled out, which catches a line that quotes a long part of
        // a nearly right one.
        EXPECT_EQ(line.find("0123456789"), std::string::npos) << line;
    }
    ASSERT_EQ(m_lines.size(), 1u); // the first says so; the others are counted
    // The first wrong key was the empty one, so that is the one the line describes.
    EXPECT_EQ(m_lines[0], describe_key_mismatch(names::invoke_key_field, "") + "; further refusals are only counted");
}

// A flood of wrong keys leaves a line per power of ten, not one per call.
TEST_F(DispatcherTest, WrongKeyLinesAreCapped)
{
    // 20,500 refusals pass the marks 1, 10, 100, 1000 and 10,000 and stay short of 100,000, which
    // gives five lines.
    for (int i = 0; i < 20'500; ++i)
        call("connect", "zelvani://localhost", "wrong");
    const std::string field(names::invoke_key_field);
    EXPECT_EQ(m_lines,
              (std::vector<std::string> {
                  describe_key_mismatch(field, "wrong") + "; further refusals are only counted",
                  "zelvani: refused 10 page calls whose " + field + " did not match so far",
                  "zelvani: refused 100 page calls whose " + field + " did not match so far",
                  "zelvani: refused 1000 page calls whose " + field + " did not match so far",
                  "zelvani: refused 10000 page calls whose " + field + " did not match so far",
              }));
}

TEST_F(DispatcherTest, FetchOfParkedDataIsNeverChecked)
{
    // With no grants left, a fetch that went to the authority would be refused.
    m_granted.clear();
    const auto id = m_queue.insert(RawBytes { "parked" });
    ASSERT_TRUE(id.has_value());
    const std::string fetch(names::fetch_channel_data_command);
    const std::string channel_header(names::channel_id_header);

    const Outcome first = call(fetch, "https://remote.example", key, { { channel_header, std::to_string(*id) } });
    ASSERT_TRUE(first.answer && std::holds_alternative<InvokeSuccessRaw>(*first.answer));
    EXPECT_EQ(std::get<InvokeSuccessRaw>(*first.answer).raw.bytes, "parked");
    // The first fetch took the entry out of the queue, so the same id now finds nothing.
    EXPECT_EQ(error_text(call(fetch, "https://remote.example", key, { { channel_header, std::to_string(*id) } })),
              "data not found");
    EXPECT_EQ(error_text(call(fetch, "https://remote.example", key, {})), "missing channel id header");
    // An id that does not read as a number gets the same answer as an absent header.
    EXPECT_EQ(error_text(call(fetch, "https://remote.example", key, { { channel_header, "x1" } })),
              "missing channel id header");
    // None of the four fetches asked the authority, the failed ones included.
    EXPECT_TRUE(m_checked.empty());

    // Other commands of the reserved plugin go through the gate like any.
    EXPECT_EQ(error_text(call("plugin:" + std::string(names::channel_plugin) + "|other")),
              "Command plugin:" + std::string(names::channel_plugin) + "|other not allowed by ACL");
}

TEST_F(DispatcherTest, CallOriginReachesTheCommand)
{
    m_schemes.add("extra");
    struct Case {
        std::string_view origin;
        std::string_view want;
    };
    // A port does not make the app's own host remote, and a registered content scheme is local
    // without regard to its host.
    const Case cases[] = {
        { "zelvani://localhost", "\"local\"" },
        { "zelvani://localhost:8080", "\"local\"" },
        { "extra://anything", "\"local\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        EXPECT_EQ(success_text(call("echo_origin", c.origin)), c.want);
    }
}

TEST(CallOriginClassifier, Table)
{
    ContentSchemes schemes;
    schemes.add("app-extra");
    struct Case {
        std::string_view url;
        bool local;
    };
    // Both parts have to match for the app's own scheme: another host is remote, and so is
    // localhost under http. "app-extra" is local only because it was registered above.
    const Case cases[] = {
        { "zelvani://localhost", true },
        { "zelvani://localhost/index.html", true },
        { "zelvani://LOCALHOST", false }, // an opaque host keeps its case
        { "zelvani://otherhost", false },
        { "http://localhost", false },
        { "https://zelvani.holtvenster.com/app/", false },
        { "app-extra://x", true },
        { "file:///etc/passwd", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto url = url::Url::parse(c.url);
        ASSERT_TRUE(url.has_value());
        const config::CallOrigin origin = classify_call_origin(*url, schemes);
        EXPECT_EQ(origin.is_local(), c.local);
        if (!c.local) {
            // A remote origin keeps the URL it was classified from, so a command can tell which
            // page called.
            EXPECT_EQ(origin.url()->href(), url->href());
        }
    }
}

TEST(PluginRegistry, ReRegisteringMovesAPluginToTheEnd)
{
    PluginRegistry registry;
    auto plugin = [](std::string name, std::optional<std::string> script) {
        // The handler is a stub, since this test looks only at names and scripts and dispatches
        // nothing.
        return Plugin { std::move(name), [](CommandCall&) { return false; }, std::move(script) };
    };
    registry.add(plugin("notification", "n1"));
    registry.add(plugin("opener", "o"));
    registry.add(plugin("path", std::nullopt));
    // The name is already registered, so this replaces the first entry and goes to the back: "n1"
    // is gone and "n2" comes after "o".
    registry.add(plugin("notification", "n2"));
    EXPECT_EQ(registry.names(), (std::vector<std::string> { "opener", "path", "notification" }));
    // "path" has no script and is left out, so this list can be shorter than the list of names.
    EXPECT_EQ(registry.page_scripts(), (std::vector<std::string> { "o", "n2" }));
}

} // namespace
} // namespace zelvani::bridge
