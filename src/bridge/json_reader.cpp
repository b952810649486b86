#include "bridge/json_reader.h"

#include <utility>
#include <vector>

namespace zelvani::bridge {

namespace {

using nlohmann::json;

// Thrown out of the reader's callback to stop at the first level too many;
// the reader has no other way to give up early.
struct TooDeep {};

} // namespace

std::string nesting_text(std::size_t max_nesting, std::string_view what)
{
    return std::string(what) + " nests deeper than " + std::to_string(max_nesting) + " levels";
}

std::expected<json, std::string> read_json(std::string_view text, std::size_t max_nesting,
                                           std::string_view too_deep_text)
{
    // `depth` counts the containers around the one that starts.
    const json::parser_callback_t limit = [max_nesting](int depth, json::parse_event_t event, json&) {
        const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= max_nesting)
            throw TooDeep {};
        return true;
    };
    try {
        return json::parse(text, limit);
    } catch (const TooDeep&) {
        return std::unexpected(too_deep_text.empty() ? nesting_text(max_nesting) : std::string(too_deep_text));
    } catch (const json::exception& error) {
        return std::unexpected(error.what());
    }
}

bool nests_deeper_than(const json& value, std::size_t max_nesting)
{
    std::vector<std::pair<const json*, std::size_t>> pending { { &value, 0 } };
    while (!pending.empty()) {
        const auto [current, outer] = pending.back();
        pending.pop_back();
        if (!current->is_structured())
            continue;
        const std::size_t level = outer + 1;
        if (level > max_nesting)
            return true;
        for (const json& child : *current) {
            if (child.is_structured())
                pending.emplace_back(&child, level);
        }
    }
    return false;
}

} // namespace zelvani::bridge
