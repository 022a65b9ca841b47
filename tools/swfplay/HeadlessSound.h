#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/display/Player.h"
#include "player/sound/MovieSounds.h"
#include "player/sound/SoundEngine.h"
#include "player/sound/WavWriter.h"

namespace swfplay {

// The sound of a headless run: the movie's sounds mixed frame by frame on
// the virtual clock whether or not they are written anywhere, so that scripts
// see the same positions, durations and completions in every run; with a file
// open, each frame's share is written to it as well.
class HeadlessSound {
public:
    HeadlessSound(player::display::Player& player, std::shared_ptr<const player::swf::Movie> movie);
    ~HeadlessSound();
    HeadlessSound(const HeadlessSound&) = delete;
    HeadlessSound& operator=(const HeadlessSound&) = delete;

    // Also writes the mixed output to `path` (44.1 kHz stereo WAVE).
    bool writeTo(const std::string& path);
    // Mixes frame `index` (0-based); false when writing failed.
    bool mixFrame(int index);
    // Completes the file, if one is written.
    bool finish();
    const std::string& error() const { return wav_.error(); }

private:
    player::display::Player& player_;
    std::shared_ptr<const player::swf::Movie> movie_;
    player::sound::SoundEngine engine_;
    player::sound::MovieSounds sounds_;
    player::sound::WavWriter wav_;
    bool writing_ = false;
    std::vector<std::int16_t> silence_;
};

}  // namespace swfplay
