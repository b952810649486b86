#include "app/navigation_filter_gtk.h"

#include "app/navigation_filter.h"
#include "support/run_on_main_glib.h"

#include <cstdio>

namespace zelvani::app {

namespace {

constexpr std::string_view identifier_prefix = "zelvani-navigation-";

// Named by a digest of the rules, so stored rules are only ever read back
// for exactly the text they were compiled from: another list of origins,
// or other rules for the same list in a later version, get a name of
// their own.
std::string identifier_of(const std::string& rules)
{
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(rules.data()),
                                                rules.size());
    std::string identifier = std::string(identifier_prefix) + digest;
    g_free(digest);
    return identifier;
}

void print_error(GError* error)
{
    std::fprintf(stderr, "The navigation filter could not be compiled: %s\n", error->message);
    g_error_free(error);
}

} // namespace

struct NavigationRuleStore::State : std::enable_shared_from_this<State> {
    struct Entry {
        std::string rules;
        bool done = false;
        WebKitUserContentFilter* filter = nullptr; // ours, once done; null when it could not be compiled
        std::vector<Ready> waiting;
    };

    WebKitUserContentFilterStore* store;
    std::map<std::string, Entry> entries; // by identifier

    // One read, compile or clean-up under way, holding the state alive.
    struct Call {
        std::shared_ptr<State> state;
        std::string identifier;
    };

    explicit State(const std::string& directory) : store(webkit_user_content_filter_store_new(directory.c_str())) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        for (auto& [identifier, entry] : entries) {
            if (entry.filter)
                webkit_user_content_filter_unref(entry.filter);
        }
        g_object_unref(store);
    }

    Entry& ask(const std::vector<std::string>& origins)
    {
        std::string rules = navigation_filter_rules(origins);
        std::string identifier = identifier_of(rules);
        const auto found = entries.find(identifier);
        if (found != entries.end())
            return found->second;
        Entry& entry = entries[identifier];
        entry.rules = std::move(rules);
        webkit_user_content_filter_store_load(store, identifier.c_str(), nullptr, on_looked_up,
                                              new Call { shared_from_this(), identifier });
        return entry;
    }

    static void on_looked_up(GObject* source, GAsyncResult* result, gpointer data)
    {
        support::assert_main_thread();
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        WebKitUserContentFilter* filter = webkit_user_content_filter_store_load_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
        if (error)
            g_error_free(error); // not stored yet, or stored by another version of the engine
        if (filter) {
            call->state->finish(call->identifier, filter);
            return;
        }
        Call* saving = call.release();
        const std::string& rules = saving->state->entries.at(saving->identifier).rules;
        GBytes* source_text = g_bytes_new(rules.data(), rules.size());
        webkit_user_content_filter_store_save(saving->state->store, saving->identifier.c_str(), source_text, nullptr,
                                              on_saved, saving);
        g_bytes_unref(source_text);
    }

    static void on_saved(GObject* source, GAsyncResult* result, gpointer data)
    {
        support::assert_main_thread();
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
        if (error)
            print_error(error);
        call->state->finish(call->identifier, filter);
        if (filter)
            call->state->remove_unasked();
    }

    void finish(const std::string& identifier, WebKitUserContentFilter* filter)
    {
        Entry& entry = entries.at(identifier);
        entry.done = true;
        entry.filter = filter;
        // A waiting caller may ask for more; move the list out first.
        const std::vector<Ready> waiting = std::move(entry.waiting);
        for (const Ready& ready : waiting)
            ready(filter);
    }

    // The folder keeps the sets this process asked for; the others belong
    // to earlier servers or versions.
    void remove_unasked()
    {
        webkit_user_content_filter_store_fetch_identifiers(store, nullptr, on_identifiers,
                                                           new Call { shared_from_this(), {} });
    }

    static void on_identifiers(GObject* source, GAsyncResult* result, gpointer data)
    {
        support::assert_main_thread();
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        gchar** identifiers = webkit_user_content_filter_store_fetch_identifiers_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(source), result);
        for (gchar** identifier = identifiers; identifier && *identifier; ++identifier) {
            if (!call->state->entries.contains(*identifier))
                webkit_user_content_filter_store_remove(call->state->store, *identifier, nullptr, on_removed, nullptr);
        }
        g_strfreev(identifiers);
    }

    static void on_removed(GObject* source, GAsyncResult* result, gpointer)
    {
        GError* error = nullptr;
        webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
        if (error)
            g_error_free(error); // left for the next clean-up
    }
};

NavigationRuleStore::NavigationRuleStore(const std::string& directory) : m_state(std::make_shared<State>(directory)) {}

NavigationRuleStore::~NavigationRuleStore() = default;

void NavigationRuleStore::prepare(const std::vector<std::string>& origins)
{
    support::assert_main_thread();
    m_state->ask(origins);
}

void NavigationRuleStore::get(const std::vector<std::string>& origins, Ready ready)
{
    support::assert_main_thread();
    State::Entry& entry = m_state->ask(origins);
    if (entry.done)
        ready(entry.filter);
    else
        entry.waiting.push_back(std::move(ready));
}

// What the manager holds now: updates may finish out of order, and only the
// latest list's rules count.
struct NavigationFilter::Installed {
    explicit Installed(WebKitUserContentManager* content_manager)
        : manager(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content_manager)))
    {
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
    ~Installed() { g_object_unref(manager); }

    WebKitUserContentManager* manager; // a reference of our own
    unsigned latest = 0;
    std::string identifier; // empty while none is installed
};

NavigationFilter::NavigationFilter(WebKitUserContentManager* manager, std::shared_ptr<NavigationRuleStore> rules)
    : m_rules(std::move(rules)),
      m_installed(std::make_shared<Installed>(manager))
{
}

NavigationFilter::~NavigationFilter() = default;

void NavigationFilter::update(const std::vector<std::string>& origins, std::function<void()> then)
{
    support::assert_main_thread();
    const unsigned serial = ++m_installed->latest;
    m_rules->get(origins, [installed = m_installed, serial, then = std::move(then)](WebKitUserContentFilter* filter) {
        if (filter && serial == installed->latest) {
            if (!installed->identifier.empty())
                webkit_user_content_manager_remove_filter_by_id(installed->manager, installed->identifier.c_str());
            webkit_user_content_manager_add_filter(installed->manager, filter);
            installed->identifier = webkit_user_content_filter_get_identifier(filter);
        }
        if (then)
            then();
    });
}

} // namespace zelvani::app
