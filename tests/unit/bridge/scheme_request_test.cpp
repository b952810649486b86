/*
 * Checks how a page's request becomes either an invoke request or a finished answer, and how a
 * command's result becomes an answer. The cases start from one accepted request and change a
 * header, the method, the URI or the body, then look at which alternative of the returned variant
 * comes back. Faults are compared by status, text and headers, accepted requests by the fields
 * carried over. The last test feeds finished responses to scheme_answer and reads what it
 * produces.
 */
#include "bridge/names.h"
#include "bridge/scheme_request.h"
#include "support/ascii.h"

#include <gtest/gtest.h>

#include <optional>

namespace zelvani::bridge {
namespace {

// A well-formed call of "connect" from the start page; each case spoils one part.
SchemeRequest good_request()
{
    return {
        .method = "POST",
        .uri = "ipc://localhost/connect",
        .headers = {
            { "Content-Type", "application/json" },
            { "Zelvani-Invoke-Key", "key" },
            { "Origin", "zelvani://localhost" },
            { "Zelvani-Callback", "1" },
            { "Zelvani-Error", "2" },
        },
        .body = "{}",
    };
}

// Replaces one header of the good request: entries with that name, ignoring ASCII case, are left
// out and the new value goes to the end. With nullopt the header is missing, with an empty string
// it is present but empty; the faults table needs both.
SchemeRequest with_header(std::string_view name, std::optional<std::string> value)
{
    SchemeRequest request = good_request();
    std::vector<Headers::Entry> entries;
    for (const auto& entry : request.headers.entries()) {
        if (!zelvani::support::equals_ignoring_ascii_case(entry.first, name))
            entries.push_back(entry);
    }
    if (value)
        entries.emplace_back(std::string(name), *value);
    request.headers = Headers(std::move(entries));
    return request;
}

// Matches the exact spelling, case included, and returns the first hit. An absent header gives
// nullopt, which differs from an empty value.
std::optional<std::string> header(const SchemeAnswer& answer, std::string_view name)
{
    for (const auto& [header_name, value] : answer.headers) {
        if (header_name == name)
            return value;
    }
    return std::nullopt;
}

// Every row must end in an answer with status 500 and plain text. The response status header must
// be absent, which sets these faults apart from a command that failed: scheme_answer sends that
// one with status 200 and the header set to "error".
TEST(SchemeRequest, TransportFaultsTable)
{
    struct Case {
        std::string_view name;
        SchemeRequest request;
        std::string want;
    };
    // The literal is split because a hex escape takes in all hex digits that follow, so \x01b in
    // one piece would be a single character. Joined, the string has three bytes.
    const std::string control("a\x01"
                              "b");
    const std::string high("caf\xc3\xa9");
    // The callback rows mark the limits of an id. 4294967296 is 2 to the power of 32, one more
    // than 32 unsigned bits can hold, while the accepted table takes 4294967295. A lone plus sign
    // has no digits and is refused, though "+12" is accepted there.
    const Case cases[] = {
        { "type unparsable", with_header("Content-Type", "json"), "unknown content type" },
        { "type empty", with_header("Content-Type", ""), "unknown content type" },
        { "type no subtype", with_header("Content-Type", "text/"), "unknown content type" },
        { "type other", with_header("Content-Type", "text/html; charset=utf-8"),
          "content type text/html is not implemented" },
        { "key missing", with_header("Zelvani-Invoke-Key", std::nullopt), "missing Zelvani-Invoke-Key header" },
        { "key control", with_header("Zelvani-Invoke-Key", control),
          "Zelvani invoke key header value must be a string" },
        { "key non-ascii", with_header("Zelvani-Invoke-Key", high),
          "Zelvani invoke key header value must be a string" },
        { "origin missing", with_header("Origin", std::nullopt), "missing Origin header" },
        { "origin control", with_header("Origin", "https://a\x7f.org"), "Origin header value must be a string" },
        { "origin not url", with_header("Origin", "not a url"), "Origin header is not a valid URL" },
        { "origin null", with_header("Origin", "null"), "Origin header is not a valid URL" },
        { "callback missing", with_header("Zelvani-Callback", std::nullopt), "missing Zelvani-Callback header" },
        { "callback control", with_header("Zelvani-Callback", control),
          "Zelvani callback header value must be a string" },
        { "callback minus", with_header("Zelvani-Callback", "-12"),
          "Zelvani callback header value must be a numeric string" },
        { "callback letters", with_header("Zelvani-Callback", "12a"),
          "Zelvani callback header value must be a numeric string" },
        { "callback plus only", with_header("Zelvani-Callback", "+"),
          "Zelvani callback header value must be a numeric string" },
        { "callback empty", with_header("Zelvani-Callback", ""),
          "Zelvani callback header value must be a numeric string" },
        { "callback too big", with_header("Zelvani-Callback", "4294967296"),
          "Zelvani callback header value must be a numeric string" },
        { "callback spaced", with_header("Zelvani-Callback", " 12"),
          "Zelvani callback header value must be a numeric string" },
        { "error missing", with_header("Zelvani-Error", std::nullopt), "missing Zelvani-Error header" },
        { "error control", with_header("Zelvani-Error", control), "Zelvani error header value must be a string" },
        { "error letters", with_header("Zelvani-Error", "x"), "Zelvani error header value must be a numeric string" },
        // The first fault in request order is the one reported.
        { "key before origin", with_header("Zelvani-Invoke-Key", std::nullopt), "missing Zelvani-Invoke-Key header" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SchemeOutcome outcome = parse_scheme_request(c.request, WebViewPresence::Present);
        // std::get throws on the wrong alternative, so the kind is asserted first. A failed ASSERT
        // leaves the whole test, and later rows are not run.
        ASSERT_TRUE(std::holds_alternative<SchemeAnswer>(outcome));
        const auto& answer = std::get<SchemeAnswer>(outcome);
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.body, c.want);
        EXPECT_EQ(header(answer, "Content-Type"), "text/plain");
        EXPECT_EQ(header(answer, names::response_status_header), std::nullopt);
        EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "*");
    }
}

TEST(SchemeRequest, JsonSyntaxErrorCarriesTheReaderText)
{
    SchemeRequest request = good_request();
    request.body = "{\"a\":";
    const SchemeOutcome outcome = parse_scheme_request(request, WebViewPresence::Present);
    ASSERT_TRUE(std::holds_alternative<SchemeAnswer>(outcome));
    const auto& answer = std::get<SchemeAnswer>(outcome);
    EXPECT_EQ(answer.status, 500);
    EXPECT_NE(answer.body.find("parse error"), std::string::npos) << answer.body;
}

// Shows the order of the checks as well: OPTIONS gets its 200 even with the web view gone, while a
// complete POST in the same state gets 500. A wrong alternative makes std::get throw, which also
// fails the test.
TEST(SchemeRequest, MethodsAndWebView)
{
    SchemeRequest options = good_request();
    options.method = "OPTIONS";
    const auto preflight = std::get<SchemeAnswer>(parse_scheme_request(options, WebViewPresence::Gone));
    EXPECT_EQ(preflight.status, 200);
    EXPECT_EQ(preflight.body, "");
    EXPECT_EQ(header(preflight, "Access-Control-Allow-Headers"), "*");
    EXPECT_EQ(header(preflight, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header(preflight, "Access-Control-Expose-Headers"), names::response_status_header);

    for (std::string_view method : { "GET", "PUT", "post", "" }) {
        SCOPED_TRACE(method);
        SchemeRequest request = good_request();
        request.method = std::string(method);
        const auto answer = std::get<SchemeAnswer>(parse_scheme_request(request, WebViewPresence::Present));
        EXPECT_EQ(answer.status, 405);
        EXPECT_EQ(answer.body, "only POST and OPTIONS are allowed");
        EXPECT_EQ(header(answer, "Content-Type"), "text/plain");
    }

    const auto gone = std::get<SchemeAnswer>(parse_scheme_request(good_request(), WebViewPresence::Gone));
    EXPECT_EQ(gone.status, 500);
    EXPECT_EQ(gone.body, "failed to acquire webview reference");
}

TEST(SchemeRequest, AcceptedRequestsTable)
{
    struct Case {
        std::string_view name;
        SchemeRequest request;
        std::string command;
        std::uint32_t callback;
        InvokeBody body;
    };
    // A type of nullopt drops the Content-Type header, and a callback that is not given stays "1".
    auto make = [](std::string uri, std::optional<std::string> type, std::string body, std::string callback = "1") {
        SchemeRequest request = with_header("Content-Type", std::move(type));
        // This lambda is called at once. It works on a copy, keeps the entries in their order and
        // changes only the callback's value; the result then replaces the request.
        request = [&] {
            SchemeRequest r = request;
            std::vector<Headers::Entry> entries;
            for (const auto& entry : r.headers.entries())
                entries.push_back(entry.first == "Zelvani-Callback" ? Headers::Entry { entry.first, callback } : entry);
            r.headers = Headers(std::move(entries));
            return r;
        }();
        request.uri = std::move(uri);
        request.body = std::move(body);
        return request;
    };
    // The command is the path without its leading slash, percent-decoded: %3A gives a colon, %7C a
    // bar. %FF is not valid UTF-8 and becomes the replacement character, bytes ef bf bd; the
    // literal is split there because b is a hex digit. An empty JSON body counts as {}. A content
    // type that is missing or holds a control byte leaves the body as raw bytes, so the lone { in
    // that row is no syntax error.
    const Case cases[] = {
        { "start page connect", make("ipc://localhost/connect", "application/json", "{}"), "connect", 1,
          nlohmann::json::object() },
        { "empty json is an empty object", make("ipc://localhost/connect", "application/json", ""), "connect", 1,
          nlohmann::json::object() },
        { "media type parameters", make("ipc://localhost/connect", "Application/JSON; charset=utf-8", "[1]"), "connect",
          1, nlohmann::json::array({ 1 }) },
        { "empty octet stream", make("ipc://localhost/x", "application/octet-stream", ""), "x", 1, RawBytes {} },
        { "no content type", make("ipc://localhost/x", std::nullopt, "\x01\x02"), "x", 1, RawBytes { "\x01\x02" } },
        { "unreadable content type", make("ipc://localhost/x", "application/json\x01", "{"), "x", 1, RawBytes { "{" } },
        { "plugin command decoded", make("ipc://localhost/plugin%3Anotification%7Cnotify", "application/json", "null"),
          "plugin:notification|notify", 1, nlohmann::json(nullptr) },
        { "invalid utf-8 replaced", make("ipc://localhost/a%FFb", "application/json", "{}"),
          "a\xef\xbf\xbd"
          "b",
          1, nlohmann::json::object() },
        { "plus sign accepted", make("ipc://localhost/x", "application/json", "{}", "+12"), "x", 12,
          nlohmann::json::object() },
        { "largest id", make("ipc://localhost/x", "application/json", "{}", "4294967295"), "x", 4294967295u,
          nlohmann::json::object() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SchemeOutcome outcome = parse_scheme_request(c.request, WebViewPresence::Present);
        // GoogleTest evaluates the streamed part only when the assertion fails. On an accepted
        // request this std::get would throw.
        ASSERT_TRUE(std::holds_alternative<InvokeRequest>(outcome)) << std::get<SchemeAnswer>(outcome).body;
        const auto& invoke = std::get<InvokeRequest>(outcome);
        EXPECT_EQ(invoke.command, c.command);
        EXPECT_EQ(invoke.callback, c.callback);
        EXPECT_EQ(invoke.error, 2u);
        EXPECT_EQ(invoke.body, c.body);
        EXPECT_EQ(invoke.invoke_key, "key");
        EXPECT_EQ(invoke.origin.href(), "zelvani://localhost");
        EXPECT_EQ(invoke.headers.find("zelvani-callback"), c.request.headers.find("Zelvani-Callback"));
    }
}

TEST(SchemeRequest, HeaderNamesMatchWhateverTheirCase)
{
    SchemeRequest request = good_request();
    std::vector<Headers::Entry> entries;
    for (auto entry : request.headers.entries()) {
        // std::tolower is undefined for most negative values, hence the cast to unsigned char.
        for (char& ch : entry.first)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        entries.push_back(entry);
    }
    request.headers = Headers(std::move(entries));
    EXPECT_TRUE(std::holds_alternative<InvokeRequest>(parse_scheme_request(request, WebViewPresence::Present)));
}

// A failed command still gets status 200; the response status header tells "ok" from "error". That
// header must also be exposed, or script from another origin could not read it.
TEST(SchemeAnswer, ResponsesTable)
{
    struct Case {
        std::string_view name;
        InvokeResponse response;
        std::string type;
        std::string status;
        std::string body;
    };
    // The raw value states its length of 2 because a string made from the pointer alone would stop
    // at the leading zero byte and be empty.
    const Case cases[] = {
        { "connect succeeded", success(nullptr), "application/json", "ok", "null" },
        { "command error", failure("offline"), "application/json", "error", "\"offline\"" },
        { "raw result", success_raw(std::string("\0\xff", 2)), "application/octet-stream", "ok",
          std::string("\0\xff", 2) },
        { "error object", InvokeError { { { "code", 3 } } }, "application/json", "error", "{\"code\":3}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SchemeAnswer answer = scheme_answer(c.response);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(header(answer, "Content-Type"), c.type);
        EXPECT_EQ(header(answer, names::response_status_header), c.status);
        EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(header(answer, "Access-Control-Expose-Headers"), names::response_status_header);
    }
    // Seven letters and the two quotes of the JSON string make nine bytes.
    EXPECT_EQ(scheme_answer(failure("offline")).body.size(), 9u);
}

} // namespace
} // namespace zelvani::bridge
