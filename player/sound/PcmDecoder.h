#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/sound/PcmBuffer.h"
#include "player/sound/SoundFormat.h"

namespace player::sound {

// Uncompressed samples: 8-bit unsigned or 16-bit little-endian, interleaved.
// The "native" codec is read as little-endian too, as every known writer of it
// ran on little-endian machines. Appends whole frames only, at most maxFrames.
void decodePcm(const SoundFormat& format, std::span<const std::uint8_t> data, PcmBuffer& out,
               std::size_t maxFrames);

// G.711 A-law or mu-law, one byte per sample.
void decodeG711(bool muLaw, int channels, std::span<const std::uint8_t> data, PcmBuffer& out,
                std::size_t maxFrames);

}  // namespace player::sound
