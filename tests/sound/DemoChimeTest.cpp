/*
 * Plays the demo movie through TimelineRun, running each frame's scripts after its sound tags. It
 * checks that the chime is heard when SS_Sound is "0" and that nothing at all plays for "2" or
 * when the value is unset. Peaks over sample ranges, measured in movie frames, show when the chime
 * sounds and when it has faded.
 */
#include <gtest/gtest.h>

#include "../avm1/FakeHost.h"
#include "MovieFixtures.h"
#include "tools/swfdemo/DemoMovie.h"

using namespace soundtest;

namespace {

class SoundHost : public avm1test::FakeHost {
public:
    player::avm1::SoundControl* control = nullptr;
    // Scripts reach the timeline's MovieSounds through this pointer, which play sets once the run
    // exists.
    player::avm1::SoundControl* soundControl() override { return control; }
};

// Runs the demo movie's frame scripts for `frames` frames with SS_Sound set
// as the saver sets it; returns the left channel of what played.
std::vector<std::int16_t> play(const char* ssSound, int frames)
{
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(DemoMovie(cDemoTheme{})));
    TimelineRun run(movie);
    SoundHost host;
    auto& vm = host.start(movie->header.version);
    host.control = &run.sounds;
    // SS_Sound is set on the root object before any frame runs, so the first frame's scripts
    // already see it.
    if (ssSound)
        vm.setMember(player::avm1::Value(static_cast<player::avm1::Object*>(host.root().object)), "SS_Sound",
                     player::avm1::Value(ssSound));
    return channel(run.run(frames,
                           [&](int n) {
                               for (const auto& tag : movie->timeline.frames[static_cast<std::size_t>(n)].tags)
                                   if (const auto* action = std::get_if<swf::DoAction>(&tag))
                                       vm.runActions(action->actions, host.root().object);
                           }),
                   0);
}

double peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    double most = 0;
    // The end is clamped to the sample count, so a range past the end reads only what exists.
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        most = std::max(most, std::abs(static_cast<double>(samples[i])));
    return most;
}

}  // namespace

TEST(DemoChime, PlaysOnlyWithTheSaversSoundOn)
{
    // Output samples per movie frame at 44.1 kHz; integer division drops any remainder.
    const std::size_t frame = 44100 / static_cast<std::size_t>(kDemoFrameRate);
    auto on = play("0", 102);
    EXPECT_GT(peak(on, 0, frame), 4000);          // struck at once
    EXPECT_LT(peak(on, 80 * frame, 100 * frame), 50);  // faded out
    EXPECT_GT(peak(on, 100 * frame, 102 * frame), 4000);  // struck again at five seconds
    for (const char* off : {"2", static_cast<const char*>(nullptr)}) {
        auto quiet = play(off, 102);
        EXPECT_EQ(peak(quiet, 0, quiet.size()), 0) << (off ? off : "unset");
    }
}
