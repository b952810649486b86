/*
 * Checks that record_from_json turns a JSON object into a NotificationRecord, or into an error
 * text that names the field and the types. Its second argument is the id used when the JSON gives
 * none; the tests pass 99 wherever that could be confused with an id that was read. Successful
 * results are compared as whole records or by id, failures by their exact message, so rewording a
 * message means editing the table here.
 */
#include "notification/record_json.h"

#include <gtest/gtest.h>

namespace zelvani::notification {
namespace {

using Json = nlohmann::json;

TEST(RecordFromJson, ReadsEveryField)
{
    // Each value differs from the field's default, so a key that is not read shows up as a
    // difference. The last key belongs to no field and must be skipped without an error.
    const Json json = {
        { "id", -5 },
        { "channelId", "c" },
        { "title", "T" },
        { "body", "B" },
        { "schedule", { { "at", { { "date", "2026-01-01" } } } } },
        { "largeBody", "LB" },
        { "summary", "S" },
        { "actionTypeId", "A" },
        { "group", "G" },
        { "groupSummary", true },
        { "sound", "bell" },
        { "inboxLines", { "one", "two" } },
        { "icon", "i" },
        { "largeIcon", "li" },
        { "iconColor", "#fff" },
        { "attachments", { { { "id", "a" }, { "url", "file:///x" } } } },
        { "extra", { { "k", 1 } } },
        { "ongoing", true },
        { "autoCancel", true },
        { "silent", true },
        { "somethingElse", "ignored" },
    };
    // The JSON has its own id, -5, which must win over the 99 given here.
    const auto got = record_from_json(json, 99);
    ASSERT_TRUE(got) << got.error();
    // When the record gains a field, add it both to the JSON above and here. Left out of both, it
    // would have its default on either side and the comparison would still pass.
    NotificationRecord want;
    want.id = -5;
    want.channel_id = "c";
    want.title = "T";
    want.body = "B";
    want.schedule = Json { { "at", { { "date", "2026-01-01" } } } };
    want.large_body = "LB";
    want.summary = "S";
    want.action_type_id = "A";
    want.group = "G";
    want.group_summary = true;
    want.sound = "bell";
    want.inbox_lines = { "one", "two" };
    want.icon = "i";
    want.large_icon = "li";
    want.icon_color = "#fff";
    want.attachments = { Json { { "id", "a" }, { "url", "file:///x" } } };
    want.extra = { { "k", 1 } };
    want.ongoing = true;
    want.auto_cancel = true;
    want.silent = true;
    EXPECT_EQ(*got, want);
}

TEST(RecordFromJson, AbsentAndNullKeepDefaults)
{
    NotificationRecord want;
    want.id = 99;
    // The second object holds null for a string, an integer and a boolean: null counts as absent,
    // not as a wrong type, and a null id also yields 99.
    for (const Json& json :
         { Json::object(), Json { { "title", nullptr }, { "id", nullptr }, { "silent", nullptr } } }) {
        SCOPED_TRACE(json.dump());
        const auto got = record_from_json(json, 99);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(*got, want);
    }
}

TEST(RecordFromJson, RefusesMistypedFields)
{
    struct Case {
        Json json;
        std::string want;
    };
    // For a list the message names the type of the element that doesn't fit: ["a", 2] is reported
    // as "got number", not "got array". Numbers outside the range are refused rather than wrapped:
    // 2147483648 is one above the largest 32-bit value and -2147483649 one below the smallest.
    // Nothing is converted either, so "7" is no id and 1 is no boolean.
    const Case cases[] = {
        { Json::array(), "invalid type: expected a notification object, got array" },
        { "text", "invalid type: expected a notification object, got string" },
        { { { "title", 5 } }, "invalid type for \"title\": expected a string, got number" },
        { { { "body", true } }, "invalid type for \"body\": expected a string, got boolean" },
        { { { "id", "7" } }, "invalid type for \"id\": expected a 32-bit signed integer, got string" },
        { { { "id", 2147483648 } }, "invalid type for \"id\": expected a 32-bit signed integer, got number" },
        { { { "id", -2147483649 } }, "invalid type for \"id\": expected a 32-bit signed integer, got number" },
        { { { "id", 1.5 } }, "invalid type for \"id\": expected a 32-bit signed integer, got number" },
        { { { "silent", 1 } }, "invalid type for \"silent\": expected a boolean, got number" },
        { { { "inboxLines", { "a", 2 } } }, "invalid type for \"inboxLines\": expected a list of strings, got number" },
        { { { "attachments", { "a" } } }, "invalid type for \"attachments\": expected a list of objects, got string" },
        { { { "schedule", "now" } }, "invalid type for \"schedule\": expected an object, got string" },
        { { { "extra", { 1, 2 } } }, "invalid type for \"extra\": expected an object, got array" },
        // The first fault is the one reported.
        { { { "id", "x" }, { "title", 1 } }, "invalid type for \"id\": expected a 32-bit signed integer, got string" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.dump());
        const auto got = record_from_json(c.json, 0);
        // The error text may be read only when there is no value, so a row that is accepted by
        // mistake has to end the test here.
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), c.want);
    }
}

TEST(RecordFromJson, IdLimitsAreAccepted)
{
    // These are the outermost values that fit, next to the refused ones in the table above. Zero
    // is included because it is a real id and must not be taken for a missing one, which would
    // give 99.
    for (const std::int64_t id : { std::int64_t { -2147483648 }, std::int64_t { 2147483647 }, std::int64_t { 0 } }) {
        SCOPED_TRACE(id);
        const auto got = record_from_json(Json { { "id", id } }, 99);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->id, id);
    }
}

} // namespace
} // namespace zelvani::notification
