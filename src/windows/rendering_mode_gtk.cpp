#include "windows/rendering_mode_gtk.h"

#include "support/run_on_main_glib.h"
#include "windows/rendering_mode.h"

#include <glib.h>

#include <string>
#include <vector>

namespace zelvani::windows {

namespace {

// A few directory reads, no GL context: asking GL for its renderer would
// load the whole driver stack before the first frame.
std::vector<std::string> dri_entries()
{
    std::vector<std::string> entries;
    g_autoptr(GDir) directory = g_dir_open("/dev/dri", 0, nullptr);
    if (!directory)
        return entries;
    while (const char* name = g_dir_read_name(directory))
        entries.emplace_back(name);
    return entries;
}

// The driver is the last part of the link /sys/class/drm/<node>/device/driver.
std::string driver_of(const std::string& node)
{
    const std::string link = "/sys/class/drm/" + node + "/device/driver";
    g_autofree gchar* target = g_file_read_link(link.c_str(), nullptr);
    if (!target)
        return {};
    g_autofree gchar* name = g_path_get_basename(target);
    return name;
}

} // namespace

RenderingMode detect_rendering_mode()
{
    return choose_rendering_mode(render_nodes(dri_entries(), driver_of));
}

void prepare_engine_for(RenderingMode mode)
{
    if (mode == RenderingMode::NoCompositing)
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void apply_rendering_mode(WebKitWebView* webview, RenderingMode mode)
{
    support::assert_main_thread();
    if (mode == RenderingMode::EngineDefault)
        return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(webview),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

} // namespace zelvani::windows
