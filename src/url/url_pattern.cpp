/*
 * Compiles eight URL component patterns into one shared, constant object and matches URLs, strings
 * or component dictionaries against it. The string form of create() ends in the dictionary form,
 * which fills gaps with wildcards, compiles protocol to port first, and only then picks the
 * pathname rules from what the compiled protocol matches. The test() and exec() overloads reduce
 * their input to eight string views in a fixed order and pass them to test_inputs() or
 * exec_inputs(). Those views own nothing, so the Url or init behind them has to stay alive until
 * matching is done.
 */
#include "url/url_pattern.h"

#include <array>

#include "constructor_string_parser.h"
#include "pattern_canonicalize.h"
#include "pattern_component.h"
#include "pattern_init.h"
#include "url_record.h"

namespace zelvani::url {

struct CompiledUrlPattern {
    // protocol, username, password, hostname, port, pathname, search, hash
    std::array<PatternComponent, 8> components;
};

namespace {

// The same numbering underlies the compiled components, the arrays from inputs_of() and the result
// targets in exec_inputs(), so a change of order has to be made in all of them.
constexpr std::size_t protocol_index = 0, username_index = 1, password_index = 2, hostname_index = 3, port_index = 4,
                      pathname_index = 5, search_index = 6, hash_index = 7;

constexpr ParseError base_url_required { "a relative pattern needs a base URL" };
constexpr ParseError unexpected_base_url { "a base URL cannot be given separately from a component pattern" };

// Looks at the first two characters only: "[::1]", "{[::1]}" and "\[::1]" count as IPv6, "{a["
// does not. The length check keeps input[1] in range.
bool hostname_pattern_is_ipv6(std::string_view input)
{
    if (input.size() < 2) {
        return false;
    }
    return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

std::expected<UrlPattern, std::string> failure(ParseError error)
{
    return std::unexpected(std::string(error.message));
}

// The eight component strings a URL or an init yields for matching.
using ComponentInputs = std::array<std::string_view, 8>;

// An absent query or fragment is matched as if it were empty.
ComponentInputs inputs_of(const Url& url)
{
    return { url.scheme(),
             url.username(),
             url.password(),
             url.hostname(),
             url.port(),
             url.pathname(),
             url.query().value_or(std::string_view()),
             url.fragment().value_or(std::string_view()) };
}

ComponentInputs inputs_of(const UrlPatternInit& init)
{
    // The parameter has to stay a reference: with a by-value optional the returned view would
    // point into a destroyed copy.
    const auto get = [](const std::optional<std::string>& value) {
        return value ? std::string_view(*value) : std::string_view();
    };
    return { get(init.protocol), get(init.username), get(init.password), get(init.hostname),
             get(init.port),     get(init.pathname), get(init.search),   get(init.hash) };
}

} // namespace

std::expected<UrlPattern, std::string> UrlPattern::create(std::string_view pattern,
                                                          std::optional<std::string_view> base_url,
                                                          UrlPatternOptions options)
{
    auto init = parse_constructor_string(pattern);
    if (!init) {
        return failure(init.error());
    }
    // Tested before the base is stored, since a pattern without its own protocol is acceptable
    // only if a base can supply one.
    if (!base_url && !init->protocol) {
        return failure(base_url_required);
    }
    if (base_url) {
        init->base_url = std::string(*base_url);
    }
    return create(*init, options);
}

std::expected<UrlPattern, std::string> UrlPattern::create(const UrlPatternInit& init, UrlPatternOptions options)
{
    auto processed = process_init(init, InitKind::pattern);
    if (!processed) {
        return failure(processed.error());
    }
    // Fields still unset after processing become "*", so what the caller leaves open accepts any
    // value. The fill also makes the unconditional dereferences below valid.
    for (auto* field : { &processed->protocol, &processed->username, &processed->password, &processed->hostname,
                         &processed->port, &processed->pathname, &processed->search, &processed->hash }) {
        if (!*field) {
            *field = "*";
        }
    }
    if (is_special_scheme(*processed->protocol)) {
        const std::uint16_t port = default_port(*processed->protocol);
        if (port != 0 && *processed->port == std::to_string(port)) {
            processed->port = "";
        }
    }

    auto compiled = std::make_shared<CompiledUrlPattern>();
    auto& c = compiled->components;
    // ignore_case reaches only pathname, search and hash; the five leading steps take fixed
    // options.
    const PatternOptions case_options { '\0', '\0', options.ignore_case };
    // Holds a reference into `processed`, which therefore must not be changed or moved while the
    // steps are in use.
    struct Step {
        std::size_t index;
        const std::string& input;
        EncodingCallback encode;
        PatternOptions options;
    };
    const Step leading[] = {
        { protocol_index, *processed->protocol, canonicalize_protocol, default_options },
        { username_index, *processed->username, canonicalize_username, default_options },
        { password_index, *processed->password, canonicalize_password, default_options },
        { hostname_index, *processed->hostname,
          hostname_pattern_is_ipv6(*processed->hostname) ? canonicalize_ipv6_hostname
                                                         : canonicalize_hostname_without_protocol,
          hostname_options },
        { port_index, *processed->port, canonicalize_port_without_protocol, default_options },
    };
    // The first component that fails to compile ends creation, and the partly filled object is
    // released with its pointer.
    for (const Step& step : leading) {
        auto component = PatternComponent::compile(step.input, step.encode, step.options);
        if (!component) {
            return failure(component.error());
        }
        c[step.index] = std::move(*component);
    }
    // Which pathname rules apply depends on whether the protocol pattern can
    // match a special scheme.
    bool special = false;
    // Needs the protocol slot filled by the loop above. A "*" protocol matches "ftp" at once and
    // selects the special rules, while "data" matches none of the six and leaves the pathname
    // opaque.
    for (std::string_view scheme : { "ftp", "file", "http", "https", "ws", "wss" }) {
        special = special || c[protocol_index].match(scheme, nullptr);
    }
    // Built only now because both the encoder and the options of the pathname depend on `special`;
    // only the special case treats "/" as a separator.
    const Step trailing[] = {
        { pathname_index, *processed->pathname, special ? canonicalize_pathname : canonicalize_opaque_pathname,
          special ? PatternOptions { '/', '/', options.ignore_case } : case_options },
        { search_index, *processed->search, canonicalize_search, case_options },
        { hash_index, *processed->hash, canonicalize_hash, case_options },
    };
    for (const Step& step : trailing) {
        auto component = PatternComponent::compile(step.input, step.encode, step.options);
        if (!component) {
            return failure(component.error());
        }
        c[step.index] = std::move(*component);
    }
    return UrlPattern(std::move(compiled));
}

std::string_view UrlPattern::protocol() const
{
    return m_compiled->components[protocol_index].pattern_string();
}
std::string_view UrlPattern::username() const
{
    return m_compiled->components[username_index].pattern_string();
}
std::string_view UrlPattern::password() const
{
    return m_compiled->components[password_index].pattern_string();
}
std::string_view UrlPattern::hostname() const
{
    return m_compiled->components[hostname_index].pattern_string();
}
// A default port that create() blanked does not show up here: "https" with "443" was compiled from
// an empty port.
std::string_view UrlPattern::port() const
{
    return m_compiled->components[port_index].pattern_string();
}
std::string_view UrlPattern::pathname() const
{
    return m_compiled->components[pathname_index].pattern_string();
}
std::string_view UrlPattern::search() const
{
    return m_compiled->components[search_index].pattern_string();
}
std::string_view UrlPattern::hash() const
{
    return m_compiled->components[hash_index].pattern_string();
}

bool UrlPattern::has_regexp_groups() const
{
    for (const PatternComponent& component : m_compiled->components) {
        if (component.has_regexp_groups()) {
            return true;
        }
    }
    return false;
}

namespace {

// All eight components have to match, and the first mismatch ends the loop. The null argument
// means no groups are collected.
bool test_inputs(const CompiledUrlPattern& compiled, const ComponentInputs& inputs)
{
    // Cheapest components first: most mismatches are decided by the
    // protocol, hostname or port.
    constexpr std::array<std::size_t, 8> order { protocol_index, hostname_index, port_index,   pathname_index,
                                                 username_index, password_index, search_index, hash_index };
    for (std::size_t index : order) {
        if (!compiled.components[index].match(inputs[index], nullptr)) {
            return false;
        }
    }
    return true;
}

// Matches in two passes: test_inputs() settles whether there is a result at all, then each
// component is matched again to collect its groups. That is why the return value of the second
// match() is ignored.
std::optional<UrlPatternResult> exec_inputs(const CompiledUrlPattern& compiled, const ComponentInputs& inputs,
                                            std::vector<UrlPatternInput> given)
{
    if (!test_inputs(compiled, inputs)) {
        return std::nullopt;
    }
    UrlPatternResult result;
    result.inputs = std::move(given);
    // Listed in index order, so that targets[index] belongs to components[index] and
    // inputs[index].
    std::array<UrlPatternComponentResult*, 8> targets { &result.protocol, &result.username, &result.password,
                                                        &result.hostname, &result.port,     &result.pathname,
                                                        &result.search,   &result.hash };
    // Shared by all eight rounds. Its strings are moved out each time, so the loop relies on
    // match() setting the contents afresh for each component.
    std::vector<std::optional<std::string>> groups;
    for (std::size_t index = 0; index < 8; ++index) {
        const PatternComponent& component = compiled.components[index];
        component.match(inputs[index], &groups);
        UrlPatternComponentResult& target = *targets[index];
        target.input = inputs[index];
        const auto& names = component.group_names();
        target.groups.reserve(groups.size());
        // Names and groups are paired by position, stopping at the shorter list.
        for (std::size_t g = 0; g < groups.size() && g < names.size(); ++g) {
            target.groups.emplace_back(names[g], std::move(groups[g]));
        }
    }
    return result;
}

} // namespace

bool UrlPattern::test(const Url& url) const
{
    return test_inputs(*m_compiled, inputs_of(url));
}

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base_url) const
{
    std::optional<Url> base;
    if (base_url) {
        auto parsed = Url::parse(*base_url);
        if (!parsed) {
            return false;
        }
        base = std::move(*parsed);
    }
    // The parser gets a pointer into the local optional, so `base` must outlive this call. A null
    // pointer means the input has to parse on its own.
    const auto url = Url::parse(input, base ? &*base : nullptr);
    return url && test(*url);
}

bool UrlPattern::test(const UrlPatternInit& input) const
{
    // Processed as URL values, not as pattern text as in create(). The named local keeps the
    // strings alive that inputs_of() points into.
    const auto processed = process_init(input, InitKind::url);
    return processed && test_inputs(*m_compiled, inputs_of(*processed));
}

std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const
{
    // UrlPatternInput has no Url alternative, so the result records the serialised URL as its
    // single input.
    return exec_inputs(*m_compiled, inputs_of(url), { std::string(url.href()) });
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input, std::optional<std::string_view> base_url) const
{
    std::optional<Url> base;
    // Records the input first and the base second, so the result lists one or two entries in the
    // order of the arguments.
    std::vector<UrlPatternInput> given { std::string(input) };
    if (base_url) {
        auto parsed = Url::parse(*base_url);
        if (!parsed) {
            return std::nullopt;
        }
        base = std::move(*parsed);
        given.emplace_back(std::string(*base_url));
    }
    const auto url = Url::parse(input, base ? &*base : nullptr);
    if (!url) {
        return std::nullopt;
    }
    return exec_inputs(*m_compiled, inputs_of(*url), std::move(given));
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const
{
    const auto processed = process_init(input, InitKind::url);
    if (!processed) {
        return std::nullopt;
    }
    // Reports the dictionary as the caller gave it, not the processed one that was matched.
    return exec_inputs(*m_compiled, inputs_of(*processed), { input });
}

std::expected<std::optional<UrlPatternResult>, std::string> UrlPattern::match(
    const UrlPatternInput& input, std::optional<std::string_view> base_url) const
{
    // Only a dictionary with a separate base is an error. An input that cannot be parsed comes
    // back from exec() as an empty optional, just like a plain non-match.
    if (const auto* init = std::get_if<UrlPatternInit>(&input)) {
        if (base_url) {
            return std::unexpected(std::string(unexpected_base_url.message));
        }
        return exec(*init);
    }
    return exec(std::get<std::string>(input), base_url);
}

} // namespace zelvani::url
