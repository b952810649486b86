#include "bridge/message_reply.h"
#include "bridge/names.h"
#include "bridge/reply_script.h"
#include "node_runner.h"

#include <gtest/gtest.h>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

// Undoes the JavaScript single-quoted literal of a JSON.parse form the way
// an engine would for the only escapes the form uses, then reads the JSON.
std::optional<json> read_json_parse_form(std::string_view script)
{
    constexpr std::string_view open = "JSON.parse('";
    constexpr std::string_view close = "')";
    if (!script.starts_with(open) || !script.ends_with(close))
        return std::nullopt;
    const std::string_view literal = script.substr(open.size(), script.size() - open.size() - close.size());
    std::string text;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\'')
            return std::nullopt; // an unescaped quote would end the literal early
        if (literal[i] == '\\') {
            if (++i == literal.size())
                return std::nullopt;
            if (literal[i] != '\\' && literal[i] != '\'')
                return std::nullopt; // the form never makes other escapes
        }
        text += literal[i];
    }
    return json::parse(text);
}

// An object whose JSON text is `size` bytes or a little more, full of the
// characters a string literal must escape.
json hostile_object(std::size_t size)
{
    json value = json::object();
    value["q"] = "it's a \"quote\" and a back\\slash ' \\' \\\\'";
    value["fill"] = std::string(size > 80 ? size - 80 : 0, '\'');
    return value;
}

TEST(ReplyValue, SizeThresholdsTable)
{
    struct Case {
        std::string_view name;
        std::string json_text;
        bool json_parse_form;
    };
    const std::string object_at(std::string("{\"a\":\"") + std::string(json_parse_threshold - 8, 'x') + "\"}");
    ASSERT_EQ(object_at.size(), json_parse_threshold);
    std::string array_over = "[1";
    while (array_over.size() < json_parse_threshold)
        array_over += ",1";
    array_over += "]";
    const std::string string_over = "\"" + std::string(json_parse_threshold, 'x') + "\"";
    const Case cases[] = {
        { "small object", "{\"a\":1}", false },
        { "object of exactly the threshold", object_at, false },
        { "object one byte over", "{\"a\":\"" + std::string(json_parse_threshold - 7, 'x') + "\"}", true },
        { "array over", array_over, true },
        { "long string stays plain", string_over, false },
        { "null", "null", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string value = reply_value(c.json_text);
        if (c.json_parse_form) {
            const auto read = read_json_parse_form(value);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(*read, json::parse(c.json_text));
        } else {
            EXPECT_EQ(value, c.json_text);
        }
    }
}

TEST(ReplyValue, LargeValueWithQuotesAndBackslashesRoundTrips)
{
    const json value = hostile_object(20000);
    const std::string text = JsonText::from(value).text();
    ASSERT_GT(text.size(), json_parse_threshold);
    const std::string expression = reply_value(text);
    ASSERT_TRUE(expression.starts_with("JSON.parse('"));
    EXPECT_EQ(read_json_parse_form(expression), value);
}

TEST(ReplyScript, ChannelDecisionsTable)
{
    struct Case {
        std::string_view name;
        InvokeResponse response;
        ChannelUse channel;
        std::string want_prefix; // of the script; "FETCH" means parked and fetched
    };
    const std::string bridge = "window." + std::string(names::bridge_object);
    const json json_below = { { "a", std::string(direct_json_limit - 9, 'x') } }; // 8191 bytes
    const json json_at = { { "a", std::string(direct_json_limit - 8, 'x') } };    // 8192 bytes
    ASSERT_EQ(JsonText::from(json_below).text().size(), direct_json_limit - 1);
    const std::string raw_below(direct_raw_limit - 1, '\x07');
    const std::string raw_at(direct_raw_limit, '\x07');
    const Case cases[] = {
        { "json under the limit, direct", success(json_below), ChannelUse::Allowed, bridge + ".runCallback(1, {\"a\":" },
        { "json at the limit is parked", success(json_at), ChannelUse::Allowed, "FETCH" },
        { "json at the limit, no channel", success(json_at), ChannelUse::NotAllowed, bridge + ".runCallback(1, {\"a\":" },
        { "scalar never uses the channel", success("big"), ChannelUse::Allowed, bridge + ".runCallback(1, \"big\")" },
        { "raw under the limit", success_raw(raw_below), ChannelUse::Allowed,
          bridge + ".runCallback(1, new Uint8Array([7,7," },
        { "raw at the limit is parked", success_raw(raw_at), ChannelUse::Allowed, "FETCH" },
        { "raw without channel is an array", success_raw("\x01\xff"), ChannelUse::NotAllowed,
          bridge + ".runCallback(1, [1,255])" },
        { "error goes to the error id", failure("offline"), ChannelUse::Allowed, bridge + ".runCallback(2, \"offline\")" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelDataQueue queue;
        const std::string script = message_reply_script(c.response, { 1, 2, c.channel }, queue);
        if (c.want_prefix == "FETCH") {
            EXPECT_EQ(script, fetch_channel_data_script(1, 0));
            const auto parked = queue.take(0);
            ASSERT_TRUE(parked.has_value());
            EXPECT_FALSE(queue.take(0).has_value());
        } else {
            EXPECT_TRUE(script.starts_with(c.want_prefix)) << script.substr(0, 120);
            EXPECT_FALSE(queue.take(0).has_value());
        }
    }
}

TEST(ReplyScript, ChannelUseTable)
{
    EXPECT_EQ(channel_use_for("connect", false), ChannelUse::Allowed);
    EXPECT_EQ(channel_use_for("connect", true), ChannelUse::NotAllowed);
    EXPECT_EQ(channel_use_for(names::fetch_channel_data_command, false), ChannelUse::NotAllowed);
}

// Hostile replies: whatever a command returns, the page must receive it as
// data. Node evaluates each script the way the page would.
TEST(ReplyScript, HostileValuesStayDataInAJavaScriptEngine)
{
    const auto node = testing::find_node();
    ASSERT_TRUE(node.has_value()) << testing::node_missing;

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
    std::string program = "const seen = []; let executed = false;\n"
                          "globalThis.alert = () => { executed = true; };\n"
                          "globalThis.window = globalThis;\n"
                          "window." + std::string(names::bridge_object) +
        " = { runCallback: (id, value) => seen.push([id, value]) };\n";
    ChannelDataQueue queue;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint32_t id = static_cast<std::uint32_t>(i);
        program += message_reply_script(success(values[i]), { id, 0, ChannelUse::NotAllowed }, queue) + ";\n";
        program += message_reply_script(failure(values[i].is_string() ? values[i].get<std::string>() : "e"),
                                        { 0, id, ChannelUse::NotAllowed }, queue) + ";\n";
    }
    program += "process.stdout.write(JSON.stringify({ executed, seen }));\n";

    const auto result = testing::run_node(*node, program);
    ASSERT_EQ(result.status, 0) << result.output;
    const json report = json::parse(result.output);
    EXPECT_EQ(report["executed"], false);
    ASSERT_EQ(report["seen"].size(), values.size() * 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(report["seen"][2 * i][1], values[i]);
    }
}

TEST(ReplyScript, ConsoleErrorTextStaysText)
{
    const std::string script = console_error_script("bad \"x\"\n');alert(1);//\u2028");
    EXPECT_EQ(script, "console.error(\"bad \\\"x\\\"\\n');alert(1);//\\u2028\")");
}

TEST(ReplyScript, FetchScriptRunsTheFetchThroughTheBridge)
{
    const auto node = testing::find_node();
    ASSERT_TRUE(node.has_value()) << testing::node_missing;
    const std::string program = "globalThis.window = globalThis; const calls = [];\n"
                                "window." + std::string(names::bridge_object) + " = {\n"
                                "  invoke: (...args) => { calls.push(args); return Promise.resolve({ big: 1 }); },\n"
                                "  runCallback: (id, value) => { calls.push([id, value]); },\n"
                                "};\n" +
        fetch_channel_data_script(7, 4294967295u) + ";\n"
                                                    "setTimeout(() => process.stdout.write(JSON.stringify(calls)), 0);\n";
    const auto result = testing::run_node(*node, program);
    ASSERT_EQ(result.status, 0) << result.output;
    const json want = json::array({
        json::array({ names::fetch_channel_data_command, nullptr,
                      { { "headers", { { names::channel_id_header, "4294967295" } } } } }),
        json::array({ 7, { { "big", 1 } } }),
    });
    EXPECT_EQ(json::parse(result.output), want);
}

} // namespace
} // namespace zelvani::bridge
