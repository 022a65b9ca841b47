// The first byte picks event or stream sound; the rest is split into pieces
// by 16-bit little-endian length prefixes.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <span>
#include <sstream>
#include <vector>

#include "player/avm1/builtins/Id3Tags.h"
#include "player/sound/SoundEngine.h"

using namespace player::sound;

namespace {

// Each piece is a 2-byte little-endian length followed by that many bytes. A length past the end
// is cut to the bytes that are left, and a single trailing byte is dropped. For example, 03 00 AA
// BB gives one piece {AA, BB}.
std::vector<std::span<const std::uint8_t>> pieces(std::span<const std::uint8_t> in)
{
    std::vector<std::span<const std::uint8_t>> out;
    while (in.size() >= 2) {
        std::size_t length = in[0] | (in[1] << 8);
        in = in.subspan(2);
        length = std::min(length, in.size());
        out.push_back(in.first(length));
        in = in.subspan(length);
    }
    return out;
}

// Runs once at load. It sends std::cerr into an in-memory sink so engine messages do not flood the
// output. The sink is static, so it outlives every write.
const bool quiet = [] {
    static std::ostringstream sink;
    std::cerr.rdbuf(sink.rdbuf());
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    (void)quiet;
    const std::uint8_t mode = data[0];
    // Files a script loads: their tags, and the whole file as MP3.
    (void)player::avm1::readId3Frames({data + 1, size - 1});
    // Mode 0xFF decodes the whole payload as one MP3 file and does nothing else.
    if (mode == 0xFF) {
        SoundEngine files(DecodeLimits{44100 * 4});
        (void)files.decodeMp3File({data + 1, size - 1}, 0x10000);
        return 0;
    }
    auto parts = pieces({data + 1, size - 1});
    if (parts.empty())
        return 0;
    SoundEngine engine(DecodeLimits{44100 * 4});
    std::vector<std::int16_t> out(2 * 1024);
    SoundTransform t;
    // The mode byte also sets the transform. For mode 37, volume is (37 >> 2) * 10 = 90 and pan is
    // (37 >> 1) - 64 = -46. Across all modes, volume runs from 0 to 630 and pan from -64 to 63.
    t.volume = (mode >> 2) * 10.0;
    t.pan = static_cast<double>(static_cast<int>(mode >> 1) - 64);
    engine.setGlobalTransform(t);
    // Odd modes play a stream: the first piece is the head, and each later piece is fed as a block
    // followed by 700 frames of mixing.
    if (mode & 1) {
        StreamId stream = engine.startStream(parts[0]);
        for (std::size_t i = 1; i < parts.size(); ++i) {
            engine.streamBlock(stream, parts[i]);
            engine.mix(out.data(), 700);
            (void)engine.streamPlayedSeconds(stream);
        }
        engine.endStream(stream);
        // Drains for at most 8 chunks, and stops earlier once no voice is left.
        for (int i = 0; i < 8 && engine.activeVoices() > 0; ++i)
            engine.mix(out.data(), 1024);
        return 0;
    }
    // Even modes define one sound from the first piece. Each later piece is tried both as sound
    // info and as a button sound, and every form that parses starts the sound.
    auto sound = engine.defineSound(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string error;
        if (auto info = readSoundInfo(parts[i], error))
            engine.startEventSound(sound, *info, i);
        if (auto button = readButtonSound(parts[i], error))
            engine.startEventSound(sound, button->infos[mode & 3], i);
    }
    engine.startSound(sound, 0.01 * mode, mode % 3);
    // At most 16 chunks, so a sound that loops forever still ends the run.
    for (int i = 0; i < 16 && engine.activeVoices() > 0; ++i)
        engine.mix(out.data(), 1024);
    engine.takeCompleted();
    return 0;
}
