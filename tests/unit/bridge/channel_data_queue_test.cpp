#include "bridge/channel_data_queue.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zelvani::bridge {
namespace {

ChannelData raw(std::string text)
{
    return RawBytes { std::move(text) };
}

std::string text_of(const std::optional<ChannelData>& data)
{
    return data ? std::get<RawBytes>(*data).bytes : "<none>";
}

TEST(ChannelDataQueue, IdsCountUpAndEachEntryIsTakenOnce)
{
    ChannelDataQueue queue;
    EXPECT_EQ(queue.insert(raw("a")), 0u);
    EXPECT_EQ(queue.insert(JsonText::from({ 1, 2 })), 1u);
    EXPECT_EQ(text_of(queue.take(0)), "a");
    EXPECT_EQ(text_of(queue.take(0)), "<none>");
    const auto taken = queue.take(1);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(std::get<JsonText>(*taken).text(), "[1,2]");
    EXPECT_FALSE(queue.take(2).has_value());
    // Freed ids are not reused until the counter comes round again.
    EXPECT_EQ(queue.insert(raw("c")), 2u);
}

// With 8-bit ids the counter comes round after 256 replies; the shell's
// 32-bit queue behaves the same after 2^32.
TEST(ChannelDataQueue, CounterWrapsAndSkipsPendingIds)
{
    BasicChannelDataQueue<std::uint8_t> queue;
    for (unsigned i = 0; i < 256; ++i)
        ASSERT_EQ(queue.insert(raw(std::to_string(i))), static_cast<std::uint8_t>(i));
    // All ids pending: no id can be handed out without overwriting one.
    EXPECT_EQ(queue.insert(raw("full")), std::nullopt);

    // Ids 0 and 1 stay pending; 2 and 200 are fetched.
    EXPECT_EQ(text_of(queue.take(2)), "2");
    EXPECT_EQ(text_of(queue.take(200)), "200");
    EXPECT_EQ(queue.insert(raw("x")), 2u);   // wrapped past 255, skipped 0 and 1
    EXPECT_EQ(queue.insert(raw("y")), 200u); // skipped 3..199, all pending
    EXPECT_EQ(text_of(queue.take(0)), "0");  // the old entries are untouched
    EXPECT_EQ(text_of(queue.take(2)), "x");
}

} // namespace
} // namespace zelvani::bridge
