// The Qt display of bitmaps: conversion, the per-load cache and drawing.
#include <cstring>

#include <QPainter>
#include <gtest/gtest.h>

#include "images/cBitmap.h"
#include "images/qt/ToQImage.h"
#include "images/qt/cQImageCache.h"
#include "images/qt/cQtDrawSurface.h"

namespace {

// Fills a bitmap from rows given top row first.
void Make(cBitmap& b, int width, int height, std::uint16_t bits, const std::vector<std::vector<std::uint8_t>>& topFirst) {
  b.Header.biSize = 40;
  b.Header.biWidth = width;
  b.Header.biHeight = height;
  b.Header.biBitCount = bits;
  // Entry i is stored as blue i, green 255 - i, red i / 2, matching Palette below.
  for (int i = 0; i < 256; ++i) b.Colors[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 0};
  ASSERT_TRUE(b.AllocatePixels());
  for (int y = 0; y < height; ++y)
    std::memcpy(b.Pixels + std::size_t(height - 1 - y) * b.Stride, topFirst[y].data(), topFirst[y].size());
}

// Entry i of the colour table Make writes, as Qt sees it.
QRgb Palette(int i) { return qRgb(i / 2, 255 - i, i); }

TEST(QtImageTest, ConvertsEveryFormatTopRowFirst) {
  struct Case {
    const char* name;
    std::uint16_t bits;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<std::vector<QRgb>> pixels;
  };
  // At 1 bit, 0b101 gives indices 1, 0, 1; at 4 bits, the high nibble comes first, so 0x12, 0x30
  // gives 1, 2, 3.
  const Case cases[] = {
      {"1 bit", 1, {{0b10100000}, {0b01000000}},
       {{Palette(1), Palette(0), Palette(1)}, {Palette(0), Palette(1), Palette(0)}}},
      {"4 bits", 4, {{0x12, 0x30}, {0xAB, 0xC0}},
       {{Palette(1), Palette(2), Palette(3)}, {Palette(10), Palette(11), Palette(12)}}},
      {"8 bits", 8, {{7, 8, 9}, {200, 201, 202}},
       {{Palette(7), Palette(8), Palette(9)}, {Palette(200), Palette(201), Palette(202)}}},
      {"24 bits", 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
       {{qRgb(3, 2, 1), qRgb(6, 5, 4), qRgb(9, 8, 7)}, {qRgb(30, 20, 10), qRgb(60, 50, 40), qRgb(90, 80, 70)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cBitmap b;
    Make(b, 3, 2, c.bits, c.rows);
    const QImage image = ToQImage(b);
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(image.pixel(x, y), c.pixels[y][x]) << x << "," << y;
  }
  // An empty bitmap converts to a null image.
  EXPECT_TRUE(ToQImage(cBitmap{}).isNull());
}

TEST(QtImageTest, CacheConvertsOncePerLoad) {
  cBitmap b;
  Make(b, 2, 1, 8, {{1, 2}});
  cQImageCache cache;
  // Equal cache keys mean the same QImage data was returned without converting again.
  const qint64 first = cache.Get(b).cacheKey();
  EXPECT_EQ(cache.Get(b).cacheKey(), first) << "painting again must not convert again";
  // Refilling the bitmap through Make must count as a new load and bring a new conversion.
  Make(b, 2, 1, 8, {{3, 4}});
  EXPECT_NE(cache.Get(b).cacheKey(), first);
  EXPECT_EQ(cache.Get(b).pixel(0, 0), Palette(3));
}

TEST(QtImageTest, DrawPutsThePicture1To1AtItsPlace) {
  cBitmap b;
  Make(b, 2, 2, 24, {{10, 20, 30, 40, 50, 60}, {70, 80, 90, 100, 110, 120}});
  const QRgb background = qRgb(1, 2, 3);
  struct Case {
    std::uint32_t rop;
    bool drawn;
    QRgb topLeft;  // what lands at (3, 4)
  };
  const Case cases[] = {
      {SRCCOPY, true, qRgb(30, 20, 10)},
      {SRCINVERT, true, qRgb(30 ^ 1, 20 ^ 2, 10 ^ 3)},
      {WHITENESS, true, qRgb(255, 255, 255)},
      {0x12345678u, false, background},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rop);
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(background);
    cQImageCache cache;
    {
      QPainter painter(&target);
      cQtDrawSurface surface(painter, cache);
      EXPECT_EQ(b.Draw(surface, 3, 4, c.rop), c.drawn);
    }
    EXPECT_EQ(target.pixel(3, 4), c.topLeft);
    EXPECT_EQ(target.pixel(2, 4), background);
    EXPECT_EQ(target.pixel(5, 6), background);
    if (c.rop == SRCCOPY) {
      // The 2 x 2 picture covers (3..4, 4..5); its bottom-right pixel is bytes 100, 110, 120 in
      // blue, green, red order.
      EXPECT_EQ(target.pixel(4, 5), qRgb(120, 110, 100));
    }
  }
}

}  // namespace
