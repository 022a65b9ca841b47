// swfplay --headless --wav: the sound of the frames run, placed sample for
// sample, and the same bytes on every run.
#include <gtest/gtest.h>

#include "../common/ChildProcess.h"
#include "MovieFixtures.h"
#include "tools/swfdemo/DemoMovie.h"

using namespace soundtest;

namespace {

// Prepends the binary and --headless to the arguments. A Spawn result of 0 is returned as -2, so a
// launch that did not happen never reads as exit 0 or 1. A -1 from the 60-second wait gets the
// child killed and reaped before -1 is returned, so a hung player does not outlive the test.
int runSwfplay(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {SWFPLAY_PATH, "--headless"};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = Spawn(all);
    if (pid == 0)
        return -2;
    int status = WaitFor(pid, std::chrono::seconds(60));
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return status;
}

// Skips the 44-byte header and joins each byte pair low byte first (FE FF gives -2); an odd
// trailing byte is dropped.
std::vector<std::int16_t> samplesOf(const std::vector<unsigned char>& wav)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8)));
    return out;
}

}  // namespace

TEST(SwfplayWav, WritesTheFramesSoundSampleExact)
{
    const double fps = 24;
    const auto tone = ramp(3000);
    SoundMovie m(fps);
    m.defineSound(3, tone);
    m.showFrame();
    m.startSound(3);
    m.showFrame();
    m.showFrame();
    TempDir dir;
    auto file = swf::writeMovie(swf::MovieWriterHeader{8, {0, 2000, 0, 2000}, fps, 0, swf::Compression::None}, m.tags);
    WriteAll(dir / "movie.swf", std::vector<unsigned char>(file.begin(), file.end()));

    // Two runs into separate files must give identical bytes.
    ASSERT_EQ(runSwfplay({"--frames", "5", "--wav", dir / "a.wav", dir / "movie.swf"}), 0);
    ASSERT_EQ(runSwfplay({"--frames", "5", "--wav", dir / "b.wav", dir / "movie.swf"}), 0);
    auto a = ReadAll(dir / "a.wav");
    EXPECT_EQ(a, ReadAll(dir / "b.wav"));
    auto left = channel(samplesOf(a), 0);
    // Five frames were asked for, so the channel holds exactly the samples before frame 5 starts.
    ASSERT_EQ(left.size(), frameStart(5, fps));
    // startSound sits after the first showFrame, so the tone begins exactly where frame 1 starts.
    // There must be silence one sample before it and right after its last sample.
    const std::size_t at = frameStart(1, fps);  // the second frame
    EXPECT_EQ(left[at - 1], 0);
    EXPECT_EQ(std::vector<std::int16_t>(left.begin() + static_cast<std::ptrdiff_t>(at),
                                        left.begin() + static_cast<std::ptrdiff_t>(at + tone.size())),
              tone);
    EXPECT_EQ(left[at + tone.size()], 0);

    // A path that cannot be written is an error, not a crash.
    EXPECT_EQ(runSwfplay({"--frames", "1", "--wav", dir / "no/such/dir/x.wav", dir / "movie.swf"}), 1);
}

// The demo movie's script starts its chime through the Sound object only
// when the saver's sound is on.
TEST(SwfplayWav, DemoChimeFollowsTheSaversSoundSetting)
{
    TempDir dir;
    auto file = DemoMovie(cDemoTheme{});
    WriteAll(dir / "demo.swf", std::vector<unsigned char>(file.begin(), file.end()));
    for (const char* setting : {"0", "2"}) {
        SCOPED_TRACE(setting);
        ASSERT_EQ(runSwfplay({"--frames", "10", "--var", std::string("SS_Sound=") + setting, "--wav",
                              dir / "out.wav", dir / "demo.swf"}),
                  0);
        auto samples = samplesOf(ReadAll(dir / "out.wav"));
        // Both channels are interleaved, so there are twice the per-channel samples of ten frames.
        ASSERT_EQ(samples.size(), 2 * frameStart(10, kDemoFrameRate));
        int peak = 0;
        for (auto s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        // With "0" the chime must be clearly audible; with "2" the output must be all zero.
        if (std::string(setting) == "0")
            EXPECT_GT(peak, 4000);
        else
            EXPECT_EQ(peak, 0);
    }
}
