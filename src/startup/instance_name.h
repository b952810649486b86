#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvani::startup {

// The well-known session-bus name the copy running on one website-data
// folder asks for: the application id with one more element, "d" and 16 hex
// digits of a hash (64-bit FNV-1a) of the folder's canonical path, so the
// name is keyed by the same folder as the lock. Two copies on two folders
// (two XDG_DATA_HOME) thus ask for two names. The hash is fixed, not the
// standard library's, so every build names a folder alike. A name under the
// application id is also one a desktop's sandbox lets the program own.
// Later launches do not call it (another program may hold it): they reach
// the copy at its InstanceAddress.
std::string instance_bus_name(std::string_view application_id, std::string_view canonical_folder);

// Where the running copy answers on the session bus, as it notes it in its
// data folder for later launches: the bus's id (what the bus's GetId says)
// and the copy's own connection name (":1.42"). A bus never gives one
// connection name to two connections, and a new bus (the next login) has a
// new id, so the pair names that one copy and nothing else, unlike a
// well-known name, which any program on the bus may take first.
struct InstanceAddress {
    std::string bus_id;
    std::string unique_name;

    bool operator==(const InstanceAddress&) const = default;
};

// The record's largest size: a reader takes no more.
inline constexpr std::size_t instance_address_max_size = 512;

// One line: the id, a space, the name, a newline.
std::string format_instance_address(const InstanceAddress& address);

// The record read back, or nothing when it is not exactly one that
// format_instance_address writes of a valid id and name: the file is read
// as hostile.
std::optional<InstanceAddress> parse_instance_address(std::string_view text);

// A bus's id: 32 hex digits.
bool is_bus_id(std::string_view text);

// A connection's unique name: ":" and at least two elements of letters,
// digits, "_" and "-" joined by ".", at most 255 characters in all.
bool is_unique_bus_name(std::string_view text);

} // namespace zelvani::startup
