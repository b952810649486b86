#pragma once

#include "bridge/channel_data_queue.h"
#include "bridge/invoke_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// Whether a reply may take the direct channel. It may not for the fetch of
// parked data itself (that would park it again) nor once the page's scheme
// transport has failed (the page could not fetch).
enum class ChannelUse { Allowed, NotAllowed };

ChannelUse channel_use_for(std::string_view command, bool custom_protocol_blocked);

struct ReplyTarget {
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    ChannelUse channel_use = ChannelUse::NotAllowed;
};

// Direct channel limits: below these a reply is evaluated at once, above
// them it is parked and fetched over the scheme transport.
inline constexpr std::size_t direct_json_limit = 8192;
inline constexpr std::size_t direct_raw_limit = 1024;

// The one script that delivers `response` to the page over the message
// transport; large replies are parked in `queue` and the script fetches them.
std::string message_reply_script(const InvokeResponse& response, const ReplyTarget& target, ChannelDataQueue& queue);

} // namespace zelvani::bridge
