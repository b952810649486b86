/*
 * Thins out the log lines for refused calls by counting them and producing a line only at chosen
 * counts.
 */
#include "bridge/key_mismatch_log.h"

#include "bridge/invoke_key.h"

namespace zelvani::bridge {

namespace {

bool is_power_of_ten(std::uint64_t n)
{
    if (n < 10)
        return false;
    // The check above also keeps zero out of this loop, which would never end for it. 1000 shrinks
    // to 1, 120 stops at 12.
    while (n % 10 == 0)
        n /= 10;
    return n == 1;
}

} // namespace

std::optional<std::string> KeyMismatchLog::record(std::string_view field, std::string_view received)
{
    const std::uint64_t refused = m_refused.fetch_add(1, std::memory_order_relaxed) + 1;
    if (refused == 1)
        return describe_key_mismatch(field, received) + "; further refusals are only counted";
    if (is_power_of_ten(refused))
        return "zelvani: refused " + std::to_string(refused) + " page calls whose " + std::string(field)
            + " did not match so far";
    return std::nullopt;
}

} // namespace zelvani::bridge
