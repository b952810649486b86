#include "navigation/navigation_filter_gtk.h"

#include "navigation/navigation_filter.h"
#include "support/run_on_main_glib.h"

#include <cstdio>

namespace zelvani::navigation {

namespace {

constexpr const char* filter_id = "zelvani-navigation";

} // namespace

struct NavigationFilter::Update {
    WebKitUserContentManager* manager; // a reference of the update's own
    std::shared_ptr<LatestUpdate> updates;
    LatestUpdate::Ticket ticket;
    std::function<void()> then;
};

NavigationFilter::NavigationFilter(WebKitUserContentManager* manager, const std::string& directory)
    : m_manager(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager))),
      m_store(webkit_user_content_filter_store_new(directory.c_str())),
      m_updates(std::make_shared<LatestUpdate>())
{
}

NavigationFilter::~NavigationFilter()
{
    g_object_unref(m_store);
    g_object_unref(m_manager);
}

void NavigationFilter::update(const std::vector<std::string>& origins, std::function<void()> then)
{
    support::assert_main_thread();
    const std::string rules = navigation_filter_rules(origins);
    GBytes* source = g_bytes_new(rules.data(), rules.size());
    auto* update = new Update { WEBKIT_USER_CONTENT_MANAGER(g_object_ref(m_manager)), m_updates, m_updates->begin(),
                                std::move(then) };
    webkit_user_content_filter_store_save(m_store, filter_id, source, nullptr, on_saved, update);
    g_bytes_unref(source);
}

void NavigationFilter::on_saved(GObject* store, GAsyncResult* result, gpointer data)
{
    support::assert_main_thread();
    std::unique_ptr<Update> update(static_cast<Update*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    // Updates may finish out of order; only the latest list's rules count.
    if (filter && update->updates->is_latest(update->ticket)) {
        webkit_user_content_manager_remove_filter_by_id(update->manager, filter_id);
        webkit_user_content_manager_add_filter(update->manager, filter);
    }
    if (filter)
        webkit_user_content_filter_unref(filter);
    if (error) {
        std::fprintf(stderr, "The navigation filter could not be compiled: %s\n", error->message);
        g_error_free(error);
    }
    g_object_unref(update->manager);
    if (update->then)
        update->then();
}

} // namespace zelvani::navigation
