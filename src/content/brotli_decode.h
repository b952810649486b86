/*
 * Turns a Brotli-compressed byte span into its decoded bytes or an error text.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace zelvani::content {

std::expected<std::string, std::string> brotli_decode(std::span<const std::uint8_t> compressed);

} // namespace zelvani::content
