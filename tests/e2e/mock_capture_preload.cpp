// Gives the shell's web views the engine's stand-in camera, microphone and
// screen, so the end-to-end tests can ask for them on a machine without
// any. Loaded with LD_PRELOAD by a test, never by the shell: the shell
// itself has no switch for it. It stands in for gtk_main, which the shell
// calls once, before any window exists, and watches every web view's first
// load from there; the engine then offers its mock devices to the page,
// and the shell's questions work as with real ones.
#include <dlfcn.h>

#include <webkit2/webkit2.h>

namespace {

gboolean with_mock_devices(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    auto* webview = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(webview), TRUE);
    return TRUE; // every web view, pop-ups included
}

__attribute__((constructor)) void keep_to_the_shell()
{
    // The engine's helper processes must not load the shim too.
    g_unsetenv("LD_PRELOAD");
}

} // namespace

extern "C" void gtk_main()
{
    // A signal is known once its class is; the reference is kept for good.
    g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
    g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0, with_mock_devices, nullptr,
                               nullptr);
    reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "gtk_main"))();
}
