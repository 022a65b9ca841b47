#pragma once

#include <cstdint>
#include <vector>

namespace player::bitmap {

// Largest bitmap side and area we decode; larger claims are refused before
// any pixel memory is taken.
constexpr int kMaxSide = 8191;
constexpr std::int64_t kMaxPixels = 16777215;

// Decoded pixels, rows top to bottom, each 0xAARRGGBB with colour already
// multiplied by alpha.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

}  // namespace player::bitmap
