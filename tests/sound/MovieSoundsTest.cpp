/*
 * Checks the movie-level sound handling from end to end. Each test scripts a small movie with
 * SoundMovie, one showFrame per frame: it defines sounds and places StartSound, stream head and
 * stream block tags. The movie then goes to a TimelineRun, which runs a set number of frames. The
 * mixed interleaved stereo output is compared, channel by channel, with vectors built by placed().
 * Callbacks passed to run() get the frame index n, so a test can jump, remove the timeline, start
 * script sounds or fire button transitions at a chosen frame.
 */
#include <gtest/gtest.h>

#include "MovieFixtures.h"

using namespace soundtest;
using player::sound::MovieSounds;

namespace {

// Expected mono output: `sound` placed at `at` (repeated `times`), zeros elsewhere.
std::vector<std::int16_t> placed(std::size_t length, std::size_t at, const std::vector<std::int16_t>& sound, int times = 1)
{
    // Starts all-zero, so anything not covered by a copy of `sound` stays silence.
    std::vector<std::int16_t> out(length, 0);
    for (int t = 0; t < times; ++t)
        for (std::size_t i = 0; i < sound.size(); ++i) {
            // Copies are laid end to end, so with a 300-sample sound copy t starts at at + 300·t.
            // Positions at or past length are dropped, so placed(2205, 0, tone, 100) keeps only
            // the first 2205 of the 30000 looped samples.
            std::size_t pos = at + static_cast<std::size_t>(t) * sound.size() + i;
            if (pos < length)
                out[pos] = sound[i];
        }
    return out;
}

}  // namespace

TEST(MovieSounds, EventSoundStartsAtItsFramesFirstSample)
{
    struct Case {
        double fps;
        int startFrame;  // 0-based frame holding the StartSound
        bool byName;
    };
    // The cases cover a fractional frame rate (12.5), a start in frame 0, and a start by exported
    // class name through startSound2 instead of by character id.
    for (const Case c : {Case{24, 3, false}, Case{30, 1, false}, Case{12.5, 2, true}, Case{7, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, frame " << c.startFrame);
        const auto tone = ramp(2500);
        SoundMovie m(c.fps);
        m.defineSound(5, tone);
        m.exportAs(5, "chime");
        // Six frames are written and only frame startFrame carries the start tag, so the sound
        // must begin at that frame's first sample and nowhere else.
        for (int f = 0; f < 6; ++f) {
            if (f == c.startFrame) {
                if (c.byName)
                    m.startSound2("chime");
                else
                    m.startSound(5);
            }
            m.showFrame();
        }
        TimelineRun run(m.movie());
        auto out = run.run(6);
        // The output is interleaved stereo, hence twice the sample count of six frames. Both
        // channels must carry the same mono sound.
        ASSERT_EQ(out.size(), 2 * frameStart(6, c.fps));
        auto expected = placed(out.size() / 2, frameStart(static_cast<std::uint64_t>(c.startFrame), c.fps), tone);
        EXPECT_EQ(channel(out, 0), expected);
        EXPECT_EQ(channel(out, 1), expected);
    }
}

TEST(MovieSounds, LoopsAndPlaySettingsOfStartSound)
{
    const auto tone = ramp(300, 100, 7);
    const double fps = 20;  // 2205 samples a frame
    struct Case {
        const char* name;
        std::function<void(SoundMovie&)> frames;  // writes frames 0 and 1
        std::vector<std::int16_t> expected;       // mono, over three frames
    };
    // Three frames of 2205 samples each, matching the three frames each movie ends up with.
    const std::size_t length = 3 * 2205;
    // Two overlapping starts must sum sample by sample, so the first 300 samples are the tone
    // doubled and the rest is silence.
    auto twice = placed(length, 0, tone);
    for (std::size_t i = 0; i < tone.size(); ++i)
        twice[i] = static_cast<std::int16_t>(2 * tone[i]);
    const Case cases[] = {
        {"three loops",
         [](SoundMovie& m) {
             // Three loops play back to back, giving 900 samples from the start of frame 0.
             m.startSound(1, {.loops = 3});
             m.showFrame();
             m.showFrame();
         },
         placed(length, 0, tone, 3)},
        {"two starts add up",
         [](SoundMovie& m) {
             m.startSound(1);
             m.startSound(1);
             m.showFrame();
             m.showFrame();
         },
         twice},
        {"no-multiple starts once",
         [](SoundMovie& m) {
             m.startSound(1);
             // The second start, with noMultiple, finds the sound already playing and adds
             // nothing.
             m.startSound(1, {.noMultiple = true});
             m.showFrame();
             m.showFrame();
         },
         placed(length, 0, tone)},
        {"sync stop silences the next frame",
         [](SoundMovie& m) {
             m.startSound(1, {.loops = 100});
             m.showFrame();
             // The syncStop start in frame 1 ends the looping voice, so only frame 0's 2205
             // samples hold the tone. The expectation is zero-padded to three frames further down.
             m.startSound(1, {.syncStop = true});
             m.showFrame();
         },
         placed(2205, 0, tone, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundMovie m(fps);
        m.defineSound(1, tone);
        c.frames(m);
        // Adds frame 2 after the case's frames 0 and 1, so every movie has three frames to run.
        m.showFrame();
        TimelineRun run(m.movie());
        auto left = channel(run.run(3), 0);
        auto expected = c.expected;
        // Shorter expectations, such as the sync-stop one, are padded with silence to the full
        // length.
        expected.resize(length, 0);
        EXPECT_EQ(left, expected);
    }
}

TEST(MovieSounds, StreamFollowsItsFramesAndStopsOnJump)
{
    const double fps = 24;
    SoundMovie m(fps);
    m.streamHead(1838);
    // Each frame's block holds exactly that frame's share of samples, all
    // with the frame's own value.
    const int frames = 8;
    auto value = [](int f) { return static_cast<std::int16_t>(1000 * (f + 1)); };
    for (int f = 0; f < frames; ++f) {
        // The block size is the gap between consecutive frame starts, so the eight blocks together
        // add up to exactly frameStart(8, fps) samples, which the size check below asserts.
        std::size_t n = frameStart(static_cast<std::uint64_t>(f) + 1, fps) - frameStart(static_cast<std::uint64_t>(f), fps);
        m.streamBlock(std::vector<std::int16_t>(n, value(f)));
        m.showFrame();
    }
    auto movie = m.movie();

    TimelineRun straight(movie);
    auto left = channel(straight.run(frames), 0);
    ASSERT_EQ(left.size(), frameStart(frames, fps));
    // Every sample of frame f must hold value(f), showing that each block lands in its own frame
    // with no shift.
    for (int f = 0; f < frames; ++f)
        for (std::size_t i = frameStart(static_cast<std::uint64_t>(f), fps); i < frameStart(static_cast<std::uint64_t>(f) + 1, fps); ++i)
            ASSERT_EQ(left[i], value(f)) << "frame " << f << " sample " << i;

    // A goto after frame 2 (index 2) silences what was buffered; the next
    // block starts the stream again.
    TimelineRun jumped(movie);
    auto out = channel(jumped.run(frames,
                                  [&](int n) {
                                      if (n == 2)
                                          jumped.sounds.timelineJumped(jumped.key());
                                  }),
                       0);
    // Frame 2's block is dropped entirely, while the last sample of frame 1 and the first of frame
    // 3 keep their values. Silencing therefore stops at the frame boundary, and the stream
    // restarts with frame 3's block.
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(frameStart(2, fps)),
                            out.begin() + static_cast<std::ptrdiff_t>(frameStart(3, fps)),
                            [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(out[frameStart(2, fps) - 1], value(1));
    EXPECT_EQ(out[frameStart(3, fps)], value(3));
}

TEST(MovieSounds, StreamCarriesOnWhenTheTimelineLoops)
{
    const double fps = 10;  // 4410 samples a frame
    SoundMovie m(fps);
    m.streamHead(4410);
    m.streamBlock(std::vector<std::int16_t>(4410, 111));
    m.showFrame();
    m.streamBlock(std::vector<std::int16_t>(4410, 222));
    m.showFrame();
    TimelineRun run(m.movie());
    // Five frames of a two-frame timeline wrap around twice. The last sample of each frame, offset
    // 4409 within it, alternates between 111 and 222.
    auto left = channel(run.run(5), 0);
    const std::int16_t expected[] = {111, 222, 111, 222, 111};
    for (std::size_t f = 0; f < 5; ++f)
        EXPECT_EQ(left[f * 4410 + 4409], expected[f]) << "frame " << f;
    // The wrapped stream keeps its single voice instead of starting another on each loop.
    EXPECT_EQ(run.engine.activeVoices(), 1u);
}

TEST(MovieSounds, RemovedClipTakesItsStreamAndScriptSoundsButNotItsEventSounds)
{
    const double fps = 10;
    SoundMovie m(fps);
    m.defineSound(1, std::vector<std::int16_t>(20000, 50));
    m.exportAs(1, "hum");
    m.streamHead(4410);
    m.startSound(1);
    m.streamBlock(std::vector<std::int16_t>(4410, 300));
    m.showFrame();
    m.streamBlock(std::vector<std::int16_t>(4410, 300));
    m.showFrame();
    TimelineRun run(m.movie());
    // The timeline key, taken as an integer, marks the script sound as owned by this timeline, so
    // removing the timeline takes that sound with it.
    auto owner = reinterpret_cast<std::uintptr_t>(run.key());
    auto left = channel(run.run(3,
                                [&](int n) {
                                    if (n == 0)
                                        run.sounds.start(run.sounds.soundByName("hum"), 0, 1, owner);
                                    // Removing the timeline at frame 1 stops the stream and the
                                    // owned script voice. The 20000-sample event voice is still
                                    // running at sample 4510.
                                    if (n == 1)
                                        run.sounds.timelineRemoved(run.key());
                                }),
                        0);
    EXPECT_EQ(left[100], 300 + 50 + 50);  // stream, event, script
    EXPECT_EQ(left[4410 + 100], 50);      // the event sound plays on
}

TEST(MovieSounds, ButtonTransitionsPlayTheirSounds)
{
    SoundMovie m(10);
    m.defineSound(7, ramp(100));
    m.showFrame();
    TimelineRun run(m.movie());
    player::swf::DefineButton button;
    button.id = 3;
    // The sound body starts with button id 3, then one entry per transition: a 16-bit sound id,
    // followed by a flags byte of 0 only when the id is non-zero.
    put16(button.soundBody, 3);
    for (unsigned id : {0u, 7u, 0u, 0u}) {
        put16(button.soundBody, id);
        if (id)
            button.soundBody.push_back(0);
    }
    auto left = channel(run.run(2,
                                [&](int n) {
                                    if (n == 1) {
                                        run.sounds.buttonTransition(button, 0);  // no sound
                                        // Only transition 1 names sound 7. The mix therefore holds
                                        // one ramp(100) starting at frame 1, 4410 samples in at 10
                                        // fps, within 8820 samples for two frames.
                                        run.sounds.buttonTransition(button, 1);
                                        run.sounds.buttonTransition(button, 9);  // none such
                                    }
                                }),
                        0);
    EXPECT_EQ(left, placed(8820, 4410, ramp(100)));
}

TEST(MovieSounds, BrokenSoundTagsAreSkippedWithOneWarning)
{
    SoundMovie m(10);
    m.startSound(99);  // no such character
    m.tags.raw(player::swf::TagCode::StartSound, std::vector<std::uint8_t>{1});  // cut short
    m.tags.raw(player::swf::TagCode::DefineSound, std::vector<std::uint8_t>{2, 0, 0xFE, 9, 0, 0, 0, 1, 2});  // no such codec
    // Sound 2's define failed, so this start must play nothing.
    m.startSound(2);
    // A stream head with no blocks after it leaves the stream silent.
    m.streamHead(100);
    m.showFrame();
    auto movie = m.movie();
    TimelineRun run(movie);
    testing::internal::CaptureStderr();
    auto out = run.run(3);  // the frame comes round three times
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
    // Each broken tag once, and the undecodable sound once more as it is defined.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
    // A lookup of an unknown name returns 0, and sound 2 has no duration because its define never
    // decoded.
    EXPECT_EQ(run.sounds.soundByName("nothing"), 0);
    EXPECT_FALSE(run.sounds.durationMs(2));
}
