/*
 * Decodes the sounds of movies from the shared test corpus and checks recorded durations, plus the
 * rate and loudness of a mu-law sound; tests skip when the corpus is absent. movieSounds reads the
 * whole file, opens its container, skips the header rectangle and the 4 bytes after it, and hands
 * the tag stream to collectSounds. collectSounds decodes each sound-definition tag through the
 * SoundEngine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "player/sound/SoundEngine.h"
#include "player/swf/Container.h"
#include "player/swf/TagReader.h"

using namespace player::sound;

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(SWFSAVER_SOURCE_DIR) / ".." / "shared" / "corpus";

void collectSounds(player::swf::ByteCursor& tags, SoundEngine& engine,
                   std::vector<std::shared_ptr<const Sound>>& out)
{
    player::swf::TagReader reader(tags);
    player::swf::Tag tag;
    while (reader.next(tag)) {
        // Code 14 is decoded by the engine. The body of code 39 holds a nested tag stream after a
        // 4-byte prefix; it is read recursively, so the sounds inside are collected too.
        if (tag.code == 14)
            out.push_back(engine.defineSound(tag.body.rest()));
        else if (tag.code == 39) {
            tag.body.skip(4);
            collectSounds(tag.body, engine, out);
        }
    }
}

// Every DefineSound of a movie, decoded (null where it could not be).
std::vector<std::shared_ptr<const Sound>> movieSounds(const std::filesystem::path& file, SoundEngine& engine)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto container = player::swf::openContainer(bytes);
    player::swf::ByteCursor body(container.body);
    // The top 5 bits of the first byte give the width of each of the rectangle's four fields. For
    // a value of 15 the rectangle takes 5 + 60 = 65 bits, rounded up to 9 bytes, so 13 bytes are
    // skipped in all.
    const unsigned rectBits = 5 + 4 * (container.body.at(0) >> 3);
    body.skip((rectBits + 7) / 8 + 4);
    std::vector<std::shared_ptr<const Sound>> sounds;
    collectSounds(body, engine, sounds);
    return sounds;
}

}  // namespace

// Durations the movies print, as recorded from the reference player.
TEST(CorpusSound, DurationsOfTheCorpusSounds)
{
    if (!std::filesystem::exists(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    struct Case {
        const char* movie;
        std::vector<std::uint64_t> allowedMs;
    };
    // The second movie accepts either of two durations; any listed value passes.
    const std::vector<Case> cases = {
        {"avm1/sound_start_stop", {1071}},
        {"avm1_extra/from_gnash__misc-swfc.all__sound", {13740, 13766}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        SoundEngine engine;
        auto sounds = movieSounds(kCorpus / c.movie / "test.swf", engine);
        ASSERT_EQ(sounds.size(), 1u);
        ASSERT_TRUE(sounds[0]);
        EXPECT_NE(std::find(c.allowedMs.begin(), c.allowedMs.end(), sounds[0]->durationMs()), c.allowedMs.end())
            << sounds[0]->durationMs();
    }
}

TEST(CorpusSound, TelephoneCodedSoundDecodes)
{
    if (!std::filesystem::exists(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    SoundEngine engine;
    auto sounds = movieSounds(kCorpus / "avm1_extra/audio__g711_event_mulaw/test.swf", engine);
    ASSERT_EQ(sounds.size(), 1u);
    ASSERT_TRUE(sounds[0]);
    EXPECT_EQ(sounds[0]->pcm.rate, 8000);
    std::int16_t peak = 0;
    for (auto s : sounds[0]->pcm.samples)
        peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(s)));
    EXPECT_GT(peak, 1000) << "not silence";
    std::cout << "mu-law sound: " << sounds[0]->pcm.frames() << " frames, peak " << peak << "\n";
}
