#pragma once

#include "navigation/latest_update.h"
#include "support/gobject_ptr_glib.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvani::navigation {

// The engine's content rules of navigation_filter.h on one content manager
// (window `main`'s, which its pop-ups run on too), kept in step with the
// allowed origins. The rules are compiled by the engine into a store in
// the program's website data folder. Main thread only.
class NavigationFilter {
public:
    // The engine keeps the compiled rules in `directory`.
    NavigationFilter(WebKitUserContentManager* manager, const std::string& directory);
    NavigationFilter(const NavigationFilter&) = delete;
    NavigationFilter& operator=(const NavigationFilter&) = delete;

    // Compiles the rules for `origins` and puts them in place of the
    // manager's, then runs `then`. Also runs `then` when the engine cannot
    // compile them: the navigation hook still judges each main-frame
    // navigation at its response, only no longer before it starts.
    void update(const std::vector<std::string>& origins, std::function<void()> then);

private:
    static void on_saved(GObject* store, GAsyncResult* result, WebKitUserContentManager* manager,
                         const LatestUpdate& updates, LatestUpdate::Ticket ticket);

    support::GObjectPtr<WebKitUserContentManager> m_manager;
    support::GObjectPtr<WebKitUserContentFilterStore> m_store;
    // Shared with the compiles under way, which may finish after the filter
    // is gone.
    std::shared_ptr<LatestUpdate> m_updates;
};

} // namespace zelvani::navigation
