#pragma once

#include "startup/single_instance_folder.h"
#include "support/gobject_ptr_glib.h"

#include <gio/gio.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace zelvani::startup {

// One running copy of the shell per website-data folder. The engine keeps
// local storage and the rest of a site's data in files that it assumes no
// other process writes: two copies on one folder can lose what both wrote.
// So the first copy holds the folder's claim for its whole life
// (single_instance_folder.h) and answers the desktop's standard activation
// call on the session bus. It notes in the folder its address on the bus
// (instance_name.h), and a later launch makes that call at that address,
// which brings the first copy's window forward, and ends. The copy also asks
// for a well-known name keyed by the folder and the plain application id,
// which a desktop or a tool calls; a later launch never does, since another
// program on the bus may hold them first.
class FirstInstance {
public:
    // `claim` is the folder's, not held by another; `bus_name` is the
    // folder's well-known name on the bus.
    FirstInstance(FolderClaim claim, std::string application_id, std::string bus_name);
    FirstInstance(const FirstInstance&) = delete;
    FirstInstance& operator=(const FirstInstance&) = delete;
    ~FirstInstance();

    // Called on the main thread each time a later launch asks for the window,
    // with the launch's startup id when the desktop gave it one (empty when
    // not), so the window may take the focus the user launched it for.
    void on_activate(std::function<void(const std::string& startup_id)> present) { m_present = std::move(present); }

private:
    static void on_connected(GObject*, GAsyncResult*, gpointer self);
    static void on_bus_id(GObject*, GAsyncResult*, gpointer self);
    static void on_name_lost(GDBusConnection*, const char* name, gpointer self);
    static void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                               GDBusMethodInvocation*, gpointer self);

    FolderClaim m_claim;
    std::string m_application_id;
    std::string m_bus_name;
    support::GObjectPtr<GCancellable> m_cancellable;
    support::GObjectPtr<GDBusConnection> m_connection;
    unsigned m_object_id = 0;
    unsigned m_name_id = 0;
    unsigned m_application_name_id = 0;
    bool m_said_name_lost = false;
    std::function<void(const std::string&)> m_present;
};

// How a later launch ended: with the first copy asked to show its window
// (`exit_normal`), or, when for the whole hand-over time it could neither
// reach that copy (no session bus, no address noted, no answer) nor take the
// folder over, with `exit_fatal` and the reason on standard error: a second
// copy on the folder is what the claim is there to prevent.
struct LaterLaunch {
    int exit_status;
};

// Claims `data_directory` (made if missing). A folder that cannot be locked
// at all does not stop the shell. A later launch
// passes on XDG_ACTIVATION_TOKEN, or else `desktop_startup_id` (see
// startup_id_gtk.h). Call before the toolkit starts. Main thread only.
std::expected<std::unique_ptr<FirstInstance>, LaterLaunch> claim_instance(const std::string& application_id,
                                                                          const std::string& data_directory,
                                                                          const std::string& desktop_startup_id);

} // namespace zelvani::startup
