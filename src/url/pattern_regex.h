#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url_error.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace zelvani::url {

// A compiled component regular expression. The compiled pattern is shared
// and never modified; every match creates its own matcher, so one object can
// be used from several threads at once.
class PatternRegex {
public:
    // `source` is in the ECMAScript syntax the URL Pattern algorithms
    // generate (and authors write inside "(...)").
    static std::expected<PatternRegex, ParseError> compile(std::string_view source, bool ignore_case);

    // Whole-input match. On success, fills `groups` (when given) with the
    // capture groups in order; a group that did not take part is nullopt.
    // A match that needs more than a fixed budget of engine steps (a
    // pattern that backtracks exponentially) is reported as no match.
    bool match(std::string_view input, std::vector<std::optional<std::string>>* groups) const;

private:
    std::shared_ptr<const icu::RegexPattern> m_pattern;
};

// Rewrites the ECMAScript constructs whose meaning differs in ICU's syntax;
// nullopt for syntax ECMAScript rejects but ICU would accept.
std::optional<std::string> ecmascript_to_icu(std::string_view source);

} // namespace zelvani::url
