/*
 * Exercises stream sounds in the sound engine by feeding blocks through streamBlock, pulling
 * output through mix and reading progress through streamPlayedSeconds. The tests check how a
 * stream waits when starved and how it ends, that bad heads are rejected, that a minute of each
 * codec stays within 50 ms of the timeline, and that an event sound starts on its frame's first
 * output frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "player/sound/SoundEngine.h"
#include "SoundFixtures.h"

using namespace player::sound;
using namespace soundtest;

namespace {

// Writes the format byte twice, then the samples per block; heads whose codec (top four bits) is 2
// get one more 16-bit field, written as zero.
std::vector<std::uint8_t> streamHead(std::uint8_t format, std::uint16_t samplesPerBlock)
{
    std::vector<std::uint8_t> head = {format, format};
    put16(head, samplesPerBlock);
    if ((format >> 4) == 2)
        put16(head, 0);
    return head;
}

// Source frames a writer puts into the block of frame k.
std::size_t blockFrames(std::size_t k, int rate, double fps)
{
    // Taking floors of the running total, not of each block, keeps the rounding from adding up: at
    // 11025 Hz and 12 fps, edge(1) is 918 and edge(2) is 1837, so block 1 holds 919 frames.
    auto edge = [&](std::size_t n) { return static_cast<std::size_t>(std::floor(static_cast<double>(n) * rate / fps)); };
    return edge(k + 1) - edge(k);
}

}  // namespace

TEST(StreamSound, WaitsForBlocksAndEnds)
{
    SoundEngine engine;
    StreamId s = engine.startStream(streamHead(formatByte(3, 3, true, false), 4));
    ASSERT_NE(s, 0u);
    std::vector<std::int16_t> out(16);
    // With no block fed, mixing plays nothing of the stream, and its position stays at zero.
    engine.mix(out.data(), 8);
    EXPECT_EQ(engine.streamPlayedSeconds(s), 0.0);

    engine.streamBlock(s, pcm16Bytes({1, 2, 3, 4}));
    engine.mix(out.data(), 8);
    // Each mono sample goes to both channels, and after four frames the stream waits in silence,
    // so its position is four frames at 44.1 kHz.
    EXPECT_EQ(out, (std::vector<std::int16_t>{1, 1, 2, 2, 3, 3, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(*engine.streamPlayedSeconds(s), 4.0 / 44100);

    // Starved: the stream waited, so the next block continues seamlessly.
    engine.streamBlock(s, pcm16Bytes({5, 6}));
    // Ending after the last block still lets 5 and 6 play out; the voice is then gone, but the
    // position stays readable.
    engine.endStream(s);
    engine.mix(out.data(), 3);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[2], 6);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(engine.activeVoices(), 0u);
    EXPECT_DOUBLE_EQ(*engine.streamPlayedSeconds(s), 6.0 / 44100);

    // Each rejected head (codec 6, then a one-byte head) returns id 0 and writes one line to
    // stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.startStream(streamHead(formatByte(6, 3, true, false), 4)), 0u);
    EXPECT_EQ(engine.startStream(std::vector<std::uint8_t>{0x3E}), 0u);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

// A minute of stream sound played frame by frame as a headless run does: the
// stream clock must end within 50 ms of the timeline's.
TEST(StreamSound, MinuteOfStreamKeepsInStepWithTimeline)
{
    struct Case {
        const char* name;
        unsigned codec, rateCode;
        int rate;
        double fps;
    };
    const std::vector<Case> cases = {
        {"PCM 11 kHz at 12 fps", 3, 1, 11025, 12.0},
        {"ADPCM 22 kHz at 30 fps", 1, 2, 22050, 30.0},
        {"PCM 5.5 kHz at 24 fps", 3, 0, 5512, 24.0},
        {"MP3 44 kHz at 12 fps", 2, 3, 44100, 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundEngine engine;
        const std::uint8_t format = formatByte(c.codec, c.rateCode, true, false);
        StreamId s = engine.startStream(streamHead(format, static_cast<std::uint16_t>(c.rate / c.fps)));
        const auto frames = static_cast<std::size_t>(60 * c.fps);
        std::vector<std::int16_t> out;
        std::size_t mp3FramesSent = 0;
        std::size_t sourceSent = 0;
        for (std::size_t k = 0; k < frames; ++k) {
            std::size_t n = blockFrames(k, c.rate, c.fps);
            sourceSent += n;
            std::vector<std::uint8_t> block;
            if (c.codec == 2) {
                // Whole MP3 frames, as many as keep up with the samples due.
                std::size_t due = (sourceSent + 1151) / 1152;
                // The block carries its sample count and a zero 16-bit field ahead of the frames.
                put16(block, static_cast<unsigned>((due - mp3FramesSent) * 1152));
                put16(block, 0);
                auto mp3 = silentMp3Frames(static_cast<int>(due - mp3FramesSent));
                block.insert(block.end(), mp3.begin(), mp3.end());
                mp3FramesSent = due;
            } else if (c.codec == 1) {
                std::vector<std::int16_t> decoded;
                block = encodeAdpcm(tone(200, c.rate, n, 1), 1, 4, decoded);
            } else {
                block = pcm16Bytes(tone(200, c.rate, n, 1));
            }
            engine.streamBlock(s, block);
            // Mixes exactly the output frames that belong to timeline frame k, as a headless run
            // does.
            std::size_t mixFrames = SoundEngine::framesForFrame(k, c.fps);
            out.resize(mixFrames * 2);
            engine.mix(out.data(), mixFrames);
        }
        double timeline = static_cast<double>(frames) / c.fps;
        double played = *engine.streamPlayedSeconds(s);
        std::cout << c.name << ": stream " << played << " s, timeline " << timeline << " s, behind by "
                  << (timeline - played) * 1000 << " ms\n";
        EXPECT_LT(std::abs(timeline - played), 0.050);
    }
}

// An event sound started while frame n runs is heard from the first output
// frame that belongs to frame n, in a headless run.
TEST(StreamSound, EventSoundStartsWithItsFrame)
{
    SoundEngine engine;
    auto body = defineSound(1, formatByte(3, 1, true, false), 0, pcm16Bytes({1000, 1000, 1000}));
    auto sound = engine.defineSound(body);
    const double fps = 29.97;
    std::vector<std::int16_t> all;
    std::size_t frameStart = 0;
    for (std::uint64_t k = 0; k < 10; ++k) {
        if (k == 7) {
            // all holds interleaved stereo, so its size is halved to count output frames.
            frameStart = all.size() / 2;
            engine.startEventSound(sound, {});
        }
        std::vector<std::int16_t> out(SoundEngine::framesForFrame(k, fps) * 2);
        engine.mix(out.data(), out.size() / 2);
        all.insert(all.end(), out.begin(), out.end());
    }
    auto first = std::find_if(all.begin(), all.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_NE(first, all.end());
    EXPECT_EQ(static_cast<std::size_t>(first - all.begin()) / 2, frameStart);
    // The integer product 308700 divided by 29.97 gives about 10300.3, so frame 7 starts at output
    // frame 10300.
    EXPECT_EQ(frameStart, static_cast<std::size_t>(std::floor(7 * 44100 / fps)));
}
