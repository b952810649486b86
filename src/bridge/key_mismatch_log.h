#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// What standard error hears about calls with a wrong invoke key. Any frame
// can send such calls as fast as it likes, so only the first gets its line
// (saying that later ones are counted); after that a line with the running
// count at 10, 100, 1000 and every further power of ten, so the log grows
// with the logarithm of the flood, not with the flood.
class KeyMismatchLog {
public:
    // The line to write for one more refused call, or nullopt for none.
    std::optional<std::string> record(std::string_view field, std::string_view received);

private:
    std::atomic<std::uint64_t> m_refused { 0 };
};

} // namespace zelvani::bridge
