#pragma once

#include "config/semver.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::config {

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// How pages talk to the shell. Only the direct form exists in this program;
// the enum keeps the choice visible where the page scripts are assembled.
enum class BridgePattern { Brownfield };

struct SecuritySettings {
    std::string content_security_policy;
    bool complete_policy_for_served_pages = true;
    bool freeze_prototype = false;
    BridgePattern pattern = BridgePattern::Brownfield;
};

struct PackagingData {
    std::string frontend_dist; // where the start page files come from, relative to src/
    std::vector<std::string> icons;
};

struct WindowIcon {
    unsigned width = 0;
    unsigned height = 0;
    std::span<const std::uint8_t> rgba; // straight (not premultiplied) alpha, row by row
};

// The fixed configuration, compiled into the executable. Built once before the
// event loop starts and read through a const reference from then on.
struct AppConfig {
    std::string product_name;
    std::string executable_name;
    std::string version;
    std::string identifier;
    PackageInfo package;
    SecuritySettings security;
    bool page_api_global = true;
    // Windows are created in code; the configuration itself declares none.
    std::vector<std::string> windows;
    PackagingData packaging;
    WindowIcon default_window_icon;
    // The https origin, without a trailing slash, that the shell connects to
    // when the user has not named a server. Chosen by the packager at build time.
    std::string default_server_base;
};

AppConfig build_app_config();

} // namespace zelvani::config
