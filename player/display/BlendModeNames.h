#pragma once

#include <optional>
#include <string_view>

#include "player/swf/PlaceTypes.h"

namespace player::display {

// A clip's blendMode as scripts read it: the mode's name.
const char* blendModeName(swf::BlendMode mode);
// ... and as they set it: a name spelt exactly, or the mode's number in
// the file's table (its low byte); nothing for anything else.
std::optional<swf::BlendMode> blendModeFromName(std::string_view name);
std::optional<swf::BlendMode> blendModeFromNumber(double number);

}  // namespace player::display
