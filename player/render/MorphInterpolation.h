#pragma once

#include "player/swf/ShapeTypes.h"

namespace player::render {

// The morph shape's outline and styles at a ratio between 0 (start) and 1
// (end). Start and end edges pair up in order; a straight edge paired with
// a curve is treated as a curve with its control point in the middle.
swf::Shape morphShapeAt(const swf::DefineMorphShape& morph, double ratio);

}  // namespace player::render
