#pragma once

#include <cstddef>

#include "player/display/Dictionary.h"
#include "player/swf/Types.h"

namespace player::display {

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
};

}  // namespace player::display
