// Runs every case of the web-platform-tests URL parsing table.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "conformance_data.h"
#include "url/url.h"

namespace zelvani::url {
namespace {

using nlohmann::json;

std::string describe(const json& entry)
{
    std::string text = "input " + entry["input"].dump();
    if (!entry["base"].is_null()) {
        text += " base " + entry["base"].dump();
    }
    return text;
}

// Returns an explanation of the first mismatch, or nullopt when the case passes.
std::optional<std::string> run_case(const json& entry)
{
    std::optional<Url> base;
    if (entry["base"].is_string()) {
        auto parsed = Url::parse(entry["base"].get<std::string>());
        if (!parsed) {
            return "base failed to parse: " + parsed.error();
        }
        base = std::move(*parsed);
    }
    const auto input = entry["input"].get<std::string>();
    const auto url = Url::parse(input, base ? &*base : nullptr);
    if ((entry.contains("failure") && entry["failure"] == true)) {
        if (url) {
            return "expected failure, got " + std::string(url->href());
        }
        if (url.error().empty()) {
            return "failure without a message";
        }
        // relativeTo only marks inputs that fail for want of a base (wpt
        // uses it to skip them where a document base applies); those inputs
        // do parse against such a base, so there is nothing more to check.
        return std::nullopt;
    }
    if (!url) {
        return "unexpected failure: " + url.error();
    }
    const std::pair<const char*, std::string_view> fields[] = {
        { "href", url->href() },         { "protocol", url->protocol() }, { "username", url->username() },
        { "password", url->password() }, { "host", url->host() },         { "hostname", url->hostname() },
        { "port", url->port() },         { "pathname", url->pathname() }, { "search", url->search() },
        { "hash", url->hash() },
    };
    for (const auto& [name, actual] : fields) {
        if (entry.contains(name) && entry[name].get<std::string>() != actual) {
            return std::string(name) + ": expected " + entry[name].dump() + ", got \"" + std::string(actual) + "\"";
        }
    }
    if (entry.contains("origin") && entry["origin"].get<std::string>() != url->origin()) {
        return "origin: expected " + entry["origin"].dump() + ", got \"" + url->origin() + "\"";
    }
    // Re-parsing the serialisation must be a fixed point.
    if (auto again = Url::parse(url->href()); !again || again->href() != url->href()) {
        return "href does not re-parse to itself";
    }
    return std::nullopt;
}

TEST(UrlConformance, EveryUrlTestDataCasePasses)
{
    const json table = test::load_wpt("urltestdata.json");
    int passed = 0;
    int failed = 0;
    for (const json& entry : table) {
        if (!entry.is_object()) {
            continue; // comment strings
        }
        if (const auto problem = run_case(entry)) {
            ++failed;
            ADD_FAILURE() << describe(entry) << ": " << *problem;
        } else {
            ++passed;
        }
    }
    test::report_counts("urltestdata", passed, 0, failed);
}

} // namespace
} // namespace zelvani::url
