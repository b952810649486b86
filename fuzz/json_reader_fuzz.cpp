// The page JSON reader against the library's plain reader, read from a view,
// in place and from a body given up to it: whatever it accepts, the library
// reads to the same value of the same types, within the nesting ceiling;
// whatever it refuses, the library refuses too or the value nests too deep.
#include "bridge/json_reader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

bool same(const json& left, const json& right)
{
    if (left.type() != right.type())
        return false;
    if (left.is_array()) {
        if (left.size() != right.size())
            return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!same(left[i], right[i]))
                return false;
        }
        return true;
    }
    if (left.is_object()) {
        if (left.size() != right.size())
            return false;
        for (const auto& [key, value] : left.items()) {
            const auto other = right.find(key);
            if (other == right.end() || !same(value, *other))
                return false;
        }
        return true;
    }
    return left == right;
}

void check(std::string_view text, std::size_t max_nesting)
{
    const auto read = zelvani::bridge::read_json(text, max_nesting);
    const json reference = json::parse(text, nullptr, false);
    // Read in place, from a buffer with room after the text: the same answer.
    std::string buffer(text);
    buffer.reserve(buffer.size() + 64);
    const auto in_place = zelvani::bridge::read_json_buffer(buffer, max_nesting);
    if (in_place.has_value() != read.has_value() || (read && !same(*in_place, *read)))
        std::abort();
    // And from a body given up to the reader.
    const auto from_body = zelvani::bridge::read_json_body(std::string(text), max_nesting);
    if (from_body.has_value() != read.has_value() || (read && !same(*from_body, *read)))
        std::abort();
    if (read) {
        if (reference.is_discarded() || zelvani::bridge::nests_deeper_than(reference, max_nesting)
            || !same(*read, reference))
            std::abort();
    } else if (!reference.is_discarded() && !zelvani::bridge::nests_deeper_than(reference, max_nesting)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text, 3);
    check(text, 128);
    return 0;
}
