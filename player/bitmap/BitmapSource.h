#pragma once

#include <cstdint>

#include "player/bitmap/Bitmap.h"

namespace player::bitmap {

// Where a renderer finds the bitmap behind a fill's character id.
class BitmapSource {
public:
    virtual ~BitmapSource() = default;
    // Null when the id is no bitmap or it could not be decoded.
    virtual const Bitmap* bitmap(std::uint16_t id) = 0;
};

}  // namespace player::bitmap
