#pragma once

#include <array>

#include "player/swf/ShapeTypes.h"
#include "player/swf/Types.h"

namespace player::render {

// The 256 colours a gradient takes along its ratio axis. Entry i comes from
// the first stop (in file order) whose ratio is at least i, blended with the
// stop before it; past the last such stop the final stop's colour holds.
// This settles stops with equal or falling ratios the way movies expect:
// equal ratios make a hard edge, and a stop lower than its predecessor only
// starts the next blend.
std::array<swf::Rgba, 256> gradientTable(const swf::Gradient& gradient,
                                         const swf::ColorTransform& color);

}  // namespace player::render
