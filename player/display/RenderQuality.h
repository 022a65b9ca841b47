#pragma once

#include <optional>
#include <string_view>

namespace player::display {

// The stage's drawing quality as scripts set and read it through _quality
// and _highquality. Only scripts see it: the renderer draws one way.
enum class Quality { Low, Medium, High, Best };

// Names compare without regard to case; nothing for a name the player
// does not know (setting one leaves the quality as it was).
std::optional<Quality> qualityFromName(std::string_view name);
const char* qualityName(Quality quality);

}  // namespace player::display
