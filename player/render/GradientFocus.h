#pragma once

namespace player::render {

// Where the focal point of a focal gradient is drawn, as a fraction of the
// radius along the gradient's x axis. Movies may ask for a focus right on
// the rim (or past it), but the picture stops changing a little short of
// the rim: 0.985 and 0.995 draw alike while 0.98 still differs. The limit
// is the last 8.8 fixed-point step before 0.985, the precision the
// DefineShape4 field has, and applies alike to the tag and to script
// drawing, which hands over any number.
double focalRatio(double requested);

}  // namespace player::render
