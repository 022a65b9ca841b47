#pragma once

#include <cstdint>

#include "player/sound/PcmBuffer.h"
#include "player/sound/SoundFormat.h"

namespace player::sound {

// A DefineSound, decoded once when it is defined.
struct Sound {
    std::uint32_t id = 0;  // character id, or above 0xFFFF for a loaded file
    SoundFormat format;  // as the movie declared it
    PcmBuffer pcm;       // what actually plays

    std::uint64_t durationMs() const { return pcm.durationMs(); }
};

}  // namespace player::sound
