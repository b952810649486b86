// Command arguments: the JSON body a page sends with a call, read the way
// the commands read it. Every error must be a text the page can be given.
#include "bridge/command_args.h"
#include "support/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <typename T>
void require_sendable(const std::expected<T, std::string>& result)
{
    if (!result && !zelvani::support::is_valid_utf8(result.error()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zelvani::bridge;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    const InvokeBody body = parsed.is_discarded() ? InvokeBody(RawBytes { std::string(text) })
                                                  : InvokeBody(std::move(parsed));

    const CommandArgs args("notify", body);
    for (const std::string_view key : { "title", "body", "id", "enabled", "channel", "" }) {
        require_sendable(args.value(key));
        require_sendable(args.string(key));
        require_sendable(args.boolean(key));
        require_sendable(args.u32(key));
        require_sendable(args.optional_string(key));
        require_sendable(args.channel(key));
    }
    // Channel texts come out of the page's JSON, so they are valid UTF-8.
    if (zelvani::support::is_valid_utf8(text))
        require_sendable(parse_channel_argument(text));
    return 0;
}
