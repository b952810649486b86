#pragma once

#include <string_view>

// The demo web app's files, compiled in from demo/app/ by embed_text.
namespace zelvani::demo::app_files {

extern const std::string_view index_html;
extern const std::string_view demo_css;
extern const std::string_view demo_js;
extern const std::string_view popup_html;
extern const std::string_view popup_js;

} // namespace zelvani::demo::app_files
