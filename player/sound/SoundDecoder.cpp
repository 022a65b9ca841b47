/*
 * Decodes a whole DefineSound body into a PcmBuffer, picking the decoder by codec. MP3 goes
 * through decodeMp3, which drops the movie's seek frames from the front; PCM and ADPCM are decoded
 * into a budget halved for 5.5 kHz sounds, trimmed to the claimed sample count and then doubled;
 * G.711 is decoded at 8 kHz and returned as is. Every failure returns nothing with a reason in
 * error.
 */
#include "player/sound/SoundDecoder.h"

#include <algorithm>

#include "player/sound/AdpcmDecoder.h"
#include "player/sound/Mp3Decoder.h"
#include "player/sound/PcmDecoder.h"

namespace player::sound {

void doubleFrames(PcmBuffer& pcm)
{
    const auto channels = static_cast<std::size_t>(pcm.channels);
    std::vector<std::int16_t> doubled;
    doubled.reserve(pcm.samples.size() * 2);
    // Only whole frames are copied, so a trailing partial frame is lost; mono [a, b] becomes [a,
    // a, b, b].
    for (std::size_t i = 0; i + channels <= pcm.samples.size(); i += channels)
        for (int copy = 0; copy < 2; ++copy)
            doubled.insert(doubled.end(), pcm.samples.begin() + static_cast<std::ptrdiff_t>(i),
                           pcm.samples.begin() + static_cast<std::ptrdiff_t>(i + channels));
    pcm.samples = std::move(doubled);
    pcm.rate = 11025;
}

namespace {

std::optional<PcmBuffer> decodeMp3(const DefineSoundTag& tag, const DecodeLimits& limits,
                                   std::string& error)
{
    if (tag.data.size() < 2) {
        error = "MP3 sound without its seek field";
        return std::nullopt;
    }
    // The first two bytes are a little-endian signed count of frames to drop; a negative count
    // drops nothing.
    auto seek = static_cast<std::int16_t>(tag.data[0] | (tag.data[1] << 8));
    // Generous room for the delay that is dropped below.
    Mp3Decoder decoder(limits.maxFrames + 4096);
    PcmBuffer pcm;
    // The result of feed is not checked: whatever decoded before a failure is kept, and only a
    // missing format or zero frames count as failure.
    decoder.feed(tag.data.subspan(2), pcm);
    if (!decoder.hasFormat() || pcm.frames() == 0) {
        error = "no MP3 frame could be decoded";
        return std::nullopt;
    }
    const auto channels = static_cast<std::size_t>(pcm.channels);
    // Example: a seek of 1105 on stereo output erases 2210 samples; a seek longer than the sound
    // empties it.
    std::size_t drop = std::min<std::size_t>(seek > 0 ? static_cast<std::size_t>(seek) : 0, pcm.frames());
    pcm.samples.erase(pcm.samples.begin(), pcm.samples.begin() + static_cast<std::ptrdiff_t>(drop * channels));
    std::size_t keep = std::min(pcm.frames(), limits.maxFrames);
    // The claimed count may only shorten: it cuts the encoder's padding.
    if (tag.sampleCount > 0)
        keep = std::min<std::size_t>(keep, tag.sampleCount);
    pcm.samples.resize(keep * channels);
    return pcm;
}

}  // namespace

std::optional<PcmBuffer> decodeSound(const DefineSoundTag& tag, const DecodeLimits& limits,
                                     std::string& error)
{
    const SoundFormat& format = tag.format;
    if (format.codec == Codec::Mp3)
        return decodeMp3(tag, limits, error);

    PcmBuffer pcm;
    pcm.channels = format.channels();
    pcm.rate = format.rateHz();
    // 5.5 kHz sounds are doubled afterwards, so decode half the frame budget.
    const bool doubled = format.rateCode == 0;
    // Example: a budget of 1,000,000 frames decodes at most 500,000, which doubling brings back to
    // 1,000,000.
    const std::size_t budget = doubled ? limits.maxFrames / 2 : limits.maxFrames;
    switch (format.codec) {
    case Codec::PcmNative:
    case Codec::PcmLittle:
        decodePcm(format, tag.data, pcm, budget);
        break;
    case Codec::Adpcm:
        if (!AdpcmDecoder::decode(tag.data, pcm.channels, pcm, budget)) {
            error = "ADPCM sound too short for its header";
            return std::nullopt;
        }
        break;
    case Codec::G711ALaw:
    case Codec::G711MuLaw:
        // Telephone coding: always 8 kHz whatever the rate bits say.
        pcm.rate = 8000;
        // G.711 returns here, so it skips both the sample count trim and the doubling below.
        decodeG711(format.codec == Codec::G711MuLaw, pcm.channels, tag.data, pcm, limits.maxFrames);
        return pcm;
    default:
        error = std::string(codecName(format.codec)) + " sounds are not supported";
        return std::nullopt;
    }
    // The claimed count may only shorten: ADPCM padding can look like samples.
    if (tag.sampleCount > 0 && tag.sampleCount < pcm.frames())
        pcm.samples.resize(static_cast<std::size_t>(tag.sampleCount) * static_cast<std::size_t>(pcm.channels));
    if (doubled)
        doubleFrames(pcm);
    return pcm;
}

}  // namespace player::sound
