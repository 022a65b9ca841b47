#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "player/bitmap/Bitmap.h"

namespace player::render {

// Reads PNG and GIF data with Qt's image readers, refusing pictures whose
// header claims a size beyond the bitmap limits before decoding them.
std::optional<bitmap::Bitmap> decodeWithQt(std::span<const std::uint8_t> data);

}  // namespace player::render
