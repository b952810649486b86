#include "bridge/json_reader.h"

#include "bridge/flat_json_reader.h"

#include <simdjson.h>

#include <cstdint>
#include <optional>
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

// Whether the text may hold the integer -0, which the library keeps signed
// and the fast reader cannot tell from 0. A "-0" that a digit, point or
// exponent follows is no such number (or sits in a string), so only a
// string like "a -0" takes the slow road for nothing.
bool may_hold_negative_zero(std::string_view text)
{
    for (std::size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 1)) {
        const std::size_t next = at + 2;
        if (next == text.size() || std::string_view("0123456789.eE").find(text[next]) == std::string_view::npos)
            return true;
    }
    return false;
}

class ValueCopy {
public:
    ValueCopy(std::string_view text, std::size_t max_nesting) : m_text(text), m_max_nesting(max_nesting) {}

    bool copy(simdjson::dom::element from, std::size_t outer, json& to);

private:
    bool zero_is_unsigned()
    {
        if (!m_zero_is_unsigned)
            m_zero_is_unsigned = !may_hold_negative_zero(m_text);
        return *m_zero_is_unsigned;
    }

    const std::string_view m_text;
    const std::size_t m_max_nesting;
    std::optional<bool> m_zero_is_unsigned;
};

// Copies the fast reader's value into the library's, one level at a time.
// The fast reader was given a depth ceiling, so this recursion is bounded;
// the nesting is still counted here in the page's terms (a flat array is
// one) and anything deeper goes back to the library's reader for its text.
bool ValueCopy::copy(simdjson::dom::element from, std::size_t outer, json& to)
{
    using Type = simdjson::dom::element_type;
    switch (from.type()) {
    case Type::ARRAY: {
        if (outer >= m_max_nesting)
            return false;
        to = json::array();
        auto& items = to.get_ref<json::array_t&>();
        for (simdjson::dom::element child : simdjson::dom::array(from)) {
            items.emplace_back();
            if (!copy(child, outer + 1, items.back()))
                return false;
        }
        return true;
    }
    case Type::OBJECT: {
        if (outer >= m_max_nesting)
            return false;
        to = json::object();
        auto& members = to.get_ref<json::object_t&>();
        // A repeated name keeps its last value, as the library's reader does.
        for (simdjson::dom::key_value_pair member : simdjson::dom::object(from)) {
            if (!copy(member.value, outer + 1, members[json::string_t(member.key)]))
                return false;
        }
        return true;
    }
    case Type::STRING:
        to = json::string_t(std::string_view(from));
        return true;
    case Type::INT64: {
        // The library keeps non-negative whole numbers as unsigned.
        const std::int64_t number = std::int64_t(from);
        if (number == 0 && !zero_is_unsigned())
            return false;
        if (number < 0)
            to = json::number_integer_t(number);
        else
            to = json::number_unsigned_t(number);
        return true;
    }
    case Type::UINT64:
        to = json::number_unsigned_t(std::uint64_t(from));
        return true;
    case Type::DOUBLE:
        to = json::number_float_t(double(from));
        return true;
    case Type::BOOL:
        to = bool(from);
        return true;
    case Type::NULL_VALUE:
        to = nullptr;
        return true;
    }
    return false;
}

// The library's reader handles a string a byte at a time into two buffers:
// a page's megabyte-long notification body cost several times its fetch.
// This reader is strict (UTF-8, escapes, numbers) and vectorised; it takes
// only texts it reads without fault, to the same value. Everything else,
// faults and the nesting ceiling included, goes to the library's reader, so
// the error texts pages see stay the library's.
std::optional<json> read_quickly(std::string_view text, std::size_t readable_after, std::size_t max_nesting)
{
    simdjson::dom::parser parser;
    // One level of slack: the depth counted here is the page's, the fast
    // reader's may count the document itself.
    if (parser.allocate(text.size(), max_nesting + 2) != simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::element root;
    // The reader reads a little past the text's end; without that much room
    // it reads from a copy of its own.
    const bool padded = readable_after >= simdjson::SIMDJSON_PADDING;
    if (parser.parse(text.data(), text.size(), !padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    json value;
    if (!ValueCopy(text, max_nesting).copy(root, 0, value))
        return std::nullopt;
    return value;
}

} // namespace

std::string nesting_text(std::size_t max_nesting, std::string_view what)
{
    return std::string(what) + " nests deeper than " + std::to_string(max_nesting) + " levels";
}

std::expected<json, std::string> read_json(std::string_view text, std::size_t max_nesting,
                                           std::string_view too_deep_text)
{
    if (max_nesting > 0) {
        if (auto value = read_flat_object(text))
            return std::move(*value);
    }
    if (auto value = read_quickly(text, 0, max_nesting))
        return std::move(*value);
    return read_with_library(text, max_nesting, too_deep_text);
}

std::expected<json, std::string> read_json_buffer(const std::string& text, std::size_t max_nesting,
                                                  std::string_view too_deep_text)
{
    if (max_nesting > 0) {
        if (auto value = read_flat_object(text))
            return std::move(*value);
    }
    if (auto value = read_quickly(text, text.capacity() - text.size(), max_nesting))
        return std::move(*value);
    return read_with_library(text, max_nesting, too_deep_text);
}

std::expected<json, std::string> read_json_body(std::string&& text, std::size_t max_nesting,
                                                std::string_view too_deep_text)
{
    if (max_nesting > 0) {
        if (auto value = read_flat_object_taking(text))
            return std::move(*value);
    }
    return read_json_buffer(text, max_nesting, too_deep_text);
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
