/*
 * Packs and unpacks a sound's one-byte format and names its codec. fromByte and toByte undo each
 * other: 0x3E gives codec 3, rate code 3, 16-bit and mono, the struct's defaults, and toByte of
 * those gives 0x3E again.
 */
#include "player/sound/SoundFormat.h"

#include <array>

namespace player::sound {

namespace {
// Indexed by the two-bit rate code, so rate code 2 gives 22050.
constexpr std::array<int, 4> kRates = {5512, 11025, 22050, 44100};
}

SoundFormat SoundFormat::fromByte(std::uint8_t byte)
{
    SoundFormat format;
    format.codec = static_cast<Codec>(byte >> 4);
    format.rateCode = static_cast<std::uint8_t>((byte >> 2) & 3);
    format.sixteenBit = (byte & 2) != 0;
    format.stereo = (byte & 1) != 0;
    return format;
}

std::uint8_t SoundFormat::toByte() const
{
    return static_cast<std::uint8_t>((static_cast<unsigned>(codec) << 4) | ((rateCode & 3u) << 2) |
                                     (sixteenBit ? 2u : 0u) | (stereo ? 1u : 0u));
}

int SoundFormat::rateHz() const { return kRates[rateCode & 3u]; }

const char* codecName(Codec codec)
{
    switch (codec) {
    case Codec::PcmNative: return "PCM";
    case Codec::Adpcm: return "ADPCM";
    case Codec::Mp3: return "MP3";
    case Codec::PcmLittle: return "little-endian PCM";
    case Codec::Nellymoser16k:
    case Codec::Nellymoser8k:
    case Codec::Nellymoser: return "Nellymoser";
    case Codec::G711ALaw: return "G.711 A-law";
    case Codec::G711MuLaw: return "G.711 mu-law";
    case Codec::Speex: return "Speex";
    }
    // Reached for codec numbers with no enumerator, such as 9, 10 or 12 to 15 from fromByte.
    return "unknown codec";
}

}  // namespace player::sound
