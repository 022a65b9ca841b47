#include "player/sound/StreamSync.h"

#include <algorithm>
#include <cmath>

namespace player::sound {

StreamSync::StreamSync(double frameRate) : rate_(frameRate > 0 ? frameRate : 12.0) {}

void StreamSync::reset()
{
    streamStart_.reset();
    waits_ = 0;
}

int StreamSync::framesToRun(std::optional<double> playedSeconds, double bufferedSeconds)
{
    if (!playedSeconds) {
        reset();
        return 1;
    }
    if (!streamStart_)
        streamStart_ = framesRun_ - 1;
    // The frame whose sound is playing now, against the frame on the screen.
    // A frame either way is jitter of the timer, not lag.
    const auto soundFrame = *streamStart_ + static_cast<std::int64_t>(std::floor(*playedSeconds * rate_));
    const std::int64_t behind = soundFrame - (framesRun_ - 1);
    if (behind >= 2) {
        waits_ = 0;
        return static_cast<int>(std::min<std::int64_t>(behind, kMaxFramesPerStep));
    }
    // A stream waits for blocks rather than play past them, so a timeline
    // that draws too slowly shows no lag in the sound's position: the sound
    // has played all it was given and stopped. Where a frame is short enough,
    // the pictures go a frame ahead to keep it playing; with longer frames
    // that lead would be seen, and the sound waits instead.
    if (behind == 1 && bufferedSeconds < 1.0 / rate_ && 1.0 / rate_ <= kMaxLeadSeconds) {
        waits_ = 0;
        return 2;
    }
    // Waiting is safe only with sound fed ahead: a stream that ran dry
    // waits for the timeline's next block.
    if (behind <= -2 && bufferedSeconds > 1.0 / rate_ && waits_ < kMaxWaits) {
        ++waits_;
        return 0;
    }
    waits_ = 0;
    return 1;
}

}  // namespace player::sound
