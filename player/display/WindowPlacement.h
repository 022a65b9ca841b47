#pragma once

#include "player/swf/Types.h"

namespace player::display {

// Where the stage is shown in a window: scaled to fit whole and centred
// (twips of the stage to pixels of the window). A size of 0 is the stage's
// own, one pixel per twenty twips.
swf::Matrix stageToWindow(const swf::Rect& stage, int width, int height);

// A window point (pixels) in the space of an object, given the object's
// transform to the window (twips to pixels). The answer is in pixels of
// the object's space, counted in whole twips the way scripts see the
// pointer: the transform's offset falls on a whole window pixel first
// (ties to even), and the way back keeps whole twips. An object squashed
// flat takes the window's pixels as its own twips.
struct Point {
    double x = 0.0;
    double y = 0.0;
};
Point pointerInObject(const swf::Matrix& objectToWindow, double windowX, double windowY);

}  // namespace player::display
