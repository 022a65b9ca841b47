#pragma once

#include "player/swf/ShapeTypes.h"
#include "player/swf/Types.h"

namespace player::render {

// The width in device pixels a line style asks for under a transform
// (only its linear part counts), before any widening to one pixel.
//
// Lines are drawn with a round pen in device space, so a clip stretched or
// slanted unevenly still shows every side of an outline equally thick.
// Lines that scale take the smaller of the two axis scales; those that
// follow one axis ("horizontal" or "vertical" scale mode) take that axis's
// scale; those that do not scale keep their width in pixels.
double strokeWidthPixels(const swf::LineStyle& line, const swf::Matrix& toDevice);

}  // namespace player::render
