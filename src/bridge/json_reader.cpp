#include "bridge/json_reader.h"

#include <utility>
#include <vector>

namespace zelvani::bridge {

namespace {

using nlohmann::json;

// Builds the value as the library's plain reader does and stops at the first
// level too many. (The library's reader with a callback would do the
// counting too, but it walks the whole parent each time a container ends,
// which a long array of small objects turns into minutes on the main thread.)
class NestingLimitedBuilder {
public:
    NestingLimitedBuilder(json& result, std::size_t max_nesting) : m_builder(result), m_max_nesting(max_nesting) {}

    bool too_deep() const { return m_too_deep; }

    bool null() { return m_builder.null(); }
    bool boolean(bool value) { return m_builder.boolean(value); }
    bool number_integer(json::number_integer_t value) { return m_builder.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return m_builder.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text)
    {
        return m_builder.number_float(value, text);
    }
    bool string(json::string_t& value) { return m_builder.string(value); }
    bool binary(json::binary_t& value) { return m_builder.binary(value); }
    bool key(json::string_t& value) { return m_builder.key(value); }
    bool start_object(std::size_t size) { return enter() && m_builder.start_object(size); }
    bool end_object()
    {
        --m_depth;
        return m_builder.end_object();
    }
    bool start_array(std::size_t size) { return enter() && m_builder.start_array(size); }
    bool end_array()
    {
        --m_depth;
        return m_builder.end_array();
    }
    // Throws the library's exception, whose text is the fault's.
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& last_token, const Exception& error)
    {
        return m_builder.parse_error(position, last_token, error);
    }

private:
    bool enter()
    {
        if (m_depth >= m_max_nesting) {
            m_too_deep = true;
            return false;
        }
        ++m_depth;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> m_builder;
    const std::size_t m_max_nesting;
    std::size_t m_depth = 0;
    bool m_too_deep = false;
};

std::expected<json, std::string> read_with_library(std::string_view text, std::size_t max_nesting,
                                                   std::string_view too_deep_text)
{
    json value;
    NestingLimitedBuilder builder(value, max_nesting);
    try {
        if (json::sax_parse(text, &builder))
            return value;
    } catch (const json::exception& error) {
        return std::unexpected(error.what());
    }
    if (builder.too_deep())
        return std::unexpected(too_deep_text.empty() ? nesting_text(max_nesting) : std::string(too_deep_text));
    // The builder stops only for the nesting or by throwing.
    return std::unexpected(nesting_text(max_nesting));
}

} // namespace

std::string nesting_text(std::size_t max_nesting, std::string_view what)
{
    return std::string(what) + " nests deeper than " + std::to_string(max_nesting) + " levels";
}

std::expected<json, std::string> read_json(std::string_view text, std::size_t max_nesting,
                                           std::string_view too_deep_text)
{
    return read_with_library(text, max_nesting, too_deep_text);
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
