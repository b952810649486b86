// Runs every case of the web-platform-tests URL Pattern table, following
// the checks of wpt's own harness (urlpatterntests.js).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "conformance_data.h"
#include "url/url.h"
#include "url/url_pattern.h"

namespace zelvani::url {
namespace {

using nlohmann::json;

constexpr const char* components[] = { "protocol", "username", "password", "hostname",
                                       "port",     "pathname", "search",   "hash" };

// Cases the regex engine cannot run the way ECMAScript does, keyed by the
// pattern argument list as JSON, with the reason.
const std::map<std::string, std::string>& skip_list()
{
    static const std::map<std::string, std::string> skips {
        { R"([{"pathname":"*{}**?"}])",
          "ECMAScript leaves an optional group that could only match the empty string undefined "
          "(empty iterations of a quantified group are rejected); ICU captures \"\" instead" },
    };
    return skips;
}

UrlPatternInit to_init(const json& object)
{
    UrlPatternInit init;
    const auto get = [&](const char* key) -> std::optional<std::string> {
        if (object.contains(key)) {
            return object[key].get<std::string>();
        }
        return std::nullopt;
    };
    init.protocol = get("protocol");
    init.username = get("username");
    init.password = get("password");
    init.hostname = get("hostname");
    init.port = get("port");
    init.pathname = get("pathname");
    init.search = get("search");
    init.hash = get("hash");
    init.base_url = get("baseURL");
    return init;
}

std::optional<std::string> init_field(const UrlPatternInit& init, std::string_view name)
{
    if (name == "protocol")
        return init.protocol;
    if (name == "username")
        return init.username;
    if (name == "password")
        return init.password;
    if (name == "hostname")
        return init.hostname;
    if (name == "port")
        return init.port;
    if (name == "pathname")
        return init.pathname;
    if (name == "search")
        return init.search;
    return init.hash;
}

std::string_view pattern_field(const UrlPattern& pattern, std::string_view name)
{
    if (name == "protocol")
        return pattern.protocol();
    if (name == "username")
        return pattern.username();
    if (name == "password")
        return pattern.password();
    if (name == "hostname")
        return pattern.hostname();
    if (name == "port")
        return pattern.port();
    if (name == "pathname")
        return pattern.pathname();
    if (name == "search")
        return pattern.search();
    return pattern.hash();
}

const UrlPatternComponentResult& result_field(const UrlPatternResult& result, std::string_view name)
{
    if (name == "protocol")
        return result.protocol;
    if (name == "username")
        return result.username;
    if (name == "password")
        return result.password;
    if (name == "hostname")
        return result.hostname;
    if (name == "port")
        return result.port;
    if (name == "pathname")
        return result.pathname;
    if (name == "search")
        return result.search;
    return result.hash;
}

std::expected<UrlPattern, std::string> construct(const json& args)
{
    if (args.empty()) {
        return UrlPattern::create(UrlPatternInit {});
    }
    UrlPatternOptions options;
    std::optional<std::string> base;
    // Web IDL overload resolution: with three arguments the second is
    // always the base URL (an object stringifies to "[object Object]").
    if (args.size() >= 3) {
        base = args[1].is_string() ? args[1].get<std::string>() : std::string("[object Object]");
        if (args[2].is_object()) {
            options.ignore_case = args[2].value("ignoreCase", false);
        }
    } else if (args.size() == 2) {
        if (args[1].is_string()) {
            base = args[1].get<std::string>();
        } else {
            options.ignore_case = args[1].value("ignoreCase", false);
        }
    }
    if (args[0].is_string()) {
        return UrlPattern::create(args[0].get<std::string>(), base, options);
    }
    if (base) {
        return std::unexpected(std::string("a base URL cannot be given separately from a component pattern"));
    }
    return UrlPattern::create(to_init(args[0]), options);
}

bool has_empty_component(const json& entry, std::string_view component)
{
    if (!entry.contains("exactly_empty_components")) {
        return false;
    }
    for (const json& name : entry.at("exactly_empty_components")) {
        if (name.get<std::string>() == component) {
            return true;
        }
    }
    return false;
}

// The pattern string wpt expects when the case does not list one.
std::string default_expected(const json& entry, std::string_view component)
{
    const json& args = entry.at("pattern");
    if (has_empty_component(entry, component)) {
        return "";
    }
    const bool dictionary = !args.empty() && args[0].is_object();
    if (dictionary && args[0].contains(component) && !args[0].at(std::string(component)).get<std::string>().empty()) {
        return args[0].at(std::string(component)).get<std::string>();
    }
    static const std::map<std::string_view, std::vector<const char*>> earlier {
        { "protocol", {} },
        { "hostname", { "protocol" } },
        { "port", { "protocol", "hostname" } },
        { "username", {} },
        { "password", {} },
        { "pathname", { "protocol", "hostname", "port" } },
        { "search", { "protocol", "hostname", "port", "pathname" } },
        { "hash", { "protocol", "hostname", "port", "pathname", "search" } },
    };
    if (dictionary) {
        for (const char* name : earlier.at(component)) {
            if (args[0].contains(name)) {
                return "*";
            }
        }
    }
    std::optional<Url> base;
    if (dictionary && args[0].contains("baseURL")) {
        base = Url::parse(args[0].at("baseURL").get<std::string>()).value();
    } else if (args.size() > 1 && args[1].is_string()) {
        base = Url::parse(args[1].get<std::string>()).value();
    }
    if (base && component != "username" && component != "password") {
        if (component == "protocol")
            return std::string(base->scheme());
        if (component == "hostname")
            return std::string(base->hostname());
        if (component == "port")
            return std::string(base->port());
        if (component == "pathname")
            return std::string(base->pathname());
        if (component == "search")
            return std::string(base->search().empty() ? "" : base->search().substr(1));
        return std::string(base->hash().empty() ? "" : base->hash().substr(1));
    }
    return "*";
}

std::optional<std::string> check_groups(const json& expected, const UrlPatternComponentResult& actual)
{
    std::map<std::string, std::optional<std::string>> want;
    for (const auto& [key, value] : expected.at("groups").items()) {
        want[key] = value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
    }
    std::map<std::string, std::optional<std::string>> got(actual.groups.begin(), actual.groups.end());
    if (want != got || got.size() != actual.groups.size()) {
        std::string text = "groups differ; got {";
        for (const auto& [key, value] : actual.groups) {
            text += key + ": " + (value ? "\"" + *value + "\"" : "undefined") + ", ";
        }
        return text + "} expected " + expected.at("groups").dump();
    }
    if (expected.at("input").get<std::string>() != actual.input) {
        return "input: expected " + expected.at("input").dump() + " got \"" + actual.input + "\"";
    }
    return std::nullopt;
}

std::optional<std::string> run_pattern_case(const json& entry)
{
    const auto pattern = construct(entry.at("pattern"));
    // Most cases carry no "expected_obj"; a const object must not be read
    // with operator[] at a key it lacks.
    const json expected_obj = entry.value("expected_obj", json::object());
    if (expected_obj == "error") {
        if (pattern) {
            return "expected construction to fail";
        }
        return std::nullopt;
    }
    if (!pattern) {
        return "construction failed: " + pattern.error();
    }
    for (const char* component : components) {
        const std::string expected = expected_obj.contains(component) ? expected_obj.at(component).get<std::string>()
                                                                      : default_expected(entry, component);
        if (pattern_field(*pattern, component) != expected) {
            return std::string("pattern ") + component + ": expected \"" + expected + "\" got \""
                + std::string(pattern_field(*pattern, component)) + "\"";
        }
    }
    if (!entry.contains("expected_match")) {
        return std::nullopt;
    }
    const json& inputs = entry.value("inputs", json::array());
    const UrlPatternInput input = inputs.empty() ? UrlPatternInput(UrlPatternInit {})
        : inputs[0].is_string()                  ? UrlPatternInput(inputs[0].get<std::string>())
                                                 : UrlPatternInput(to_init(inputs[0]));
    const std::optional<std::string> base = inputs.size() > 1 ? std::optional<std::string>(inputs[1].get<std::string>())
                                                              : std::nullopt;
    const auto matched = pattern->match(input, base);
    const json& expected_match = entry.at("expected_match");
    if (expected_match == "error") {
        return matched ? std::optional<std::string>("expected test/exec to fail") : std::nullopt;
    }
    if (!matched) {
        return "exec failed: " + matched.error();
    }
    // test() must agree with exec().
    const bool tested = std::holds_alternative<std::string>(input) ? pattern->test(std::get<std::string>(input), base)
                                                                   : pattern->test(std::get<UrlPatternInit>(input));
    if (tested != !expected_match.is_null()) {
        return "test() returned " + std::string(tested ? "true" : "false");
    }
    if (expected_match.is_null()) {
        return matched->has_value() ? std::optional<std::string>("expected no match") : std::nullopt;
    }
    if (!matched->has_value()) {
        return "expected a match";
    }
    const UrlPatternResult& result = **matched;
    const json& expected_inputs = expected_match.contains("inputs") ? expected_match.at("inputs") : inputs;
    if (result.inputs.size() != expected_inputs.size()) {
        return "inputs size differs";
    }
    for (std::size_t i = 0; i < result.inputs.size(); ++i) {
        if (const auto* text = std::get_if<std::string>(&result.inputs[i])) {
            if (!expected_inputs[i].is_string() || *text != expected_inputs[i].get<std::string>()) {
                return "inputs differ";
            }
            continue;
        }
        const UrlPatternInit expected_init = to_init(expected_inputs[i]);
        for (const char* component : components) {
            if (init_field(std::get<UrlPatternInit>(result.inputs[i]), component)
                != init_field(expected_init, component)) {
                return "inputs differ";
            }
        }
    }
    for (const char* component : components) {
        json expected = expected_match.contains(component) ? expected_match.at(component) : json();
        if (expected.is_null()) {
            expected = { { "input", "" }, { "groups", json::object() } };
            if (!has_empty_component(entry, component)) {
                expected["groups"]["0"] = "";
            }
        }
        if (const auto problem = check_groups(expected, result_field(result, component))) {
            return std::string("exec ") + component + ": " + *problem;
        }
    }
    return std::nullopt;
}

TEST(UrlPatternConformance, EveryUrlPatternTestDataCase)
{
    const json table = test::load_wpt("urlpatterntestdata.json");
    int passed = 0;
    int skipped = 0;
    int failed = 0;
    for (const json& entry : table) {
        const std::string key = entry.at("pattern").dump();
        if (const auto skip = skip_list().find(key); skip != skip_list().end()) {
            ++skipped;
            continue;
        }
        if (const auto problem = run_pattern_case(entry)) {
            ++failed;
            ADD_FAILURE() << "pattern " << key << " inputs " << entry.value("inputs", json()).dump() << ": "
                          << *problem;
        } else {
            ++passed;
        }
    }
    test::report_counts("urlpatterntestdata", passed, skipped, failed);
}

} // namespace
} // namespace zelvani::url
