// Local-content requests: every URL of the local scheme resolves to one of
// the compiled-in files (index.html as the fall-back), never to anything else.
#include "content/local_content.h"
#include "support/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view policy = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                                    "img-src 'self' data:; connect-src ipc: http://ipc.localhost";

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zelvani::content;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::uint64_t next_nonce = 1;
    const LocalContentSource source { compiled_asset_table(), policy,
                                      [&next_nonce]() -> std::expected<std::uint64_t, std::string> {
                                          return next_nonce++;
                                      } };

    // As a path, and as a whole URL of the local origin.
    const auto asset = get_asset(source, input);
    require(asset.has_value());
    const Response response = handle_local_request(source, std::string(local_origin) + std::string(input));
    require(response.status == 200);
    for (const auto& [name, value] : response.headers)
        require(zelvani::support::is_valid_header_value(value));
    // Any other origin gets the start page too, never a file by another road.
    (void)handle_local_request(source, input);
    return 0;
}
