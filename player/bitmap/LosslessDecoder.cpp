// DefineBitsLossless 1 and 2 of BitmapDecoder.h.
#include <zlib.h>

#include <algorithm>

#include "player/bitmap/BitmapDecoder.h"
#include "player/bitmap/Inflate.h"

namespace player::bitmap {

namespace {

// Packs 0xAARRGGBB; with alpha 255 the clamps change nothing, so only version 2 data can be
// altered by them.
std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Colour may not exceed alpha in premultiplied pixels.
    r = std::min(r, a);
    g = std::min(g, a);
    b = std::min(b, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

Bitmap decodeLossless(const swf::DefineBitsLossless& def)
{
    const int width = def.width;
    const int height = def.height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        std::int64_t{width} * height > kMaxPixels)
        throw BitmapError("bitmap size " + std::to_string(width) + "x" + std::to_string(height) +
                          " out of range");
    // Version 2 adds alpha: an extra byte per table entry and a meaningful first byte per 24-bit
    // pixel.
    const bool alpha = def.version == 2;
    std::size_t tableBytes = 0;
    std::size_t rowBytes = 0;
    switch (def.format) {
    case swf::LosslessFormat::ColorMapped8:
        tableBytes = std::size_t{def.colorTableSize} * (alpha ? 4 : 3);
        // Rows are padded to a multiple of four bytes: width 5 gives (5 + 3) & ~3 = 8 bytes per
        // row.
        rowBytes = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
        break;
    case swf::LosslessFormat::Rgb15:
        // Two bytes per pixel, padded likewise: width 3 gives 6 bytes, rounded up to 8.
        rowBytes = (static_cast<std::size_t>(width) * 2 + 3) & ~std::size_t{3};
        break;
    case swf::LosslessFormat::Rgb24:
        rowBytes = static_cast<std::size_t>(width) * 4;
        break;
    }
    // The table precedes the rows; inflateExactly throws when the stream yields fewer bytes than
    // this, so the reads below stay in bounds.
    const std::size_t needed = tableBytes + rowBytes * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> data = inflateExactly(def.zlibData, needed);

    Bitmap out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<std::uint32_t> table;
    if (def.format == swf::LosslessFormat::ColorMapped8) {
        for (std::size_t i = 0; i < def.colorTableSize; ++i) {
            const std::uint8_t* c = &data[i * (alpha ? 4 : 3)];
            table.push_back(argb(alpha ? c[3] : 255, c[0], c[1], c[2]));
        }
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data.data() + tableBytes + rowBytes * static_cast<std::size_t>(y);
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            switch (def.format) {
            case swf::LosslessFormat::ColorMapped8: {
                std::uint8_t index = row[x];
                // Indices past the table give transparent black.
                dst[x] = index < table.size() ? table[index] : 0;
                break;
            }
            case swf::LosslessFormat::Rgb15: {
                // Pixels are read big-endian, with 5 bits per channel from bit 10 down.
                unsigned v = (row[2 * x] << 8) | row[2 * x + 1];
                // Repeats the top bits into the low ones, so 31 maps to 255 and 16 maps to 132.
                auto expand = [](unsigned c5) { return (c5 << 3) | (c5 >> 2); };
                dst[x] = argb(255, expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
                break;
            }
            case swf::LosslessFormat::Rgb24: {
                const std::uint8_t* p = row + 4 * x;
                // Byte 0 is alpha in version 2 and ignored in version 1; red, green and blue
                // follow.
                dst[x] = argb(alpha ? p[0] : 255, p[1], p[2], p[3]);
                break;
            }
            }
        }
    }
    return out;
}

}  // namespace player::bitmap
