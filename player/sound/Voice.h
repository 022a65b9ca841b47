#pragma once

#include <cstddef>
#include <cstdint>

#include "player/sound/SoundTransform.h"

namespace player::sound {

using VoiceId = std::uint32_t;
// Who started a sound (a clip, for its Sound object's transform); 0 is the root.
using OwnerId = std::uint64_t;

// One playing sound in the mixer. Sources are resampled to 44.1 kHz by linear
// interpolation between neighbouring source frames, with the position kept in
// 32.32 fixed point so that long sounds do not drift.
class Voice {
public:
    virtual ~Voice() = default;

    // Adds up to `frames` stereo frames (interleaved left, right) into acc.
    virtual void render(float* acc, std::size_t frames, const GainMatrix& gains) = 0;
    virtual bool finished() const = 0;

    VoiceId id = 0;
    OwnerId owner = 0;
    const void* sound = nullptr;  // which definition plays, for sync stop and no-multiple

protected:
    static std::uint64_t stepFor(int rate)
    {
        return (static_cast<std::uint64_t>(rate) << 32) / 44100u;
    }
};

}  // namespace player::sound
