#pragma once

#include "bridge/headers.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// One call as the message transport carries it: the page's JSON text, read.
struct InvokeMessage {
    std::string command;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    Headers headers;                      // the call's options.headers
    bool custom_protocol_blocked = false; // the page's scheme transport has failed
    nlohmann::json payload;
    std::string invoke_key;
};

// Reads a message-transport message. The error is the text the page's
// console gets; no callback can be run for a message that does not read.
std::expected<InvokeMessage, std::string> parse_invoke_message(std::string_view text);

} // namespace zelvani::bridge
