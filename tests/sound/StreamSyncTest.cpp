#include <gtest/gtest.h>

#include <cmath>

#include "player/sound/StreamSync.h"

using player::sound::StreamSync;

namespace {

// A sync at 10 frames a second whose stream began with the third frame run.
StreamSync startedAtFrame2()
{
    StreamSync sync(10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sync.framesToRun(std::nullopt, 0), 1);
        sync.ran(1);
    }
    EXPECT_EQ(sync.framesToRun(0.0, 0.1), 1);  // frame 2 is the stream's frame 0
    sync.ran(1);
    return sync;
}

}  // namespace

TEST(StreamSync, FramesPerStepFollowTheSound)
{
    struct Case {
        const char* name;
        int ranSince;     // frames run after the stream's first (frame 2)
        double played;    // seconds of sound played
        double buffered;  // seconds fed ahead
        int frames;
    };
    const Case cases[] = {
        {"in step", 1, 0.15, 0.2, 1},
        {"a frame behind is timer jitter", 1, 0.25, 0.2, 1},
        {"a frame ahead is timer jitter", 1, 0.05, 0.2, 1},
        {"behind: catch up", 1, 0.35, 0.2, 2},
        {"far behind: a few at a time", 1, 3.0, 0.2, StreamSync::kMaxFramesPerStep},
        {"ahead with sound fed: wait", 3, 0.15, 0.3, 0},
        {"ahead with the stream dry: go on", 3, 0.15, 0.05, 1},
    };
    for (const Case& c : cases) {
        StreamSync sync = startedAtFrame2();
        sync.ran(c.ranSince - 1);
        // On the screen: frame 2 + ranSince; the sound's: 2 + played * 10.
        EXPECT_EQ(sync.framesToRun(c.played, c.buffered), c.frames) << c.name;
    }
}

TEST(StreamSync, AStalledSoundHoldsThePicturesOnlyBriefly)
{
    StreamSync sync = startedAtFrame2();
    sync.ran(3);  // well ahead of a sound that stays at its start
    int waited = 0;
    while (sync.framesToRun(0.0, 1.0) == 0 && waited < 100)
        ++waited;
    EXPECT_EQ(waited, StreamSync::kMaxWaits);
}

TEST(StreamSync, NoStreamOrAJumpMeansOneFrameAndAFreshStart)
{
    StreamSync sync = startedAtFrame2();
    EXPECT_EQ(sync.framesToRun(std::nullopt, 0), 1);  // the stream stopped on a jump
    sync.ran(1);
    // A new stream counts from the frame just run, not from the old one.
    EXPECT_EQ(sync.framesToRun(0.0, 0.1), 1);
    sync.ran(1);
    EXPECT_EQ(sync.framesToRun(0.1, 0.1), 1);
}

// A minute of a 24 fps movie on a machine that draws each frame in 60 ms
// (longer than a frame): the sound plays on in real time, and the timeline
// keeps up by dropping pictures.
TEST(StreamSync, SlowDrawingDropsFramesAndStaysWithTheSound)
{
    const double rate = 24, drawSeconds = 0.060, period = 1 / rate;
    StreamSync sync(rate);
    double now = 0;  // the stream starts with the first frame
    double worst = 0;  // seconds between the picture and the sound, after a step
    std::int64_t framesRun = 0, drawn = 0;
    while (now < 60.0) {
        int frames = sync.framesToRun(framesRun == 0 ? std::nullopt : std::optional<double>(now), 0.2);
        sync.ran(frames);
        framesRun += frames;
        drawn += frames > 0;
        worst = std::max(worst, std::abs(static_cast<double>(framesRun - 1) / rate - now));
        now += frames > 0 ? std::max(period, drawSeconds) : period;
    }
    // The timeline may lag by a frame before it counts as behind, and the
    // frame shown started up to a frame earlier.
    EXPECT_LE(worst, 2.0 / rate);
    EXPECT_LT(drawn, framesRun);  // pictures were dropped, not frames
}

// A stream that has played everything fed waits for the timeline, so its
// position cannot show that the timeline lags; at a frame rate whose frames
// are short, the timeline then runs one frame extra to keep the sound going.
TEST(StreamSync, AStarvedStreamIsFedAFrameAheadOnlyWhereFramesAreShort)
{
    struct Case {
        double rate;
        double buffered;
        int frames;
    };
    const Case cases[] = {
        {32, 0.0, 2},    // 31 ms frames: a frame's lead goes unseen
        {32, 0.04, 1},   // more than a frame left: not starved
        {8, 0.0, 1},     // 125 ms frames: the sound waits instead
    };
    for (const Case& c : cases) {
        StreamSync sync(c.rate);
        EXPECT_EQ(sync.framesToRun(std::nullopt, 0), 1);
        sync.ran(1);
        EXPECT_EQ(sync.framesToRun(0.0, 1 / c.rate), 1);  // the stream's first frame
        sync.ran(1);
        // The sound has played both frames fed: it is at the end of the one shown.
        EXPECT_EQ(sync.framesToRun(2.0 / c.rate, c.buffered), c.frames) << c.rate << " fps, " << c.buffered << " s fed";
    }
}
