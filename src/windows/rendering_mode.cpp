#include "windows/rendering_mode.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zelvani::windows {

namespace {

// Kernel drivers that expose a render node but draw nothing themselves.
constexpr std::array<std::string_view, 1> buffer_only_drivers { "vgem" };

bool renders(const RenderNode& node)
{
    return std::ranges::find(buffer_only_drivers, node.driver) == buffer_only_drivers.end();
}

} // namespace

RenderingMode choose_rendering_mode(const std::vector<RenderNode>& nodes)
{
    return std::ranges::any_of(nodes, renders) ? RenderingMode::EngineDefault : RenderingMode::NoCompositing;
}

} // namespace zelvani::windows
