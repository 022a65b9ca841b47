// Loading pictures by type code or name, and JPEG decoding.
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "images/cImage.h"
#include "platform/sys/LastError.h"
#include "support/ErrorCodes.h"

namespace {

TEST(ImageTypeTest, TypeFromNameLooksAtTheTextAfterTheLastDot) {
  struct Case {
    const char* name;
    ImageType type;
  };
  // Only the text after the last dot counts, compared without regard to case. A slash or backslash
  // after that dot means there is no extension, and a name made of only ".bmp" still counts.
  const Case cases[] = {
      {"logo.JPG", ImageType::Jpeg},          {"a.jpeg", ImageType::Jpeg},
      {"pic.Bmp", ImageType::WindowsBitmap},  {"saver.scr", ImageType::Unknown},
      {"noext", ImageType::Unknown},          {"a.jpg.gif", ImageType::Unknown},
      {"dir.jpg\\file", ImageType::Unknown},  {"dir.jpg/file", ImageType::Unknown},
      {".bmp", ImageType::WindowsBitmap},     {"x.jpgx", ImageType::Unknown},
  };
  // Streaming c.name into the assertion names the failing case.
  for (const Case& c : cases) EXPECT_EQ(cImage::TypeFromName(c.name), c.type) << c.name;
}

// Flat colour areas: every pixel's red, green and blue.
struct Rgb {
  int r, g, b;
};

// Calls pixel row by row, top row first, and keeps the first `components` bytes of each result;
// pixel must return at least that many.
Bytes Fill(int width, int height, int components, const std::function<Bytes(int x, int y)>& pixel) {
  Bytes out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Bytes p = pixel(x, y);
      out.insert(out.end(), p.begin(), p.begin() + components);
    }
  return out;
}

// Blue, green, red of the pixel at column x of the picture's row y counted
// from the top.
Rgb PixelAt(const cBitmap& b, int x, int topRow) {
  // Rows are stored bottom-up, so top row y is stored row biHeight - 1 - y, e.g. height 2 and
  // topRow 0 give stored row 1. The step of 3 bytes per pixel assumes 24 bits.
  const std::uint8_t* p = b.Pixels + std::size_t(b.Header.biHeight - 1 - topRow) * b.Stride + 3 * x;
  return {p[2], p[1], p[0]};
}

void ExpectNear(Rgb actual, Rgb expected, int tolerance) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

class ImageTest : public ::testing::Test {
 protected:
  std::string LoadError(cImage& image, const std::string& path, std::uint32_t offset, ImageType type) {
    return ErrorOf([&] { image.Load(path, offset, type); });
  }
  ScratchDir dir_;
};

TEST_F(ImageTest, TypeProblemsAreRaisedWithoutTouchingTheFile) {
  cImage image;
  const std::string absent = dir_.Path("saver.scr");
  // The file is never created, so both messages must come before any attempt to open it.
  EXPECT_EQ(LoadError(image, absent, 0, ImageType::Unknown), "Unknown image type.");
  // 7 is not one of the type values used here.
  EXPECT_EQ(LoadError(image, absent, 0, static_cast<ImageType>(7)), "Unsupported image type.");
  EXPECT_FALSE(image.HasPixels());
}

TEST_F(ImageTest, TypeZeroTakesTheTypeFromTheName) {
  const std::string path =
      dir_.Write("pic.BMP", MakeBmp({.width = 1, .height = 1, .bitCount = 24, .data = {1, 2, 3, 0}}));
  cImage image;
  ASSERT_EQ(LoadError(image, path, 0, ImageType::Unknown), "");
  EXPECT_TRUE(image.HasPixels());
  // The same bytes named as a JPEG go to the JPEG decoder, which refuses them.
  EXPECT_NE(LoadError(image, dir_.Write("pic.jpeg", MakeBmp({.data = {1, 2, 3, 0}})), 0, ImageType::Unknown), "");
  EXPECT_FALSE(image.HasPixels()) << "a failed load leaves no pixels";
}

TEST_F(ImageTest, GreyJpegBecomesEqualBlueGreenRed) {
  const Bytes grey = {10, 60, 110, 160, 210, 250};
  const std::string path = dir_.Write("g.jpg", MakeJpeg({.width = 3, .height = 2, .components = 1, .samples = grey}));
  cImage image;
  ASSERT_EQ(LoadError(image, path, 0, ImageType::Jpeg), "");
  EXPECT_EQ(image.Header.biBitCount, 24);
  EXPECT_EQ(image.Header.biWidth, 3);
  EXPECT_EQ(image.Header.biHeight, 2);
  EXPECT_EQ(image.Header.biPlanes, 1);
  // 3 pixels of 3 bytes make 9 bytes, rounded up to a multiple of 4.
  EXPECT_EQ(image.Stride, 12u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Rgb p = PixelAt(image, x, y);
      EXPECT_EQ(p.r, p.g);
      EXPECT_EQ(p.g, p.b);
      // A tolerance of 2 allows for JPEG rounding even at quality 100.
      EXPECT_NEAR(p.r, grey[y * 3 + x], 2);
    }
}

TEST_F(ImageTest, ColourJpegIsStoredBottomUpAsBlueGreenRed) {
  const Rgb top{200, 100, 30}, bottom{30, 100, 200};
  // Rows 0 to 7 take the top colour, so the colour change falls on an 8-row block boundary.
  const Bytes samples = Fill(16, 16, 3, [&](int, int y) {
    const Rgb c = y < 8 ? top : bottom;
    return Bytes{std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b)};
  });
  const std::string path = dir_.Write("c.jpg", MakeJpeg({.width = 16, .height = 16, .samples = samples}));
  cImage image;
  ASSERT_EQ(LoadError(image, path, 0, ImageType::Jpeg), "");
  // The stored block's last row is the first scan line.
  const std::uint8_t* last = image.Pixels + 15 * image.Stride;
  EXPECT_NEAR(last[0], top.b, 3);
  EXPECT_NEAR(last[2], top.r, 3);
  ExpectNear(PixelAt(image, 5, 0), top, 3);
  ExpectNear(PixelAt(image, 5, 15), bottom, 3);
}

TEST_F(ImageTest, FourComponentJpegsAreConvertedFromInks) {
  // Red, green, blue and grey as inks: cyan, magenta, yellow, black.
  const struct {
    Bytes ink;
    Rgb rgb;
  } colours[] = {{{0, 255, 255, 0}, {255, 0, 0}},
                 {{255, 0, 255, 0}, {0, 255, 0}},
                 {{0, 0, 0, 128}, {127, 127, 127}},
                 {{0, 0, 255, 0}, {255, 255, 0}}};
  const struct {
    const char* name;
    bool ycck;
    bool adobe;  // writers with the marker store inverted inks
  } kinds[] = {{"CMYK with marker", false, true}, {"YCCK", true, true}, {"plain CMYK", false, false}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const Bytes samples = Fill(32, 8, 4, [&](int x, int) {
      // Each 8-column band holds one of the four colours, since x / 8 runs from 0 to 3.
      Bytes ink = colours[x / 8].ink;
      if (kind.adobe)
        for (auto& v : ink) v = static_cast<std::uint8_t>(255 - v);
      return ink;
    });
    const std::string path = dir_.Write("k.jpg", MakeJpeg({.width = 32, .height = 8, .components = 4,
                                                           .ycck = kind.ycck, .adobeMarker = kind.adobe,
                                                           .samples = samples}));
    cImage image;
    ASSERT_EQ(LoadError(image, path, 0, ImageType::Jpeg), "");
    // Samples column i * 8 + 3 on row 4, inside each band and away from its edges.
    for (int i = 0; i < 4; ++i) ExpectNear(PixelAt(image, i * 8 + 3, 4), colours[i].rgb, 6);
  }
}

Bytes NoisyJpeg(int width, int height) {
  // A fixed seed gives the same noise on every run, and noise keeps the scan data large compared
  // with the header.
  std::srand(7);
  return MakeJpeg({.width = width, .height = height, .samples = Fill(width, height, 3, [](int, int) {
                     return Bytes{std::uint8_t(std::rand()), std::uint8_t(std::rand()), std::uint8_t(std::rand())};
                   })});
}

TEST_F(ImageTest, JpegStoredInsideALargerFileDecodesAtItsOffset) {
  // 5000 filler bytes come before the JPEG.
  const std::string path = dir_.Write("saver.scr", NoisyJpeg(24, 16), 5000);
  cImage image;
  ASSERT_EQ(LoadError(image, path, 5000, ImageType::Jpeg), "");
  EXPECT_EQ(image.Header.biWidth, 24);
  // At offset 0 the decoder reads filler and fails, and the pixels from the earlier successful
  // load are gone afterwards.
  EXPECT_NE(LoadError(image, path, 0, ImageType::Jpeg), "");
  EXPECT_FALSE(image.HasPixels());
}

TEST_F(ImageTest, JpegEndingEarlyInItsDataStillLoads) {
  Bytes jpeg = NoisyJpeg(64, 64);
  // Keeping 60% of the bytes leaves the header whole but cuts the scan data.
  jpeg.resize(jpeg.size() * 6 / 10);
  cImage image;
  ASSERT_EQ(LoadError(image, dir_.Write("cut.jpg", jpeg), 0, ImageType::Jpeg), "");
  EXPECT_TRUE(image.HasPixels());
  EXPECT_EQ(image.Header.biHeight, 64);
}

TEST_F(ImageTest, JpegFailuresCarryTheSystemsTextAndTheName) {
  Bytes headerOnly = NoisyJpeg(8, 8);
  // 20 bytes end inside the header.
  headerOnly.resize(20);
  const struct {
    const char* name;
    std::string path;
    std::string reason;
  } cases[] = {
      {"bitmap bytes", dir_.Write("bmp.jpg", MakeBmp({.data = {1, 2, 3, 0}})), ErrorText(err::NoErrorInformation)},
      {"cut inside the header", dir_.Write("head.jpg", headerOnly), ErrorText(err::NoErrorInformation)},
      {"empty file", dir_.Write("empty.jpg", {}), ErrorText(err::NoErrorInformation)},
      {"missing file", dir_.Path("missing.jpg"), ErrorText(win::ERROR_FILE_NOT_FOUND)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cImage image;
    // The stale access-denied code must not show up in the text expected below.
    win::SetLastError(win::ERROR_ACCESS_DENIED);  // a stale reason must not show
    // A JPEG failure reads as the reason, a space and the path.
    EXPECT_EQ(LoadError(image, c.path, 0, ImageType::Jpeg), c.reason + " " + c.path);
    EXPECT_FALSE(image.HasPixels());
  }
}

TEST_F(ImageTest, BitmapFailuresPassThroughUnchanged) {
  cImage image;
  const std::string path = dir_.Write("x.bmp", MakeBmp({.bitCount = 16, .data = {1, 2, 3, 4}}));
  // A 16-bit bitmap is refused, and the message has no path added.
  EXPECT_EQ(LoadError(image, path, 0, ImageType::WindowsBitmap), ErrorText(err::InvalidFormat));
}

}  // namespace
