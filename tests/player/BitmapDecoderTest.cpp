// Bitmap characters decoded from data made here (zlib and libjpeg).
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>

#include "player/bitmap/BitmapDecoder.h"

using namespace player;
using bitmap::BitmapError;

namespace {

// compress2 writes at most compressBound bytes and sets size to the real length, which the vector
// is then cut to; the return code is not checked.
std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

swf::DefineBitsLossless lossless(int version, swf::LosslessFormat format, int w, int h,
                                 const std::vector<std::uint8_t>& raw, int tableSize = 0)
{
    // The raw bytes are deflated here, so the decoder receives zlib data as a movie holds it.
    swf::DefineBitsLossless def;
    def.version = version;
    def.format = format;
    def.width = static_cast<std::uint16_t>(w);
    def.height = static_cast<std::uint16_t>(h);
    def.colorTableSize = static_cast<std::uint16_t>(tableSize);
    def.zlibData = deflate(raw);
    return def;
}

// A flat-coloured JPEG of the given size, made with libjpeg.
std::vector<std::uint8_t> jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The standard error manager from jpeg_std_error handles any libjpeg failure during this
    // encoding.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer; it is copied into a vector and released with
    // free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[3 * x] = r;
        row[3 * x + 1] = g;
        row[3 * x + 2] = b;
    }
    // The same flat-colour row is written once for each of the image's lines.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Each of the four 8-bit channels may differ from the wanted value by at most tolerance, which
// leaves room for JPEG loss.
bool near(std::uint32_t pixel, std::uint32_t wanted, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

}  // namespace

TEST(BitmapDecoder, LosslessFormats)
{
    using F = swf::LosslessFormat;
    struct Case {
        const char* what;
        swf::DefineBitsLossless def;
        std::vector<std::uint32_t> pixels;
    };
    // In the first case the two RGB palette entries (255,0,0) and (0,0,255) take six bytes, then
    // each two-pixel row of indices is padded to four bytes, {0,1,0,0} and {1,0,0,0}, giving red,
    // blue, blue, red. In the 15-bit case 0x7C00 has all five red bits set, so it gives opaque
    // red.
    const Case cases[] = {
        // Rows padded to 4 bytes; palette entries RGB (version 1) or RGBA.
        {"8-bit palette", lossless(1, F::ColorMapped8, 2, 2, {255, 0, 0, 0, 0, 255, 0, 1, 0, 0, 1, 0, 0, 0}, 2),
         {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}},
        {"8-bit palette with alpha", lossless(2, F::ColorMapped8, 1, 1, {0, 128, 0, 128, 0, 0, 0, 0}, 1),
         {0x80008000}},
        {"15-bit", lossless(1, F::Rgb15, 1, 1, {0x7C, 0x00, 0, 0}), {0xFFFF0000}},
        {"24-bit", lossless(1, F::Rgb24, 2, 1, {0, 1, 2, 3, 0, 10, 20, 30}), {0xFF010203, 0xFF0A141E}},
        {"32-bit premultiplied", lossless(2, F::Rgb24, 1, 1, {128, 100, 50, 200}), {0x80643280}},
    };
    // In the 24-bit cases each pixel takes four bytes. Under version 1 the first byte is ignored
    // and the pixel is opaque, so {0,1,2,3} gives 0xFF010203. Under version 2 the first byte is
    // alpha, so 128,100,50,200 gives alpha 0x80, red 100 and green 50, while blue 200, above alpha
    // 128, comes out as 0x80.
    for (const auto& c : cases) {
        auto bitmap = bitmap::decodeLossless(c.def);
        EXPECT_EQ(bitmap.pixels, c.pixels) << c.what;
    }
}

TEST(BitmapDecoder, RefusesWhatItCannotProve)
{
    // Claimed sizes beyond the limits, and data too short for the claim,
    // fail without taking the memory the claim asks for.
    auto huge = lossless(2, swf::LosslessFormat::Rgb24, 8191, 8191, {0, 0, 0, 0});
    // 8191 × 8191 pixels backed by four bytes of data must be refused.
    EXPECT_THROW(bitmap::decodeLossless(huge), BitmapError);
    auto wide = lossless(2, swf::LosslessFormat::Rgb24, 9000, 1, {0, 0, 0, 0});
    EXPECT_THROW(bitmap::decodeLossless(wide), BitmapError);
    // A 4 × 4 image needs far more than four data bytes, and a zero width is refused outright.
    auto shortData = lossless(1, swf::LosslessFormat::Rgb24, 4, 4, {0, 0, 0, 0});
    EXPECT_THROW(bitmap::decodeLossless(shortData), BitmapError);
    auto empty = lossless(1, swf::LosslessFormat::Rgb24, 0, 4, {});
    EXPECT_THROW(bitmap::decodeLossless(empty), BitmapError);

    swf::DefineBitsJpeg broken;
    broken.version = 2;
    // A JPEG start and a partial header with nothing after it, and then no data at all, both raise
    // BitmapError.
    broken.imageData = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    EXPECT_THROW(bitmap::decodeJpeg(broken, {}), BitmapError);
    broken.imageData.clear();
    EXPECT_THROW(bitmap::decodeJpeg(broken, {}), BitmapError);
}

TEST(BitmapDecoder, JpegWithSharedTablesAndAlpha)
{
    auto image = jpeg(16, 8, 200, 40, 40);
    swf::DefineBitsJpeg def;
    def.version = 2;
    // Movies often put a stray end/start marker pair in front.
    def.imageData = {0xFF, 0xD9, 0xFF, 0xD8};
    def.imageData.insert(def.imageData.end(), image.begin(), image.end());
    auto decoded = bitmap::decodeJpeg(def, {});
    EXPECT_EQ(decoded.width, 16);
    EXPECT_EQ(decoded.height, 8);
    // Pixel 20 is row 1, column 4 of the 16-wide image; (200,40,40) is 0xFFC82828, allowed 6
    // levels of loss.
    EXPECT_TRUE(near(decoded.pixels[20], 0xFFC82828, 6));

    // Version 1 joins the movie's tables (here: the whole stream up to its
    // end marker) with the tag's data.
    swf::DefineBitsJpeg split;
    split.version = 1;
    // The tables are the first half of the stream closed with an end marker; the tag's data is a
    // start marker followed by the second half.
    std::vector<std::uint8_t> tables(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(image.size() / 2));
    tables.push_back(0xFF);
    tables.push_back(0xD9);
    split.imageData = {0xFF, 0xD8};
    split.imageData.insert(split.imageData.end(), image.begin() + static_cast<std::ptrdiff_t>(image.size() / 2), image.end());
    EXPECT_TRUE(near(bitmap::decodeJpeg(split, tables).pixels[0], 0xFFC82828, 6));

    // Version 3: a zlib alpha plane, applied premultiplied.
    swf::DefineBitsJpeg withAlpha;
    withAlpha.version = 3;
    withAlpha.imageData = image;
    // One alpha byte of 128 for each of the 16 × 8 pixels; premultiplied, 200 × 128 / 255 ≈ 100
    // (0x64) and 40 × 128 / 255 ≈ 20 (0x14).
    withAlpha.alphaData = deflate(std::vector<std::uint8_t>(16 * 8, 128));
    auto translucent = bitmap::decodeJpeg(withAlpha, {});
    EXPECT_TRUE(near(translucent.pixels[5], 0x80641414, 4));
    // Ten alpha bytes for 128 pixels is too short and raises BitmapError.
    withAlpha.alphaData = deflate(std::vector<std::uint8_t>(10, 128));  // too short
    EXPECT_THROW(bitmap::decodeJpeg(withAlpha, {}), BitmapError);
}
