#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/sound/SoundFormat.h"

namespace player::sound {

// The sound tags, read from their raw bodies (the bytes after the tag header).

struct DefineSoundTag {
    std::uint16_t id = 0;
    SoundFormat format;
    std::uint32_t sampleCount = 0;  // as claimed; checked when decoding
    std::span<const std::uint8_t> data;  // points into the body given to the reader
};

struct StreamHeadTag {
    SoundFormat playback;  // what the player is told to use; informational
    SoundFormat stream;    // how the blocks are coded
    std::uint16_t samplesPerBlock = 0;
    std::int16_t latencySeek = 0;  // MP3 only: decoder delay to drop at the start
};

struct EnvelopePoint {
    std::uint32_t pos44 = 0;  // position in 44.1 kHz samples from the start of playback
    std::uint16_t left = 32768;
    std::uint16_t right = 32768;
};

// What StartSound, StartSound2, button sounds and DefineButtonSound give a
// sound to play with.
struct SoundInfo {
    bool syncStop = false;
    bool noMultiple = false;
    std::optional<std::uint32_t> inPoint;   // 44.1 kHz samples
    std::optional<std::uint32_t> outPoint;  // 44.1 kHz samples
    std::uint16_t loops = 1;
    std::vector<EnvelopePoint> envelope;
};

struct StartSoundTag {
    std::uint16_t id = 0;         // StartSound
    std::string className;        // StartSound2
    SoundInfo info;
};

// DefineButtonSound: a sound for each of the button's four transitions, in
// the order over-up to idle, idle to over-up, over-up to over-down and
// over-down to over-up. Sound id 0 means silence.
struct ButtonSoundTag {
    std::uint16_t buttonId = 0;
    std::array<std::uint16_t, 4> soundIds{};
    std::array<SoundInfo, 4> infos;
};

// Each reader returns nothing and sets `error` when the body is too short or
// inconsistent.
std::optional<DefineSoundTag> readDefineSound(std::span<const std::uint8_t> body, std::string& error);
std::optional<StreamHeadTag> readStreamHead(std::span<const std::uint8_t> body, std::string& error);
std::optional<StartSoundTag> readStartSound(std::span<const std::uint8_t> body, std::string& error);
std::optional<StartSoundTag> readStartSound2(std::span<const std::uint8_t> body, std::string& error);
std::optional<ButtonSoundTag> readButtonSound(std::span<const std::uint8_t> body, std::string& error);
// SOUNDINFO on its own, e.g. inside a button's sound records.
std::optional<SoundInfo> readSoundInfo(std::span<const std::uint8_t> body, std::string& error);

}  // namespace player::sound
