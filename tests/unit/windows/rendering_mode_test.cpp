/*
 * Runs a device listing through the two steps that decide on compositing: render_nodes reduces the
 * entries to render nodes paired with drivers, and choose_rendering_mode turns that list into a
 * mode. The first test checks the final mode through mode_for, the second checks the intermediate
 * list by itself.
 */
#include "windows/rendering_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace zelvani::windows;

namespace {

// A /dev/dri listing with the driver behind each node, as the machine reports it.
RenderingMode mode_for(const std::vector<std::string>& entries, const std::map<std::string, std::string>& drivers)
{
    return choose_rendering_mode(render_nodes(entries, [&](const std::string& node) {
        auto found = drivers.find(node);
        // A node absent from the map yields an empty driver name, which is how the
        // unreadable-driver row is expressed.
        return found == drivers.end() ? std::string() : found->second;
    }));
}

} // namespace

TEST(RenderingMode, CompositesOnlyWhereAGpuCanRender)
{
    struct Case {
        const char* machine;
        std::vector<std::string> entries;
        std::map<std::string, std::string> drivers;
        RenderingMode want;
    };
    // One capable node is enough: vgem alone gives NoCompositing, but vgem on renderD128 with
    // amdgpu on renderD129 gives EngineDefault. An unknown driver counts as capable.
    const std::vector<Case> cases {
        { "no /dev/dri at all", {}, {}, RenderingMode::NoCompositing },
        { "display only, no render node",
          { "card0", "by-path" },
          { { "card0", "simpledrm" } },
          RenderingMode::NoCompositing },
        { "integrated GPU",
          { "by-path", "card0", "renderD128" },
          { { "renderD128", "i915" } },
          RenderingMode::EngineDefault },
        { "render node whose driver is unreadable", { "renderD128" }, {}, RenderingMode::EngineDefault },
        { "buffer sharing only",
          { "card0", "renderD128" },
          { { "renderD128", "vgem" } },
          RenderingMode::NoCompositing },
        { "buffer sharing beside a real GPU",
          { "renderD128", "renderD129" },
          { { "renderD128", "vgem" }, { "renderD129", "amdgpu" } },
          RenderingMode::EngineDefault },
        { "virtual GPU with 3D",
          { "card0", "renderD128" },
          { { "renderD128", "virtio_gpu" } },
          RenderingMode::EngineDefault },
    };
    for (const auto& c : cases)
        EXPECT_EQ(mode_for(c.entries, c.drivers), c.want) << c.machine;
}

TEST(RenderingMode, RenderNodesKeepTheirOrderAndDrivers)
{
    // The input is deliberately unsorted, and the lookup names a driver for card nodes too, so
    // they must be dropped by name.
    const auto nodes = render_nodes({ "card1", "renderD129", "card0", "renderD128" },
                                    [](const std::string& node) { return node == "renderD129" ? "nouveau" : "i915"; });
    // Stops the test on a wrong size, since the indexing below would read out of range.
    ASSERT_EQ(nodes.size(), 2U);
    EXPECT_EQ(nodes[0].name, "renderD129");
    EXPECT_EQ(nodes[0].driver, "nouveau");
    EXPECT_EQ(nodes[1].name, "renderD128");
    EXPECT_EQ(nodes[1].driver, "i915");
}
