/*
 * Turns a JSON object into a notification record, or into one error text. record_from_json makes a
 * record with its defaults and passes the fields to a Reader, whose methods look the key up, check
 * its type and write the field only when the value fits. The first mismatch is kept in the Reader,
 * and from then on every lookup finds nothing. The calls therefore need no check between them, and
 * the outcome is tested once at the end.
 */
#include "notification/record_json.h"

#include <limits>

namespace zelvani::notification {

namespace {

using Json = nlohmann::json;

std::string wrong_type(std::string_view key, std::string_view expected, const Json& got)
{
    return "invalid type for \"" + std::string(key) + "\": expected " + std::string(expected) + ", got "
        + got.type_name();
}

// Each reader leaves its field alone for an absent or null key, so the
// record's defaults stay in one place: the struct.
class Reader {
public:
    explicit Reader(const Json& object) : m_object(object) {}

    const std::string& error() const { return m_error; }
    // An empty text stands for no fault, which works because wrong_type never returns an empty
    // string.
    bool ok() const { return m_error.empty(); }

    void text(std::string_view key, std::optional<std::string>& out)
    {
        if (const Json* v = find(key)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                fail(key, "a string", *v);
        }
    }

    void boolean(std::string_view key, bool& out)
    {
        if (const Json* v = find(key)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                fail(key, "a boolean", *v);
        }
    }

    void int32(std::string_view key, std::int32_t& out)
    {
        if (const Json* v = find(key)) {
            // A JSON 5.0 is a float and is refused, as is 2147483648, one past the range. The cast
            // loses nothing once fits_int32 has passed.
            if (v->is_number_integer() && fits_int32(*v))
                out = static_cast<std::int32_t>(v->get<std::int64_t>());
            else
                fail(key, "a 32-bit signed integer", *v);
        }
    }

    void object(std::string_view key, std::optional<Json>& out)
    {
        if (const Json* v = find(key)) {
            if (v->is_object())
                out = *v;
            else
                fail(key, "an object", *v);
        }
    }

    void object_map(std::string_view key, Json::object_t& out)
    {
        if (const Json* v = find(key)) {
            if (v->is_object())
                out = v->get<Json::object_t>();
            else
                fail(key, "an object", *v);
        }
    }

    void text_list(std::string_view key, std::vector<std::string>& out)
    {
        if (const Json* v = find(key)) {
            if (!v->is_array())
                return fail(key, "a list of strings", *v);
            // Collected apart and moved in at the end, so a bad item leaves the field as it was.
            std::vector<std::string> items;
            for (const Json& item : *v) {
                // The error gives the item's own type: a list holding "a" and 1 is reported as got
                // number, not got array.
                if (!item.is_string())
                    return fail(key, "a list of strings", item);
                items.push_back(item.get<std::string>());
            }
            out = std::move(items);
        }
    }

    void object_list(std::string_view key, std::vector<Json>& out)
    {
        if (const Json* v = find(key)) {
            if (!v->is_array())
                return fail(key, "a list of objects", *v);
            std::vector<Json> items;
            for (const Json& item : *v) {
                if (!item.is_object())
                    return fail(key, "a list of objects", item);
                items.push_back(item);
            }
            out = std::move(items);
        }
    }

private:
    static bool fits_int32(const Json& v)
    {
        // nlohmann::json stores parsed non-negative integers as unsigned. Comparing them unsigned
        // keeps 18446744073709551615 from turning into -1 and passing the signed test below.
        if (v.is_number_unsigned())
            return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        const auto n = v.get<std::int64_t>();
        return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
    }

    const Json* find(std::string_view key) const
    {
        if (!ok())
            return nullptr; // report the first fault only
        auto it = m_object.find(key);
        if (it == m_object.end() || it->is_null())
            return nullptr;
        // Points into the caller's JSON; nothing is copied until a reader method accepts the
        // value.
        return &*it;
    }

    void fail(std::string_view key, std::string_view expected, const Json& got)
    {
        m_error = wrong_type(key, expected, got);
    }

    // Held by reference, so the JSON must outlive the reader.
    const Json& m_object;
    std::string m_error;
};

} // namespace

std::expected<NotificationRecord, std::string> record_from_json(const Json& value, std::int32_t default_id)
{
    // find on a JSON value that is not an object finds nothing, so without this check an array
    // would read as a record of defaults.
    if (!value.is_object())
        return std::unexpected("invalid type: expected a notification object, got " + std::string(value.type_name()));

    NotificationRecord record;
    // Set before the reads, so an absent or null id keeps it and a present one replaces it.
    record.id = default_id;
    Reader read(value);
    read.int32("id", record.id);
    read.text("channelId", record.channel_id);
    read.text("title", record.title);
    read.text("body", record.body);
    read.object("schedule", record.schedule);
    read.text("largeBody", record.large_body);
    read.text("summary", record.summary);
    read.text("actionTypeId", record.action_type_id);
    read.text("group", record.group);
    read.boolean("groupSummary", record.group_summary);
    read.text("sound", record.sound);
    read.text_list("inboxLines", record.inbox_lines);
    read.text("icon", record.icon);
    read.text("largeIcon", record.large_icon);
    read.text("iconColor", record.icon_color);
    read.object_list("attachments", record.attachments);
    read.object_map("extra", record.extra);
    read.boolean("ongoing", record.ongoing);
    read.boolean("autoCancel", record.auto_cancel);
    read.boolean("silent", record.silent);
    // With several bad keys the order of the reads decides which one is named: a bad id hides a
    // bad title.
    if (!read.ok())
        return std::unexpected(read.error());
    return record;
}

} // namespace zelvani::notification
