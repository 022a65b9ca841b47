/*
 * Unit tests for the sound decoding layer. DefineSound bodies built with the fixtures are parsed
 * by readDefineSound and decoded by decodeSound. The PCM is compared sample for sample with known
 * layouts, with the fixture ADPCM encoder and with silent MP3 frames. Further tests cover decode
 * errors and their messages, the engine's one-line warning, DecodeLimits, per-block stream
 * decoding, and the StartSound, StartSound2, button sound and stream head parsers. When lame is
 * installed, a real encoded tone is checked too, aligned by its seek prefix.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "player/sound/AdpcmDecoder.h"
#include "player/sound/SoundDecoder.h"
#include "player/sound/SoundEngine.h"
#include "player/sound/SoundTags.h"
#include "player/sound/StreamDecoder.h"
#include "player/sound/WavWriter.h"
#include "SoundFixtures.h"
#include "tests/common/TempDir.h"

using namespace player::sound;
using namespace soundtest;

namespace {

// Parses, then decodes. A parse failure fails the calling test. A decode failure returns an empty
// buffer with rate and channel count 0 and, when errorOut is given, leaves the message there.
PcmBuffer decode(const std::vector<std::uint8_t>& body, std::string* errorOut = nullptr)
{
    std::string error;
    auto tag = readDefineSound(body, error);
    EXPECT_TRUE(tag) << error;
    if (!tag)
        return {};
    auto pcm = decodeSound(*tag, DecodeLimits{}, error);
    if (errorOut)
        *errorOut = error;
    return pcm ? *pcm : PcmBuffer{0, 0, {}};
}

}  // namespace

TEST(SoundDecode, UncompressedLayouts)
{
    struct Case {
        const char* name;
        unsigned codec, rateCode;
        bool sixteen, stereo;
        std::vector<std::uint8_t> data;
        int rate, channels;
        std::vector<std::int16_t> expected;
    };
    // 8-bit samples are unsigned: 0xFF gives (255 − 128) · 256 = 32512. 16-bit bytes 0x00 0x80,
    // read little-endian, give −32768. Rate codes 1, 2 and 3 give 11025, 22050 and 44100, while
    // code 0 is raised to 11025 by repeating each sample.
    const std::vector<Case> cases = {
        {"8-bit mono is unsigned", 3, 3, false, false, {0x00, 0x80, 0xFF}, 44100, 1, {-32768, 0, 32512}},
        {"16-bit little-endian stereo", 3, 2, true, true, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}, 22050, 2,
         {1, -1, -32768, 32767}},
        {"native codec read little-endian", 0, 1, true, false, {0x34, 0x12}, 11025, 1, {0x1234}},
        {"odd trailing byte dropped", 3, 3, true, false, {0x10, 0x00, 0x20}, 44100, 1, {16}},
        {"5.5 kHz doubled to exact 11025", 3, 0, true, false, {0x05, 0x00, 0x07, 0x00}, 11025, 1, {5, 5, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pcm = decode(defineSound(1, formatByte(c.codec, c.rateCode, c.sixteen, c.stereo), 0, c.data));
        EXPECT_EQ(pcm.rate, c.rate);
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.samples, c.expected);
    }
}

TEST(SoundDecode, ClaimedSampleCountOnlyShortens)
{
    std::vector<std::uint8_t> data = pcm16Bytes({1, 2, 3, 4});
    // A claimed count of 2 keeps only the first two of four samples, while 0xFFFFFFFF adds nothing
    // beyond the four present.
    EXPECT_EQ(decode(defineSound(1, formatByte(3, 3, true, false), 2, data)).samples,
              (std::vector<std::int16_t>{1, 2}));
    EXPECT_EQ(decode(defineSound(1, formatByte(3, 3, true, false), 0xFFFFFFFF, data)).frames(), 4u);
}

TEST(SoundDecode, AdpcmMatchesEncoderForEveryCodeSize)
{
    for (unsigned bits = 2; bits <= 5; ++bits) {
        for (int channels = 1; channels <= 2; ++channels) {
            SCOPED_TRACE("bits " + std::to_string(bits) + " channels " + std::to_string(channels));
            // Longer than one packet so the second header is exercised.
            auto in = tone(440, 22050, 5000, channels);
            std::vector<std::int16_t> expected;
            // encodeAdpcm returns the samples an exact decoder must produce, so this comparison is
            // exact. With 5000 frames the encoder writes a fresh header at frame 4096.
            auto coded = encodeAdpcm(in, channels, bits, expected);
            // Codec 1 at rate code 2, with the claimed count equal to the frames encoded.
            auto pcm = decode(defineSound(2, formatByte(1, 2, true, channels == 2), 5000, coded));
            ASSERT_EQ(pcm.frames(), 5000u);
            EXPECT_EQ(pcm.samples, expected);
            // And the result is the tone, more faithfully with more bits.
            const double allowed[] = {3500, 1200, 500, 250};
            // The allowed error is indexed by bits − 2, from 3500 at 2 bits down to 250 at 5 bits.
            EXPECT_LT(rmsDifference(pcm.samples, in), allowed[bits - 2]);
        }
    }
}

TEST(SoundDecode, AdpcmPaddingBits)
{
    // 5-bit mono: 2 + 22 header bits and 3 codes are 39 bits; the last bit
    // of the fifth byte cannot hold a code.
    std::vector<std::int16_t> expected;
    auto coded = encodeAdpcm({100, 110, 120, 130}, 1, 5, expected);
    ASSERT_EQ(coded.size(), 5u);
    PcmBuffer out;
    // The direct decoder must ignore the one leftover bit, which is too short to be a 5-bit code.
    ASSERT_TRUE(AdpcmDecoder::decode(coded, 1, out, 100));
    EXPECT_EQ(out.samples, expected);
    // 2-bit: 30 bits padded to 32 look like one more code, which only the
    // sound's sample count can cut off.
    coded = encodeAdpcm({100, 110, 120, 130}, 1, 2, expected);
    // The claimed count of 4 drops the phantom fifth code formed from the two padding bits.
    auto pcm = decode(defineSound(1, formatByte(1, 3, true, false), 4, coded));
    EXPECT_EQ(pcm.samples, expected);
    PcmBuffer none;
    // Empty input is rejected rather than yielding an empty buffer.
    EXPECT_FALSE(AdpcmDecoder::decode({}, 1, none, 100));
}

TEST(SoundDecode, SilentMp3FramesAndTheirSeekPrefix)
{
    auto frames = silentMp3Frames(4);
    std::vector<std::uint8_t> data;
    put16(data, 100);  // seek samples
    data.insert(data.end(), frames.begin(), frames.end());
    auto pcm = decode(defineSound(3, formatByte(2, 3, true, false), 3000, data));
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.frames(), 3000u);  // 4 * 1152 - 100, cut to the claimed 3000
    // Every sample decoded from these empty-side-information frames must be exactly 0.
    for (auto s : pcm.samples)
        ASSERT_EQ(s, 0);
}

TEST(SoundDecode, UndecodableSoundsGiveAReason)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
        const char* reason;
    };
    // Codecs 6 and 11 are rejected by name. 600 bytes of 0x55 hold no decodable MP3 frame. A
    // single data byte is too short for the 2-byte seek prefix. ADPCM with no data fails. Each
    // error message must contain the given word.
    const std::vector<Case> cases = {
        {"Nellymoser", defineSound(1, formatByte(6, 3, true, false), 10, std::vector<std::uint8_t>(64, 1)),
         "Nellymoser"},
        {"Speex", defineSound(1, formatByte(11, 3, true, false), 10, std::vector<std::uint8_t>(64, 1)), "Speex"},
        {"MP3 of garbage", defineSound(1, formatByte(2, 3, true, false), 10, std::vector<std::uint8_t>(600, 0x55)),
         "MP3"},
        {"MP3 without seek", defineSound(1, formatByte(2, 3, true, false), 10, std::vector<std::uint8_t>(1, 0)),
         "seek"},
        {"empty ADPCM", defineSound(1, formatByte(1, 3, true, false), 10, {}), "ADPCM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto tag = readDefineSound(c.body, error);
        ASSERT_TRUE(tag);
        EXPECT_FALSE(decodeSound(*tag, DecodeLimits{}, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // Four bytes are fewer than the 7-byte header of id, format byte and 32-bit sample count, so
    // parsing itself fails and sets a message.
    EXPECT_FALSE(readDefineSound(std::vector<std::uint8_t>{1, 0, 0x3E, 5}, error));
    EXPECT_FALSE(error.empty());
}

TEST(SoundDecode, EngineSkipsUndecodableSoundWithOneLine)
{
    SoundEngine engine;
    testing::internal::CaptureStderr();
    // An undecodable define returns nullptr and prints exactly one stderr line naming the
    // character id. Starting that null sound returns voice 0.
    auto sound = engine.defineSound(defineSound(7, formatByte(6, 3, true, false), 10, std::vector<std::uint8_t>(8)));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("sound 7"), std::string::npos) << err;
    EXPECT_EQ(engine.startEventSound(sound, SoundInfo{}), 0u);
}

TEST(SoundDecode, LimitsCapDecodedLength)
{
    // Caps decoding at 1000 frames. The cap is applied both to the 5000-sample PCM sound and to
    // three 1152-frame MP3 frames.
    DecodeLimits small{1000};
    std::vector<std::uint8_t> data = pcm16Bytes(tone(100, 44100, 5000, 1));
    std::string error;
    // The tag points into its body, so the bodies must outlive it.
    auto pcmBody = defineSound(1, formatByte(3, 3, true, false), 5000, data);
    auto tag = readDefineSound(pcmBody, error);
    ASSERT_TRUE(tag);
    EXPECT_EQ(decodeSound(*tag, small, error)->frames(), 1000u);
    auto mp3 = silentMp3Frames(3);
    std::vector<std::uint8_t> mp3Data = {0, 0};
    mp3Data.insert(mp3Data.end(), mp3.begin(), mp3.end());
    // With a claimed count of 0 the MP3 result is still expected to be 1000 frames, so here only
    // the limit shortens it.
    auto mp3Body = defineSound(1, formatByte(2, 3, true, false), 0, mp3Data);
    tag = readDefineSound(mp3Body, error);
    ASSERT_TRUE(tag);
    EXPECT_EQ(decodeSound(*tag, small, error)->frames(), 1000u);
}

TEST(SoundDecode, StreamBlocksPcmAdpcmAndMp3)
{
    // PCM stream at 5.5 kHz: each block doubled.
    StreamHeadTag pcmHead;
    pcmHead.stream = SoundFormat::fromByte(formatByte(3, 0, true, false));
    StreamDecoder pcmStream(pcmHead, {});
    PcmBuffer out;
    // Each call returns the frames it appended. At 5.5 kHz, 2 samples become 4 and then 1 becomes
    // 2, and out collects all six at 11025.
    EXPECT_EQ(pcmStream.decodeBlock(pcm16Bytes({1, 2}), out), 4u);
    EXPECT_EQ(pcmStream.decodeBlock(pcm16Bytes({3}), out), 2u);
    EXPECT_EQ(out.samples, (std::vector<std::int16_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(out.rate, 11025);

    // ADPCM: each block carries its own header.
    StreamHeadTag adpcmHead;
    adpcmHead.stream = SoundFormat::fromByte(formatByte(1, 2, true, true));
    StreamDecoder adpcmStream(adpcmHead, {});
    PcmBuffer adpcmOut;
    std::vector<std::int16_t> expected;
    auto in = tone(300, 22050, 800, 2);
    auto block = encodeAdpcm(in, 2, 4, expected);
    adpcmStream.decodeBlock(block, adpcmOut);
    // The same block decoded twice gives the same samples twice, so no ADPCM predictor state
    // carries from one block to the next.
    adpcmStream.decodeBlock(block, adpcmOut);
    expected.insert(expected.end(), expected.begin(), expected.end());
    EXPECT_EQ(adpcmOut.samples, expected);

    // MP3: the first block's seek samples are dropped once.
    StreamHeadTag mp3Head;
    mp3Head.stream = SoundFormat::fromByte(formatByte(2, 3, true, false));
    StreamDecoder mp3Stream(mp3Head, {});
    PcmBuffer mp3Out;
    std::vector<std::uint8_t> mp3Block;
    // Each MP3 stream block starts with a 16-bit sample count (1152 here) and a 16-bit seek of 52,
    // followed by one silent frame.
    put16(mp3Block, 1152);
    put16(mp3Block, 52);
    auto frame = silentMp3Frames(1);
    mp3Block.insert(mp3Block.end(), frame.begin(), frame.end());
    std::size_t total = 0;
    for (int i = 0; i < 3; ++i)
        total += mp3Stream.decodeBlock(mp3Block, mp3Out);
    // The counts returned by decodeBlock must add up to what was appended to mp3Out.
    EXPECT_EQ(total, mp3Out.frames());
    // The decoder may hold a frame back until the next arrives.
    EXPECT_GE(mp3Out.frames(), 2u * 1152u - 52u);
    // Three blocks minus the 52 seek samples leave between 2 · 1152 − 52 = 2252 and 3404 frames,
    // depending on what the decoder holds back.
    EXPECT_LE(mp3Out.frames(), 3u * 1152u - 52u);
    EXPECT_EQ(mp3Out.rate, 44100);

    std::string error;
    StreamHeadTag nelly;
    nelly.stream = SoundFormat::fromByte(formatByte(6, 3, true, false));
    // Nellymoser streams are reported as unsupported up front, before any block is decoded.
    EXPECT_FALSE(StreamDecoder(nelly, {}).supported(error));
}

TEST(SoundDecode, SoundInfoAndStartTags)
{
    std::vector<std::uint8_t> body;
    put16(body, 9);
    body.push_back(0x3F);  // stop, no-multiple, envelope, loops, out, in
    // After the flags come a 32-bit in point, a 32-bit out point, a 16-bit loop count and a
    // one-byte envelope point count. Then come two points, each a 32-bit position and 16-bit left
    // and right levels.
    put32(body, 100);
    put32(body, 2000);
    put16(body, 3);
    body.push_back(2);
    put32(body, 0);
    put16(body, 0);
    put16(body, 32768);
    put32(body, 44100);
    put16(body, 32768);
    put16(body, 0);
    std::string error;
    auto tag = readStartSound(body, error);
    ASSERT_TRUE(tag) << error;
    EXPECT_EQ(tag->id, 9);
    EXPECT_TRUE(tag->info.syncStop);
    EXPECT_TRUE(tag->info.noMultiple);
    EXPECT_EQ(tag->info.inPoint, 100u);
    EXPECT_EQ(tag->info.outPoint, 2000u);
    EXPECT_EQ(tag->info.loops, 3);
    ASSERT_EQ(tag->info.envelope.size(), 2u);
    EXPECT_EQ(tag->info.envelope[1].pos44, 44100u);
    EXPECT_EQ(tag->info.envelope[1].right, 0);
    // Cut short inside the envelope.
    body.resize(body.size() - 3);
    // Removing 3 bytes cuts into the second envelope point's levels, which must fail the whole
    // tag.
    EXPECT_FALSE(readStartSound(body, error));

    // A NUL-terminated class name followed by a flags byte of 0, which leaves loops at its default
    // of 1.
    std::vector<std::uint8_t> body2 = {'b', 'e', 'e', 'p', 0, 0x00};
    auto tag2 = readStartSound2(body2, error);
    ASSERT_TRUE(tag2);
    EXPECT_EQ(tag2->className, "beep");
    EXPECT_EQ(tag2->info.loops, 1);

    // Button sounds: only the transitions with a sound carry a SOUNDINFO.
    std::vector<std::uint8_t> button;
    // Button id 30, then transitions 0 to 3: sound 0; sound 9 with flags 0x04 and a 16-bit loop
    // count of 2; sound 0; and sound 9 with flags 0x20, which sets syncStop.
    put16(button, 30);
    put16(button, 0);
    put16(button, 9);
    button.push_back(0x04);
    put16(button, 2);
    put16(button, 0);
    put16(button, 9);
    button.push_back(0x20);
    auto b = readButtonSound(button, error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->buttonId, 30);
    EXPECT_EQ(b->soundIds, (std::array<std::uint16_t, 4>{0, 9, 0, 9}));
    EXPECT_EQ(b->infos[1].loops, 2);
    EXPECT_TRUE(b->infos[3].syncStop);
    // Dropping the last flags byte leaves transition 3 without its info, so the tag is rejected.
    button.pop_back();
    EXPECT_FALSE(readButtonSound(button, error));

    // After the playback and stream format bytes, the block size 0x40 0x06 reads little-endian as
    // 1600 and the seek 0x10 0x00 as 16.
    std::vector<std::uint8_t> head = {formatByte(3, 2, true, true), formatByte(2, 3, true, true), 0x40, 0x06, 0x10,
                                      0x00};
    auto h = readStreamHead(head, error);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->stream.codec, Codec::Mp3);
    EXPECT_EQ(h->samplesPerBlock, 1600);
    EXPECT_EQ(h->latencySeek, 16);
}

// A real tone through an MP3 encoder from the system, if there is one.
TEST(SoundDecode, Mp3ToneFromEncoder)
{
    // Relies on an external lame found on the path, and skips instead of failing when it is
    // absent.
    if (std::system("command -v lame >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no lame on this machine";
    TempDir dir;
    auto in = tone(440, 44100, 44100, 1);
    auto wav = dir / "tone.wav";
    auto mp3 = dir / "tone.mp3";
    WavWriter writer;
    ASSERT_TRUE(writer.open(wav, 44100, 1));
    ASSERT_TRUE(writer.write(in));
    ASSERT_TRUE(writer.finish());
    std::string cmd = "lame --quiet -m m -t -b 128 '" + wav + "' '" + mp3 + "'";
    // Encodes the WAV into the MP3 file; a non-zero exit status fails the test.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(mp3, std::ios::binary);
    std::vector<std::uint8_t> frames((std::istreambuf_iterator<char>(f)), {});
    // The encoder delays the tone by 576 samples and the decoder by 529 more.
    constexpr std::uint16_t kDelay = 1105;
    std::vector<std::uint8_t> data;
    put16(data, kDelay);
    data.insert(data.end(), frames.begin(), frames.end());
    // The claimed 44100 samples cut the result to the one second that was encoded.
    auto pcm = decode(defineSound(4, formatByte(2, 3, true, false), 44100, data));
    ASSERT_EQ(pcm.frames(), 44100u);
    EXPECT_EQ(pcm.rate, 44100);
    // Skip the first and last few milliseconds where the codec fades in and out.
    std::span<const std::int16_t> want(in.data() + 1000, 42000);
    EXPECT_LT(rmsDifference(std::span(pcm.samples.data() + 1000, 42000), want), 600.0);
    // Half a period off, the same comparison fails: the seek prefix is what aligns it.
    EXPECT_GT(rmsDifference(std::span(pcm.samples.data() + 1050, 42000), want), 5000.0);
}
