#pragma once

#include <cstdint>
#include <span>

namespace player::video {

// A decoded picture in planar 4:2:0 YUV as codecs produce it; chroma
// planes are half size, rounded up. Alpha, when present, is full size.
struct YuvPicture {
    int width = 0;
    int height = 0;
    const std::uint8_t* y = nullptr;
    const std::uint8_t* u = nullptr;
    const std::uint8_t* v = nullptr;
    const std::uint8_t* a = nullptr;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    int aStride = 0;
};

}  // namespace player::video
