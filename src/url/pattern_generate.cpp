/*
 * Turns a parsed part list back into text in two forms: an anchored regular expression for
 * matching, and a pattern string that should parse to an equivalent list. Both walk the parts in
 * order and append to one result, each with its own escaping because the two syntaxes reserve
 * different characters: '.' matters only to a regexp, ':' only to a pattern. The regexp form looks
 * at one part at a time. The pattern form also looks at the neighbouring parts, since text placed
 * next to a group can change how that group is read.
 */
#include "pattern_generate.h"

#include "pattern_tokenizer.h"
#include "support/ascii.h"
#include "support/text.h"

namespace zelvani::url {
namespace {

constexpr std::string_view full_wildcard_regexp = ".*";

// Yields "" for none, so callers can append the result without testing the modifier first.
std::string_view modifier_string(PartModifier modifier)
{
    switch (modifier) {
    case PartModifier::zero_or_more:
        return "*";
    case PartModifier::optional:
        return "?";
    case PartModifier::one_or_more:
        return "+";
    case PartModifier::none:
        break;
    }
    return "";
}

// Tells whether text written straight after ":name" would be taken as more of the name. Empty text
// cannot be, so it gives false.
bool starts_with_name_code_point(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    std::size_t pos = 0;
    return is_valid_name_code_point(support::decode_utf8(text, pos), false);
}

} // namespace

void append_escaped_regexp(std::string& out, std::string_view input)
{
    // Working byte by byte is fine for UTF-8: bytes of a multi-byte character are all above the
    // ASCII range and match no case here.
    for (char c : input) {
        switch (c) {
        case '.':
        case '+':
        case '*':
        case '?':
        case '^':
        case '$':
        case '{':
        case '}':
        case '(':
        case ')':
        case '[':
        case ']':
        case '|':
        case '/':
        case '\\':
            out += '\\';
            break;
        default:
            break;
        }
        out += c;
    }
}

std::string escape_pattern_string(std::string_view input)
{
    std::string out;
    out.reserve(input.size());
    for (char c : input) {
        switch (c) {
        case '+':
        case '*':
        case '?':
        case ':':
        case '{':
        case '}':
        case '(':
        case ')':
        case '\\':
            out += '\\';
            break;
        default:
            break;
        }
        out += c;
    }
    return out;
}

std::string generate_regular_expression(const std::vector<Part>& parts, const PatternOptions& options,
                                        std::vector<std::string>& names)
{
    std::string result = "^";
    // Built once and kept alive for the whole loop, because regexp_value below is a view that may
    // point into it.
    const std::string segment_wildcard = segment_wildcard_regexp(options);
    for (const Part& part : parts) {
        if (part.type == PartType::fixed_text) {
            // Without a modifier the text needs no group. With one, "{ab}?" becomes "(?:ab)?", so
            // that the modifier covers the whole text and not just its last character.
            if (part.modifier == PartModifier::none) {
                append_escaped_regexp(result, part.value);
            } else {
                result += "(?:";
                append_escaped_regexp(result, part.value);
                result += ')';
                result += modifier_string(part.modifier);
            }
            continue;
        }
        // One name is pushed for each capturing group written below; every other group uses "(?:".
        // So names[i] belongs to capture i + 1, as long as a custom regexp opens no capturing
        // group itself and the caller passes an empty vector.
        names.push_back(part.name);
        // Wildcard parts carry an empty value, so their regexp is supplied here from the type.
        std::string_view regexp_value = part.value;
        if (part.type == PartType::segment_wildcard) {
            regexp_value = segment_wildcard;
        } else if (part.type == PartType::full_wildcard) {
            regexp_value = full_wildcard_regexp;
        }
        if (part.prefix.empty() && part.suffix.empty()) {
            if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
                result += '(';
                result += regexp_value;
                result += ')';
                result += modifier_string(part.modifier);
            } else {
                // The repetition sits inside the capture. With "(x)+" the capture would hold just
                // the last repetition instead of the whole run.
                result += "((?:";
                result += regexp_value;
                result += ')';
                result += modifier_string(part.modifier);
                result += ')';
            }
            continue;
        }
        // The prefix and suffix stay outside the capture but inside the optional group: "/:id?"
        // gives "(?:\/([^\/]+?))?", so the slash disappears together with the value.
        if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
            result += "(?:";
            append_escaped_regexp(result, part.prefix);
            result += '(';
            result += regexp_value;
            result += ')';
            append_escaped_regexp(result, part.suffix);
            result += ')';
            result += modifier_string(part.modifier);
            continue;
        }
        // A repeated group with a prefix or suffix: the first repetition
        // has no prefix and the last no suffix, but they separate the rest.
        result += "(?:";
        // For "/:x+" this builds "(?:\/((?:[^\/]+?)(?:\/(?:[^\/]+?))*))", which on "/a/b" captures
        // "a/b".
        append_escaped_regexp(result, part.prefix);
        result += "((?:";
        result += regexp_value;
        result += ")(?:";
        append_escaped_regexp(result, part.suffix);
        append_escaped_regexp(result, part.prefix);
        result += "(?:";
        result += regexp_value;
        result += "))*)";
        append_escaped_regexp(result, part.suffix);
        result += ')';
        // The group above already demands one repetition, which is what one_or_more means. Only
        // zero_or_more has to make it optional.
        if (part.modifier == PartModifier::zero_or_more) {
            result += '?';
        }
    }
    result += '$';
    return result;
}

std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options)
{
    std::string result;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
        const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
        if (part.type == PartType::fixed_text) {
            if (part.modifier == PartModifier::none) {
                result += escape_pattern_string(part.value);
                continue;
            }
            result += '{';
            result += escape_pattern_string(part.value);
            result += '}';
            result += modifier_string(part.modifier);
            continue;
        }
        // The parser numbers unnamed groups "0", "1" and so on, so a leading digit marks a name
        // that must not be written out.
        const bool custom_name = !support::is_ascii_digit(part.name[0]);
        // The parser attaches this one character to a following group without braces, so "/:id"
        // needs none. Any other prefix does.
        const bool prefix_is_option = part.prefix.size() == 1 && part.prefix[0] == options.prefix;
        bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && !prefix_is_option);
        if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard
            && part.modifier == PartModifier::none && next != nullptr && next->prefix.empty() && next->suffix.empty()) {
            // Text or a numbered group right after ":name" would otherwise
            // read back as part of the name.
            if (next->type == PartType::fixed_text) {
                needs_grouping = starts_with_name_code_point(next->value);
            } else {
                // A regexp or wildcard directly after ":a" would be read as the regexp of that
                // name: "{:a}(x)" must not turn into ":a(x)".
                needs_grouping = support::is_ascii_digit(next->name[0]);
            }
        }
        // In "/{:a}" the slash is fixed text, not a prefix. Written as "/:a" it would become the
        // group's prefix when parsed again.
        if (!needs_grouping && part.prefix.empty() && previous != nullptr && previous->type == PartType::fixed_text
            && !previous->value.empty() && options.prefix != '\0' && previous->value.back() == options.prefix) {
            needs_grouping = true;
        }
        if (needs_grouping) {
            result += '{';
        }
        result += escape_pattern_string(part.prefix);
        if (custom_name) {
            result += ':';
            result += part.name;
        }
        if (part.type == PartType::regexp) {
            result += '(';
            result += part.value;
            result += ')';
        } else if (part.type == PartType::segment_wildcard && !custom_name) {
            // An unnamed segment wildcard has no shorthand, so its regexp is spelled out.
            result += '(';
            result += segment_wildcard_regexp(options);
            result += ')';
        } else if (part.type == PartType::full_wildcard) {
            // A bare "*" is possible only where it cannot be taken as a modifier of the group
            // before it: "(x)(.*)" must not become "(x)*". After a name, "*" would likewise be a
            // modifier, so a named full wildcard is written ":a(.*)".
            if (!custom_name
                && (previous == nullptr || previous->type == PartType::fixed_text
                    || previous->modifier != PartModifier::none || needs_grouping || !part.prefix.empty())) {
                result += '*';
            } else {
                result += '(';
                result += full_wildcard_regexp;
                result += ')';
            }
        }
        // Keeps the suffix out of the name: name "a" with suffix "b" is written "{:a\b}".
        if (part.type == PartType::segment_wildcard && custom_name && starts_with_name_code_point(part.suffix)) {
            result += '\\';
        }
        result += escape_pattern_string(part.suffix);
        if (needs_grouping) {
            result += '}';
        }
        // Comes after the closing brace so that it applies to the prefix and suffix as well.
        result += modifier_string(part.modifier);
    }
    return result;
}

} // namespace zelvani::url
