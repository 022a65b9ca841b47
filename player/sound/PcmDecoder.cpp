/*
 * Turns uncompressed and G.711 sound data into signed 16-bit samples appended to a PcmBuffer,
 * keeping whole frames only and never more than the given frame budget; each G.711 byte is
 * expanded arithmetically by one of two helper functions.
 */
#include "player/sound/PcmDecoder.h"

#include <algorithm>

namespace player::sound {

namespace {

std::int16_t muLawSample(std::uint8_t byte)
{
    // The byte is inverted first; its top bit then picks the sign, the next three bits the shift
    // and the low four bits the mantissa.
    unsigned u = static_cast<std::uint8_t>(~byte);
    unsigned exponent = (u >> 4) & 7u;
    int magnitude = static_cast<int>((((u & 0x0Fu) << 3) + 0x84u) << exponent);
    return static_cast<std::int16_t>((u & 0x80u) ? 0x84 - magnitude : magnitude - 0x84);
}

std::int16_t aLawSample(std::uint8_t byte)
{
    unsigned a = byte ^ 0x55u;
    int value = static_cast<int>((a & 0x0Fu) << 4);
    unsigned segment = (a & 0x70u) >> 4;
    if (segment == 0)
        value += 8;
    else if (segment == 1)
        value += 0x108;
    else
        value = (value + 0x108) << (segment - 1);
    return static_cast<std::int16_t>((a & 0x80u) ? value : -value);
}

}  // namespace

void decodePcm(const SoundFormat& format, std::span<const std::uint8_t> data, PcmBuffer& out,
               std::size_t maxFrames)
{
    const std::size_t bytesPerSample = format.sixteenBit ? 2 : 1;
    const auto channels = static_cast<std::size_t>(format.channels());
    // A trailing partial frame is dropped: 5 bytes of 16-bit mono give 2 frames.
    std::size_t frames = std::min(data.size() / (bytesPerSample * channels), maxFrames);
    std::size_t count = frames * channels;
    out.samples.reserve(out.samples.size() + count);
    if (format.sixteenBit) {
        for (std::size_t i = 0; i < count; ++i)
            out.samples.push_back(static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out.samples.push_back(static_cast<std::int16_t>((data[i] - 128) * 256));
    }
}

void decodeG711(bool muLaw, int channels, std::span<const std::uint8_t> data, PcmBuffer& out,
                std::size_t maxFrames)
{
    const auto perFrame = static_cast<std::size_t>(channels);
    // channels must be positive, as it divides; a trailing partial frame is dropped here too.
    std::size_t count = std::min(data.size() / perFrame, maxFrames) * perFrame;
    out.samples.reserve(out.samples.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        out.samples.push_back(muLaw ? muLawSample(data[i]) : aLawSample(data[i]));
}

}  // namespace player::sound
