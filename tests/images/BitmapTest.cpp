// The in-memory bitmap: row sizes, colour counts, pixel blocks and drawing.
#include <cstring>

#include <gtest/gtest.h>

#include "images/DrawSurface.h"
#include "images/cBitmap.h"
#include "platform/sys/LastError.h"

namespace {

TEST(BitmapTest, StrideRoundsRowsToWholeWords) {
  struct Case {
    std::int32_t width;
    std::uint16_t bits;
    std::uint32_t stride;
  };
  // Rows round up to whole 32-bit words: 33 pixels at 1 bit need two words, or 8 bytes; 5 pixels
  // at 24 bits need 15 bytes, padded to 16; 30000 pixels at 24 bits need exactly 90000 bytes.
  const Case cases[] = {
      {1, 1, 4}, {33, 1, 8}, {9, 4, 8}, {5, 8, 8}, {5, 24, 16}, {30000, 24, 90000},
      {5, 32, 16},  // any other bit count is taken as three bytes a pixel
  };
  for (const Case& c : cases)
    EXPECT_EQ(cBitmap::StrideFor(c.width, c.bits), c.stride) << c.width << "x" << c.bits;
}

TEST(BitmapTest, ColorCountAndImageBytesFollowTheHeader) {
  struct Case {
    std::uint16_t bits;
    std::uint32_t clrUsed;
    std::uint32_t clrImportant;
    std::uint32_t count;
  };
  // Without biClrUsed, 1, 4 and 8 bits give 2, 16 and 256 colours and 24 bits gives 0;
  // biClrImportant plays no part, since 5 important colours at 4 bits still give 16.
  const Case cases[] = {{8, 0, 0, 256}, {8, 17, 0, 17}, {24, 0, 0, 0}, {4, 0, 5, 16}, {1, 0, 0, 2}};
  for (const Case& c : cases) {
    cBitmap b;
    b.Header.biBitCount = c.bits;
    b.Header.biClrUsed = c.clrUsed;
    b.Header.biClrImportant = c.clrImportant;
    EXPECT_EQ(b.ColorCount(), c.count) << c.bits << " bits, " << c.clrUsed << " used";
  }

  cBitmap b;
  b.Header.biWidth = 10;
  b.Header.biHeight = 3;
  b.Header.biBitCount = 24;
  // 10 pixels x 3 bytes = 30, rounded to 32, times 3 rows gives 96; a nonzero biSizeImage then
  // takes over.
  EXPECT_EQ(b.ImageBytes(), 96u);
  b.Header.biSizeImage = 7;
  EXPECT_EQ(b.ImageBytes(), 7u);
}

TEST(BitmapTest, HeaderAndColourTableFormOneBitmapInfo) {
  cBitmap b;
  const auto* header = reinterpret_cast<const std::uint8_t*>(&b.Header);
  const auto* colors = reinterpret_cast<const std::uint8_t*>(&b.Colors[0]);
  // The table follows the 40-byte header with no gap and holds 256 four-byte entries, so the two
  // can be passed together as one BITMAPINFO.
  EXPECT_EQ(colors - header, 40);
  EXPECT_EQ(sizeof b.Colors, 1024u);
}

TEST(BitmapTest, AllocatePixelsSizesTheBlockFromTheHeader) {
  cBitmap b;
  b.Header.biWidth = 5;
  b.Header.biHeight = 3;
  b.Header.biBitCount = 8;
  ASSERT_TRUE(b.AllocatePixels());
  EXPECT_TRUE(b.HasPixels());
  EXPECT_EQ(b.Stride, 8u);
  // 5 pixels at 8 bits round to an 8-byte row, and 3 rows make 24 bytes.
  EXPECT_EQ(b.PixelBytes(), 24u);
  const std::uint64_t first = b.PixelSerial();
  ASSERT_TRUE(b.AllocatePixels());
  EXPECT_NE(b.PixelSerial(), first) << "a new block must be told apart from the old one";
}

TEST(BitmapTest, AllocatePixelsRefusesImpossibleOrHugeBlocks) {
  struct Case {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bits;
  };
  // Each refusal, including the plain size limits, is reported as ERROR_NOT_ENOUGH_MEMORY.
  const Case cases[] = {
      {0, 5, 24},            // no width
      {5, 0, 24},            // no height
      {5, -3, 24},           // rows must be bottom-up by now
      {-1, 1, 8},            // a width that wraps the row size
      {20000, 20000, 24},    // fits 32 bits, but far past any sane picture
      {0x7FFFFFFF, 1, 24},   // the row alone overflows 32 bits
  };
  for (const Case& c : cases) {
    cBitmap b;
    b.Header.biWidth = c.width;
    b.Header.biHeight = c.height;
    b.Header.biBitCount = c.bits;
    // The error is cleared first so the check below sees only what AllocatePixels set.
    win::SetLastError(0);
    EXPECT_FALSE(b.AllocatePixels()) << c.width << "x" << c.height;
    EXPECT_FALSE(b.HasPixels());
    EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_ENOUGH_MEMORY);
  }
}

TEST(BitmapTest, ReleaseEmptiesAndIsHarmlessTwice) {
  cBitmap b;
  b.Header.biWidth = 2;
  b.Header.biHeight = 2;
  b.Header.biBitCount = 24;
  ASSERT_TRUE(b.AllocatePixels());
  b.Release();
  EXPECT_FALSE(b.HasPixels());
  EXPECT_EQ(b.Pixels, nullptr);
  EXPECT_EQ(b.PixelMemory, nullptr);
  b.Release();
  EXPECT_FALSE(b.HasPixels());
  // 2 pixels at 24 bits give 6 bytes, rounded to 8.
  EXPECT_EQ(b.Stride, 8u) << "the header and stride stay";
}

// Stands in for a real surface: it counts calls, keeps the last arguments, and returns whatever
// result holds.
class RecordingSurface : public cDrawSurface {
 public:
  bool PutDib(int x, int y, const cBitmap& bitmap, std::uint32_t rop) override {
    ++calls;
    lastX = x;
    lastY = y;
    lastBitmap = &bitmap;
    lastRop = rop;
    return result;
  }
  int calls = 0;
  int lastX = 0, lastY = 0;
  const cBitmap* lastBitmap = nullptr;
  std::uint32_t lastRop = 0;
  bool result = true;
};

TEST(BitmapTest, DrawHandsTheWholePictureToTheSurface) {
  RecordingSurface surface;
  cBitmap b;
  // Draw returns false before calling the surface when no pixel block exists.
  EXPECT_FALSE(b.Draw(surface, 0, 0, SRCCOPY)) << "a bitmap that was never read is not drawn";
  EXPECT_EQ(surface.calls, 0);

  b.Header.biWidth = 2;
  b.Header.biHeight = 2;
  b.Header.biBitCount = 24;
  ASSERT_TRUE(b.AllocatePixels());
  EXPECT_TRUE(b.Draw(surface, 7, -3, SRCINVERT));
  EXPECT_EQ(surface.calls, 1);
  EXPECT_EQ(surface.lastX, 7);
  EXPECT_EQ(surface.lastY, -3);
  EXPECT_EQ(surface.lastBitmap, &b);
  EXPECT_EQ(surface.lastRop, SRCINVERT);

  surface.result = false;
  EXPECT_FALSE(b.Draw(surface, 0, 0, SRCCOPY)) << "the surface's failure is the result";
}

}  // namespace
