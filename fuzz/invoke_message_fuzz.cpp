// One message-transport message: the page's JSON text, from any frame.
#include "bridge/invoke_message.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)zelvani::bridge::parse_invoke_message(text);
    return 0;
}
