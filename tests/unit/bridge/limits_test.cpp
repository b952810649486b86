// The ceilings of bridge/limits.h, each at its value and one above, and the
// hostile inputs that used to end the process.

#include "bridge/bridge.h"
#include "bridge/command_args.h"
#include "bridge/invoke_message.h"
#include "bridge/json_reader.h"
#include "bridge/limits.h"
#include "bridge/names.h"
#include "bridge/reply_script.h"
#include "bridge/scheme_request.h"

#include <gtest/gtest.h>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

constexpr std::size_t deepest = limits::max_payload_nesting;
constexpr std::size_t hostile_depth = 100'000;

// `levels` arrays inside one another around `inner`.
std::string nested(std::size_t levels, std::string_view inner = "0")
{
    return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

// A payload object `{"title": …}` whose whole nesting is `levels` (the
// object counts as one).
std::string payload_of_depth(std::size_t levels)
{
    return "{\"title\":" + nested(levels - 1) + "}";
}

// Made by the plain reader, which keeps its own stack: the way a value the
// ceiling never saw would look.
json unchecked_deep_value()
{
    return json::parse(nested(hostile_depth));
}

std::string message_text(std::string_view payload, std::string_view options = "null")
{
    return "{\"cmd\":\"connect\",\"callback\":1,\"error\":2,\"options\":" + std::string(options)
        + ",\"payload\":" + std::string(payload) + ",\"" + std::string(names::invoke_key_field) + "\":\"k\"}";
}

SchemeRequest scheme_request(std::string body, std::string content_type = "application/json")
{
    return { "POST",
             "ipc://localhost/connect",
             { { "Content-Type", std::move(content_type) },
               { "Zelvani-Invoke-Key", "key" },
               { "Origin", "zelvani://localhost" },
               { "Zelvani-Callback", "1" },
               { "Zelvani-Error", "2" } },
             std::move(body) };
}

// The fault text of a refused request, or nullopt when it became a call.
std::optional<std::string> fault_of(const SchemeRequest& request)
{
    const SchemeOutcome outcome = parse_scheme_request(request, WebViewPresence::Present);
    if (const auto* answer = std::get_if<SchemeAnswer>(&outcome)) {
        EXPECT_EQ(answer->status, 500);
        return answer->body;
    }
    return std::nullopt;
}

// A JSON body of exactly `size` bytes: {"title":"aaa…"}.
std::string json_body_of_size(std::size_t size)
{
    return "{\"title\":\"" + std::string(size - 12, 'a') + "\"}";
}

// The error text, or "<read>" for a value that was read.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result)
{
    return result ? "<read>" : result.error();
}

TEST(Limits, JsonNestingTable)
{
    const std::string too_deep = "JSON nests deeper than 128 levels";
    EXPECT_EQ(error_of(read_json(nested(deepest), deepest)), "<read>");
    EXPECT_EQ(error_of(read_json(payload_of_depth(deepest), deepest)), "<read>");
    EXPECT_EQ(error_of(read_json(nested(deepest + 1), deepest)), too_deep);
    EXPECT_EQ(error_of(read_json(payload_of_depth(deepest + 1), deepest)), too_deep);
    EXPECT_EQ(error_of(read_json(nested(hostile_depth), deepest)), too_deep);
    EXPECT_EQ(error_of(read_json("{\"a\":" + std::string(hostile_depth, '['), deepest)), too_deep);
    EXPECT_EQ(error_of(read_json(nested(3), 2, "payload nests too deep")), "payload nests too deep");
    EXPECT_EQ(read_json("\"text\"", 0).value(), "text"); // scalars have no depth
    EXPECT_TRUE(error_of(read_json("[1,", deepest)).starts_with("[json.exception.parse_error.101]"));

    EXPECT_FALSE(nests_deeper_than(json::parse(nested(deepest)), deepest));
    EXPECT_TRUE(nests_deeper_than(json::parse(nested(deepest + 1)), deepest));
    EXPECT_TRUE(nests_deeper_than(unchecked_deep_value(), deepest));
    EXPECT_FALSE(nests_deeper_than(json("flat"), 0));
}

TEST(Limits, SchemeRequestTable)
{
    const std::string body_over = "request body is larger than 8388608 bytes";
    auto with_headers = [](std::size_t extra, std::size_t value_size) {
        SchemeRequest request = scheme_request("{}");
        for (std::size_t i = 0; i < extra; ++i)
            request.headers.append("X-" + std::to_string(i), std::string(value_size, 'v'));
        return request;
    };
    // The base request has 5 headers; "X-0" is 3 bytes of name.
    const std::size_t fill = limits::max_header_bytes - 3;
    struct Case {
        std::string_view name;
        SchemeRequest request;
        std::optional<std::string> fault;
    };
    const Case cases[] = {
        { "deepest payload", scheme_request(payload_of_depth(deepest)), std::nullopt },
        { "one level deeper", scheme_request(payload_of_depth(deepest + 1)), "JSON nests deeper than 128 levels" },
        { "hostile depth", scheme_request(nested(hostile_depth)), "JSON nests deeper than 128 levels" },
        { "largest JSON body", scheme_request(json_body_of_size(limits::max_body_bytes)), std::nullopt },
        { "JSON body one byte over", scheme_request(json_body_of_size(limits::max_body_bytes + 1)), body_over },
        { "largest raw body", scheme_request(std::string(limits::max_body_bytes, 'x'), "application/octet-stream"),
          std::nullopt },
        { "raw body one byte over",
          scheme_request(std::string(limits::max_body_bytes + 1, 'x'), "application/octet-stream"), body_over },
        { "most headers", with_headers(limits::max_headers - 5, 1), std::nullopt },
        { "one header too many", with_headers(limits::max_headers - 4, 1), "more than 100 request headers" },
        { "largest header", with_headers(1, fill), std::nullopt },
        { "header one byte over", with_headers(1, fill + 1), "request header `X-0` is larger than 8192 bytes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fault_of(c.request), c.fault);
    }
}

TEST(Limits, InvokeMessageTable)
{
    auto headers_option = [](std::size_t count, std::size_t value_size) {
        json headers = json::object();
        for (std::size_t i = 0; i < count; ++i)
            headers["X-" + std::to_string(i)] = std::string(value_size, 'v');
        return json { { "headers", headers } }.dump();
    };
    // The message around a payload of `size` bytes is this much longer.
    const std::size_t wrapper = message_text("").size();
    const std::string text_over = "message is larger than 8388608 bytes";
    const std::string too_deep = "payload nests deeper than 128 levels";
    struct Case {
        std::string_view name;
        std::string text;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        { "deepest payload", message_text(payload_of_depth(deepest)), std::nullopt },
        { "one level deeper", message_text(payload_of_depth(deepest + 1)), too_deep },
        { "hostile depth", message_text(nested(hostile_depth)), too_deep },
        { "hostile depth, unclosed", "{\"payload\":" + std::string(hostile_depth, '['), too_deep },
        { "largest message", message_text(json_body_of_size(limits::max_body_bytes - wrapper)), std::nullopt },
        { "message one byte over", message_text(json_body_of_size(limits::max_body_bytes - wrapper + 1)), text_over },
        { "most headers", message_text("{}", headers_option(limits::max_headers, 1)), std::nullopt },
        { "one header too many", message_text("{}", headers_option(limits::max_headers + 1, 1)),
          "more than 100 request headers" },
        { "largest header", message_text("{}", headers_option(1, limits::max_header_bytes - 3)), std::nullopt },
        { "header one byte over", message_text("{}", headers_option(1, limits::max_header_bytes - 2)),
          "request header `X-0` is larger than 8192 bytes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(parse_invoke_message(c.text)), c.error.value_or("<read>"));
    }
}

// Quoting a mistyped value used to serialise it recursively, whatever its
// depth; a value the ceiling never saw must not end the process either.
TEST(Limits, ArgumentsTooDeepAreDescribedNotQuoted)
{
    const InvokeBody body = json { { "title", unchecked_deep_value() }, { "fine", json::parse(nested(deepest)) } };
    const CommandArgs args("notify", body);
    EXPECT_EQ(error_of(args.string("title")),
              "invalid args `title` for command `notify`: invalid type: array nested deeper than 128 levels, "
              "expected a string");
    EXPECT_EQ(error_of(args.value("title")),
              "invalid args `title` for command `notify`: JSON nests deeper than 128 levels");
    EXPECT_EQ(error_of(args.channel("title")),
              "invalid channel value `array`, expected a string in the `__CHANNEL__:ID` format");
    EXPECT_TRUE(args.value("fine").has_value());
    EXPECT_TRUE(error_of(args.string("fine"))
                    .starts_with("invalid args `fine` for command `notify`: invalid type: array `[[["));
}

// What a hostile frame can send without the invoke key: the message is
// dropped with its console error before the key is even looked at.
TEST(Limits, HostileMessageIsDroppedWithItsConsoleError)
{
    auto bridge = Bridge::create({ .authority = [](auto...) { return std::expected<void, std::string>(); },
                                   .scripts = {},
                                   .diagnostics = [](std::string_view) {} });
    ASSERT_TRUE(bridge.has_value());
    std::vector<std::string> scripts;
    (*bridge)->handle_message(message_text(nested(hostile_depth)), "https://evil.example/", { "main", "main" },
                              [&](std::string script) { scripts.push_back(std::move(script)); });
    EXPECT_EQ(scripts, std::vector<std::string> { console_error_script("payload nests deeper than 128 levels") });
}

} // namespace
} // namespace zelvani::bridge
