#pragma once

#include "bridge/channel_data_queue.h"
#include "bridge/headers.h"
#include "bridge/resolver.h"

namespace zelvani::bridge {

// The reserved channel plugin's "fetch": hands the page a parked reply
// named by the channel-id header, once.
void fetch_channel_data(const Headers& headers, ChannelDataQueue& queue, const Resolver& resolver);

} // namespace zelvani::bridge
