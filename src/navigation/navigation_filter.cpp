#include "navigation/navigation_filter.h"

#include "navigation/navigation_policy.h"

#include <nlohmann/json.hpp>

namespace zelvani::navigation {

namespace {

// A JSON string of `text`, escaped by the JSON library: the patterns hold
// ASCII only (origins are ASCII-serialised), but whatever they hold, they
// stay one string of the rule list.
std::string json_string(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string allow_rule(const std::string& pattern)
{
    return R"({"trigger":{"url-filter":)" + json_string(pattern)
        + R"(,"resource-type":["document"],"load-context":["top-frame"]},"action":{"type":"ignore-previous-rules"}})";
}

} // namespace

std::string literal_url_filter(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '.':
        case '*':
        case '+':
        case '?':
        case '(':
        case ')':
        case '[':
        case ']':
        case '{':
        case '}':
        case '|':
        case '^':
        case '$':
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

std::string navigation_filter_rules(const std::vector<std::string>& allowed_origins)
{
    // An address may carry a user name and password before its host (the
    // application address keeps those of the server address); origins never
    // do. The engine matches the whole address, so every pattern lets a user
    // part through: anything up to the first "@" that holds none of the
    // characters that end the authority, which the engine's URLs always
    // percent-encode there.
    const std::string user_part = "([^/?#@]*@)?";
    std::string rules = "[";
    rules += R"({"trigger":{"url-filter":"^https?:","resource-type":["document"],"load-context":["top-frame"]},)"
             R"("action":{"type":"block"}})";
    // Any scheme and port of the local-content host stays local.
    rules += "," + allow_rule("^https?://" + user_part + literal_url_filter(local_content_host) + "(:[0-9]+)?/");
    for (const std::string& origin : allowed_origins) {
        // An origin's URLs go on with "/" (the path of every http(s) URL
        // starts with one), which keeps "https://app.example" from also
        // matching "https://app.example.evil" or another port.
        if (!origin.starts_with("http://") && !origin.starts_with("https://"))
            continue;
        const std::size_t host = origin.find("://") + 3;
        const std::string scheme_part = literal_url_filter(origin.substr(0, host));
        rules += "," + allow_rule("^" + scheme_part + user_part + literal_url_filter(origin.substr(host)) + "/");
    }
    return rules + "]";
}

} // namespace zelvani::navigation
