#pragma once

#include <cstdint>
#include <optional>

namespace player::sound {

// Codec numbers as stored in the upper four bits of a sound's format byte.
enum class Codec : std::uint8_t {
    PcmNative = 0,  // written on little-endian machines in practice
    Adpcm = 1,
    Mp3 = 2,
    PcmLittle = 3,
    Nellymoser16k = 4,
    Nellymoser8k = 5,
    Nellymoser = 6,
    G711ALaw = 7,
    G711MuLaw = 8,
    Speex = 11,
};

// The format byte of DefineSound and of the stream heads:
// codec (4 bits), rate code (2), 16-bit flag (1), stereo flag (1).
struct SoundFormat {
    Codec codec = Codec::PcmLittle;
    std::uint8_t rateCode = 3;  // 0: 5.5 kHz, 1: 11 kHz, 2: 22 kHz, 3: 44 kHz
    bool sixteenBit = true;
    bool stereo = false;

    static SoundFormat fromByte(std::uint8_t byte);
    std::uint8_t toByte() const;

    int channels() const { return stereo ? 2 : 1; }
    // Nominal rate in Hz; the 5.5 kHz code gives 5512 (the true rate is 5512.5).
    int rateHz() const;
};

const char* codecName(Codec codec);

}  // namespace player::sound
