#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/sound/PcmBuffer.h"

namespace player::sound {

// The movie format's ADPCM: a 2-bit code size (2 to 5 bits per sample), then
// packets of 4096 frames, each starting with a 16-bit sample and a 6-bit step
// index per channel, followed by the coded differences. The last packet may be
// short; bits that cannot hold a whole frame are padding.
class AdpcmDecoder {
public:
    static constexpr std::size_t kFramesPerPacket = 4096;

    // Appends at most maxFrames frames to out. False when the data is too
    // short to hold even the code size.
    static bool decode(std::span<const std::uint8_t> data, int channels, PcmBuffer& out,
                       std::size_t maxFrames);
};

}  // namespace player::sound
