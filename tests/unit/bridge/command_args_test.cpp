/*
 * Pins how a command's named arguments are read from an invoke body, and the exact error text for
 * each failure. One reader over a JSON object and one over raw bytes go through the same
 * accessors, and a second table covers the parsing of channel references.
 */
#include "bridge/command_args.h"

#include <gtest/gtest.h>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

TEST(CommandArgs, ErrorTextsTable)
{
    const InvokeBody body = json { { "title", "Goal" },
                                   { "count", 3 },
                                   { "flag", true },
                                   { "none", nullptr },
                                   { "channel", "__CHANNEL__:42" },
                                   { "bad_channel", "__CHANNEL__:x" } };
    // Raw bytes have no keys to look up, so even an optional argument is an error here and not an
    // empty value.
    const InvokeBody raw = RawBytes { "\x01" };
    const CommandArgs args("notify", body);
    const CommandArgs raw_args("notify", raw);

    EXPECT_EQ(args.string("title"), "Goal");
    EXPECT_EQ(args.text("title"), "Goal");
    EXPECT_EQ(args.boolean("flag"), true);
    EXPECT_EQ(args.u32("count"), 3u);
    // Null and absent both succeed with an empty optional. Calling value() would throw if either
    // were reported as an error.
    EXPECT_EQ(args.optional_string("none").value(), std::nullopt);
    EXPECT_EQ(args.optional_string("absent").value(), std::nullopt);
    EXPECT_EQ(args.channel("channel"), 42u);

    struct Case {
        std::string_view name;
        std::expected<std::string, std::string> got;
        std::string want;
    };
    // Accessors return different value types, so this drops the value and keeps the error to fit
    // them in one column. "<value>" only marks an unexpected success.
    auto as_text = [](auto result) -> std::expected<std::string, std::string> {
        if (!result)
            return std::unexpected(result.error());
        return "<value>";
    };
    // A missing key and a wrong type name the argument and the command first, while the bytes
    // payload and bad channel texts stand without that prefix.
    const Case cases[] = {
        { "missing key", as_text(args.string("body")),
          "invalid args `body` for command `notify`: command notify missing required key body" },
        { "raw body", as_text(raw_args.string("title")),
          "command notify expected a value for key title but the IPC call used a bytes payload" },
        { "raw body, optional key", as_text(raw_args.optional_string("title")),
          "command notify expected a value for key title but the IPC call used a bytes payload" },
        { "wrong type", as_text(args.string("count")),
          "invalid args `count` for command `notify`: invalid type: number `3`, expected a string" },
        { "missing key, as a view", as_text(args.text("body")),
          "invalid args `body` for command `notify`: command notify missing required key body" },
        { "raw body, as a view", as_text(raw_args.text("title")),
          "command notify expected a value for key title but the IPC call used a bytes payload" },
        { "wrong type, as a view", as_text(args.text("count")),
          "invalid args `count` for command `notify`: invalid type: number `3`, expected a string" },
        { "not a bool", as_text(args.boolean("title")),
          "invalid args `title` for command `notify`: invalid type: string `\"Goal\"`, expected a boolean" },
        { "bad channel", as_text(args.channel("bad_channel")),
          "invalid channel value `__CHANNEL__:x`, expected a string in the `__CHANNEL__:ID` format" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This must be an ASSERT: reading error() from a result that holds a value is undefined.
        ASSERT_FALSE(c.got.has_value());
        EXPECT_EQ(c.got.error(), c.want);
    }
}

TEST(CommandArgs, ChannelValuesTable)
{
    struct Case {
        std::string_view value;
        std::optional<std::uint32_t> want;
    };
    // 4294967295 is the largest 32-bit id, and one more is refused instead of wrapping to 0. Signs
    // and missing digits are refused too, and the prefix is matched with its case.
    const Case cases[] = {
        { "__CHANNEL__:0", 0 },
        { "__CHANNEL__:4294967295", 4294967295u },
        { "__CHANNEL__:4294967296", std::nullopt },
        { "__CHANNEL__:", std::nullopt },
        { "__CHANNEL__:+1", std::nullopt },
        { "__CHANNEL__:-1", std::nullopt },
        { "__channel__:1", std::nullopt },
        { "1", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto got = parse_channel_argument(c.value);
        // Turning a refusal into an empty optional lets one comparison cover both the accepted and
        // the refused rows.
        EXPECT_EQ(got.has_value() ? std::optional(*got) : std::nullopt, c.want);
        if (!got) {
            EXPECT_EQ(got.error(),
                      "invalid channel value `" + std::string(c.value)
                          + "`, expected a string in the `__CHANNEL__:ID` format");
        }
    }
}

} // namespace
} // namespace zelvani::bridge
