#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// Z85 (ZeroMQ RFC 32) of `bytes`, whose length must be a multiple of four;
// each big-endian 32-bit group becomes five characters.
std::expected<std::string, std::string> z85_encode(std::span<const std::byte> bytes);

// The per-process key every call must present: 16 bytes from the kernel's
// secure random source as 20 Z85 characters. A failure is fatal at start-up.
std::expected<std::string, std::string> make_invoke_key();

// Compares two keys without an early exit, so the time taken does not tell
// a page how much of a guessed key was right.
bool keys_equal(std::string_view expected, std::string_view received);

// The one standard-error line for a key mismatch. It names the field and
// shows at most a short printable prefix of what was received, never the
// expected key: a secret must not reach a log.
std::string describe_key_mismatch(std::string_view field, std::string_view received);

} // namespace zelvani::bridge
