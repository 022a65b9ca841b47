// Writing bitmaps out as PNG and PPM, top row first.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <zlib.h>

#include "ImageFixtures.h"
#include "images/ImageExport.h"
#include "images/cBitmap.h"
#include "support/ErrorCodes.h"

namespace {

// A 3 x 2 picture at 4 bits a pixel: top row pixels 1, 2, 3, bottom row 4, 5, 6.
void MakeIndexed(cBitmap& b) {
  b.Header.biSize = 40;
  b.Header.biWidth = 3;
  b.Header.biHeight = 2;
  b.Header.biBitCount = 4;
  // RGBQUAD stores blue, green, red, so entry i has red 20i, green 10i and blue i, and pixel 1
  // becomes RGB 20, 10, 1.
  for (int i = 0; i < 16; ++i) b.Colors[i] = {std::uint8_t(i), std::uint8_t(10 * i), std::uint8_t(20 * i), 0};
  ASSERT_TRUE(b.AllocatePixels());
  // At 4 bits, 3 pixels take 12 bits padded to a 4-byte row; the high half of each byte is the
  // left pixel, so 0x45, 0x60 holds 4, 5, 6.
  const std::uint8_t rows[] = {0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0};  // bottom row first
  std::memcpy(b.Pixels, rows, sizeof rows);
}

// Red, green, blue of the picture above, top row first.
const Bytes kExpectedRgb = {20, 10, 1, 40, 20, 2, 60, 30, 3, 80, 40, 4, 100, 50, 5, 120, 60, 6};

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Checks the PNG's chunks and returns its unfiltered RGB samples.
Bytes DecodePng(const Bytes& png, std::uint32_t& width, std::uint32_t& height) {
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(0, std::memcmp(png.data(), signature, 8));
  Bytes idat;
  std::vector<std::string> order;
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes besides
  // the data; the walk stops when fewer than 12 remain.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BigEndian32(&png[at]);
    const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const std::uint8_t* data = &png[at + 8];
    // The CRC covers the type and the data but not the length.
    EXPECT_EQ(BigEndian32(data + length), crc32(0, &png[at + 4], length + 4)) << type;
    if (type == "IHDR") {
      width = BigEndian32(data);
      height = BigEndian32(data + 4);
      EXPECT_EQ(data[8], 8);  // bit depth
      EXPECT_EQ(data[9], 2);  // RGB
    }
    if (type == "IDAT") idat.insert(idat.end(), data, data + length);
    order.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  const std::size_t rowBytes = std::size_t(width) * 3;
  // Each row carries one filter-type byte before its width x 3 samples.
  Bytes raw((rowBytes + 1) * height);
  uLongf rawSize = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &rawSize, idat.data(), idat.size()), Z_OK);
  EXPECT_EQ(rawSize, raw.size());
  Bytes rgb;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = &raw[y * (rowBytes + 1)];
    // Filter 1 stores each byte minus the byte one pixel (3 bytes) to its left, and the first
    // pixel is stored as is.
    EXPECT_EQ(row[0], 1) << "filter";
    for (std::size_t i = 0; i < rowBytes; ++i)
      rgb.push_back(static_cast<std::uint8_t>(row[1 + i] + (i >= 3 ? rgb[rgb.size() - 3] : 0)));
  }
  return rgb;
}

TEST(ImageExportTest, PngHoldsThePictureTopRowFirst) {
  cBitmap b;
  MakeIndexed(b);
  std::uint32_t width = 0, height = 0;
  EXPECT_EQ(DecodePng(EncodePng(b), width, height), kExpectedRgb);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
}

TEST(ImageExportTest, PpmHoldsThePictureTopRowFirst) {
  cBitmap b;
  MakeIndexed(b);
  const Bytes ppm = EncodePpm(b);
  // The binary PPM header holds P6, then width and height, then 255 as the largest sample value.
  const std::string head = "P6\n3 2\n255\n";
  ASSERT_EQ(ppm.size(), head.size() + kExpectedRgb.size());
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(Bytes(ppm.begin() + static_cast<std::ptrdiff_t>(head.size()), ppm.end()), kExpectedRgb);
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ImageExportTest, SaveChoosesTheFormatByTheNameAndReportsFailures) {
  ScratchDir dir;
  cBitmap b;
  MakeIndexed(b);
  // The extension is matched without regard to case, so .PPM still gives PPM output.
  SaveImageFile(b, dir.Path("out.PPM"));
  EXPECT_EQ(ReadAll(dir.Path("out.PPM")), EncodePpm(b));
  SaveImageFile(b, dir.Path("out.png"));
  EXPECT_EQ(ReadAll(dir.Path("out.png")), EncodePng(b));

  const std::string unwritable = dir.Path("no/such/folder.png");
  // The file layer's reason, then the path.
  const std::string error = ErrorOf([&] { SaveImageFile(b, unwritable); });
  // The message must hold a reason before the " path" part, not only the path.
  EXPECT_GT(error.size(), unwritable.size() + 1);
  EXPECT_TRUE(error.ends_with(" " + unwritable)) << error;

  cBitmap empty;
  // A bitmap with no pixels is refused, and no file is left behind.
  EXPECT_NE(ErrorOf([&] { SaveImageFile(empty, dir.Path("empty.png")); }), "");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("empty.png")));
}

}  // namespace
