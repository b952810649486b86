// URL parsing and pattern matching over the conformance inputs, the two
// operations that run on every navigation and every page call.
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "url/url.h"
#include "url/url_pattern.h"

namespace {

using nlohmann::json;
using zelvani::url::Url;
using zelvani::url::UrlPattern;
using zelvani::url::UrlPatternInit;

// Unpaired surrogate escapes cannot become UTF-8; they are not needed for timing.
json load(const char* name)
{
    std::ifstream stream(std::string(ZELVANI_WPT_DATA) + "/" + name);
    std::string text;
    stream.seekg(0, std::ios::end);
    text.resize(static_cast<std::size_t>(stream.tellg()));
    stream.seekg(0, std::ios::beg);
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    for (std::size_t at = text.find("\\uD"); at != std::string::npos; at = text.find("\\uD", at + 1)) {
        text.replace(at, 6, "\\uFFFD");
    }
    return json::parse(text);
}

// The base is kept already parsed, so the timed loop pays for parsing the input only.
struct ParseCase {
    std::string input;
    std::optional<Url> base;
};

const std::vector<ParseCase>& parse_cases()
{
    // Built on the first call and shared by later ones, which keeps file reading and JSON parsing
    // out of the timed loops.
    static const std::vector<ParseCase> cases = [] {
        std::vector<ParseCase> out;
        for (const json& entry : load("urltestdata.json")) {
            // The test data mixes plain strings, used as remarks, with the case objects.
            if (!entry.is_object()) {
                continue;
            }
            ParseCase c { entry["input"].get<std::string>(), std::nullopt };
            // A null base, or one that does not parse, leaves the case in the list without a base.
            // operator[] on a const json does not insert, so each object needs both keys.
            if (entry["base"].is_string()) {
                if (auto base = Url::parse(entry["base"].get<std::string>())) {
                    c.base = std::move(*base);
                }
            }
            out.push_back(std::move(c));
        }
        return out;
    }();
    return cases;
}

UrlPatternInit to_init(const json& object)
{
    UrlPatternInit init;
    // A missing key becomes nullopt, which stays distinct from a key holding an empty string. A
    // value that is not a string makes get throw.
    auto get = [&](const char* key) {
        return object.contains(key) ? std::optional<std::string>(object[key].get<std::string>()) : std::nullopt;
    };
    // Matched by position. All nine values have the same type, so swapping two would still compile
    // and quietly build the wrong pattern.
    init = { get("protocol"), get("username"), get("password"), get("hostname"), get("port"),
             get("pathname"), get("search"),   get("hash"),     get("baseURL") };
    return init;
}

// Holds either input, with an optional base, or init. The benchmarks look at init first and
// dereference input when it is unset, so one of the two must be present.
struct PatternCase {
    UrlPattern pattern;
    std::optional<std::string> input;
    std::optional<std::string> base;
    std::optional<UrlPatternInit> init;
};

const std::vector<PatternCase>& pattern_cases()
{
    static const std::vector<PatternCase> cases = [] {
        std::vector<PatternCase> out;
        for (const json& entry : load("urlpatterntestdata.json")) {
            const json& args = entry["pattern"];
            // Starts as an error only to have a value; each branch below assigns the real result.
            std::expected<UrlPattern, std::string> pattern = std::unexpected(std::string());
            if (args.empty()) {
                pattern = UrlPattern::create(UrlPatternInit {});
            } else if (args[0].is_string()) {
                // A second argument that is not a string is passed over and the pattern is created
                // without a base.
                const std::optional<std::string> base = args.size() > 1 && args[1].is_string()
                    ? std::optional(args[1].get<std::string>())
                    : std::nullopt;
                pattern = UrlPattern::create(args[0].get<std::string>(), base);
            } else {
                pattern = UrlPattern::create(to_init(args[0]));
            }
            // Patterns that cannot be created and entries without inputs are left out, so they
            // count neither in the time nor in the item total.
            if (!pattern || !entry.contains("inputs") || entry["inputs"].empty()) {
                continue;
            }
            const json& inputs = entry["inputs"];
            PatternCase c { *pattern, std::nullopt, std::nullopt, std::nullopt };
            if (inputs[0].is_string()) {
                c.input = inputs[0].get<std::string>();
                if (inputs.size() > 1) {
                    c.base = inputs[1].get<std::string>();
                }
            } else {
                c.init = to_init(inputs[0]);
            }
            out.push_back(std::move(c));
        }
        return out;
    }();
    return cases;
}

void parse_url_test_data(benchmark::State& state)
{
    // Fetched before the loop, so the first call's loading is not timed.
    const auto& cases = parse_cases();
    for (auto _ : state) {
        for (const ParseCase& c : cases) {
            // Inputs that fail to parse stay in the run, so the figure covers the error paths too.
            auto url = Url::parse(c.input, c.base ? &*c.base : nullptr);
            benchmark::DoNotOptimize(url);
        }
    }
    // One iteration runs through the whole list, so the rate is per URL: 10 iterations over 800
    // cases would count as 8000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(parse_url_test_data);

void parse_typical_navigation(benchmark::State& state)
{
    for (auto _ : state) {
        auto url = Url::parse("https://app.example:8443/workspace/42/documents?sort=name&page=2#top");
        benchmark::DoNotOptimize(url);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parse_typical_navigation);

void test_pattern_test_data(benchmark::State& state)
{
    const auto& cases = pattern_cases();
    for (auto _ : state) {
        for (const PatternCase& c : cases) {
            // The result is not compared with the expected one; this measures time, not
            // conformance.
            const bool matched = c.init ? c.pattern.test(*c.init) : c.pattern.test(*c.input, c.base);
            benchmark::DoNotOptimize(matched);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(test_pattern_test_data);

void exec_pattern_test_data(benchmark::State& state)
{
    const auto& cases = pattern_cases();
    for (auto _ : state) {
        for (const PatternCase& c : cases) {
            // Same cases and same choice of arguments as the test() benchmark, so the two figures
            // can be compared directly.
            auto result = c.init ? c.pattern.exec(*c.init) : c.pattern.exec(*c.input, c.base);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(exec_pattern_test_data);

// The permission check: an origin pattern against an already parsed URL.
void test_origin_pattern_against_url(benchmark::State& state)
{
    // value() throws if parsing fails, so a broken literal stops the run instead of timing an
    // error.
    const auto pattern = UrlPattern::create("https://app.example:8443/*").value();
    const auto same = Url::parse("https://app.example:8443/api/open?x=1").value();
    // Differs from the other URL in the host alone.
    const auto other = Url::parse("https://evil.example:8443/api/open?x=1").value();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pattern.test(same));
        benchmark::DoNotOptimize(pattern.test(other));
    }
    // Two checks per iteration, one for each URL.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(test_origin_pattern_against_url);

void test_regexp_pattern_against_url(benchmark::State& state)
{
    // The custom groups bring regular expressions into the match: "open" fits [a-z]+ and "1234"
    // fits \d+, so both groups have to run over real text.
    const auto pattern = UrlPattern::create("https://app.example/api/:command([a-z]+)/:id(\\d+)").value();
    const auto url = Url::parse("https://app.example/api/open/1234").value();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pattern.test(url));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(test_regexp_pattern_against_url);

void create_origin_pattern(benchmark::State& state)
{
    // Each round also includes destroying the pattern, which goes out of scope at the end of the
    // body.
    for (auto _ : state) {
        auto pattern = UrlPattern::create("https://app.example:8443/*");
        benchmark::DoNotOptimize(pattern);
    }
}
BENCHMARK(create_origin_pattern);

} // namespace

BENCHMARK_MAIN();
