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

TEST(PopupRules, SizedAsAskedOrByDefaultAndPlacedWithinTheScreen)
{
    const WindowBox screen { 0, 0, 1600, 1200 };
    const WindowBox opener { 100, 50, 1180, 820 };
    struct Case {
        const char* name;
        WindowBox reported;
        WindowBox opener;
        WindowBox want;
        bool positioned;
    };
    const Case cases[] = {
        // What the engine reports when the page named no size.
        { "a window the shell opens", {}, opener, { 430, 140, 520, 640 }, true },
        { "a link: the engine's smallest window", { 0, 0, 100, 100 }, opener, { 430, 140, 520, 640 }, true },
        { "window.open without a size: the opener's", { 0, 0, 1180, 820 }, opener, { 430, 140, 520, 640 }, true },
        { "the opener's size cut to the screen",
          { 0, 0, 1600, 1000 },
          { 0, 0, 2000, 1000 },
          { 740, 180, 520, 640 },
          true },
        { "a position alone", { 300, 200, 1180, 820 }, opener, { 300, 200, 520, 640 }, true },
        { "no opener known", {}, {}, { 0, 0, 520, 640 }, false },
        // What the page asked for.
        { "a sign-in size", { 0, 0, 480, 600 }, opener, { 450, 160, 480, 600 }, true },
        { "width alone", { 0, 0, 300, 820 }, opener, { 540, 140, 300, 640 }, true },
        { "size and position", { 560, 300, 480, 600 }, opener, { 560, 300, 480, 600 }, true },
        { "larger than the screen", { 0, 0, 5000, 4000 }, opener, { 0, 0, 1600, 1200 }, true },
        { "tiny", { 0, 0, 1, 1 }, opener, { 590, 385, 200, 150 }, true },
        { "off the right edge", { 1500, 10, 480, 600 }, opener, { 1120, 10, 480, 600 }, true },
        { "off the top left", { -400, -50, 480, 600 }, opener, { 0, 0, 480, 600 }, true },
        { "an opener near the bottom right", {}, { 1300, 900, 1180, 820 }, { 1080, 560, 520, 640 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PopupPlacement got = place_popup(c.reported, c.opener, screen);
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
