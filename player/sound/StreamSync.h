#pragma once

#include <cstdint>
#include <optional>

namespace player::sound {

// Keeps a live movie's main timeline in step with its stream sound: the
// sound is the clock, so a timeline that falls behind (drawing took too
// long) runs several frames at once and draws only the last, and one that
// runs ahead waits for the sound. Without a stream, every step is one frame.
//
// Each timer step asks framesToRun() with what the sound system says of the
// root timeline's stream: how far it has played, and how much is fed ahead of
// that. The stream's first block comes with the frame just run, so that
// frame is the stream's frame 0.
class StreamSync {
public:
    explicit StreamSync(double frameRate);

    int framesToRun(std::optional<double> playedSeconds, double bufferedSeconds);
    // After running the frames framesToRun() asked for.
    void ran(int frames) { framesRun_ += frames; }
    // The movie went back or was replaced: no stream belongs to it yet.
    void reset();

    // At most this many frames in one step: a movie far behind (the machine
    // woke from sleep) skips ahead in a few steps rather than freezing.
    static constexpr int kMaxFramesPerStep = 4;
    // A timeline ahead of its sound waits at most this many steps in a row
    // (half a second at 12 frames a second), so a sound that stalls never
    // stops the pictures.
    static constexpr int kMaxWaits = 6;
    // How far the pictures may run ahead of the sound to keep a starved
    // stream fed: about where a picture ahead of its sound starts to show.
    static constexpr double kMaxLeadSeconds = 0.045;

private:
    double rate_;
    std::int64_t framesRun_ = 0;
    std::optional<std::int64_t> streamStart_;
    int waits_ = 0;
};

}  // namespace player::sound
