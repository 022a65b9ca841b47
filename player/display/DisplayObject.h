#pragma once

#include <memory>
#include <optional>
#include <string>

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
    // An edit-text field's current text once a script or a bound variable
    // set it; until then the field shows its initial text.
    std::optional<std::string> text;
};

}  // namespace player::display
