#pragma once

#include <vector>

#include "player/display/FieldLayout.h"

namespace player::display {

// Which lines of a field show: scroll is the first (from 1), bottomScroll
// the last, maxscroll the first once the last line is in view. A line shows
// when it fits whole inside the gutters, yet one always shows.
class FieldScroll {
public:
    // `room`: the height inside the gutters, in twips.
    static int maxScroll(const std::vector<FieldLine>& lines, double room);
    static int bottomScroll(const std::vector<FieldLine>& lines, double room, int scroll);
    // What a script's number for scroll becomes: a whole 32-bit number that
    // wraps, counted from 0 inside, so the most negative number of all comes
    // out at the bottom.
    static int fromScript(double requested, int maxScroll);
    // Where a turn of the wheel by `lines` (positive: towards the top)
    // leaves scroll, one line a line, never past either end.
    static int byWheel(int scroll, int lines, int maxScroll);
};

}  // namespace player::display
