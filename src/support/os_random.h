#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace zelvani::support {

// Fills `out` from the kernel's secure random source. Fails (with the system's
// reason) only when the kernel cannot deliver, which callers treat as fatal or
// as a failed response, never by falling back to a weaker generator.
std::expected<void, std::string> fill_random(std::span<std::byte> out);

std::expected<std::uint64_t, std::string> random_u64();

} // namespace zelvani::support
