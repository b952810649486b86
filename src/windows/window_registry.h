#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The toolkit's types, named but not included: this registry only holds the
// pointers, and only glue code on the main thread looks behind them.
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace zelvani::windows {

class WebAppView;

struct WindowEntry {
    GtkWindow* window = nullptr;
    WebKitWebView* webview = nullptr; // the window's own web view
    std::string webview_label;
    WebAppView* view = nullptr; // its bars, keys and handlers (web_app_view_gtk.h)
};

// The windows that exist, by label. Any thread may ask whether a label
// exists; the pointers are for the main thread alone, where windows are
// added and removed.
class WindowRegistry {
public:
    void add(std::string label, WindowEntry entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.insert_or_assign(std::move(label), entry);
    }

    void remove(std::string_view label)
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_entries.find(std::string(label)); found != m_entries.end())
            m_entries.erase(found);
    }

    std::optional<WindowEntry> find(std::string_view label) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(std::string(label));
        if (found == m_entries.end())
            return std::nullopt;
        return found->second;
    }

    // The view object of the window whose web view is `webview`, if any.
    // Main thread only.
    WebAppView* view_of(const WebKitWebView* webview) const
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [label, entry] : m_entries) {
            if (entry.webview == webview)
                return entry.view;
        }
        return nullptr;
    }

    // The label of the window whose web view is `webview`, if any.
    std::optional<std::string> label_of(const WebKitWebView* webview) const
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [label, entry] : m_entries) {
            if (entry.webview == webview)
                return label;
        }
        return std::nullopt;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, WindowEntry> m_entries;
};

} // namespace zelvani::windows
