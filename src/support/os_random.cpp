/*
 * Fills buffers through getrandom and returns a failure as text; random_u64 is the same fill over
 * the bytes of one integer.
 */
#include "support/os_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace zelvani::support {

std::expected<void, std::string> fill_random(std::span<std::byte> out)
{
    std::size_t filled = 0;
    // One call may deliver fewer bytes than asked, so filled marks where the next begins; an empty
    // span succeeds without a call.
    while (filled < out.size()) {
        const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(std::string("secure random source failed: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

std::expected<std::uint64_t, std::string> random_u64()
{
    std::uint64_t value = 0;
    if (auto filled = fill_random(std::as_writable_bytes(std::span(&value, 1))); !filled)
        return std::unexpected(filled.error());
    return value;
}

} // namespace zelvani::support
