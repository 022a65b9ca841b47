#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/swf/PlaceTypes.h"
#include "player/swf/Types.h"

namespace player::display {

// Which PlaceObject tag of a timeline created an instance: rewinding keeps
// an instance only if the same tag would create it again.
struct PlacementOrigin {
    std::uint32_t frame = 0;  // 0-based frame index
    std::uint32_t tag = 0;    // index of the tag within that frame
    bool operator==(const PlacementOrigin&) const = default;
};

// The timeline-controlled properties of something at a depth.
struct Placement {
    std::uint16_t depth = 0;
    std::uint16_t characterId = 0;
    PlacementOrigin origin;
    swf::Matrix matrix;
    swf::ColorTransform colorTransform;
    std::uint16_t ratio = 0;
    std::string name;
    std::uint16_t clipDepth = 0;
    swf::BlendMode blendMode = swf::BlendMode::Normal;
    std::vector<swf::Filter> filters;
    bool visible = true;

    // Takes over every property the tag carries (not the character).
    void update(const swf::PlaceObject& tag);
};

}  // namespace player::display
