/*
 * Checks that WavWriter writes a 44-byte RIFF/WAVE header for 16-bit stereo at 44100 Hz, with
 * finish filling in the sizes, followed by the samples as little-endian pairs. It also checks that
 * a failed open names the path in error() and makes later writes fail.
 */
#include <gtest/gtest.h>

#include "player/sound/WavWriter.h"
#include "tests/common/TempDir.h"

using player::sound::WavWriter;

TEST(WavWriter, HeaderSizesAndSamples)
{
    TempDir dir;
    WavWriter writer;
    ASSERT_TRUE(writer.open(dir / "out.wav"));
    ASSERT_TRUE(writer.write(std::vector<std::int16_t>{1, -2}));
    ASSERT_TRUE(writer.write(std::vector<std::int16_t>{0x1234, -32768}));
    ASSERT_TRUE(writer.finish());
    auto bytes = ReadAll(dir / "out.wav");
    // 44 header bytes plus four 16-bit samples of 2 bytes each give 52.
    ASSERT_EQ(bytes.size(), 52u);
    auto u32 = [&](std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 52 - 8 = 44; the data size at offset
    // 40 is the 8 sample bytes.
    EXPECT_EQ(u32(4), 44u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(22), 2);         // channels
    EXPECT_EQ(u32(24), 44100u);    // rate
    // 44100 frames per second times 4 bytes per stereo frame gives 176400.
    EXPECT_EQ(u32(28), 176400u);   // bytes per second
    EXPECT_EQ(u16(32), 4);         // bytes per frame
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(40), 8u);
    // Each sample is stored low byte first in two's complement: -2 gives FE FF, 0x1234 gives 34
    // 12, and -32768 gives 00 80.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 44, bytes.end()),
              (std::vector<unsigned char>{1, 0, 0xFE, 0xFF, 0x34, 0x12, 0x00, 0x80}));
}

TEST(WavWriter, UnwritablePathIsAnError)
{
    TempDir dir;
    WavWriter writer;
    EXPECT_FALSE(writer.open(dir / "missing/out.wav"));
    EXPECT_NE(writer.error().find("missing/out.wav"), std::string::npos) << writer.error();
    // A write after a failed open reports failure.
    EXPECT_FALSE(writer.write(std::vector<std::int16_t>{1}));
}
