// One request of the "ipc" scheme: method, URI, headers and body as the web
// engine hands them over. Every request gets an answer or becomes a call.
#include "bridge/names.h"
#include "bridge/scheme_request.h"
#include "support/text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

namespace {

using namespace zelvani::bridge;

// Header names the parser looks for, so the fuzzer need not guess them.
constexpr std::array<std::string_view, 6> known_names {
    "Content-Type", "Origin", names::invoke_key_header, names::callback_header, names::error_header, "Accept",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    SchemeRequest request;
    request.method = input.ConsumeBool() ? "POST" : input.ConsumeRandomLengthString(16);
    request.uri = input.ConsumeRandomLengthString(256);
    const int header_count = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < header_count; ++i) {
        std::string name = input.ConsumeBool() ? std::string(input.PickValueInArray(known_names))
                                               : input.ConsumeRandomLengthString(32);
        request.headers.append(std::move(name), input.ConsumeRandomLengthString(128));
    }
    const auto presence = input.ConsumeBool() ? WebViewPresence::Present : WebViewPresence::Gone;
    request.body = input.ConsumeRemainingBytesAsString();

    const SchemeOutcome outcome = parse_scheme_request(request, presence);
    if (const auto* answer = std::get_if<SchemeAnswer>(&outcome)) {
        if (answer->status != 200 && answer->status != 405 && answer->status != 500)
            std::abort();
    } else {
        const auto& call = std::get<InvokeRequest>(outcome);
        if (presence != WebViewPresence::Present || request.method != "POST")
            std::abort();
        // The command name reaches the dispatcher as valid UTF-8 only.
        if (!zelvani::support::is_valid_utf8(call.command))
            std::abort();
        // An answer to it must always be producible.
        (void)scheme_answer(success(nullptr));
    }
    return 0;
}
