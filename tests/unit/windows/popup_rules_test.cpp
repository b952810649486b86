#include "windows/popup_rules.h"

#include "config/builtin_capabilities.h"
#include "config/builtin_manifests.h"
#include "config/capability.h"
#include "config/command_authority.h"
#include "url/url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelvani::windows;

TEST(PopupRules, PlacedWithinTheScreen)
{
    const WindowBox screen { 0, 0, 1600, 1200 };
    struct Case {
        const char* name;
        WindowBox requested;
        WindowBox want;
        bool positioned;
    };
    const Case cases[] = {
        { "nothing asked", {}, { 0, 0, 520, 640 }, false },
        { "a sign-in size", { 0, 0, 480, 600 }, { 0, 0, 480, 600 }, false },
        { "width alone", { 0, 0, 300, 0 }, { 0, 0, 300, 640 }, false },
        { "centred", { 560, 300, 480, 600 }, { 560, 300, 480, 600 }, true },
        { "larger than the screen", { 0, 0, 5000, 4000 }, { 0, 0, 1600, 1200 }, false },
        { "tiny", { 0, 0, 1, 1 }, { 0, 0, 200, 150 }, false },
        { "off the right edge", { 1500, 10, 480, 600 }, { 1120, 10, 480, 600 }, true },
        { "off the top left", { -400, -50, 480, 600 }, { 0, 0, 480, 600 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PopupPlacement got = place_popup(c.requested, screen);
        EXPECT_EQ(got.positioned, c.positioned);
        EXPECT_EQ(got.box.width, c.want.width);
        EXPECT_EQ(got.box.height, c.want.height);
        if (c.positioned) {
            EXPECT_EQ(got.box.x, c.want.x);
            EXPECT_EQ(got.box.y, c.want.y);
        }
    }
}

// The authority as the running shell holds it once `connect` has granted
// the server's pages their commands: no command is granted to a pop-up's
// label, from the server's pages or local content.
TEST(PopupRules, LabelsNamedByNoGrant)
{
    const std::string server = "http://127.0.0.1:8080";
    auto authority = zelvani::config::build_command_authority();
    ASSERT_TRUE(authority.has_value()) << authority.error();
    ASSERT_TRUE((*authority)->add_capability(zelvani::config::server_capability(server)).has_value());

    // Every command any grant could name: each one a manifest allows.
    const zelvani::config::Manifests manifests = zelvani::config::builtin_manifests();
    std::vector<std::string> commands;
    auto add_commands = [&](std::string_view manifest_key, const zelvani::config::Manifest& manifest) {
        for (const auto& [name, permission] : manifest.permissions) {
            for (const std::string& command : permission.allow)
                commands.push_back(zelvani::config::command_key(manifest_key, command));
        }
    };
    add_commands("", manifests.application);
    for (const auto& [key, manifest] : manifests.plugins)
        add_commands(key, manifest);

    const zelvani::config::CallOrigin origins[] = {
        zelvani::config::CallOrigin::local(),
        zelvani::config::CallOrigin::remote(*zelvani::url::Url::parse(server + "/app/")),
        zelvani::config::CallOrigin::remote(*zelvani::url::Url::parse("http://user:secret@127.0.0.1:8080/app/")),
    };
    // The same authority does grant window `main` the server's commands,
    // from the web app's pages with or without a user before the host.
    for (const auto& origin : origins)
        EXPECT_TRUE((*authority)->check("notify", "main", "main", origin).has_value());

    for (unsigned serial : { 1u, 4u, 12u }) {
        const std::string label = popup_label(serial);
        EXPECT_TRUE(label.starts_with("popup-")) << label;
        for (const std::string& command : commands) {
            for (const auto& origin : origins) {
                SCOPED_TRACE(label + " " + command + (origin.is_local() ? " local" : " remote"));
                // A pop-up's window and web view both carry its label.
                EXPECT_FALSE((*authority)->check(command, label, label, origin).has_value());
            }
        }
    }
}
