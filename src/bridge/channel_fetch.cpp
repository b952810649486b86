/*
 * Answers a page's fetch of a parked reply, resolving with the same kind of body that was parked,
 * JSON or raw bytes.
 */
#include "bridge/channel_fetch.h"

#include "bridge/names.h"

namespace zelvani::bridge {

void fetch_channel_data(const Headers& headers, ChannelDataQueue& queue, const Resolver& resolver)
{
    const auto header = headers.find(names::channel_id_header);
    const auto id = header ? parse_decimal_u32(*header) : std::nullopt;
    if (!id) {
        resolver.reject("missing channel id header");
        return;
    }
    // Taking removes the entry, so a second fetch of the same id ends in the rejection below.
    auto data = queue.take(*id);
    if (!data) {
        resolver.reject("data not found");
        return;
    }
    struct Visitor {
        InvokeResponse operator()(JsonText&& json) const { return InvokeSuccessJson { std::move(json) }; }
        InvokeResponse operator()(RawBytes&& raw) const { return InvokeSuccessRaw { std::move(raw) }; }
    };
    resolver(std::visit(Visitor {}, std::move(*data)));
}

} // namespace zelvani::bridge
