// Mixing cost of many simultaneous sounds. The counter "realtime" is seconds
// of 44.1 kHz stereo output made per second of CPU: the share of one core
// that playback takes is 1 / realtime.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "player/sound/SoundEngine.h"
#include "player/sound/WavWriter.h"
#include "tests/sound/SoundFixtures.h"

using namespace player::sound;
using namespace soundtest;

namespace {

constexpr int kSounds = 32;

// Two seconds of a stereo tone as MP3 from the system's encoder, or nothing
// when there is no encoder.
std::vector<std::uint8_t> encodeMp3(double hz)
{
    if (std::system("command -v lame >/dev/null 2>&1") != 0)
        return {};
    auto dir = std::filesystem::temp_directory_path() / ("swf-sound-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto wav = (dir / "in.wav").string();
    auto mp3 = (dir / "out.mp3").string();
    WavWriter writer;
    writer.open(wav, 44100, 2);
    writer.write(tone(hz, 44100, 88200, 2));
    writer.finish();
    std::string cmd = "lame --quiet -t -b 128 '" + wav + "' '" + mp3 + "'";
    std::vector<std::uint8_t> bytes;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream f(mp3, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    std::filesystem::remove_all(dir);
    return bytes;
}

// DefineSound bodies: MP3 when it can be made, else 4-bit ADPCM.
const std::vector<std::vector<std::uint8_t>>& bodies(bool& mp3)
{
    static bool isMp3 = false;
    static const auto all = [] {
        std::vector<std::vector<std::uint8_t>> out;
        for (int i = 0; i < kSounds; ++i) {
            double hz = 200 + 37 * i;
            auto frames = encodeMp3(hz);
            if (!frames.empty()) {
                isMp3 = true;
                // 1105 samples of encoder and decoder delay, then the frames.
                std::vector<std::uint8_t> data(frames.size() + 2);
                data[0] = 1105 & 0xFF;
                data[1] = 1105 >> 8;
                std::copy(frames.begin(), frames.end(), data.begin() + 2);
                out.push_back(defineSound(static_cast<std::uint16_t>(i + 1), formatByte(2, 3, true, true), 88200, data));
            } else {
                std::vector<std::int16_t> decoded;
                auto coded = encodeAdpcm(tone(hz, 44100, 88200, 2), 2, 4, decoded);
                out.push_back(defineSound(static_cast<std::uint16_t>(i + 1), formatByte(1, 3, true, true), 88200, coded));
            }
        }
        return out;
    }();
    mp3 = isMp3;
    return all;
}

void setRealtime(benchmark::State& state, std::size_t framesPerIteration, bool mp3)
{
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations() * framesPerIteration) / 44100.0, benchmark::Counter::kIsRate);
    state.SetLabel(mp3 ? "MP3" : "ADPCM (no MP3 encoder)");
}

// 32 defined sounds looping at once, decoded when defined as the engine does.
void BM_Mix32Sounds(benchmark::State& state)
{
    bool mp3 = false;
    const auto& all = bodies(mp3);
    SoundEngine engine;
    std::vector<std::shared_ptr<const Sound>> sounds;
    for (const auto& body : all) {
        sounds.push_back(engine.defineSound(body));
        SoundTransform t;
        t.pan = static_cast<double>(sounds.size() * 6) - 100;
        engine.setTransform(sounds.size(), t);
        SoundInfo info;
        info.loops = 0xFFFF;
        engine.startEventSound(sounds.back(), info, sounds.size());
    }
    constexpr std::size_t kChunk = 1024;  // what an audio device asks for at a time
    std::vector<std::int16_t> out(kChunk * 2);
    for (auto _ : state) {
        engine.mix(out.data(), kChunk);
        benchmark::DoNotOptimize(out.data());
    }
    if (engine.activeVoices() != all.size())
        state.SkipWithError("voices ended early");
    setRealtime(state, kChunk, mp3);
}
BENCHMARK(BM_Mix32Sounds);

// Decoding one two-second sound at definition time.
void BM_DefineOneSound(benchmark::State& state)
{
    bool mp3 = false;
    const auto& body = bodies(mp3).front();
    SoundEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.defineSound(body));
    setRealtime(state, 88200, mp3);
}
BENCHMARK(BM_DefineOneSound)->Unit(benchmark::kMillisecond);

// The worst case: 32 sounds decoded while they play, as stream sounds are.
void BM_Decode32StreamsWhilePlaying(benchmark::State& state)
{
    bool mp3 = false;
    const auto& all = bodies(mp3);
    constexpr std::size_t kFrame = 3675;  // one frame at 12 fps
    std::vector<std::int16_t> out(kFrame * 2);
    for (auto _ : state) {
        SoundEngine engine;
        std::vector<StreamId> streams;
        for (const auto& body : all) {
            // The sound data after the DefineSound header and its seek field as one block.
            std::vector<std::uint8_t> head = {body[2], body[2]};
            put16(head, 3675);
            put16(head, 0);
            streams.push_back(engine.startStream(head));
            std::vector<std::uint8_t> block;
            put16(block, 3675);
            put16(block, 0);
            block.insert(block.end(), body.begin() + 9, body.end());
            engine.streamBlock(streams.back(), block);
        }
        for (int frame = 0; frame < 24; ++frame)
            engine.mix(out.data(), kFrame);
        benchmark::DoNotOptimize(out.data());
    }
    setRealtime(state, 24 * kFrame, mp3);
}
BENCHMARK(BM_Decode32StreamsWhilePlaying)->Unit(benchmark::kMillisecond);

}  // namespace
