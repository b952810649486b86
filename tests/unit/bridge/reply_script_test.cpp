/*
 * Checks the JavaScript text made to answer a page: how a value is written, whether it is sent
 * directly or parked for a later fetch, and how an error is printed to the console. `reply_value`
 * picks between plain JSON and a `JSON.parse` form by kind and size. `message_reply_script` adds
 * the callback id and may put a large body into a `ChannelDataQueue`, returning a script that
 * fetches it by id. The sizes in the tables are built from the limit constants, so the cases stay
 * on the boundary when a limit changes.
 */
#include "bridge/message_reply.h"
#include "bridge/names.h"
#include "bridge/reply_script.h"
#include "hostile_json.h"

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
        // Drops the backslash and keeps the character after it. A JSON newline escape stands in
        // the literal as `\\n`, comes out as `\n`, and is left for the JSON reader to decode.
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

TEST(ReplyValue, SizeThresholdsTable)
{
    struct Case {
        std::string_view name;
        std::string json_text;
        bool json_parse_form;
    };
    // The text around the filler is 8 bytes, `{"a":"` being 6 and `"}` 2, so this lands exactly on
    // the threshold. The case with one more `x` is the first to change form.
    const std::string object_at(std::string("{\"a\":\"") + std::string(json_parse_threshold - 8, 'x') + "\"}");
    ASSERT_EQ(object_at.size(), json_parse_threshold);
    std::string array_over = "[1";
    // Stops at or just past the threshold; the closing bracket then puts the array over it in
    // either case.
    while (array_over.size() < json_parse_threshold)
        array_over += ",1";
    array_over += "]";
    // Over the threshold by its two quotes, yet expected plain: size alone does not bring in the
    // `JSON.parse` form, the value must also be an object or array.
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
        // The parse form is compared by the value it yields, the plain form byte for byte, since
        // small replies must pass through unchanged.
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
    // Guards the test itself: a text at or below the threshold would stay plain, and the escaping
    // would go untested.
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
    // Callback id 1 and error id 2 tell success from failure in the expected scripts. The limits
    // are exclusive: 8191 bytes of JSON go directly and 8192 are parked. With the channel not
    // allowed, the same 8192 bytes are written into the script. The raw pair `\x01\xff` must give
    // `[1,255]`, so bytes are printed as unsigned numbers.
    const Case cases[] = {
        { "json under the limit, direct", success(json_below), ChannelUse::Allowed,
          bridge + ".runCallback(1, {\"a\":" },
        { "json at the limit is parked", success(json_at), ChannelUse::Allowed, "FETCH" },
        { "json at the limit, no channel", success(json_at), ChannelUse::NotAllowed,
          bridge + ".runCallback(1, {\"a\":" },
        { "scalar never uses the channel", success("big"), ChannelUse::Allowed, bridge + ".runCallback(1, \"big\")" },
        { "raw under the limit", success_raw(raw_below), ChannelUse::Allowed,
          bridge + ".runCallback(1, new Uint8Array([7,7," },
        { "raw at the limit is parked", success_raw(raw_at), ChannelUse::Allowed, "FETCH" },
        { "raw without channel is an array", success_raw("\x01\xff"), ChannelUse::NotAllowed,
          bridge + ".runCallback(1, [1,255])" },
        { "error goes to the error id", failure("offline"), ChannelUse::Allowed,
          bridge + ".runCallback(2, \"offline\")" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue for each case, so that the first parked body gets id 0.
        ChannelDataQueue queue;
        const std::string script = message_reply_script(c.response, { 1, 2, c.channel }, queue);
        if (c.want_prefix == "FETCH") {
            EXPECT_EQ(script, fetch_channel_data_script(1, 0));
            const auto parked = queue.take(0);
            ASSERT_TRUE(parked.has_value());
            // A parked body is handed out once; the second take finds nothing.
            EXPECT_FALSE(queue.take(0).has_value());
        } else {
            EXPECT_TRUE(script.starts_with(c.want_prefix)) << script.substr(0, 120);
            // A direct reply must leave nothing in the queue, as no script would come to fetch it.
            EXPECT_FALSE(queue.take(0).has_value());
        }
    }
}

TEST(ReplyScript, ChannelUseTable)
{
    EXPECT_EQ(channel_use_for("connect", false), ChannelUse::Allowed);
    EXPECT_EQ(channel_use_for("connect", true), ChannelUse::NotAllowed);
    // The reply to a fetch must itself be direct; parking it would answer one fetch with another.
    EXPECT_EQ(channel_use_for(names::fetch_channel_data_command, false), ChannelUse::NotAllowed);
}

TEST(ReplyScript, ConsoleErrorTextStaysText)
{
    // The text is written in double quotes, so `');` stays harmless without escaping, while the
    // double quotes and the newline are escaped. U+2028 is escaped as well, because older
    // JavaScript engines treat it as a line end inside a string literal.
    const std::string script = console_error_script("bad \"x\"\n');alert(1);//\u2028");
    EXPECT_EQ(script, "console.error(\"bad \\\"x\\\"\\n');alert(1);//\\u2028\")");
}

} // namespace
} // namespace zelvani::bridge
