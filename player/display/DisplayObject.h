#pragma once

#include <memory>

#include "player/display/Placement.h"
#include "player/swf/CharacterTypes.h"

namespace player::display {

class MovieClip;

// One instance on a display list: its placement, its character and, for a
// sprite, the sprite's own playing timeline.
struct DisplayObject {
    Placement placement;
    const swf::Character* character = nullptr;
    std::unique_ptr<MovieClip> clip;
};

}  // namespace player::display
