/*
 * Copies string results out of JavaScriptCore, with a finished evaluation passing through the same
 * check as a value given directly.
 */
#include "support/script_string_gtk.h"

#include "support/gobject_ptr_glib.h"

namespace zelvani::support {

std::optional<std::string> script_string(JSCValue* value)
{
    // A failed evaluation arrives here as null, so its error needs no test.
    if (!value || !jsc_value_is_string(value))
        return std::nullopt;
    g_autofree char* text = jsc_value_to_string(value);
    return std::string(text ? text : "");
}

std::optional<std::string> finish_script_string(WebKitWebView* webview, GAsyncResult* result)
{
    g_autoptr(GError) error = nullptr;
    const auto value = GObjectPtr<JSCValue>::adopt(webkit_web_view_evaluate_javascript_finish(webview, result, &error));
    return script_string(value.get());
}

} // namespace zelvani::support
