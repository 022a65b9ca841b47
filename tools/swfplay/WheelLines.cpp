#include "tools/swfplay/WheelLines.h"

#include <algorithm>

namespace swfplay {

namespace {

constexpr std::int64_t kNotch = 120;

}  // namespace

WheelLines::WheelLines(int linesPerNotch) : linesPerNotch_(std::clamp(linesPerNotch, 1, 100)) {}

int WheelLines::turn(int angle)
{
    // Turning back drops what was left over from the other way, or the
    // first step back would be swallowed by it.
    if ((angle > 0 && pending_ < 0) || (angle < 0 && pending_ > 0))
        pending_ = 0;
    pending_ += static_cast<std::int64_t>(angle) * linesPerNotch_;
    const std::int64_t lines = pending_ / kNotch;
    pending_ -= lines * kNotch;
    return static_cast<int>(lines);
}

}  // namespace swfplay
