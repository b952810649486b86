/*
 * Builds the script that hands a command's result to the page by calling its success or error
 * callback. Small results are written into the script; large ones go into the queue, if the target
 * allows it, and the script fetches them by id. Without that permission a result is written inline
 * whatever its size.
 */
#include "bridge/message_reply.h"

#include "bridge/names.h"
#include "bridge/reply_script.h"

namespace zelvani::bridge {

namespace {

std::string park(ChannelData data, std::uint32_t callback, ChannelDataQueue& queue)
{
    const auto id = queue.insert(std::move(data));
    // The success callback still runs when no id is given out, so the page's call does not wait
    // forever.
    if (!id)
        return run_callback_script(callback, "undefined"); // unreachable in practice: 2^32 unfetched replies
    return fetch_channel_data_script(callback, *id);
}

std::string direct_json(const JsonText& json, std::uint32_t callback, ChannelDataQueue& queue)
{
    // The limit itself is already parked: 8191 bytes go inline, 8192 into the queue.
    if (json.text().size() < direct_json_limit)
        return run_callback_script(callback, json.text());
    return park(json, callback, queue);
}

std::string direct_raw(const RawBytes& raw, std::uint32_t callback, ChannelDataQueue& queue)
{
    // The limit counts the raw bytes, not the longer text they become in the script.
    if (raw.bytes.size() < direct_raw_limit)
        return run_callback_script(callback, "new Uint8Array(" + byte_array_json(raw.bytes) + ").buffer");
    return park(raw, callback, queue);
}

} // namespace

ChannelUse channel_use_for(std::string_view command, bool custom_protocol_blocked)
{
    if (command == names::fetch_channel_data_command || custom_protocol_blocked)
        return ChannelUse::NotAllowed;
    return ChannelUse::Allowed;
}

std::string message_reply_script(const InvokeResponse& response, const ReplyTarget& target, ChannelDataQueue& queue)
{
    const bool channel = target.channel_use == ChannelUse::Allowed;
    struct Visitor {
        const ReplyTarget& target;
        bool channel;
        ChannelDataQueue& queue;

        std::string operator()(const InvokeSuccessJson& ok) const
        {
            const std::string& text = ok.json.text();
            // The first character picks out objects and arrays. Strings, numbers, booleans and
            // null go inline even when the channel is allowed.
            if (channel && (text.starts_with('{') || text.starts_with('[')))
                return direct_json(ok.json, target.callback, queue);
            return run_callback_script(target.callback, reply_value(text));
        }
        std::string operator()(const InvokeSuccessRaw& ok) const
        {
            if (channel)
                return direct_raw(ok.raw, target.callback, queue);
            // Here the bytes go out as a JSON array, not as the ArrayBuffer of the direct way.
            return run_callback_script(target.callback, reply_value(byte_array_json(ok.raw.bytes)));
        }
        std::string operator()(const InvokeError& error) const
        {
            // Errors are not parked, however large.
            return run_callback_script(target.error, reply_value(dump_json(error.value)));
        }
    };
    return std::visit(Visitor { target, channel, queue }, response);
}

} // namespace zelvani::bridge
