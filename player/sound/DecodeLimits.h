#pragma once

#include <cstddef>

namespace player::sound {

// Claimed lengths are never trusted: no decoder produces more frames than this.
struct DecodeLimits {
    std::size_t maxFrames = 44100u * 60u * 10u;  // ten minutes at the highest SWF rate
};

}  // namespace player::sound
