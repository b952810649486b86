#pragma once

#include "url/url.h"

#include <optional>
#include <utility>

namespace zelvani::config {

// Where a page call comes from: the shell's own compiled-in pages, or a remote
// page identified by its full URL. The invoke handling classifies each call;
// the command authority matches it against the grants' execution contexts.
class CallOrigin {
public:
    static CallOrigin local() { return CallOrigin(std::nullopt); }
    static CallOrigin remote(url::Url page_url) { return CallOrigin(std::move(page_url)); }

    bool is_local() const { return !m_url.has_value(); }
    // The page's full URL for a remote call; null for local content.
    const url::Url* url() const { return m_url ? &*m_url : nullptr; }

private:
    explicit CallOrigin(std::optional<url::Url> page_url) : m_url(std::move(page_url)) {}

    std::optional<url::Url> m_url;
};

} // namespace zelvani::config
