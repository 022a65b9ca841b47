#pragma once

#include <cstdint>

#include "player/swf/Movie.h"

namespace player::swf {

// Revision of this engine within its major version.
constexpr std::uint16_t kEngineRevision = 1;

// The engine's version as hosts read it: the major version in the high 16
// bits (the highest file version whose movies it plays), the revision in
// the low 16 bits.
constexpr std::uint32_t engineVersion()
{
    return (static_cast<std::uint32_t>(kHighestSwfVersion) << 16) | kEngineRevision;
}

}  // namespace player::swf
