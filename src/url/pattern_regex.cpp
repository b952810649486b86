// Component regular expressions run on ICU's regex engine. The patterns the
// URL Pattern algorithms generate are ECMAScript with the 'v' flag; ICU is
// the closest match available here: it works on code points like the 'u'/'v'
// modes, supports lookaround and non-greedy quantifiers, nests character
// classes the way 'v' does, and is already a dependency (for IDNA). The few
// constructs that mean something else in ICU are rewritten first, in
// ecmascript_to_icu(). Matching runs directly on the UTF-8 input through
// UText, so group offsets are byte offsets and nothing is converted to UTF-16.
#include "pattern_regex.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include "support/ascii.h"

namespace zelvani::url {
namespace {

constexpr ParseError invalid_regexp { "invalid regular expression in pattern" };

// ICU measures a match's time in units of engine steps, each about a
// millisecond of work on an ordinary machine. A tenth of a second of them
// leaves ordinary patterns room for URLs far longer than any window loads
// (a pathname of 250,000 characters takes well under a tenth of it), while a
// pattern that backtracks exponentially ends promptly instead of running for
// minutes. Steps rather than clock time keep the outcome independent of load.
constexpr int32_t match_step_limit = 100;

// In Unicode mode ECMAScript rejects escapes with no defined meaning
// ("\m"), which ICU would take as the literal character.
bool is_valid_escape(char c)
{
    if (support::is_ascii_alpha(c)) {
        return std::string_view("bBcfknprstvxPS").find(c) != std::string_view::npos;
    }
    if (support::is_ascii_digit(c)) {
        return true;
    }
    return std::string_view("^$\\.*+?()[]{}|/-&!#%,:;<=>@`~").find(c) != std::string_view::npos;
}

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

} // namespace

std::optional<std::string> ecmascript_to_icu(std::string_view source)
{
    std::string out;
    out.reserve(source.size() + 16);
    int class_depth = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\\' && i + 1 < source.size()) {
            const char next = source[++i];
            // ECMAScript's \d and \w are ASCII-only even in Unicode mode;
            // ICU's follow Unicode properties.
            switch (next) {
            case 'd':
                out += class_depth > 0 ? "0-9" : "[0-9]";
                break;
            case 'D':
                out += "[^0-9]";
                break;
            case 'w':
                out += class_depth > 0 ? "a-zA-Z0-9_" : "[a-zA-Z0-9_]";
                break;
            case 'W':
                out += "[^a-zA-Z0-9_]";
                break;
            case 'u':
                // \u{...} is written \x{...} in ICU; \uXXXX is the same in both.
                if (i + 1 < source.size() && source[i + 1] == '{') {
                    out += "\\x";
                } else {
                    out += "\\u";
                }
                break;
            default:
                if (!is_valid_escape(next)) {
                    return std::nullopt;
                }
                out += '\\';
                out += next;
                break;
            }
            continue;
        }
        if (c == '[') {
            // "[]" never matches and "[^]" matches anything in ECMAScript;
            // ICU would read the "]" as a literal.
            if (source.substr(i, 2) == "[]") {
                out += "(?!)";
                ++i;
                continue;
            }
            if (source.substr(i, 3) == "[^]") {
                out += "[\\x{0}-\\x{10FFFF}]";
                i += 2;
                continue;
            }
            ++class_depth;
        } else if (c == ']' && class_depth > 0) {
            --class_depth;
        } else if (c == '$' && class_depth == 0) {
            // ICU's "$" also matches before a final line terminator.
            out += "\\z";
            continue;
        }
        out += c;
    }
    return out;
}

std::expected<PatternRegex, ParseError> PatternRegex::compile(std::string_view source, bool ignore_case)
{
    const std::optional<std::string> translated = ecmascript_to_icu(source);
    if (!translated) {
        return std::unexpected(invalid_regexp);
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse_error {};
    const icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(*translated);
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        pattern, ignore_case ? static_cast<uint32_t>(UREGEX_CASE_INSENSITIVE) : 0U, parse_error, status));
    if (U_FAILURE(status) || !compiled) {
        return std::unexpected(invalid_regexp);
    }
    PatternRegex regex;
    regex.m_pattern = std::move(compiled);
    return regex;
}

bool PatternRegex::match(std::string_view input, std::vector<std::optional<std::string>>* groups) const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> text(
        utext_openUTF8(nullptr, input.data(), static_cast<int64_t>(input.size()), &status));
    if (U_FAILURE(status)) {
        return false;
    }
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(status));
    if (U_FAILURE(status) || !matcher) {
        return false;
    }
    matcher->reset(text.get());
    // Backtracking can take time exponential in the input, so every match
    // gets a budget of engine steps; running out is a failed match.
    matcher->setTimeLimit(match_step_limit, status);
    if (U_FAILURE(status)) {
        return false;
    }
    if (!matcher->matches(status) || U_FAILURE(status)) {
        return false;
    }
    if (groups != nullptr) {
        const int32_t count = matcher->groupCount();
        groups->clear();
        groups->reserve(static_cast<std::size_t>(count));
        for (int32_t group = 1; group <= count; ++group) {
            const int64_t start = matcher->start64(group, status);
            const int64_t end = matcher->end64(group, status);
            if (U_FAILURE(status) || start < 0) {
                groups->emplace_back(std::nullopt);
            } else {
                groups->emplace_back(
                    std::string(input.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
            }
        }
    }
    return true;
}

} // namespace zelvani::url
