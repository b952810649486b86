/*
 * Drives one Bridge through both of its transports: scheme requests, which are answered with a
 * SchemeAnswer, and page messages, which are answered with scripts to run. The fixture builds the
 * bridge with a small authority, registers a command with an oversized reply and reads the invoke
 * key out of the injected scripts. Its helpers gather whatever the reply callback delivers into a
 * vector, so an empty vector means the call got no answer. Both transports share the parked
 * replies and the count of wrong keys.
 */
#include "bridge/bridge.h"
#include "bridge/names.h"
#include "bridge/reply_script.h"

#include <gtest/gtest.h>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

// The invoke key never leaves the bridge except inside the transport
// script, so the tests read it from there, as a page would get it.
std::string key_of(const Bridge& bridge)
{
    const auto scripts = bridge.injection_scripts("main", "main");
    // The transport script has to stay third in the list, because the marker below is searched for
    // in this one alone.
    const std::string& transport = (*scripts)[2];
    // The marker ends just inside the opening double quote of the JSON string, so the next
    // character is the first of the key.
    const std::string marker = "const invokeKey = JSON.parse('\"";
    const std::size_t begin = transport.find(marker) + marker.size();
    // A key is 20 characters long, and its alphabet has no quote or backslash, so this quoting
    // leaves it unchanged.
    return transport.substr(begin, 20);
}

class BridgeTest : public ::testing::Test {
protected:
    BridgeTest()
    {
        auto made = Bridge::create({
            .authority = [](std::string_view command, std::string_view, std::string_view,
                            const config::CallOrigin& origin) -> std::expected<void, std::string> {
                // Two commands are granted, and to local origins only. The refusal text "no"
                // differs from what the page is told, which is the bridge's own ACL message.
                if (origin.is_local() && (command == "connect" || command == "big"))
                    return {};
                return std::unexpected("no");
            },
            .scripts = {},
            .diagnostics = [this](std::string_view line) { m_lines.emplace_back(line); },
        });
        // An ASSERT would try to return from the constructor, which does not compile, so this has
        // to be an EXPECT.
        EXPECT_TRUE(made.has_value());
        m_bridge = std::move(*made);
        // The reply is 20011 bytes of JSON, long enough to be parked when the call came as a
        // message. Its apostrophes also need escaping inside a single-quoted script literal.
        m_bridge->commands().add("big", [](CommandCall call) {
            call.resolver.resolve(json { { "text", std::string(20000, '\'') } });
        });
        m_key = key_of(*m_bridge);
    }

    SchemeRequest request(std::string command, std::string key, std::string origin = "zelvani://localhost")
    {
        return { "POST",
                 "ipc://localhost/" + command,
                 { { "Content-Type", "application/json" },
                   { "Zelvani-Invoke-Key", std::move(key) },
                   { "Origin", std::move(origin) },
                   { "Zelvani-Callback", "1" },
                   { "Zelvani-Error", "2" } },
                 "" };
    }

    std::vector<SchemeAnswer> send(const SchemeRequest& r, const std::vector<Headers::Entry>& extra = {})
    {
        SchemeRequest with_extra = r;
        for (const auto& [name, value] : extra)
            with_extra.headers.append(name, value);
        std::vector<SchemeAnswer> answers;
        // The callback captures a local vector by reference, so the helper relies on the bridge
        // answering before this call returns.
        m_bridge->handle_scheme_request(with_extra, WebViewPresence::Present, { "main", "main" },
                                        [&](SchemeAnswer a) { answers.push_back(std::move(a)); });
        return answers;
    }

    std::vector<std::string> post(const json& message, std::string_view url = "zelvani://localhost/")
    {
        std::vector<std::string> scripts;
        // A JSON string is posted as its bare text, because dump() would wrap it in quotes. That
        // is how a test sends a message that is not valid JSON.
        m_bridge->handle_message(message.is_string() ? message.get<std::string>() : message.dump(), url,
                                 { "main", "main" }, [&](std::string s) { scripts.push_back(std::move(s)); });
        return scripts;
    }

    std::vector<std::string> refuse(const json& message)
    {
        std::vector<std::string> scripts;
        m_bridge->refuse_message_of_unknown_sender(message.is_string() ? message.get<std::string>() : message.dump(),
                                                   [&](std::string s) { scripts.push_back(std::move(s)); });
        return scripts;
    }

    std::unique_ptr<Bridge> m_bridge;
    std::string m_key;
    std::vector<std::string> m_lines;
};

// Until the server connection lands, the start page's call passes the gate
// and is answered "not found".
TEST_F(BridgeTest, StartPageConnectOverTheScheme)
{
    const auto answers = send(request("connect", m_key));
    ASSERT_EQ(answers.size(), 1u);
    // A command that is not found still answers with status 200; the failure is told in the body,
    // as a JSON string.
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_EQ(answers[0].body, "\"Command connect not found\"");

    // Only the origin changes here, so the different error shows that the authority refused the
    // call before the command was looked up.
    const auto remote = send(request("connect", m_key, "https://evil.example"));
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].body, "\"Command connect not allowed by ACL\"");
}

TEST_F(BridgeTest, WrongKeyIsNeverAnsweredOnEitherTransport)
{
    // This call and the message below feed the same count of wrong keys, which is why two refusals
    // leave one line.
    EXPECT_TRUE(send(request("connect", "wrong")).empty());
    json message = { { "cmd", "connect" },
                     { "callback", 1 },
                     { "error", 2 },
                     { "payload", json::object() },
                     { std::string(names::invoke_key_field), "wrong" } };
    EXPECT_TRUE(post(message).empty());
    ASSERT_EQ(m_lines.size(), 1u); // the second is only counted
    for (const auto& line : m_lines)
        EXPECT_EQ(line.find(m_key), std::string::npos);
}

TEST_F(BridgeTest, MessageTransportRepliesByScript)
{
    json message = { { "cmd", "connect" },
                     { "callback", 1 },
                     { "error", 2 },
                     { "payload", json::object() },
                     { std::string(names::invoke_key_field), m_key } };
    // The failure goes to callback 2, the message's "error" id, and not to callback 1.
    EXPECT_EQ(post(message), std::vector<std::string> { run_callback_script(2, "\"Command connect not found\"") });

    // A message that does not read only logs in the page.
    const auto broken = post(json("{\"cmd\":"));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_TRUE(broken[0].starts_with("console.error(\"[json.exception.parse_error")) << broken[0];
    json no_payload = message;
    no_payload.erase("payload");
    EXPECT_EQ(post(no_payload), std::vector<std::string> { console_error_script("missing field `payload`") });
}

// While several pages share the message handler, a call is answered with
// a refusal instead of running: never for a wrong key, exactly once for a
// good message, and a message that does not read only logs.
TEST_F(BridgeTest, MessageOfAnUnknownSenderIsRefusedWithoutRunning)
{
    json message = { { "cmd", "big" },
                     { "callback", 5 },
                     { "error", 6 },
                     { "payload", json::object() },
                     { std::string(names::invoke_key_field), m_key } };
    // The command is both granted and registered, so an error sent to id 6 can only come from the
    // refusal itself.
    EXPECT_EQ(refuse(message),
              std::vector<std::string> { run_callback_script(6, json(std::string(unknown_sender_text)).dump()) });

    json wrong_key = message;
    wrong_key[std::string(names::invoke_key_field)] = "wrong";
    EXPECT_TRUE(refuse(wrong_key).empty());
    EXPECT_EQ(m_lines.size(), 1u);

    const auto broken = refuse(json("{\"cmd\":"));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_TRUE(broken[0].starts_with("console.error(")) << broken[0];
    json no_payload = message;
    no_payload.erase("payload");
    EXPECT_EQ(refuse(no_payload), std::vector<std::string> { console_error_script("missing field `payload`") });
}

// A large reply over messages is parked, then fetched over the scheme once.
TEST_F(BridgeTest, LargeMessageReplyTravelsThroughTheChannel)
{
    json message = { { "cmd", "big" },
                     { "callback", 5 },
                     { "error", 6 },
                     { "payload", json::object() },
                     { std::string(names::invoke_key_field), m_key } };
    // Callback 5 is the success id, and 0 is the first id that a fresh queue hands out.
    EXPECT_EQ(post(message), std::vector<std::string> { fetch_channel_data_script(5, 0) });

    const std::string channel_header(names::channel_id_header);
    // The path decodes to "plugin:__zelvani_channel__|fetch", since %3A is a colon and %7C a bar.
    // The remote origin, which the authority would refuse, shows that a fetch does not ask it.
    const auto fetched = send(request("plugin%3A__zelvani_channel__%7Cfetch", m_key, "https://remote.example"),
                              { { channel_header, "0" } });
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(json::parse(fetched[0].body), json({ { "text", std::string(20000, '\'') } }));
    const auto again = send(request("plugin%3A__zelvani_channel__%7Cfetch", m_key), { { channel_header, "0" } });
    EXPECT_EQ(again[0].body, "\"data not found\"");

    // With the scheme blocked the same reply comes as one JSON.parse script.
    message["options"] = { { "customProtocolIpcBlocked", true } };
    const auto direct = post(message);
    ASSERT_EQ(direct.size(), 1u);
    // Only the start is compared, as the literal goes on with 20000 apostrophes, each written as a
    // backslash and an apostrophe.
    const std::string want_prefix = "window." + std::string(names::bridge_object)
        + ".runCallback(5, JSON.parse('{\"text\":\"\\'\\'";
    EXPECT_TRUE(direct[0].starts_with(want_prefix)) << direct[0].substr(0, 80);
}

} // namespace
} // namespace zelvani::bridge
