/*
 * Drives SoundEngine directly with uncompressed 16-bit sounds and reads interleaved stereo back
 * from mix. It covers resampling to 44.1 kHz, per-owner and global volume, pan and channel
 * transforms, envelopes, in and out points with loops, start and stop rules, clipping of the sum
 * and the sample counts of framesForFrame. Rate codes 1, 2 and 3 are used as 11025, 22050 and
 * 44100 Hz.
 */
#include <gtest/gtest.h>

#include "player/sound/SoundEngine.h"
#include "SoundFixtures.h"

using namespace player::sound;
using namespace soundtest;

namespace {

// A defined sound made straight from samples (16-bit little-endian PCM).
std::shared_ptr<const Sound> pcmSound(SoundEngine& engine, const std::vector<std::int16_t>& samples, unsigned rateCode,
                                      bool stereo)
{
    auto body = defineSound(1, formatByte(3, rateCode, true, stereo), 0, pcm16Bytes(samples));
    return engine.defineSound(body);
}

std::vector<std::int16_t> mixFrames(SoundEngine& engine, std::size_t frames)
{
    // The buffer is prefilled with 12345, so a frame the mixer leaves unwritten shows; the silent
    // frames expected as 0 prove that mix writes every frame.
    std::vector<std::int16_t> out(frames * 2, 12345);
    engine.mix(out.data(), frames);
    return out;
}

std::vector<std::int16_t> left(const std::vector<std::int16_t>& stereo)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

}  // namespace

TEST(Mixer, LinearResamplingToOutputRate)
{
    SoundEngine engine;
    // 11025 Hz mono ramp: every fourth output frame is a source frame, the
    // three between are on the straight line to the next one.
    auto sound = pcmSound(engine, {0, 400, 800, -800}, 1, false);
    engine.startEventSound(sound, {});
    auto out = mixFrames(engine, 18);
    // At 11025 Hz each source frame spans 4 output frames, so between 400 and 800 the steps are
    // 500, 600, 700 and between 800 and -800 they are 400, 0, -400.
    std::vector<std::int16_t> expected = {0, 100, 200, 300, 400, 500, 600, 700, 800, 400, 0, -400,
                                          // the last frame holds: nothing to reach toward
                                          -800, -800, -800, -800, 0, 0};
    EXPECT_EQ(left(out), expected);
    for (std::size_t i = 0; i < out.size(); i += 2)
        EXPECT_EQ(out[i], out[i + 1]) << "mono plays in both speakers, frame " << i / 2;
    EXPECT_EQ(engine.activeVoices(), 0u);
}

TEST(Mixer, TransformsVolumePanAndMatrix)
{
    // Pan 60 keeps (100 - 60)% of the left, turning 1000 into 400. The global transform applies
    // after the owner's, so two volumes of 50 turn 1000 into 250, and a left pan of -100 followed
    // by a global swap gives 0 and 1000.
    struct Case {
        const char* name;
        SoundTransform owner;
        SoundTransform global;
        std::int16_t left, right;
    };
    // Input: left 1000, right 2000.
    const std::vector<Case> cases = {
        {"identity", {}, {}, 1000, 2000},
        {"volume 50", {50, 0, 100, 0, 100, 0}, {}, 500, 1000},
        {"pan right 60 quietens left", {100, 60, 100, 0, 100, 0}, {}, 400, 2000},
        {"pan left 100 silences right", {100, -100, 100, 0, 100, 0}, {}, 1000, 0},
        {"swap channels", {100, 0, 0, 100, 0, 100}, {}, 2000, 1000},
        {"mix to mono halves", {100, 0, 50, 50, 50, 50}, {}, 1500, 1500},
        {"global volume on top", {50, 0, 100, 0, 100, 0}, {50, 0, 100, 0, 100, 0}, 250, 500},
        {"global swap after owner pan", {100, -100, 100, 0, 100, 0}, {100, 0, 0, 100, 0, 100}, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundEngine engine;
        auto sound = pcmSound(engine, {1000, 2000, 1000, 2000}, 3, true);
        engine.setTransform(5, c.owner);
        engine.setGlobalTransform(c.global);
        engine.startEventSound(sound, {}, 5);
        auto out = mixFrames(engine, 1);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
        EXPECT_EQ(engine.transform(5), c.owner);
    }
}

TEST(Mixer, EnvelopeInterpolatesAndHolds)
{
    SoundEngine engine;
    auto sound = pcmSound(engine, std::vector<std::int16_t>(3000, 10000), 3, false);
    SoundInfo info;
    // Each point holds a 44.1 kHz position plus left and right levels, where 32768 is full; this
    // sound's frames match positions one to one.
    info.envelope = {{1000, 0, 32768}, {2000, 32768, 0}};
    engine.startEventSound(sound, info);
    auto out = mixFrames(engine, 3000);
    struct Probe {
        std::size_t frame;
        std::int16_t left, right;
    };
    // Before the first point its levels hold (left 0, right 10000). At frame 1750, three quarters
    // of the way, left is 0.75 × 10000 = 7500 and right is 2500. After the last point its levels
    // hold.
    for (auto p : std::vector<Probe>{{0, 0, 10000}, {999, 0, 10000}, {1500, 5000, 5000}, {1750, 7500, 2500},
                                     {2999, 10000, 0}}) {
        SCOPED_TRACE(p.frame);
        EXPECT_EQ(out[2 * p.frame], p.left);
        EXPECT_EQ(out[2 * p.frame + 1], p.right);
    }
}

TEST(Mixer, InOutPointsAndLoopsThenCompletion)
{
    SoundEngine engine;
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 100; ++i)
        ramp.push_back(static_cast<std::int16_t>(i * 10));
    // 22050 Hz, so the points (in 44.1 kHz units) halve into source frames.
    auto sound = pcmSound(engine, ramp, 2, false);
    SoundInfo info;
    info.inPoint = 20;   // source frame 10
    info.outPoint = 24;  // source frame 12, exclusive
    info.loops = 3;
    VoiceId id = engine.startEventSound(sound, info);
    ASSERT_NE(id, 0u);
    auto out = left(mixFrames(engine, 14));
    // Source frames 10 and 11 hold 100 and 110, which become 100, 105, 110, 110 at 44.1 kHz. Three
    // loops give 12 frames, and the last 2 are silence.
    std::vector<std::int16_t> once = {100, 105, 110, 110};  // the loop's last frame holds
    std::vector<std::int16_t> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(out, expected);
    // The completed voice is reported once; after that the list is empty.
    EXPECT_EQ(engine.takeCompleted(), std::vector<VoiceId>{id});
    EXPECT_TRUE(engine.takeCompleted().empty());

    // Points beyond the sound are clamped; an empty range plays nothing.
    SoundInfo beyond;
    beyond.inPoint = 1000000;
    EXPECT_EQ(engine.startEventSound(sound, beyond), 0u);
}

TEST(Mixer, SyncStopNoMultipleAndStopping)
{
    SoundEngine engine;
    auto a = pcmSound(engine, std::vector<std::int16_t>(44100, 1000), 3, false);
    auto b = pcmSound(engine, std::vector<std::int16_t>(44100, 10), 3, false);
    SoundInfo noMultiple;
    noMultiple.noMultiple = true;
    EXPECT_NE(engine.startEventSound(a, noMultiple), 0u);
    EXPECT_EQ(engine.startEventSound(a, noMultiple), 0u) << "already playing";
    EXPECT_NE(engine.startEventSound(a, {}), 0u) << "plain starts may overlap";
    EXPECT_NE(engine.startEventSound(b, {}, 7), 0u);
    // 1000 comes from each of a's two voices, plus 10 from b.
    EXPECT_EQ(mixFrames(engine, 1)[0], 2010);

    SoundInfo stop;
    stop.syncStop = true;
    // A syncStop start stops every voice of that sound and plays nothing new, leaving only b's 10.
    engine.startEventSound(a, stop);
    EXPECT_FALSE(engine.isPlaying(*a));
    EXPECT_EQ(mixFrames(engine, 1)[0], 10);
    engine.stopOwner(7);
    EXPECT_EQ(engine.activeVoices(), 0u);
    EXPECT_TRUE(engine.takeCompleted().empty()) << "stopped is not completed";

    // Starting at 0.5 s and mixing 441 frames (10 ms at 44.1 kHz) puts the position at 510 ms;
    // after stopAll the voice has no position.
    VoiceId v = engine.startSound(a, 0.5, 1);
    mixFrames(engine, 441);
    EXPECT_EQ(engine.positionMs(v), 510u);
    engine.stopAll();
    EXPECT_FALSE(engine.positionMs(v));
    EXPECT_EQ(a->durationMs(), 1000u);
}

TEST(Mixer, SumIsClipped)
{
    SoundEngine engine;
    auto loud = pcmSound(engine, {30000, -30000}, 3, true);
    engine.startEventSound(loud, {});
    engine.startEventSound(loud, {});
    auto out = mixFrames(engine, 1);
    // The two voices sum to 60000 and -60000, which are clipped to the 16-bit limits.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
}

TEST(Mixer, FramesPerFrameNeverDrift)
{
    for (double fps : {12.0, 24.0, 30.0, 29.97, 7.5}) {
        SCOPED_TRACE(fps);
        std::uint64_t total = 0;
        for (std::uint64_t n = 0; n < 3600; ++n)
            total += SoundEngine::framesForFrame(n, fps);
        // The per-frame counts must add up with no rounding drift: at 29.97 fps, 3600 frames total
        // floor(158760000 / 29.97) = 5297297 samples.
        EXPECT_EQ(total, static_cast<std::uint64_t>(std::floor(3600 * 44100 / fps)));
    }
    EXPECT_EQ(SoundEngine::framesForFrame(0, 0.0), 0u);
}
