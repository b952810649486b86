#include "navigation/navigation_filter_gtk.h"

#include "navigation/navigation_filter.h"
#include "support/run_on_main_glib.h"

#include <cstdio>

namespace zelvani::navigation {

namespace {

constexpr const char* filter_id = "zelvani-navigation";

} // namespace

struct NavigationFilter::Update {
    support::GObjectPtr<WebKitUserContentManager> manager;
    std::shared_ptr<LatestUpdate> updates;
    LatestUpdate::Ticket ticket;
    std::function<void()> then;
};

NavigationFilter::NavigationFilter(WebKitUserContentManager* manager, const std::string& directory)
    : m_manager(support::GObjectPtr<WebKitUserContentManager>::retain(manager)),
      m_store(support::GObjectPtr<WebKitUserContentFilterStore>::adopt(
          webkit_user_content_filter_store_new(directory.c_str()))),
      m_updates(std::make_shared<LatestUpdate>())
{
}

void NavigationFilter::update(const std::vector<std::string>& origins, std::function<void()> then)
{
    support::assert_main_thread();
    const std::string rules = navigation_filter_rules(origins);
    g_autoptr(GBytes) source = g_bytes_new(rules.data(), rules.size());
    auto* update = new Update { support::GObjectPtr<WebKitUserContentManager>::retain(m_manager.get()), m_updates,
                                m_updates->begin(), std::move(then) };
    webkit_user_content_filter_store_save(m_store.get(), filter_id, source, nullptr, on_saved, update);
}

void NavigationFilter::on_saved(GObject* store, GAsyncResult* result, gpointer data)
{
    support::assert_main_thread();
    std::unique_ptr<Update> update(static_cast<Update*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(WebKitUserContentFilter)
        filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    // Updates may finish out of order; only the latest list's rules count.
    if (filter && update->updates->is_latest(update->ticket)) {
        webkit_user_content_manager_remove_filter_by_id(update->manager.get(), filter_id);
        webkit_user_content_manager_add_filter(update->manager.get(), filter);
    }
    if (error)
        std::fprintf(stderr, "The navigation filter could not be compiled: %s\n", error->message);
    if (update->then)
        update->then();
}

} // namespace zelvani::navigation
