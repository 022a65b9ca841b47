#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace player::sound {

// Decoded sound: signed 16-bit samples, interleaved when stereo.
struct PcmBuffer {
    int channels = 1;
    int rate = 44100;  // Hz, always a whole number (5.5 kHz is doubled to 11025)
    std::vector<std::int16_t> samples;

    std::size_t frames() const
    {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    // Length in milliseconds, rounded down.
    std::uint64_t durationMs() const
    {
        return rate > 0 ? static_cast<std::uint64_t>(frames()) * 1000u / static_cast<std::uint64_t>(rate) : 0;
    }
};

}  // namespace player::sound
