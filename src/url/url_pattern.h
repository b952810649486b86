#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "url/url.h"

namespace zelvani::url {

struct UrlPatternInit {
    std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash, base_url;
};

struct UrlPatternOptions {
    bool ignore_case = false;
};

struct UrlPatternComponentResult {
    std::string input;
    // In group order; nullopt for a group that did not take part in the match.
    std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

// What test()/exec() were given: a URL string or a component dictionary.
using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternResult {
    std::vector<UrlPatternInput> inputs;
    UrlPatternComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

struct CompiledUrlPattern;

// A URL pattern by the WHATWG URL Pattern Standard. Immutable after
// creation; copies share the compiled state, and test/exec may be called
// from several threads at once.
class UrlPattern {
public:
    static std::expected<UrlPattern, std::string> create(std::string_view pattern,
                                                         std::optional<std::string_view> base_url = std::nullopt,
                                                         UrlPatternOptions options = {});
    static std::expected<UrlPattern, std::string> create(const UrlPatternInit& init, UrlPatternOptions options = {});

    // The normalised pattern string of each component.
    std::string_view protocol() const;
    std::string_view username() const;
    std::string_view password() const;
    std::string_view hostname() const;
    std::string_view port() const;
    std::string_view pathname() const;
    std::string_view search() const;
    std::string_view hash() const;
    bool has_regexp_groups() const;

    bool test(const Url& url) const;
    // A string that does not parse (against the base, when given) matches nothing.
    bool test(std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const;
    // Components missing from `input` are matched as "" (or taken from its base_url).
    bool test(const UrlPatternInit& input) const;

    std::optional<UrlPatternResult> exec(const Url& url) const;
    std::optional<UrlPatternResult> exec(std::string_view input,
                                         std::optional<std::string_view> base_url = std::nullopt) const;
    std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

    // The web API's form, where a dictionary input with a separate base URL
    // is an error rather than a non-match.
    std::expected<std::optional<UrlPatternResult>, std::string> match(const UrlPatternInput& input,
                                                                      std::optional<std::string_view> base_url) const;

private:
    explicit UrlPattern(std::shared_ptr<const CompiledUrlPattern> compiled) : m_compiled(std::move(compiled)) {}

    std::shared_ptr<const CompiledUrlPattern> m_compiled;
};

} // namespace zelvani::url
