#pragma once

#include <cstdint>
#include <functional>

#include "player/swf/CharacterTypes.h"
#include "player/swf/Timeline.h"

namespace player::swf {

// Moving characters from one movie into another gives them new ids; every
// id a character or timeline refers to (placed characters, fonts, bitmap
// fills, sounds, init-action sprites) goes through the map.
using IdMap = std::function<std::uint16_t(std::uint16_t)>;

// A copy of the character with `newId` as its own id and its references mapped.
Character withMappedIds(const Character& character, std::uint16_t newId, const IdMap& map);
// A copy of the timeline with its references mapped.
Timeline withMappedIds(const Timeline& timeline, const IdMap& map);

}  // namespace player::swf
