#include "app/navigation_filter.h"

#include "app/navigation_policy.h"

namespace zelvani::app {

namespace {

// JSON string contents; the patterns hold ASCII only (origins are
// ASCII-serialised), but a backslash and a quote must be escaped.
std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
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
    std::string rules = "[";
    rules += R"({"trigger":{"url-filter":"^https?:","resource-type":["document"],"load-context":["top-frame"]},)"
             R"("action":{"type":"block"}})";
    // Any scheme and port of the local-content host stays local.
    rules += "," + allow_rule("^https?://" + literal_url_filter(local_content_host) + "[:/]");
    for (const std::string& origin : allowed_origins) {
        // An origin's URLs go on with "/" (the path of every http(s) URL
        // starts with one), which keeps "https://app.example" from also
        // matching "https://app.example.evil".
        if (origin.starts_with("http://") || origin.starts_with("https://"))
            rules += "," + allow_rule("^" + literal_url_filter(origin) + "/");
    }
    return rules + "]";
}

} // namespace zelvani::app
