// Reading Windows bitmap files stored at an offset, with both run-length
// encodings expanded on reading.
#include <cstring>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "images/cBitmap.h"
#include "platform/sys/LastError.h"
#include "support/ErrorCodes.h"

namespace {

const std::string kFormatError = "The file format is invalid or unrecognized.";
const std::string kMemoryError = "Memory allocation failed.";

// Copies Stride x biHeight bytes, only the rows and no extra stored data; it needs the positive
// height that a successful read leaves.
Bytes BlockOf(const cBitmap& b) {
  return Bytes(b.Pixels, b.Pixels + std::size_t{b.Stride} * static_cast<std::uint32_t>(b.Header.biHeight));
}

class BitmapFileTest : public ::testing::Test {
 protected:
  // Reads the picture from a file of its own; the error text or "".
  std::string Read(cBitmap& b, const BmpSpec& spec) {
    // Each call writes pic.bmp and reads it from offset 0; ErrorOf yields "" when nothing was
    // raised.
    const std::string path = dir_.Write("pic.bmp", MakeBmp(spec));
    return ErrorOf([&] { b.ReadBitmapFile(path, 0); });
  }
  ScratchDir dir_;
};

TEST_F(BitmapFileTest, ReadsEveryUncompressedFormat) {
  struct Case {
    const char* name;
    BmpSpec spec;
    unsigned colours;  // entries expected in the colour table
  };
  // Rows round up to four bytes: 9 pixels at 1 bit, or 3 at 4 bits, fit one 4-byte row, and 2
  // pixels at 24 bits take 6 bytes padded to 8. With sizeImage 0, the size comes from the rows.
  const Case cases[] = {
      {"1 bit", {.width = 9, .height = 2, .bitCount = 1, .palette = RampPalette(2),
                 .data = {0xAA, 0x80, 0, 0, 0x55, 0x00, 0, 0}}, 2},
      {"4 bits", {.width = 3, .height = 2, .bitCount = 4, .palette = RampPalette(16),
                  .data = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}}, 16},
      {"8 bits, full table", {.width = 3, .height = 2, .bitCount = 8, .palette = RampPalette(256),
                              .data = {1, 2, 3, 0, 4, 5, 6, 0}}, 256},
      {"8 bits, 256 in use", {.width = 3, .height = 2, .bitCount = 8, .palette = RampPalette(256),
                              .clrUsed = 256, .data = {1, 2, 3, 0, 4, 5, 6, 0}}, 256},
      {"8 bits, 17 in use", {.width = 3, .height = 2, .bitCount = 8, .palette = RampPalette(17),
                             .clrUsed = 17, .data = {1, 2, 3, 0, 4, 5, 16, 0}}, 17},
      {"24 bits", {.width = 2, .height = 2, .bitCount = 24,
                   .data = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}}, 0},
      {"24 bits, size not given", {.width = 2, .height = 2, .bitCount = 24,
                                   .data = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0},
                                   .sizeImage = 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cBitmap b;
    ASSERT_EQ(Read(b, c.spec), "");
    ASSERT_TRUE(b.HasPixels());
    EXPECT_EQ(b.Header.biCompression, 0u);
    EXPECT_EQ(BlockOf(b), c.spec.data);
    EXPECT_EQ(Bytes(reinterpret_cast<const std::uint8_t*>(b.Colors),
                    reinterpret_cast<const std::uint8_t*>(b.Colors) + c.spec.palette.size()),
              c.spec.palette);
    // The entry just past the expected count must stay zeroed, so the reader copies only as many
    // entries as the file declares, such as 17 and not 256.
    const RGBQUAD untouched{};
    if (c.colours < 256) {
      EXPECT_EQ(0, std::memcmp(&b.Colors[c.colours], &untouched, 4));
    }
  }
}

TEST_F(BitmapFileTest, RefusesWhatItCannotShowWithTheFormatError) {
  const Bytes eightBit = {1, 2, 3, 0, 4, 5, 6, 0};
  struct Case {
    const char* name;
    BmpSpec spec;
  };
  // In the overflow cases, 0x7FFFFFFF x 3 bytes needs more than 32 bits for a single row, and
  // 3000-byte rows times 2000000 rows make 6,000,000,000 bytes; run-length data with biSizeImage 0
  // is refused.
  const Case cases[] = {
      {"not BM", {.width = 2, .height = 2, .bitCount = 8, .palette = RampPalette(256), .data = eightBit,
                  .magic = {'B', 'A'}}},
      {"16 bits", {.width = 2, .height = 2, .bitCount = 16, .data = eightBit}},
      {"32 bits", {.width = 1, .height = 2, .bitCount = 32, .data = eightBit}},
      {"24 bits with bit fields", {.width = 1, .height = 2, .bitCount = 24, .compression = 3, .data = eightBit}},
      {"1 bit run-length", {.width = 2, .height = 2, .bitCount = 1, .compression = 1, .data = eightBit}},
      {"4 bits with 8-bit runs", {.width = 2, .height = 2, .bitCount = 4, .compression = 1, .data = eightBit}},
      {"8 bits with 4-bit runs", {.width = 2, .height = 2, .bitCount = 8, .compression = 2, .data = eightBit}},
      {"300 colours", {.width = 3, .height = 2, .bitCount = 8, .palette = RampPalette(300), .clrUsed = 300,
                       .data = eightBit}},
      {"zero width", {.width = 0, .height = 2, .bitCount = 24, .data = eightBit}},
      {"zero height", {.width = 2, .height = 0, .bitCount = 24, .data = eightBit}},
      {"short info header", {.width = 2, .height = 2, .bitCount = 24, .data = eightBit, .infoSize = 12}},
      {"row overflows 32 bits", {.width = 0x7FFFFFFF, .height = 1, .bitCount = 24, .data = eightBit}},
      {"block overflows 32 bits", {.width = 1000, .height = 2000000, .bitCount = 24, .data = eightBit}},
      {"run-length without a size", {.width = 2, .height = 2, .bitCount = 8, .compression = 1,
                                     .palette = RampPalette(256), .data = {8, 1, 0, 1}, .sizeImage = 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cBitmap b;
    EXPECT_EQ(Read(b, c.spec), kFormatError);
    EXPECT_FALSE(b.HasPixels());
  }
}

TEST_F(BitmapFileTest, HugePictureFailsWithTheMemoryErrorBeforeReadingData) {
  cBitmap b;
  // 20000 x 20000 pixels at 24 bits is 1.2 GB of rows, but only three bytes of data are stored, so
  // the memory error must come before any data is read.
  EXPECT_EQ(Read(b, {.width = 20000, .height = 20000, .bitCount = 24, .data = {1, 2, 3}}), kMemoryError);
  EXPECT_FALSE(b.HasPixels());
}

struct RleCase {
  const char* name;
  std::int32_t width;
  std::int32_t height;
  Bytes stream;
  Bytes block;  // the expanded block; empty when the stream must fail
};

void CheckRle(ScratchDir& dir, std::uint16_t bits, const RleCase& c) {
  SCOPED_TRACE(c.name);
  // The bit count picks the encoding: 8 bits uses compression 1 with a 256-entry table, and
  // anything else uses compression 2 with 16 entries.
  const BmpSpec spec{.width = c.width, .height = c.height, .bitCount = bits,
                     .compression = bits == 8 ? 1u : 2u, .palette = RampPalette(bits == 8 ? 256 : 16),
                     .data = c.stream};
  const std::string path = dir.Write("rle.bmp", MakeBmp(spec));
  cBitmap b;
  const std::string error = ErrorOf([&] { b.ReadBitmapFile(path, 0); });
  if (c.block.empty()) {
    EXPECT_EQ(error, kFormatError);
    EXPECT_FALSE(b.HasPixels());
    return;
  }
  ASSERT_EQ(error, "");
  // After expansion the header reads as uncompressed with no stored size, matching the expanded
  // block.
  EXPECT_EQ(b.Header.biCompression, 0u);
  EXPECT_EQ(b.Header.biSizeImage, 0u);
  EXPECT_EQ(BlockOf(b), c.block);
}

TEST_F(BitmapFileTest, ExpandsEightBitRuns) {
  // Units are byte pairs: count then value is a run; 0,0 ends a line, 0,1 ends the bitmap, 0,2 is
  // followed by a right and down delta, and 0,n starts n literal bytes padded to an even count.
  // With width 2, two 4-byte rows make an 8-byte block that a run of 8 fills, padding included,
  // while a run of 9 overflows.
  const RleCase cases[] = {
      {"runs and end of line", 2, 2, {2, 5, 0, 0, 2, 6, 0, 1}, {5, 5, 0, 0, 6, 6, 0, 0}},
      {"a run may fill the padding", 2, 2, {8, 1, 0, 1}, Bytes(8, 1)},
      {"a run past the block", 2, 2, {9, 1, 0, 1}, {}},
      {"no end of bitmap", 2, 2, {2, 5, 0, 0, 2, 6}, {}},
      {"absolute run skips its pad byte", 3, 1, {0, 3, 10, 11, 12, 0, 0, 1}, {10, 11, 12, 0}},
      {"absolute run past the input", 3, 1, {0, 5, 10, 11}, {}},
      {"absolute run past the block", 3, 1, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {}},
      {"delta", 4, 2, {0, 2, 1, 1, 3, 7, 0, 1}, {0, 0, 0, 0, 0, 7, 7, 7}},
      {"delta cut short", 4, 2, {0, 2, 1}, {}},
      {"delta far out, then nothing written", 4, 2, {0, 2, 255, 255, 0, 0, 0, 1}, Bytes(8, 0)},
      {"delta far out, then a run", 4, 2, {0, 2, 255, 255, 1, 1, 0, 1}, {}},
      {"end of line past the last row", 4, 1, {0, 0, 0, 0, 0, 1}, Bytes(4, 0)},
      {"run after end of line past the last row", 4, 1, {0, 0, 1, 9, 0, 1}, {}},
      {"unit cut in half", 4, 1, {4, 4, 0}, {}},
  };
  // In "delta", 0,2,1,1 moves from byte 0 of row 0 to byte 1 of row 1, so the run of three 7s
  // fills block bytes 5 to 7; a delta far outside the block fails only once something is written
  // there.
  for (const RleCase& c : cases) CheckRle(dir_, 8, c);
}

TEST_F(BitmapFileTest, ExpandsFourBitRuns) {
  // Counts here are in 4-bit pixels, and the value byte holds two pixels that alternate: 3,0xAB
  // writes A,B,A, so the next run 3,0xCD starts in the low half of byte 1 and the block becomes
  // 0xAB,0xAC,0xDC. An absolute run of 5 takes 3 bytes plus one pad byte.
  const RleCase cases[] = {
      {"absolute run of three", 3, 1, {0, 3, 0x12, 0x30, 0, 1}, {0x12, 0x30, 0, 0}},
      {"absolute run of five with pad", 5, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, {0x12, 0x34, 0x50, 0}},
      {"delta into the second row", 4, 2, {0, 2, 1, 1, 2, 0x77, 0, 1}, {0, 0, 0, 0, 0x07, 0x70, 0, 0}},
      {"run starting in a low half", 8, 1, {3, 0xAB, 3, 0xCD, 0, 1}, {0xAB, 0xAC, 0xDC, 0}},
      {"absolute run starting in a low half", 8, 1, {1, 0xF0, 0, 3, 0x12, 0x30, 0, 1}, {0xF1, 0x23, 0, 0}},
      {"run filling the block", 8, 1, {8, 0x11, 0, 1}, {0x11, 0x11, 0x11, 0x11}},
      {"run past the block", 8, 1, {9, 0x11, 0, 1}, {}},
      {"absolute run past the input", 8, 1, {0, 7, 0x12, 0x34}, {}},
      {"end of line resets the half", 2, 2, {1, 0x50, 0, 0, 1, 0x60, 0, 1}, {0x50, 0, 0, 0, 0x60, 0, 0, 0}},
  };
  // In "end of line resets the half", the first run leaves row 0's low half pending, yet the next
  // run starts in the high half of row 1's first byte.
  for (const RleCase& c : cases) CheckRle(dir_, 4, c);
}

TEST_F(BitmapFileTest, HonoursTheOffset) {
  const BmpSpec spec{.width = 1, .height = 1, .bitCount = 24, .data = {1, 2, 3, 0}};
  // The bitmap sits 1000 bytes into the file, and reading at offset 0 does not find it and fails
  // with the format error.
  const std::string path = dir_.Write("package", MakeBmp(spec), 1000);
  cBitmap b;
  EXPECT_EQ(ErrorOf([&] { b.ReadBitmapFile(path, 1000); }), "");
  EXPECT_EQ(BlockOf(b), spec.data);
  EXPECT_EQ(ErrorOf([&] { b.ReadBitmapFile(path, 0); }), kFormatError);
  // The failed second read also drops the picture that the first read loaded.
  EXPECT_FALSE(b.HasPixels()) << "a failed read leaves the earlier picture behind";
}

TEST_F(BitmapFileTest, TurnsTopDownPicturesOver) {
  cBitmap b;
  // A negative height marks rows stored top row first; the reader reverses them into bottom-up
  // order and makes the height positive.
  ASSERT_EQ(Read(b, {.width = 1, .height = -3, .bitCount = 24,
                     .data = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0}}), "");
  EXPECT_EQ(b.Header.biHeight, 3);
  EXPECT_EQ(BlockOf(b), (Bytes{3, 3, 3, 0, 2, 2, 2, 0, 1, 1, 1, 0}));
}

TEST_F(BitmapFileTest, StoredDataLargerThanTheRowsGetsABlockOfItsOwnSize) {
  Bytes data(64);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  cBitmap b;
  // Two 8-bit pixels need only a 4-byte row, yet 64 bytes are stored; the block is sized to hold
  // them, while BlockOf still sees only the 4 row bytes.
  ASSERT_EQ(Read(b, {.width = 2, .height = 1, .bitCount = 8, .palette = RampPalette(256), .data = data}), "");
  EXPECT_GE(b.PixelBytes(), 64u);
  EXPECT_EQ(BlockOf(b), (Bytes{1, 2, 3, 4}));
}

TEST_F(BitmapFileTest, SkipsLongerInfoHeadersAndGapsBeforeTheData) {
  const Bytes data = {1, 2, 0, 0};
  struct Case {
    const char* name;
    BmpSpec spec;
  };
  // The data is found after a 124-byte info header, after a 10-byte gap given by the offset, and,
  // when the offset points past the end of the file, right after the colour table.
  const Case cases[] = {
      {"124-byte header", {.width = 2, .height = 1, .bitCount = 8, .palette = RampPalette(256), .data = data,
                           .infoSize = 124}},
      {"gap told by the offset", {.width = 2, .height = 1, .bitCount = 8, .palette = RampPalette(256),
                                  .data = data, .gap = 10}},
      {"offset pointing past the file is ignored", {.width = 2, .height = 1, .bitCount = 8,
                                                    .palette = RampPalette(256), .data = data,
                                                    .offBits = 0x10000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cBitmap b;
    ASSERT_EQ(Read(b, c.spec), "");
    EXPECT_EQ(BlockOf(b), data);
    // The test expects entry 255's red to be 3 x 255 wrapped to a byte (253), which shows that the
    // full 256-entry table was read before the data.
    EXPECT_EQ(b.Colors[255].rgbRed, static_cast<std::uint8_t>(3 * 255));
  }
}

TEST_F(BitmapFileTest, FileProblemsRaiseTheFileLayersErrors) {
  cBitmap b;
  // Sixteen bytes of rows are needed but only three are stored, so the file layer's end-of-file
  // error comes through unchanged.
  EXPECT_EQ(Read(b, {.width = 2, .height = 2, .bitCount = 24, .data = {1, 2, 3}, .sizeImage = 0}),
            ErrorText(win::ERROR_HANDLE_EOF));
  EXPECT_FALSE(b.HasPixels());

  const std::string missing = dir_.Path("missing.bmp");
  // A file that cannot be opened gives the file layer's text, then a space and the path.
  EXPECT_EQ(ErrorOf([&] { b.ReadBitmapFile(missing, 0); }), ErrorText(win::ERROR_FILE_NOT_FOUND) + " " + missing);

  // Three bytes are too short for the file header.
  const std::string tiny = dir_.Write("tiny.bmp", {'B', 'M', 0});
  EXPECT_EQ(ErrorOf([&] { b.ReadBitmapFile(tiny, 0); }), ErrorText(win::ERROR_HANDLE_EOF));
}

}  // namespace
