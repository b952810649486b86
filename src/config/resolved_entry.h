#pragma once

#include "config/call_origin.h"
#include "url/url_pattern.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::config {

// Which origins a grant is for: local content, or remote pages whose full URL
// matches one URL pattern. The pattern is shared by every entry resolved from
// the same capability, so copying entries stays cheap.
class ExecutionContext {
public:
    static ExecutionContext local() { return ExecutionContext(); }
    static ExecutionContext remote(std::string pattern_text, url::UrlPattern pattern);

    bool is_local() const { return m_pattern == nullptr; }
    // The pattern as the capability wrote it; empty for local content.
    const std::string& pattern_text() const { return m_pattern_text; }

    // Local matches local only; remote matches a remote page whose URL the
    // pattern accepts. Never the one for the other.
    bool matches(const CallOrigin& origin) const;

private:
    ExecutionContext() = default;

    std::string m_pattern_text;
    std::shared_ptr<const url::UrlPattern> m_pattern;
};

// One grant (or denial) of one command.
struct ResolvedEntry {
    ExecutionContext context;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    // Key of the scope values that go with the command; absent when the
    // permission carries none.
    std::optional<std::uint64_t> scope_id;

    // Web view patterns are tried first; one match of either kind suffices.
    bool matches_labels(std::string_view window_label, std::string_view webview_label) const;
};

} // namespace zelvani::config
