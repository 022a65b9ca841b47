#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "player/display/Dictionary.h"
#include "player/swf/Types.h"

namespace player::sound {
class TimelineSounds;
}

namespace player::display {

class MovieClip;
class ScriptStage;

// State shared by all timelines of one playing movie.
struct PlayerContext {
    // A movie may nest sprites in each other or in themselves; these bounds
    // stop runaway nesting and instance counts from exhausting memory.
    static constexpr int kMaxNesting = 64;
    static constexpr std::size_t kMaxInstances = 50000;

    explicit PlayerContext(const Dictionary& dict) : dictionary(dict) {}

    const Dictionary& dictionary;
    swf::Rgba background{255, 255, 255, 255};
    std::size_t instances = 0;
    // Names "instanceN" of clips placed without a name.
    std::uint32_t unnamedInstances = 0;
    // Scripts of the movie, when it has any to run.
    ScriptStage* stage = nullptr;
    // Every clip by creation order: timelines step and hear enterFrame
    // newest first, so children run before the parents that placed them.
    std::map<std::uint64_t, MovieClip*> clips;
    std::uint64_t clipsCreated = 0;
    // Where sound tags go; none when the player has no sound system.
    sound::TimelineSounds* sounds = nullptr;
};

}  // namespace player::display
