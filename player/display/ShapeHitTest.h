#pragma once

#include "player/swf/ShapeTypes.h"

namespace player::display {

// Whether a point (twips, in the shape's own space) lies inside one of the
// shape's fills or under one of its strokes. Fills follow the even-odd rule
// unless the shape asks for non-zero winding.
bool shapeContains(const swf::Shape& shape, double x, double y, bool nonZeroWinding);

}  // namespace player::display
