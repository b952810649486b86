#pragma once

#include <string>
#include <vector>

namespace zelvani::windows {

// How the web view draws. The engine's accelerated compositing pays off only
// with a GPU; without one it composites every animation frame in software
// and hands each one to the display server, which costs several times what
// plain painting costs for the same pixels.
enum class RenderingMode {
    EngineDefault, // a GPU can render: leave the engine's own choice
    NoCompositing, // software only: paint without accelerated compositing
};

// One DRM render node (/dev/dri/renderD*) and the kernel driver behind it,
// empty when the driver could not be read.
struct RenderNode {
    std::string name;
    std::string driver;
};

// The render nodes among the names found in /dev/dri ("card0", "renderD128",
// "by-path", ...), in the order given; `driver_of` names each one's driver.
template <typename DriverOf>
std::vector<RenderNode> render_nodes(const std::vector<std::string>& dri_entries, DriverOf driver_of)
{
    std::vector<RenderNode> nodes;
    for (const auto& entry : dri_entries) {
        if (entry.starts_with("renderD"))
            nodes.push_back({ entry, driver_of(entry) });
    }
    return nodes;
}

// The GPU can render when at least one render node belongs to a driver that
// renders. Without a render node, the engine's GL is a software rasteriser
// (or none at all): virtual machines without 3D, remote and virtual
// displays, machines without a GPU driver. A node of a driver known to
// only share buffers (vgem) does not count.
RenderingMode choose_rendering_mode(const std::vector<RenderNode>& nodes);

} // namespace zelvani::windows
