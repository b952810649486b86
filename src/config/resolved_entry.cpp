/*
 * Decides whether a stored entry applies to a call, by its origin and by its labels. The two tests
 * are separate, so a caller can use the origin alone.
 */
#include "config/resolved_entry.h"

#include "config/label_glob.h"

#include <algorithm>

namespace zelvani::config {

ExecutionContext ExecutionContext::remote(std::string pattern_text, url::UrlPattern pattern)
{
    ExecutionContext context;
    context.m_pattern_text = std::move(pattern_text);
    context.m_pattern = std::make_shared<const url::UrlPattern>(std::move(pattern));
    return context;
}

bool ExecutionContext::matches(const CallOrigin& origin) const
{
    const url::Url* page = origin.url();
    // A null pattern is what marks a local context.
    if (m_pattern == nullptr)
        return page == nullptr;
    return page != nullptr && m_pattern->test(*page);
}

bool ResolvedEntry::matches_labels(std::string_view window_label, std::string_view webview_label) const
{
    const auto matches = [](std::string_view label) {
        return [label](const std::string& pattern) { return label_matches(pattern, label); };
    };
    // An empty list matches nothing, so an entry with neither kind of pattern fits no call.
    return std::ranges::any_of(webviews, matches(webview_label)) || std::ranges::any_of(windows, matches(window_label));
}

} // namespace zelvani::config
