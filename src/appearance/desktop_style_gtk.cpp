/*
 * Keeps GTK's dark preference in step with the desktop. DesktopStyle owns one Follower, which
 * applies the theme's name at once and then goes through a chain of main-loop callbacks: connect
 * to the bus, subscribe to changes, read the current value. Each value that arrives is stored in
 * `portal` and followed by apply(), which works out the preference from that field and the theme's
 * name. When a step fails, the chain stops and the preference applied last stays.
 */
#include "appearance/desktop_style_gtk.h"

#include "appearance/color_scheme.h"
#include "support/async_completion_glib.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/session_bus_address.h"
#include "support/session_bus_gio.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace zelvani::appearance {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* color_scheme_key = "color-scheme";

// The number inside a portal value, which the deprecated Read wraps in one
// more variant than ReadOne does; nothing when it is not a number.
std::optional<ColorScheme> color_scheme_of(GVariant* value)
{
    // Takes a reference of its own, so the loop may release each level while the caller's `value`
    // stays untouched.
    g_autoptr(GVariant) inner = g_variant_ref(value);
    // A ReadOne reply holding 1 takes one pass, a Read reply two; the signal's value is already
    // unpacked by g_variant_get and takes none.
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        // Released only after `next` holds its own reference, since this may free the container.
        g_variant_unref(inner);
        inner = next;
    }
    if (!g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32))
        return std::nullopt;
    return color_scheme_from_portal(g_variant_get_uint32(inner));
}

} // namespace

// The state the asynchronous calls come back to; they hold it weakly, so
// an answer after the DesktopStyle is gone does nothing.
struct DesktopStyle::Follower : std::enable_shared_from_this<DesktopStyle::Follower> {
    // Borrowed from GTK, and null when there is no default screen, hence the checks before each
    // use.
    GtkSettings* settings = gtk_settings_get_default();
    support::GObjectPtr<GCancellable> cancellable = support::GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    support::GObjectPtr<GDBusConnection> connection;
    guint subscription = 0;
    gulong theme_handler = 0;
    // Empty until a number has been read, and again after a value that is not one; the theme's
    // name decides then.
    std::optional<ColorScheme> portal;

    ~Follower()
    {
        // Stops a connect or read still under way; its callback then finds the weak pointer empty.
        g_cancellable_cancel(cancellable.get());
        if (subscription)
            g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
        // This handler holds a bare `this`, unlike the bus callbacks, so it must not stay
        // connected.
        if (theme_handler)
            g_signal_handler_disconnect(settings, theme_handler);
        if (connection)
            g_dbus_connection_close(connection.get(), nullptr, nullptr, nullptr);
    }

    void apply()
    {
        if (!settings)
            return;
        g_autofree gchar* theme = nullptr;
        gboolean dark_now = FALSE;
        g_object_get(settings, "gtk-theme-name", &theme, "gtk-application-prefer-dark-theme", &dark_now, nullptr);
        const bool dark = prefer_dark(portal, theme ? theme : "");
        // Written only on a difference, so listeners are not notified for nothing: with the portal
        // at dark and the setting off, the first call sets it and a second does nothing.
        if (dark != static_cast<bool>(dark_now))
            g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
    }

    // Kept out of the constructor because weak_from_this() yields an empty pointer until a
    // shared_ptr owns the object.
    void start()
    {
        if (settings)
            theme_handler = g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_changed), this);
        apply();
        const std::string address = support::session_bus_address(support::current_bus_environment());
        // An answer that comes after the follower has gone finds it gone.
        const auto done = support::on_completion(
            [weak = weak_from_this()](GObject*, GAsyncResult* result) { on_connected(weak, result); });
        g_dbus_connection_new_for_address(address.c_str(), support::session_bus_flags, nullptr, cancellable.get(),
                                          done.callback, done.data);
    }

    // Needs `connection` set. Both methods take the same arguments and return one variant;
    // `read_one` tells the callback whether falling back to Read is still open.
    void read(const char* method)
    {
        const auto done = support::on_completion(
            [weak = weak_from_this(), read_one = g_str_equal(method, "ReadOne") != FALSE](
                GObject* source, GAsyncResult* result) { read_finished(weak, source, result, read_one); });
        g_dbus_connection_call(connection.get(), portal_name, portal_path, settings_interface, method,
                               g_variant_new("(ss)", appearance_namespace, color_scheme_key), G_VARIANT_TYPE("(v)"),
                               G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(), done.callback, done.data);
    }

    // Disconnected in the destructor, so it never outlives the follower.
    static void on_theme_changed(GtkSettings*, GParamSpec*, gpointer data)
    {
        support::assert_main_thread();
        static_cast<Follower*>(data)->apply();
    }

    static void on_connected(const std::weak_ptr<Follower>& weak, GAsyncResult* result)
    {
        support::assert_main_thread();
        g_autoptr(GError) error = nullptr;
        // Finished before the follower is looked up, so the result is collected and a connection
        // nobody wants is released.
        auto connection = support::GObjectPtr<GDBusConnection>::adopt(
            g_dbus_connection_new_for_address_finish(result, &error));
        const auto follower = weak.lock();
        if (!follower || !connection)
            return; // no session bus: the theme's name decides
        // Stored first because the subscription, the read and the destructor all go through this
        // member. The subscription gets its own weak pointer on the heap, deleted by the last
        // argument when the subscription ends.
        follower->connection = std::move(connection);
        // Subscribed before the first read, so no change falls between them.
        follower->subscription = g_dbus_connection_signal_subscribe(
            follower->connection.get(), portal_name, settings_interface, "SettingChanged", portal_path,
            appearance_namespace, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, new std::weak_ptr<Follower>(follower),
            [](gpointer held) { delete static_cast<std::weak_ptr<Follower>*>(held); });
        follower->read("ReadOne");
    }

    static void read_finished(const std::weak_ptr<Follower>& weak, GObject* source, GAsyncResult* result, bool read_one)
    {
        support::assert_main_thread();
        g_autoptr(GError) error = nullptr;
        // Uses `source` for the connection, as the follower that started the call may be gone.
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        const auto follower = weak.lock();
        if (!follower)
            return;
        if (!reply) {
            // A portal older than ReadOne still has Read.
            if (read_one && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD))
                follower->read("Read");
            return; // no portal, or no such setting: the theme's name decides
        }
        g_autoptr(GVariant) value = g_variant_get_child_value(reply, 0);
        follower->portal = color_scheme_of(value);
        follower->apply();
    }

    static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                   GVariant* parameters, gpointer data)
    {
        support::assert_main_thread();
        const auto follower = static_cast<std::weak_ptr<Follower>*>(data)->lock();
        // The type is checked before unpacking, because g_variant_get requires a value that
        // matches its format string.
        if (!follower || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
            return;
        const gchar* name_space = nullptr;
        const gchar* key = nullptr;
        g_autoptr(GVariant) value = nullptr;
        // The two strings point into `parameters` and are not freed; `value` is a new reference,
        // which g_autoptr releases.
        g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
        // The subscription filters on the namespace only, so changes to other keys in it arrive
        // here too.
        if (g_str_equal(name_space, appearance_namespace) && g_str_equal(key, color_scheme_key)) {
            follower->portal = color_scheme_of(value);
            follower->apply();
        }
    }
};

DesktopStyle::DesktopStyle() : m_follower(std::make_shared<Follower>())
{
    support::assert_main_thread();
    m_follower->start();
}

// Drops the only lasting share of the follower, as callbacks lock theirs just while they run; its
// destructor then ends the following.
DesktopStyle::~DesktopStyle() = default;

} // namespace zelvani::appearance
