/*
 * Feeds JSON texts to `parse_invoke_message` and checks the fields it returns or the error text it
 * gives. The cases start from one valid message; `with` and `without` change a single field of a
 * fresh copy, so a refusal can be put down to that field. The message is then dumped to text,
 * because the parser takes text and not a JSON value. Between them the tests cover a full message,
 * the forms in which `options` may be left out, and the refusals.
 */
#include "bridge/invoke_message.h"
#include "bridge/names.h"

#include <gtest/gtest.h>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

// Sits on the edge of what is accepted: the callback id 4294967295 is the largest 32-bit unsigned
// number, and the header value holds a tab. The tables rely on this message parsing, so a change
// that makes it invalid breaks cases about other fields too.
json good_message()
{
    return {
        { "cmd", "plugin:notification|notify" },
        { "callback", 4294967295u },
        { "error", 7 },
        { "options", { { "headers", { { "X-Extra", "a value\twith tab" } } }, { "customProtocolIpcBlocked", true } } },
        { "payload", { { "title", "t" } } },
        { std::string(names::invoke_key_field), "key" },
    };
}

json without(std::string_view field)
{
    json message = good_message();
    message.erase(std::string(field));
    return message;
}

// Replaces the field if it is there and adds it if not. Passing `nullptr` stores a JSON null, so
// the field stays present, which is different from `without`.
json with(std::string_view field, json value)
{
    json message = good_message();
    message[std::string(field)] = std::move(value);
    return message;
}

TEST(InvokeMessage, ReadsEveryField)
{
    const auto message = parse_invoke_message(good_message().dump());
    ASSERT_TRUE(message.has_value()) << message.error();
    EXPECT_EQ(message->command, "plugin:notification|notify");
    EXPECT_EQ(message->callback, 4294967295u);
    EXPECT_EQ(message->error, 7u);
    // The header was sent as `X-Extra`, so finding it in lower case shows that the spelling of the
    // name does not matter.
    EXPECT_EQ(message->headers.find("x-extra"), "a value\twith tab");
    EXPECT_TRUE(message->custom_protocol_blocked);
    EXPECT_EQ(message->payload, json({ { "title", "t" } }));
    EXPECT_EQ(message->invoke_key, "key");
}

TEST(InvokeMessage, OptionalPartsTable)
{
    struct Case {
        std::string_view name;
        json message;
        bool blocked;
        std::size_t headers;
    };
    // The last case keeps the options of the valid message, hence blocked and one header. The
    // other three must all read as not blocked with no headers.
    const Case cases[] = {
        { "no options", without("options"), false, 0 },
        { "null options", with("options", nullptr), false, 0 },
        { "empty options", with("options", json::object()), false, 0 },
        { "null payload is a payload", with("payload", nullptr), true, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = parse_invoke_message(c.message.dump());
        ASSERT_TRUE(message.has_value()) << message.error();
        EXPECT_EQ(message->custom_protocol_blocked, c.blocked);
        EXPECT_EQ(message->headers.entries().size(), c.headers);
    }
}

TEST(InvokeMessage, RefusalsTable)
{
    struct Case {
        std::string_view name;
        std::string text;
        std::string want; // the start of the error text
    };
    const std::string key_field(names::invoke_key_field);
    // Replaces the whole of `options`, so the header under test is the one header in the message.
    auto headers = [](json map) { return with("options", { { "headers", std::move(map) } }).dump(); };
    const Case cases[] = {
        { "not json", "{cmd", "[json.exception.parse_error" },
        { "not an object", "[1]", "invalid type" },
        { "no cmd", without("cmd").dump(), "missing field `cmd`" },
        { "no callback", without("callback").dump(), "missing field `callback`" },
        { "no error", without("error").dump(), "missing field `error`" },
        { "no payload", without("payload").dump(), "missing field `payload`" },
        { "no key", without(key_field).dump(), "missing field `" + key_field + "`" },
        { "cmd not text", with("cmd", 1).dump(), "invalid type for field `cmd`" },
        { "negative id", with("callback", -1).dump(), "invalid type for field `callback`" },
        { "fractional id", with("callback", 1.5).dump(), "invalid type for field `callback`" },
        { "id too large", with("error", 4294967296u).dump(), "invalid type for field `error`" },
        { "id as text", with("callback", "1").dump(), "invalid type for field `callback`" },
        { "options not object", with("options", 3).dump(), "invalid type for field `options`" },
        { "blocked not bool", with("options", { { "customProtocolIpcBlocked", 1 } }).dump(),
          "invalid type for field `customProtocolIpcBlocked`" },
        { "header name with space", headers({ { "Bad Name", "v" } }), "invalid header `Bad Name` `v`" },
        { "empty header name", headers({ { "", "v" } }), "invalid header `` `v`" },
        { "header value with newline", headers({ { "X-A", "v\r\nInjected: 1" } }),
          "invalid header `X-A` `v\r\nInjected: 1`" },
        { "header value not text", headers({ { "X-A", 1 } }), "invalid type for field `headers`" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = parse_invoke_message(c.text);
        ASSERT_FALSE(message.has_value());
        // Just the start is compared, since the JSON library adds position details after its error
        // name.
        EXPECT_TRUE(message.error().starts_with(c.want)) << message.error();
    }
}

} // namespace
} // namespace zelvani::bridge
