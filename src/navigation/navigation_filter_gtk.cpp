/*
 * Compiles the allowed origins into content rules and installs them on a content manager. update()
 * starts an asynchronous save in the filter store; its completion runs on_saved(), which swaps the
 * new filter in, and then the caller's continuation. Until then the manager keeps the filter it
 * had.
 */
#include "navigation/navigation_filter_gtk.h"

#include "navigation/navigation_filter.h"
#include "support/async_completion_glib.h"
#include "support/run_on_main_glib.h"

#include <cstdio>

namespace zelvani::navigation {

namespace {

// Names both the stored rule list and the installed filter, so removal by id finds the one an
// earlier update added.
constexpr const char* filter_id = "zelvani-navigation";

} // namespace

NavigationFilter::NavigationFilter(WebKitUserContentManager* manager, const std::string& directory)
    : m_manager(support::GObjectPtr<WebKitUserContentManager>::retain(manager)),
      m_store(support::GObjectPtr<WebKitUserContentFilterStore>::adopt(
          webkit_user_content_filter_store_new(directory.c_str()))),
      m_updates(std::make_shared<LatestUpdate>())
{
}

// `then` runs after a failed or outdated save too, so it does not mean these origins are in force.
// If tickets 1 and 2 overlap and 2 finishes first, 1 installs nothing, yet both continuations run.
void NavigationFilter::update(const std::vector<std::string>& origins, std::function<void()> then)
{
    support::assert_main_thread();
    const std::string rules = navigation_filter_rules(origins);
    // g_bytes_new copies the text, so `rules` may go out of scope while the save is still running.
    g_autoptr(GBytes) source = g_bytes_new(rules.data(), rules.size());
    // The compile may finish after the filter is gone: it keeps the manager
    // and the count of updates alive itself.
    const auto saved = support::on_completion(
        [manager = support::GObjectPtr<WebKitUserContentManager>::retain(m_manager.get()), updates = m_updates,
         ticket = m_updates->begin(), then = std::move(then)](GObject* store, GAsyncResult* result) {
            on_saved(store, result, manager.get(), *updates, ticket);
            if (then)
                then();
        });
    webkit_user_content_filter_store_save(m_store.get(), filter_id, source, nullptr, saved.callback, saved.data);
}

void NavigationFilter::on_saved(GObject* store, GAsyncResult* result, WebKitUserContentManager* manager,
                                const LatestUpdate& updates, LatestUpdate::Ticket ticket)
{
    support::assert_main_thread();
    g_autoptr(GError) error = nullptr;
    g_autoptr(WebKitUserContentFilter)
        filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    // Updates may finish out of order; only the latest list's rules count.
    if (filter && updates.is_latest(ticket)) {
        // The old filter goes only once its replacement is compiled, so a failed save leaves the
        // previous rules in place.
        webkit_user_content_manager_remove_filter_by_id(manager, filter_id);
        webkit_user_content_manager_add_filter(manager, filter);
    }
    if (error)
        std::fprintf(stderr, "The navigation filter could not be compiled: %s\n", error->message);
}

} // namespace zelvani::navigation
