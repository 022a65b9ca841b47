// The live pacing of a stream-sound movie, simulated with the real sound
// engine: an audio device pulls the mix in its own rhythm while a timer steps
// the timeline through StreamSync, feeding each frame's block as the frame
// runs, and every step that runs frames spends some time drawing. After a
// minute the picture must still be within 50 ms of the sound. The run also
// prints how long the minute took and how long the stream waited for blocks:
// a stream never plays ahead of the blocks fed, so a timeline that draws too
// slowly holds its sound back with it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

#include "SoundFixtures.h"
#include "player/sound/SoundEngine.h"
#include "player/sound/StreamSync.h"

using namespace player::sound;
using namespace soundtest;

namespace {

struct Pacing {
    const char* name;
    unsigned codec;  // 1: ADPCM, 3: PCM
    unsigned rateCode;
    int rate;
    double fps;
    // Seconds the step with this index spends drawing (only steps that ran frames draw).
    std::function<double(int)> drawSeconds;
};

struct Outcome {
    double endDriftMs = 0;    // sound position minus the shown frame's time, after the last frame
    double worstDriftMs = 0;  // the largest such difference after any step
    std::int64_t framesRun = 0;
    std::int64_t drawn = 0;
    double wallSeconds = 0;  // when the last frame ran
    double gapsMs = 0;       // output time the stream spent waiting for blocks
};

// The block of frame k: that frame's share of source frames, so a minute of
// blocks holds exactly a minute of sound.
std::vector<std::uint8_t> blockOfFrame(const Pacing& p, std::int64_t k)
{
    auto edge = [&](std::int64_t n) { return static_cast<std::size_t>(std::floor(static_cast<double>(n) * p.rate / p.fps)); };
    const std::size_t n = edge(k + 1) - edge(k);
    auto samples = tone(300, p.rate, n, 1);
    if (p.codec == 1) {
        std::vector<std::int16_t> decoded;
        return encodeAdpcm(samples, 1, 4, decoded);
    }
    return pcm16Bytes(samples);
}

Outcome play(const Pacing& p, double seconds)
{
    constexpr std::size_t kDeviceChunk = 512;  // frames the device asks for at a time (11.6 ms)
    SoundEngine engine;
    std::vector<std::uint8_t> head = {formatByte(p.codec, p.rateCode, true, false), formatByte(p.codec, p.rateCode, true, false)};
    put16(head, static_cast<unsigned>(p.rate / p.fps));
    if (p.codec == 2)
        put16(head, 0);
    StreamSync sync(p.fps);
    const double period = 1.0 / p.fps;
    const auto total = static_cast<std::int64_t>(std::llround(seconds * p.fps));

    StreamId stream = 0;
    std::vector<std::int16_t> chunk(kDeviceChunk * 2);
    std::uint64_t mixed = 0;  // output frames the device has pulled
    double nextTick = 0, busyUntil = 0;
    Outcome out;
    for (int step = 0; out.framesRun < total; ++step) {
        const double now = std::max(nextTick, busyUntil);
        // The device pulls on its own clock, whatever the timeline does.
        while (static_cast<double>(mixed + kDeviceChunk) / Mixer::kRate <= now) {
            engine.mix(chunk.data(), kDeviceChunk);
            mixed += kDeviceChunk;
        }
        auto played = stream ? engine.streamPlayedSeconds(stream) : std::nullopt;
        int frames = out.framesRun == 0 ? 1 : sync.framesToRun(played, stream ? engine.streamBufferedSeconds(stream) : 0.0);
        for (int i = 0; i < frames && out.framesRun < total; ++i) {
            if (!stream)
                stream = engine.startStream(head);
            engine.streamBlock(stream, blockOfFrame(p, out.framesRun));
            ++out.framesRun;
        }
        sync.ran(frames);
        if (frames > 0) {
            ++out.drawn;
            busyUntil = now + p.drawSeconds(step);
        }
        // A timer that fired late does not fire again for the ticks missed.
        nextTick += period;
        if (nextTick < busyUntil)
            nextTick = busyUntil;
        const double drift = (engine.streamPlayedSeconds(stream).value_or(0) - static_cast<double>(out.framesRun - 1) / p.fps) * 1000;
        out.worstDriftMs = std::max(out.worstDriftMs, std::abs(drift));
        out.endDriftMs = drift;
        out.wallSeconds = now;
        out.gapsMs = (static_cast<double>(mixed) / Mixer::kRate - engine.streamPlayedSeconds(stream).value_or(0)) * 1000;
    }
    return out;
}

}  // namespace

TEST(StreamPacing, MinuteOfStreamStaysWithinFiftyMillisecondsOfTheTimeline)
{
    const std::vector<Pacing> cases = {
        {"ADPCM 22 kHz at 12 fps, steady drawing (10 ms)", 1, 2, 22050, 12, [](int) { return 0.010; }},
        {"PCM 44 kHz at 24 fps, steady drawing (10 ms)", 3, 3, 44100, 24, [](int) { return 0.010; }},
        {"ADPCM 22 kHz at 24 fps, lagging drawing (60 ms a frame)", 1, 2, 22050, 24, [](int) { return 0.060; }},
        {"PCM 11 kHz at 12 fps, lagging drawing (100 ms a frame)", 3, 1, 11025, 12, [](int) { return 0.100; }},
        {"ADPCM 22 kHz at 12 fps, a 400 ms stall every 5 s", 1, 2, 22050, 12,
         [](int step) { return step % 60 == 59 ? 0.400 : 0.010; }},
    };
    for (const Pacing& p : cases) {
        SCOPED_TRACE(p.name);
        const Outcome o = play(p, 60.0);
        std::cout << p.name << ": " << o.framesRun << " frames, " << o.drawn << " drawn, sound minus timeline at the end "
                  << o.endDriftMs << " ms, worst after a step " << o.worstDriftMs << " ms; last frame at " << o.wallSeconds
                  << " s, the stream waited " << o.gapsMs << " ms in all\n";
        EXPECT_EQ(o.framesRun, static_cast<std::int64_t>(60 * p.fps));
        EXPECT_LE(std::abs(o.endDriftMs), 50.0);
    }
}
