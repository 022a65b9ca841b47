/*
 * Converts each pixel with BT.601 studio-range coefficients scaled by 256, taking chroma from
 * row/2 and col/2 of the half-size planes. The output bitmap is resized to the picture and filled
 * row by row as packed ARGB words. With alpha present, colour channels are capped at the alpha
 * value.
 */
#include "player/video/YuvConverter.h"

#include <algorithm>

namespace player::video {

namespace {

std::uint32_t clampByte(int value)
{
    // The shifted sums can leave 0..255: Y=255 with neutral chroma gives (298*239+128)>>8 = 278,
    // which becomes 255.
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}

// 8.8 fixed point: 1.164 (Y), 1.596 (V to R), 0.391 and 0.813 (U and V to
// G), 2.018 (U to B).
constexpr int kLuma = 298;
constexpr int kRedV = 409;
constexpr int kGreenU = 100;
constexpr int kGreenV = 208;
constexpr int kBlueU = 516;

}  // namespace

void YuvConverter::convert(const YuvPicture& picture, bitmap::Bitmap& out)
{
    const int width = picture.width;
    const int height = picture.height;
    out.width = width;
    out.height = height;
    // Output rows are packed at exactly width words, unlike the source planes, which are read
    // through their strides.
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* y = picture.y + static_cast<std::ptrdiff_t>(row) * picture.yStride;
        const std::uint8_t* u = picture.u + static_cast<std::ptrdiff_t>(row / 2) * picture.uStride;
        const std::uint8_t* v = picture.v + static_cast<std::ptrdiff_t>(row / 2) * picture.vStride;
        const std::uint8_t* a =
            picture.a ? picture.a + static_cast<std::ptrdiff_t>(row) * picture.aStride : nullptr;
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * width;
        for (int col = 0; col < width; ++col) {
            // The +128 rounds the later >>8: Y=235 with U=V=128 gives (298*219+128)>>8 = 255, and
            // Y=16 gives 128>>8 = 0.
            const int luma = kLuma * (y[col] - 16) + 128;
            const int cb = u[col / 2] - 128;
            const int cr = v[col / 2] - 128;
            std::uint32_t r = clampByte((luma + kRedV * cr) >> 8);
            std::uint32_t g = clampByte((luma - kGreenU * cb - kGreenV * cr) >> 8);
            std::uint32_t b = clampByte((luma + kBlueU * cb) >> 8);
            std::uint32_t alpha = 255;
            if (a != nullptr) {
                // Colour streams with alpha carry colour already multiplied
                // by it; what the codec's rounding lets exceed the alpha is cut.
                alpha = a[col];
                // For example, alpha 100 with a computed red of 103 stores red as 100, keeping
                // each channel within premultiplied range.
                r = std::min(r, alpha);
                g = std::min(g, alpha);
                b = std::min(b, alpha);
            }
            dst[col] = alpha << 24 | r << 16 | g << 8 | b;
        }
    }
}

}  // namespace player::video
