// The bridge reads page JSON with its own nesting ceiling; whatever it reads
// must come out as the library's plain reader would have it, with the
// library's fault texts.

#include "bridge/json_reader.h"
#include "bridge/limits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zelvani::bridge {
namespace {

using nlohmann::json;

// Equal down to the number types and the sign of zero, which `==` ignores.
bool identical(const json& a, const json& b)
{
    // The type check comes first because the library's `==` converts between number kinds: 0 read
    // as unsigned and -0 read as a signed 0 would pass as equal. It also lets the switch look at
    // `a` alone, since from here on both sides hold the same kind.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case json::value_t::object:
        // The loop below stops at the end of `a` only, so without equal sizes `right` could run
        // past the end of `b`, or extra members of `b` could go unnoticed.
        if (a.size() != b.size())
            return false;
        // The library's default object keeps its members sorted by key, so walking both in step
        // pairs equal names whatever order the JSON text had them in.
        for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
            if (left.key() != right.key() || !identical(*left, *right))
                return false;
        }
        return true;
    case json::value_t::array:
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!identical(a[i], b[i]))
                return false;
        }
        return true;
    case json::value_t::number_float: {
        const double left = a.get<double>();
        const double right = b.get<double>();
        // 0.0 and -0.0 differ in the sign bit, which a byte comparison sees. The values are copied
        // into locals first so that there are two doubles to take the address of.
        return std::memcmp(&left, &right, sizeof left) == 0;
    }
    default:
        // With the types already equal, `==` converts nothing here and is exact for strings,
        // booleans, integers and null.
        return a == b;
    }
}

// Each text is read by all three entry points and by json::parse. read_json is the hub: the two
// other readers are held against it, and it is held against the library.
TEST(JsonReader, AgreesWithTheLibraryTable)
{
    struct Case {
        std::string_view name;
        std::string text;
    };
    // No row states its outcome, as json::parse decides it further down. The row with a NUL passes
    // a length of 4 because a string built from the bare literal would stop at the NUL and lose
    // the byte under test.
    const Case cases[] = {
        { "object", R"({"title":"bench","body":"x"})" },
        { "spaces everywhere", " \t\r\n{ \"a\" : [ 1 , true , null ] }\n" },
        { "empty containers", R"([{},[],""])" },
        { "duplicate key: the last wins", R"({"a":1,"a":[2]})" },
        { "escapes", R"("\"\\\/\b\f\n\r\t")" },
        { "escaped NUL", R"("a\u0000b")" },
        { "escaped surrogate pair", R"("\ud83d\uDE00")" },
        { "two- to four-byte UTF-8", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"" },
        { "DEL stands for itself", "\"\x7f\"" },
        { "zero is unsigned", "0" },
        { "minus zero is signed", "-0" },
        { "minus zero fraction", "-0.0" },
        { "minus zero beside zero", "[0,-0,{\"a\":-0}]" },
        { "a date beside a zero", R"(["2026-01-05",0])" },
        { "minus zero in a string beside a zero", R"(["a -0",0])" },
        { "largest unsigned", "18446744073709551615" },
        { "smallest signed", "-9223372036854775808" },
        { "exponents", "[1E5,1e+5,1e-5,0.1e1]" },
        { "largest double", "1.7976931348623157e308" },
        { "unsigned overflow becomes a double", "18446744073709551616" },
        { "signed overflow becomes a double", "-9223372036854775809" },
        { "underflow", "1e-400" },
        { "byte order mark", "\xef\xbb\xbf{}" },
        { "overflow", "1e400" },
        { "empty", "" },
        { "ends mid-string", R"({"title":"abc)" },
        { "ends mid-escape", R"(["a\)" },
        { "ends mid-\\u", R"(["\u00)" },
        { "ends mid-number", "[1." },
        { "ends mid-word", "[tru" },
        { "ends after a comma", "[1," },
        { "ends before a value", R"({"a":)" },
        { "trailing comma", "[1,]" },
        { "leading zero", "01" },
        { "second value", "{} {}" },
        { "NUL after the value", std::string("[1]\0", 4) },
        { "form feed is no space", "\f1" },
        { "control character in a string", "\"a\x1f\"" },
        { "unknown escape", R"("\x")" },
        { "lone high surrogate", R"("\ud83d")" },
        { "lone low surrogate", R"("\ude00")" },
        { "truncated UTF-8", "\"\xc3\"" },
        { "overlong UTF-8", "\"\xe0\x80\x80\"" },
        { "encoded surrogate", "\"\xed\xa0\x80\"" },
        { "beyond U+10FFFF", "\"\xf4\x90\x80\x80\"" },
        { "invalid UTF-8 in a key", "{\"\xff\":1}" },
        { "flat object of texts and flags", " {\"a\" : \"\xc3\xa9\" ,\"b\":true,\"c\":false,\"d\":null}\r\n" },
        { "flat object, repeated names", R"({"a":"x","b":true,"a":"y"})" },
        { "flat object, escaped name", R"({"\u0061":"x"})" },
        { "flat object, escaped value", R"({"a":"x\ny"})" },
        { "flat object, trailing comma", R"({"a":"x",})" },
        { "flat object, no colon", R"({"a" "x"})" },
        { "flat object, unterminated", R"({"a":"x")" },
        { "flat object, ends mid-word", R"({"a":tru)" },
        { "flat object, a word too long", R"({"a":truex})" },
        { "flat object, second value", R"({"a":"x"}"b")" },
        { "flat object, control character", "{\"a\":\"x\ty\"}" },
        { "flat object, invalid UTF-8", "{\"a\":\"\xed\xa0\x80\"}" },
        { "flat object, empty name", R"({"":""})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The texts here nest two levels at most, so the ceiling never decides a row. It must not,
        // because json::parse has no such ceiling to agree with.
        const auto read = read_json(c.text, limits::max_payload_nesting);
        // Read in place from a buffer with room after the text, as a request
        // body is: the same answer.
        std::string buffer = c.text;
        // Reserving widens the capacity and leaves the length alone, so the text to read is still
        // exactly that of the row.
        buffer.reserve(buffer.size() + 64);
        const auto in_place = read_json_buffer(buffer, limits::max_payload_nesting);
        // Once both agree on success, the single test of `read` also guards the access to
        // `in_place`. A mismatch ends the whole test, not just this row.
        ASSERT_EQ(in_place.has_value(), read.has_value());
        if (read)
            EXPECT_TRUE(identical(*in_place, *read));
        else
            EXPECT_EQ(in_place.error(), read.error());
        // And from a body given up to the reader.
        const auto from_body = read_json_body(std::string(c.text), limits::max_payload_nesting);
        ASSERT_EQ(from_body.has_value(), read.has_value());
        if (read)
            EXPECT_TRUE(identical(*from_body, *read));
        else
            EXPECT_EQ(from_body.error(), read.error());
        try {
            // The library reports a fault by throwing. Catching the common base class takes in
            // syntax errors as well as range errors such as that of 1e400, and the whole text must
            // match, position included.
            const json want = json::parse(c.text);
            ASSERT_TRUE(read.has_value()) << read.error();
            EXPECT_TRUE(identical(*read, want)) << read->dump() << " against " << want.dump();
        } catch (const json::exception& error) {
            ASSERT_FALSE(read.has_value()) << read->dump();
            EXPECT_EQ(read.error(), error.what());
        }
    }
}

// A body's long texts may end up in the body's own buffer: the value is
// still the library's, repeated names and all, whichever text is longest.
TEST(JsonReader, LongTextsOfABodyTable)
{
    // Three lengths and three letters, so that a text ending up under the wrong name, or cut
    // short, cannot compare equal.
    const std::string long_a(70'000, 'a');
    const std::string longer_b(90'000, 'b');
    const std::string longest_c(200'000, 'c');
    // Nothing is escaped here, so the argument must already be valid inside a JSON string. In the
    // last row the added backslash and `n` are two characters of JSON that are read as one
    // newline.
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    // The rows vary where the longest text stands and whether a later member of the same name
    // replaces it. In the fourth, the 90,000 letters are the longest text, yet `b` must come out
    // as "short"; in the sixth, the 200,000 letters give way to null.
    const std::string cases[] = {
        "{\"title\":\"bench\",\"body\":" + quoted(long_a) + "}",
        "{\"a\":" + quoted(long_a) + ",\"b\":" + quoted(longer_b) + "}",
        "{\"a\":" + quoted(longer_b) + ",\"b\":" + quoted(long_a) + "}",
        "{\"a\":" + quoted(long_a) + ",\"b\":" + quoted(longer_b) + ",\"b\":\"short\"}",
        "{\"a\":" + quoted(longer_b) + ",\"a\":" + quoted(long_a) + ",\"c\":" + quoted(longest_c) + "}",
        "{\"a\":" + quoted(longest_c) + ",\"a\":null}",
        "{\"a\":" + quoted(long_a) + ",\"b\":1}",
        "{\"a\":" + quoted(long_a + "\\n") + "}",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        // The reader takes its body by move, so it gets a copy; `text` is needed afterwards for
        // the library's own reading.
        std::string body = text;
        body.reserve(limits::max_body_bytes + 1);
        const auto read = read_json_body(std::move(body), limits::max_payload_nesting);
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_TRUE(identical(*read, json::parse(text)));
    }
}

// The library's reader with a callback walked the whole parent each time a
// container ended, so this took minutes; a fault at the end still gives the
// library's text.
TEST(JsonReader, LongArrayOfSmallObjects)
{
    std::string text = "[";
    for (int i = 0; i < 300'000; ++i)
        text += "{},";
    // The comma after the last `{}` becomes the closing bracket, which makes the array valid with
    // 300,000 elements.
    text.back() = ']';
    const auto read = read_json(text, limits::max_payload_nesting);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 300'000U);

    // Turning the bracket back into a comma leaves the array open, so the fault shows only after
    // every element has been read.
    text.back() = ',';
    const auto broken = read_json(text, limits::max_payload_nesting);
    ASSERT_FALSE(broken.has_value());
    EXPECT_TRUE(broken.error().starts_with("[json.exception.parse_error.101]")) << broken.error();
}

// A fault before the level too many is reported as the fault, one after it
// as the nesting.
TEST(JsonReader, NestingTable)
{
    const std::string too_deep = "JSON nests deeper than 2 levels";
    struct Case {
        std::string_view text;
        std::string_view want; // "<read>" or the start of the error
    };
    // With a ceiling of 2, the third bracket of `[[[` is refused before the missing end matters.
    // In `[x[[` the `x` fails at the first level, and in `[[1e400,[` the number fails before the
    // third bracket is reached.
    const Case cases[] = {
        { "[[1]]", "<read>" },
        { "[[[1]]]", too_deep },
        { "\xef\xbb\xbf[[1]]", "<read>" },
        { "\xef\xbb\xbf[[[1]]]", too_deep },
        { "[[[", too_deep },
        { "[x[[", "[json.exception.parse_error.101]" },
        { "[[1e400,[", "[json.exception.out_of_range.406]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = read_json(c.text, 2);
        // Only the start is compared, because the library's text goes on after its identifier with
        // details of the fault.
        EXPECT_TRUE((read ? std::string("<read>") : read.error()).starts_with(c.want));
    }
}

} // namespace
} // namespace zelvani::bridge
