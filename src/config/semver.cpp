/*
 * Parses a semantic version strictly, returning either all its parts or an error text. The text is
 * taken apart from the back: build identifiers are cut off first, then pre-release identifiers,
 * and what remains must be three numbers. Errors therefore surface in that order too, so a bad
 * build identifier is reported before a bad major number.
 */
#include "config/semver.h"

#include "support/ascii.h"

#include <charconv>

namespace zelvani::config {

namespace {

bool is_identifier_char(char c)
{
    return support::is_ascii_alphanumeric(c) || c == '-';
}

// Empty text counts as all digits, so callers rule it out themselves.
bool all_digits(std::string_view text)
{
    for (char c : text) {
        if (!support::is_ascii_digit(c))
            return false;
    }
    return true;
}

std::expected<std::uint64_t, std::string> parse_numeric(std::string_view text, std::string_view what)
{
    // Checking the digits up front leaves overflow as the only way the conversion below can fail.
    if (text.empty() || !all_digits(text))
        return std::unexpected("invalid " + std::string(what) + " version number");
    // A lone "0" passes, while "01" is refused.
    if (text.size() > 1 && text.front() == '0')
        return std::unexpected(std::string(what) + " version number has a leading zero");
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 18446744073709551615 still fits; one more is out of range and ends here.
    if (error != std::errc() || end != text.data() + text.size())
        return std::unexpected(std::string(what) + " version number is too large");
    return value;
}

// Numeric pre-release identifiers may not carry leading zeros; build
// identifiers may, which is the one asymmetry of the grammar.
enum class IdentifierKind { PreRelease, Build };

std::expected<std::vector<std::string>, std::string> parse_identifiers(std::string_view text, IdentifierKind kind)
{
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view identifier = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // This catches an empty text as well as stray dots, so "1.0.0-", "1.0.0-a..b" and
        // "1.0.0-a." all fail.
        if (identifier.empty())
            return std::unexpected(std::string("empty version identifier"));
        for (char c : identifier) {
            if (!is_identifier_char(c))
                return std::unexpected("invalid character in version identifier \"" + std::string(identifier) + "\"");
        }
        // "0" and "0a" pass as pre-release identifiers, but "01" does not.
        if (kind == IdentifierKind::PreRelease && identifier.size() > 1 && identifier.front() == '0'
            && all_digits(identifier))
            return std::unexpected("pre-release identifier \"" + std::string(identifier) + "\" has a leading zero");
        identifiers.emplace_back(identifier);
        if (dot == std::string_view::npos)
            return identifiers;
        start = dot + 1;
    }
}

} // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text)
{
    SemanticVersion version;

    std::string_view core = text;
    std::string_view build;
    // The build part must go before the search for a dash, since it may contain one: in
    // "1.0.0+a-b" the dash belongs to the build. A second "+" stays in the build text and is
    // refused there as an invalid character.
    if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
        build = core.substr(plus + 1);
        core = core.substr(0, plus);
        auto identifiers = parse_identifiers(build, IdentifierKind::Build);
        if (!identifiers)
            return std::unexpected(identifiers.error());
        version.build = std::move(*identifiers);
    }
    // Only the first dash separates; in "1.0.0-rc-1" the identifier is "rc-1".
    if (const std::size_t dash = core.find('-'); dash != std::string_view::npos) {
        auto identifiers = parse_identifiers(core.substr(dash + 1), IdentifierKind::PreRelease);
        if (!identifiers)
            return std::unexpected(identifiers.error());
        version.pre_release = std::move(*identifiers);
        core = core.substr(0, dash);
    }

    const std::size_t first_dot = core.find('.');
    // Without a first dot the second is npos as well, so the one test below covers both cases.
    const std::size_t second_dot = first_dot == std::string_view::npos ? first_dot : core.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos)
        return std::unexpected(std::string("version must have major, minor and patch numbers"));

    auto major = parse_numeric(core.substr(0, first_dot), "major");
    auto minor = parse_numeric(core.substr(first_dot + 1, second_dot - first_dot - 1), "minor");
    auto patch = parse_numeric(core.substr(second_dot + 1), "patch");
    if (!major)
        return std::unexpected(major.error());
    if (!minor)
        return std::unexpected(minor.error());
    if (!patch)
        return std::unexpected(patch.error());
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

} // namespace zelvani::config
