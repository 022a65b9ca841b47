#pragma once

#include <ostream>

#include "player/swf/Movie.h"

namespace swfplay {

// Lists a movie's timelines for reading: each frame's labels, placements,
// removals and action blocks (disassembled), the sprites' timelines after
// the main one, button actions and exports.
void listMovie(const player::swf::Movie& movie, std::ostream& out);

}  // namespace swfplay
