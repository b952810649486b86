/*
 * Generates reply scripts in C++, runs them in node against a stub bridge object that records its
 * calls, and compares the record with what was sent. The first test feeds hostile values through
 * message_reply_script and checks that they arrive unchanged and that none runs as code. The
 * second checks the order and arguments of the calls made by fetch_channel_data_script.
 */
#include "bridge/channel_data_queue.h"
#include "bridge/message_reply.h"
#include "bridge/names.h"
#include "bridge/reply_script.h"
#include "hostile_json.h"
#include "node_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

// Hostile replies: whatever a command returns, the page must receive it as
// data. Node evaluates each script the way the page would.
TEST(ReplyScript, HostileValuesStayDataInAJavaScriptEngine)
{
    const auto node = testing::find_node();
    ASSERT_TRUE(node.has_value()) << testing::node_missing;

    // Strings that try to close a quote, a call or a script element. The two entries padded by
    // json_parse_threshold characters are longer than that threshold once serialised, while the
    // short ones stay well below it.
    const std::vector<json> values = {
        "');alert(1);('",
        "\");alert(1);(\"",
        "</script><script>alert(1)</script>",
        "line\u2028separator\u2029paragraph",
        "back\\slash\\' and \\\\' quote",
        json::array({ "');alert(1);('", "\u2028", std::string(json_parse_threshold, '\'') }),
        hostile_object(20000),
        { { "x", "\\');alert(1);//" }, { "pad", std::string(json_parse_threshold, '\\') } },
    };
    // If a value escapes its quoting and calls alert, `executed` turns true. The stub runCallback
    // keeps id and value in call order.
    std::string program = "const seen = []; let executed = false;\n"
                          "globalThis.alert = () => { executed = true; };\n"
                          "globalThis.window = globalThis;\n"
                          "window."
        + std::string(names::bridge_object) + " = { runCallback: (id, value) => seen.push([id, value]) };\n";
    ChannelDataQueue queue;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint32_t id = static_cast<std::uint32_t>(i);
        program += message_reply_script(success(values[i]), { id, 0, ChannelUse::NotAllowed }, queue) + ";\n";
        // A failure carries a string, so values of other types send "e" instead. The id now sits
        // in the second slot, the one for errors.
        program += message_reply_script(failure(values[i].is_string() ? values[i].get<std::string>() : "e"),
                                        { 0, id, ChannelUse::NotAllowed }, queue)
            + ";\n";
    }
    program += "process.stdout.write(JSON.stringify({ executed, seen }));\n";

    const auto result = testing::run_node(*node, program);
    // An escape that only breaks the syntax shows up here, because node then exits with a non-zero
    // status.
    ASSERT_EQ(result.status, 0) << result.output;
    const json report = json::parse(result.output);
    EXPECT_EQ(report["executed"], false);
    ASSERT_EQ(report["seen"].size(), values.size() * 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // Each value leaves two records, success first: value 3 is at index 6 and its failure at
        // 7. Only the success records are compared.
        EXPECT_EQ(report["seen"][2 * i][1], values[i]);
    }
}

TEST(ReplyScript, FetchScriptRunsTheFetchThroughTheBridge)
{
    const auto node = testing::find_node();
    ASSERT_TRUE(node.has_value()) << testing::node_missing;
    // The stub invoke returns a resolved promise, whose reactions run before any timer. The zero
    // timeout therefore prints only after the result has reached runCallback.
    const std::string program = "globalThis.window = globalThis; const calls = [];\n"
                                "window."
        + std::string(names::bridge_object)
        + " = {\n"
          "  invoke: (...args) => { calls.push(args); return Promise.resolve({ big: 1 }); },\n"
          "  runCallback: (id, value) => { calls.push([id, value]); },\n"
          "};\n"
        + fetch_channel_data_script(7, 4294967295u)
        + ";\n"
          "setTimeout(() => process.stdout.write(JSON.stringify(calls)), 0);\n";
    const auto result = testing::run_node(*node, program);
    ASSERT_EQ(result.status, 0) << result.output;
    // The largest 32-bit id must arrive as decimal text, neither negative nor rounded. The invoke
    // comes first, then its result goes to callback 7.
    const json want = json::array({
        json::array({ names::fetch_channel_data_command,
                      nullptr,
                      { { "headers", { { names::channel_id_header, "4294967295" } } } } }),
        json::array({ 7, { { "big", 1 } } }),
    });
    EXPECT_EQ(json::parse(result.output), want);
}

} // namespace
} // namespace zelvani::bridge
