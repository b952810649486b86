#pragma once

#include "config/call_origin.h"
#include "url/url.h"

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// Schemes besides the local-content one whose pages count as the shell's
// own content. Thread-safe: the application adds while pages may call.
class ContentSchemes {
public:
    void add(std::string scheme)
    {
        std::lock_guard lock(m_mutex);
        m_schemes.insert(std::move(scheme));
    }
    bool contains(std::string_view scheme) const
    {
        std::lock_guard lock(m_mutex);
        return m_schemes.contains(scheme);
    }

private:
    mutable std::mutex m_mutex;
    std::set<std::string, std::less<>> m_schemes;
};

// Local content when the URL is on the local-content origin's scheme and
// host (whatever its port), or on an additional content scheme; otherwise a
// remote page, named by its full URL.
config::CallOrigin classify_call_origin(const url::Url& origin_url, const ContentSchemes& extra_schemes);

} // namespace zelvani::bridge
