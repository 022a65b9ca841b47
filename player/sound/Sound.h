#pragma once

#include <cstdint>

#include "player/sound/PcmBuffer.h"
#include "player/sound/SoundFormat.h"

namespace player::sound {

// A DefineSound, decoded once when it is defined.
struct Sound {
    std::uint16_t id = 0;
    SoundFormat format;  // as the movie declared it
    PcmBuffer pcm;       // what actually plays

    std::uint64_t durationMs() const { return pcm.durationMs(); }
};

}  // namespace player::sound
