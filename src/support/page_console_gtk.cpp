#include "support/page_console_gtk.h"

#include "support/run_on_main_glib.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zelvani::support {

void warn_in_page_console(WebKitWebView* webview, std::string_view sentence)
{
    assert_main_thread();
    // Quoted as a JSON string, which is a script's string literal too, so no
    // character of the sentence can end it early.
    const std::string script = "console.warn(" + nlohmann::json(std::string(sentence)).dump() + ")";
    webkit_web_view_evaluate_javascript(webview, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

} // namespace zelvani::support
