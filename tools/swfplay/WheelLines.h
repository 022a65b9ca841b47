#pragma once

#include <cstdint>

namespace swfplay {

// Turns wheel movement as window systems report it (eighths of a degree,
// 120 for one notch, finer steps from smooth wheels and touch pads) into
// the whole lines the player scrolls by.
class WheelLines {
public:
    // How many lines one notch scrolls (the desktop's setting).
    explicit WheelLines(int linesPerNotch);
    // The lines to scroll now, positive away from the user; what does not
    // make a whole line yet waits for the next turn the same way.
    int turn(int angle);

private:
    std::int64_t linesPerNotch_;
    // Lines not yet given, in 120ths of a line.
    std::int64_t pending_ = 0;
};

}  // namespace swfplay
