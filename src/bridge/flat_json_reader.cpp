#include "bridge/flat_json_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zelvani::bridge {

namespace {

using nlohmann::json;

// A string shorter than this is copied: moving the buffer pays only for
// texts that span many pages.
constexpr std::size_t longest_worth_taking = 64 * 1024;

struct Span {
    std::size_t begin = 0;
    std::size_t length = 0;
};

enum class Kind { String, True, False, Null };

struct Member {
    Span name;
    Kind kind = Kind::Null;
    Span text; // for a string
};

// Sixteen bytes compared at once; the compiler turns these into the
// machine's vector instructions, whichever machine it is.
using Block = unsigned char __attribute__((vector_size(16)));

// Whether a string's bytes need the general reader: an escape, or a control
// character that JSON refuses unescaped. A block at a time, with an early
// exit only every few pages, so a megabyte text costs a fraction of its copy.
bool needs_general_reader(const char* bytes, std::size_t length)
{
    const Block below = Block {} + static_cast<unsigned char>(0x20);
    const Block backslash = Block {} + static_cast<unsigned char>('\\');
    constexpr std::size_t blocks_per_check = 1024;
    std::size_t at = 0;
    while (length - at >= sizeof(Block)) {
        const std::size_t blocks = std::min(blocks_per_check, (length - at) / sizeof(Block));
        Block found {};
        for (std::size_t i = 0; i < blocks; ++i) {
            Block block;
            std::memcpy(&block, bytes + at + i * sizeof(Block), sizeof(Block));
            found |= reinterpret_cast<Block>((block < below) | (block == backslash));
        }
        std::uint64_t halves[2];
        std::memcpy(halves, &found, sizeof halves);
        if (halves[0] | halves[1])
            return true;
        at += blocks * sizeof(Block);
    }
    for (; at < length; ++at) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (c < 0x20 || c == '\\')
            return true;
    }
    return false;
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool at_end() const { return m_at == m_text.size(); }

    void skip_space()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    bool take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool take(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // A string after its opening quote, up to and past its closing one.
    std::optional<Span> string()
    {
        const void* quote = std::memchr(m_text.data() + m_at, '"', m_text.size() - m_at);
        if (!quote)
            return std::nullopt;
        const Span span { m_at, static_cast<std::size_t>(static_cast<const char*>(quote) - m_text.data()) - m_at };
        if (needs_general_reader(m_text.data() + span.begin, span.length))
            return std::nullopt;
        m_at = span.begin + span.length + 1;
        return span;
    }

    std::optional<Member> member()
    {
        Member member;
        if (!take('"'))
            return std::nullopt;
        auto name = string();
        if (!name)
            return std::nullopt;
        member.name = *name;
        skip_space();
        if (!take(':'))
            return std::nullopt;
        skip_space();
        if (take('"')) {
            auto text = string();
            if (!text)
                return std::nullopt;
            member.kind = Kind::String;
            member.text = *text;
        } else if (take("true")) {
            member.kind = Kind::True;
        } else if (take("false")) {
            member.kind = Kind::False;
        } else if (take("null")) {
            member.kind = Kind::Null;
        } else {
            return std::nullopt;
        }
        return member;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

std::string_view view(std::string_view text, Span span)
{
    return text.substr(span.begin, span.length);
}

json value_of(std::string_view text, const Member& member)
{
    switch (member.kind) {
    case Kind::String:
        return json::string_t(view(text, member.text));
    case Kind::True:
        return true;
    case Kind::False:
        return false;
    case Kind::Null:
        break;
    }
    return nullptr;
}

// Reads the object; with `taken`, the longest long string that stays in it
// is left empty and named there, for the caller to fill from the buffer.
std::optional<json> read(std::string_view text, std::optional<Member>* taken)
{
    Scanner scanner(text);
    scanner.skip_space();
    if (!scanner.take('{'))
        return std::nullopt;
    json value = json::object();
    auto& members = value.get_ref<json::object_t&>();
    scanner.skip_space();
    if (!scanner.take('}')) {
        for (;;) {
            scanner.skip_space();
            auto member = scanner.member();
            if (!member)
                return std::nullopt;
            const std::string_view name = view(text, member->name);
            // A repeated name keeps its last value, as the library's reader
            // does: a later one replaces the one set aside.
            if (taken && *taken && view(text, (**taken).name) == name)
                taken->reset();
            if (taken && member->kind == Kind::String && member->text.length >= longest_worth_taking
                && (!*taken || member->text.length > (**taken).text.length)) {
                if (*taken)
                    members[json::string_t(view(text, (**taken).name))] = value_of(text, **taken);
                *taken = member;
                members[json::string_t(name)] = json::string_t();
            } else {
                members[json::string_t(name)] = value_of(text, *member);
            }
            scanner.skip_space();
            if (scanner.take('}'))
                break;
            if (!scanner.take(','))
                return std::nullopt;
        }
    }
    scanner.skip_space();
    if (!scanner.at_end())
        return std::nullopt;
    // Last, once the text has proved to be such an object: the library
    // refuses invalid UTF-8 in a string (outside them any byte that is not
    // ASCII has already failed the scan).
    if (!simdjson::validate_utf8(text.data(), text.size()))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<json> read_flat_object(std::string_view text)
{
    return read(text, nullptr);
}

std::optional<json> read_flat_object_taking(std::string& text)
{
    std::optional<Member> taken;
    auto value = read(text, &taken);
    if (!value || !taken)
        return value;
    // The string's bytes move to the front of their own buffer, whose pages
    // are already in memory, and the buffer becomes the member's value.
    json::string_t name(view(text, taken->name));
    std::string bytes = std::move(text);
    text.clear();
    std::memmove(bytes.data(), bytes.data() + taken->text.begin, taken->text.length);
    bytes.resize(taken->text.length);
    (*value)[name] = std::move(bytes);
    return value;
}

} // namespace zelvani::bridge
