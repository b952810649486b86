#pragma once

#include <cstdint>
#include <span>

namespace zelvani::config {

// Generated at build time from icons/32x32.png.
extern const unsigned window_icon_width;
extern const unsigned window_icon_height;
std::span<const std::uint8_t> window_icon_rgba();

} // namespace zelvani::config
