/*
 * Assembles the app's fixed configuration from literals, two build-time macros and the embedded
 * icon. A build without either macro stops at the #error lines, and a version that does not parse
 * aborts the program when build_app_config runs.
 */
#include "config/app_config.h"

#include "config/window_icon_data.h"

#include <cstdio>
#include <cstdlib>

#ifndef ZELVANI_DEFAULT_SERVER
#error "ZELVANI_DEFAULT_SERVER must be set by the build"
#endif
// The project's version, written once in the top-level CMakeLists.txt.
#ifndef ZELVANI_VERSION
#error "ZELVANI_VERSION must be set by the build"
#endif

namespace zelvani::config {

namespace {

constexpr std::string_view version_text = ZELVANI_VERSION;

// Scripts must come from the page's own origin, while inline styles are allowed. The connect-src
// entries are the two forms of the ipc address; without them the policy would block a page's
// requests to the bridge.
constexpr std::string_view content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "connect-src ipc: http://ipc.localhost";

SemanticVersion package_version()
{
    auto parsed = parse_semantic_version(version_text);
    if (!parsed) {
        // The text is fixed by the build; a failure is a build mistake.
        std::fprintf(stderr, "built-in version %s: %s\n", version_text.data(), parsed.error().c_str());
        std::abort();
    }
    return *parsed;
}

} // namespace

AppConfig build_app_config()
{
    AppConfig config;
    config.product_name = "Zelvani";
    config.executable_name = "zelvani";
    config.version = std::string(version_text);
    config.identifier = "com.holtvenster.zelvani";
    config.package = PackageInfo {
        .name = "Zelvani",
        .version = package_version(),
        .authors = "",
        .description = "Zelvani as an app for desktop, Android and iPhone: the web app in its own window, "
                       "with app notifications and printing.",
        .package_name = "zelvani-app",
    };
    config.security.content_security_policy = std::string(content_security_policy);
    config.packaging = PackagingData {
        .frontend_dist = "../offline",
        .icons = { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.png", "icons/icon.ico",
                   "icons/icon.icns" },
    };
    // WindowIcon holds a span, not a copy, so the pixels must outlive the configuration.
    config.default_window_icon = WindowIcon { window_icon_width, window_icon_height, window_icon_rgba() };
    config.default_server_base = ZELVANI_DEFAULT_SERVER;
    return config;
}

} // namespace zelvani::config
