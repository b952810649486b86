/*
 * Checks how a NotificationRecord becomes the NotifyCall for the desktop, how title and body are
 * cut beforehand, and how the executable's name is found. The helpers record() and expected_call()
 * fill in defaults, so a table row states only what matters to it. The defaults in expected_call()
 * repeat the executable name of the shared identity, so the two must change together. The cutting
 * test feeds its result on into compose_notify_call, because an empty title has to survive both
 * steps.
 */
#include "notification/executable_name.h"
#include "notification/notify_call.h"
#include "notification/notify_request.h"

#include <gtest/gtest.h>

namespace zelvani::notification {
namespace {

// The two names differ in case, so a result shows which one was used: "zelvani" for app_name and
// the default icon, "Zelvani" for the summary when there is no title.
const NotifierIdentity identity { .executable_name = "zelvani", .product_name = "Zelvani" };

// Title and body have no default, so each row must choose between absent and empty. For the title
// the choice matters: std::nullopt gives the product name, "" gives an empty summary.
NotificationRecord record(std::optional<std::string> title, std::optional<std::string> body,
                          std::optional<std::string> icon = std::nullopt,
                          std::optional<std::string> sound = std::nullopt)
{
    NotificationRecord r;
    r.title = std::move(title);
    r.body = std::move(body);
    r.icon = std::move(icon);
    r.sound = std::move(sound);
    return r;
}

// Tests compare the whole struct, so a change to a field no row mentions, such as actions or
// expire_timeout, fails too. In the desktop's Notify call a replaces_id of 0 replaces nothing and
// a timeout of -1 leaves the duration to the server.
NotifyCall expected_call(std::string summary, std::string body, std::string app_icon = "zelvani",
                         std::map<std::string, std::string> hints = {})
{
    return NotifyCall {
        .app_name = "zelvani",
        .replaces_id = 0,
        .app_icon = std::move(app_icon),
        .summary = std::move(summary),
        .body = std::move(body),
        .actions = {},
        .hints = std::move(hints),
        .expire_timeout = -1,
    };
}

TEST(ComposeNotifyCall, Table)
{
    struct Case {
        std::string name;
        NotificationRecord record;
        NotifyCall want;
    };
    // Has the same title and body as a plain record("Goal", "2-1"), so the extra fields must leave
    // no trace: large_body doesn't displace body, and silent adds no hint.
    NotificationRecord ignored_fields = record("Goal", "2-1");
    ignored_fields.summary = "not the desktop summary";
    ignored_fields.large_body = "long";
    ignored_fields.action_type_id = "reply";
    ignored_fields.silent = true;
    ignored_fields.extra = { { "k", 1 } };

    const Case cases[] = {
        { "title and body", record("Goal", "Ajax 2-1"), expected_call("Goal", "Ajax 2-1") },
        { "no title uses the product name", record(std::nullopt, "x"), expected_call("Zelvani", "x") },
        { "empty title stays empty", record("", "x"), expected_call("", "x") },
        { "no body is an empty body", record("t", std::nullopt), expected_call("t", "") },
        { "icon replaces the executable name", record("t", "b", "dialog-information"),
          expected_call("t", "b", "dialog-information") },
        { "sound becomes the only hint", record("t", "b", std::nullopt, "message-new-instant"),
          expected_call("t", "b", "zelvani", { { "sound-name", "message-new-instant" } }) },
        { "empty sound is still sent", record("t", "b", std::nullopt, ""),
          expected_call("t", "b", "zelvani", { { "sound-name", "" } }) },
        { "markup passes untouched", record("<b>a</b> & b", "<i>x</i>"), expected_call("<b>a</b> & b", "<i>x</i>") },
        { "other fields change nothing", ignored_fields, expected_call("Goal", "2-1") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compose_notify_call(c.record, identity), c.want);
    }
}

TEST(ComposeNotifyCall, NamesFollowTheExecutable)
{
    // The product name stays "Zelvani", so a name or icon taken from it or from a constant would
    // show up here. The record has no icon, which makes app_icon fall back to the executable name.
    const NotifierIdentity copied { .executable_name = "renamed-copy", .product_name = "Zelvani" };
    const NotifyCall call = compose_notify_call(record("t", "b"), copied);
    EXPECT_EQ(call.app_name, "renamed-copy");
    EXPECT_EQ(call.app_icon, "renamed-copy");
}

// The limits are 80 characters for the title and 160 for the body, counted in characters, not
// bytes.
TEST(NotifyRequestRecord, CutsTitleAndBody)
{
    struct Case {
        std::string name;
        std::string title, body;
        std::string want_title, want_body;
    };
    const std::string e_acute = "\xC3\xA9";
    std::string two_byte_title;
    // 80 characters of two bytes make 160 bytes; a limit counted in bytes would keep only 40 of
    // them.
    for (int i = 0; i < 80; ++i)
        two_byte_title += e_acute;
    const Case cases[] = {
        { "short texts whole", "Goal", "Ajax 2-1", "Goal", "Ajax 2-1" },
        { "title of 81", std::string(81, 't'), "b", std::string(80, 't'), "b" },
        { "body of 160 whole", "t", std::string(160, 'b'), "t", std::string(160, 'b') },
        { "body of 161", "t", std::string(161, 'b'), "t", std::string(160, 'b') },
        { "80 two-byte characters whole", two_byte_title, "", two_byte_title, "" },
        { "empty title and body stay set", "", "", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationRecord fresh;
        // An id set beforehand shows that the returned record keeps what the given one held.
        fresh.id = 42;
        const NotificationRecord got = notify_request_record(fresh, c.title, c.body);
        EXPECT_EQ(got.id, 42);
        // The record's title is optional and an absent one never equals a string, so the row with
        // "" also proves that the title is set.
        EXPECT_EQ(got.title, c.want_title);
        EXPECT_EQ(got.body, c.want_body);
        // An empty title must reach the desktop empty, not as the product name.
        EXPECT_EQ(compose_notify_call(got, identity).summary, c.want_title);
    }
}

TEST(ExecutableName, FileNameOfPath)
{
    struct Case {
        std::string_view path, want;
    };
    // The name is what follows the last slash: a path without a slash is returned whole, and "/"
    // leaves nothing.
    const Case cases[] = {
        { "/usr/bin/zelvani", "zelvani" },
        { "/opt/x/zelvani-copy", "zelvani-copy" },
        { "zelvani", "zelvani" },
        { "/usr/bin/with space", "with space" },
        { "/", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_name_of(c.path), c.want);
    }
}

TEST(ExecutableName, RunningExecutableIsThisTestBinary)
{
    const auto name = running_executable_name();
    // Must stop the test on failure, as the next line dereferences the result.
    ASSERT_TRUE(name) << name.error();
    // This is the file name of the built test program, so renaming its build target means changing
    // this string.
    EXPECT_EQ(*name, "unit_notification");
}

} // namespace
} // namespace zelvani::notification
